// The name a Save chooser proposes carries the extension of the file type
// it shows, and follows the type as the person changes it: a person who
// types over the selected stem, or accepts the name, gets one extension,
// the type's.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mfd::ui::wx {

using ChooserFileTypes = std::vector<std::pair<std::string, std::string>>;

// The extension a type's pattern names ("pdf" for "*.pdf"); empty for a
// pattern of several or of none ("*", "*.tif;*.tiff", "*.*").
std::string ExtensionOfPattern(const std::string& pattern);

// `name` with the extension of `types[type]` (0-based): an extension of
// any of `types` it ends with is replaced, a name without an extension has
// it added. A type without one extension, a name with an extension of no
// type, or a name that is only an extension, is left as it is.
std::string NameOfType(const std::string& name, const ChooserFileTypes& types, int type);

// Keeps the name in GTK's Save chooser `chooser` (its widget) in the type
// it shows: sets it now, and again whenever the shown type changes, for as
// long as the chooser lives.
void KeepNameInShownType(void* chooser, const ChooserFileTypes& types);

}  // namespace mfd::ui::wx

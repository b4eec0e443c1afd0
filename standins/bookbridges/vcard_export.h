// One vCard file turned into one exchange file of twelve-field lines in the
// ANSI code page (mode 0600).
#pragma once

#include <optional>
#include <string>

namespace mfd::bookbridges {

// The setting `value` of the bridges' key; nullopt when missing or empty.
std::optional<std::string> Setting(const char* value);

// Reads `vcf` and writes its cards to `exchange`: the number of cards
// written (0 when the file holds none, and nothing is written), or a
// negative bridge code.
int ExportCards(const std::string& vcf, const std::string& exchange);

}  // namespace mfd::bookbridges

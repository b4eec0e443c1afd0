// mgmthost3's language library (KVdmlang.dll): the family test that chooses
// the registry root of every setting, cache and list of the server, and its
// texts (the class its dialogs use) as a text source for the shared code.
#pragma once

#include "mgmtshared/discoveryui/language_texts.h"
#include "mgmtshared/printerconfig/conversions.h"

namespace mfd::mgmthost3 {

// The family test, run anew at every use: 3 when the language library has
// the family text, 2 otherwise (a missing library is reported in a message
// box each time). mgmthost3 never keeps settings of the first family.
int TestedFamily();

// `texts` as a text source (valid while `texts` lives).
mfd::mgmt::TextSource TextSourceOf(const discoveryui::LanguageTexts& texts);

}  // namespace mfd::mgmthost3

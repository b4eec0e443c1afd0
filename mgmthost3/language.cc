/*
 * Turns the language library's probe into family 3 or 2, and wraps loaded texts as a lookup
 * function.
 */
#include "mgmthost3/language.h"

#include "common/docmonsettings/docmon_settings.h"

namespace mfd::mgmthost3 {
using discoveryui::LanguageTexts;

int TestedFamily() { return mfd::docmon::ProbeLanguageDll() ? 3 : 2; }

mfd::mgmt::TextSource TextSourceOf(const LanguageTexts& texts) {
  return [&texts](UINT id) { return texts(id); };
}

}  // namespace mfd::mgmthost3

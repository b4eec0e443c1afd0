// Windows locale ids of POSIX locale names.

#include "platform/locale/locale_internal.h"

namespace mfd::locale::internal {
namespace {

constexpr LCID kCustomDefault = 0x0C00;  // LOCALE_CUSTOM_DEFAULT

// The low ten bits of an id number the language and the bits above them the variant: 0x0807 is
// language 7, variant 2. The views point at string literals.
struct LocaleId {
  std::string_view language;  // ISO 639
  std::string_view territory;  // ISO 3166
  LCID id;
};

// The first row of a language is its default (SUBLANG_DEFAULT).
constexpr LocaleId kLocaleIds[] = {
    {"ar", "SA", 0x0401}, {"ar", "EG", 0x0C01}, {"bg", "BG", 0x0402}, {"ca", "ES", 0x0403},
    {"zh", "TW", 0x0404}, {"zh", "CN", 0x0804}, {"zh", "HK", 0x0C04}, {"zh", "SG", 0x1004},
    {"cs", "CZ", 0x0405}, {"da", "DK", 0x0406}, {"de", "DE", 0x0407}, {"de", "CH", 0x0807},
    {"de", "AT", 0x0C07}, {"de", "LU", 0x1007}, {"de", "LI", 0x1407}, {"el", "GR", 0x0408},
    {"en", "US", 0x0409}, {"en", "GB", 0x0809}, {"en", "AU", 0x0C09}, {"en", "CA", 0x1009},
    {"en", "NZ", 0x1409}, {"en", "IE", 0x1809}, {"en", "ZA", 0x1C09}, {"en", "IN", 0x4009},
    {"es", "ES", 0x0C0A}, {"es", "MX", 0x080A}, {"es", "AR", 0x2C0A}, {"fi", "FI", 0x040B},
    {"fr", "FR", 0x040C}, {"fr", "BE", 0x080C}, {"fr", "CA", 0x0C0C}, {"fr", "CH", 0x100C},
    {"fr", "LU", 0x140C}, {"he", "IL", 0x040D}, {"hu", "HU", 0x040E}, {"is", "IS", 0x040F},
    {"it", "IT", 0x0410}, {"it", "CH", 0x0810}, {"ja", "JP", 0x0411}, {"ko", "KR", 0x0412},
    {"nl", "NL", 0x0413}, {"nl", "BE", 0x0813}, {"nb", "NO", 0x0414}, {"nn", "NO", 0x0814},
    {"pl", "PL", 0x0415}, {"pt", "BR", 0x0416}, {"pt", "PT", 0x0816}, {"ro", "RO", 0x0418},
    {"ru", "RU", 0x0419}, {"hr", "HR", 0x041A}, {"sk", "SK", 0x041B}, {"sv", "SE", 0x041D},
    {"sv", "FI", 0x081D}, {"th", "TH", 0x041E}, {"tr", "TR", 0x041F}, {"uk", "UA", 0x0422},
    {"sl", "SI", 0x0424}, {"et", "EE", 0x0425}, {"lv", "LV", 0x0426}, {"lt", "LT", 0x0427},
};

}  // namespace

// The rfind from position 0 is a prefix test, so "C.UTF-8" matches but "ca_ES" does not; case
// matters.
bool IsCLocaleName(std::string_view name) {
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

LCID LocaleIdOfName(std::string_view name) {
  if (name.empty() || IsCLocaleName(name)) return kLangEnglishUnitedStates;
  // Cuts the codeset and modifier: "de_DE.UTF-8@euro" becomes "de_DE". A name with neither is kept
  // whole.
  name = name.substr(0, name.find_first_of(".@"));
  const std::size_t underscore = name.find('_');
  // Without an underscore the whole name is the language and the territory stays empty, which
  // matches no row, so "de" ends at its default, 0x0407.
  const std::string_view language = name.substr(0, underscore);
  const std::string_view territory =
      underscore == std::string_view::npos ? std::string_view() : name.substr(underscore + 1);
  // 0 means no row of the language has been seen yet, so no row may have the id 0.
  LCID language_default = 0;
  for (const LocaleId& row : kLocaleIds) {
    if (row.language != language) continue;
    if (row.territory == territory) return row.id;
    // The scan goes on after noting the default because the exact territory may come later:
    // "de_AT" passes the rows of DE and CH before returning 0x0C07, while "de_BE" finds no match
    // and gets 0x0407. Reordering a language's rows can change its default.
    if (language_default == 0) language_default = row.id;
  }
  return language_default != 0 ? language_default : kCustomDefault;
}

}  // namespace mfd::locale::internal

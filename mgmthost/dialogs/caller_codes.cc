/*
 * Answers each question about a caller code with its own fixed table and keeps no state. Codes a
 * table does not list take that function's default, so a new code has to be checked against each
 * of them.
 */
#include "mgmthost/dialogs/caller_codes.h"

#include "common/docmonsettings/docmon_settings.h"

namespace mfd::mgmthost {

// Codes 21, 22 and 23 lie outside the ranges of their families and are tested singly. The language
// library is probed only for codes outside 0 to 23, such as -1.
int CallerSettingsFamily(int caller_code) {
  if (caller_code >= 0 && caller_code <= 5) return 1;
  if ((caller_code >= 6 && caller_code <= 14) || caller_code == 21) return 2;
  if ((caller_code >= 15 && caller_code <= 20) || caller_code == 22 || caller_code == 23) return 3;
  return docmon::ProbeLanguageDll() ? 3 : 2;
}

SearchKinds CallerSearchKinds(int caller_code) {
  // The values are device kind, Jyr and v-KORALT, in that order: code 16 gives kind 5 with Jyr,
  // code 0 gives kind 5 with v-KORALT.
  switch (caller_code) {
    case 4: case 6: case 8: case 12: case 13:
      return {kDiscoverNone, false};
    case 15: case 19:
      return {kDiscoverNone, true};
    case 16: case 17: case 18: case 20: case 22: case 23:
      return {kDiscoverKoraltModels, true};
    default:
      return {kDiscoverKoraltModels, false, true};
  }
}

bool CallerHidesHelp(int caller_code) {
  switch (caller_code) {
    case 4: case 5: case 12: case 19: case 21: case 23: return true;
    default: return false;
  }
}

bool CallerWithoutIpx(int caller_code) {
  switch (caller_code) {
    case 1: case 9: case 14: case 16: case 20: return true;
    default: return false;
  }
}

// The codes answered with kDeviceList are the same six for which CallerListKey has a key, so the
// two switches must change together.
OkWrite CallerOkWrite(int caller_code) {
  switch (caller_code) {
    case 1: case 9: case 14: case 16: case 17: case 20: return OkWrite::kDeviceList;
    case 4: case 5: case 12: case 19: case 21: case 23: return OkWrite::kInstaller;
    case kCallerNewPrinter: return OkWrite::kNewPrinter;
    case kCallerDefaultCheck: return OkWrite::kDefaultPrinterCheck;
    default: return OkWrite::kNothing;
  }
}

std::optional<std::string> CallerListKey(int caller_code) {
  switch (caller_code) {
    case 1: return std::string(docmon::FamilyRootKey(1)) + "\\Twain";
    case 9: return std::string(docmon::FamilyRootKey(2)) + "\\Twain";
    case 16: return std::string(docmon::FamilyRootKey(3)) + "\\Twain";
    case 14: return std::string(docmon::FamilyRootKey(2)) + "\\BRD";
    case 20: return std::string(docmon::FamilyRootKey(3)) + "\\BRD";
    case kCallerViewer: return std::string(docmon::FamilyRootKey(3)) + "\\Address Book Viewer";
    default: return std::nullopt;
  }
}

}  // namespace mfd::mgmthost

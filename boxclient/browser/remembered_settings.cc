// The browser's remembered settings, written through the back end's value
// list, which creates the key when it is missing.

#include "boxclient/browser/remembered_settings.h"

#include <array>

#include "boxclient/backend_data.h"

// The entry joins the back end's list before the list is written. Neither the error object nor the
// result is looked at, so the caller does not learn of a failure.
void RememberValue(RegValueEntry entry) {
  CSHLIBBackEndData& back_end = TheBackEnd();
  back_end.reg_values().Insert(&entry);
  CSHLIBException ignored;
  back_end.WriteRegValues(kRememberedSettingsKey, &ignored);
}

bool WriteRememberedSettings(const DeviceListTexts& texts) {
  // An entry fills either its number or its text and leaves the other at 0 or empty; the last
  // field tells which one counts.
  std::array<RegValueEntry, 6> entries = {{
      {remembered::kDeviceName, 0, texts.device_name, RegValueEntry::kText},
      {remembered::kViewText, 0, texts.view_text, RegValueEntry::kText},
      {remembered::kDeviceAddress, 0, texts.device_address, RegValueEntry::kText},
      {remembered::kShrinkToHalf, static_cast<DWORD>(texts.shrink_to_half), "",
       RegValueEntry::kDword},
      {remembered::kThumbnailSize, static_cast<DWORD>(texts.thumbnail_size), "",
       RegValueEntry::kDword},
      {remembered::kSortingStyle, 0, "", RegValueEntry::kDword},
  }};
  CSHLIBBackEndData& back_end = TheBackEnd();
  for (RegValueEntry& entry : entries) back_end.reg_values().Insert(&entry);
  CSHLIBException error;
  // Only a result of exactly 1 counts as written.
  return back_end.WriteRegValues(kRememberedSettingsKey, &error) == 1;
}

// The browser's remembered settings: what it shows and which device it
// shows, kept under the remembered-settings key (device_list.h) for the
// next start. LoadDeviceList reads them back.
#pragma once

#include "boxclient/devices/device_list.h"
#include "boxclient/registry_values.h"

namespace remembered {

inline constexpr char kDeviceName[] = "Selected Device Name";
inline constexpr char kViewText[] = "Last Selected View";
inline constexpr char kDeviceAddress[] = "Last Selected Device IP Address";
inline constexpr char kShrinkToHalf[] = "Shrink To Half";
inline constexpr char kThumbnailSize[] = "Thumbnail Size";
inline constexpr char kSortingStyle[] = "Sorting style";

}  // namespace remembered

// Writes `entry` under the remembered-settings key; one that cannot be
// written leaves this run as it is.
void RememberValue(RegValueEntry entry);

// Writes all six values from `texts` in one list: the device name, the
// view text and the device address, then "Shrink To Half", "Thumbnail
// Size" and "Sorting style" 0. False when the key cannot be written.
bool WriteRememberedSettings(const DeviceListTexts& texts);

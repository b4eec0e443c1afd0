// Which device families the network discovery dialog of mgmthost3 lists:
// a device filter number, set by the caller or from the three family check
// boxes of the settings dialog (601 XJ-3030, 602 QV-2, 603 XJ-3040), decides
// by the exact model text the control reports for a device.
#pragma once

#include <string_view>

namespace mfd::mgmthost3 {

// The filter every caller in this server sets: XJ-3040 devices only.
inline constexpr int kFilterXj3040 = 4;

// True when a device of `model` is listed under `filter`. Filter 0 lists
// nothing; 1 and any value the boxes cannot give list every device.
bool FilterListsModel(int filter, std::string_view model);

// The filter of the ticked boxes (0 when none is ticked).
int FilterFromFlags(bool find_xj3030, bool find_qv2, bool find_xj3040);

}  // namespace mfd::mgmthost3

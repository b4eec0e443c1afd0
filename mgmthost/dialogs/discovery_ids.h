// Template, control, bitmap, text, setting and help ids of the network and
// local discovery dialogs (templates 140 and 15010).
#pragma once

#include "mgmtshared/discoveryui/search_settings.h"
#include "platform/ui/ui_types.h"

namespace mfd::mgmthost {

// Registers templates 140 and 15010 and bitmaps 139, 302, 406 and 407 with
// the resource tables (once per process); the dialogs' constructors call it.
void RegisterDiscoveryDialogResources();

namespace discovery {

inline constexpr UINT kNetworkDiscoveryDialog = 140;
inline constexpr UINT kLocalDiscoveryDialog = 15010;

// Controls.
inline constexpr int kIdAdvanced = 3;
inline constexpr int kIdManual = 4;
inline constexpr int kIdHelp = 9;
inline constexpr int kIdStatus = 208;
inline constexpr int kIdDeviceInfoLabel = 217;
inline constexpr int kIdStart = 301;
inline constexpr int kIdAnimationFrame = 307;
inline constexpr int kIdLink = 600;
inline constexpr int kIdMonitoredList = 603;
inline constexpr int kIdAdd = 604;
inline constexpr int kIdRemove = 605;
inline constexpr int kIdMonitoredLabel = 607;
inline constexpr int kIdDiscoveredLabel = 608;
inline constexpr int kIdDiscoveredList = 1022;
inline constexpr int kIdMgtControl = 15008;

// Bitmaps.
inline constexpr UINT kBitmapAnimation = 139;
inline constexpr UINT kBitmapSmallImages = 302;
inline constexpr UINT kBitmapAdd = 406;
inline constexpr UINT kBitmapRemove = 407;

// Language texts.
inline constexpr UINT kTextNetworkTitle = 102;
inline constexpr UINT kTextLocalTitle = 104;

// The search settings: every opening starts from the local subnet, though
// the choice is stored.
inline constexpr discoveryui::SearchSettingKeys kSearchKeys{.reads_use_local_subnet = false};

// Help contexts.
inline constexpr DWORD kHelpNetworkDiscovery = 1000;
inline constexpr DWORD kHelpLocalDiscovery = 1002;

// The management-interface control's class.
inline constexpr char kMgtClassId[] = "{08495DB3-2375-436B-9800-D25B7D046587}";

}  // namespace discovery
}  // namespace mfd::mgmthost

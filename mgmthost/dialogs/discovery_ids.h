// Template, control, bitmap, text, setting and help ids of the network and
// local discovery dialogs (templates 140 and 15010).
#pragma once

#include "mgmtshared/discoveryui/dialog_ids.h"
#include "mgmtshared/discoveryui/search_settings.h"
#include "platform/ui/ui_types.h"

namespace mfd::mgmthost {

// Registers templates 140 and 15010 and bitmaps 139, 302, 406 and 407 with
// the resource tables (once per process); the dialogs' constructors call it.
void RegisterDiscoveryDialogResources();

namespace discovery {

// The templates, controls, bitmaps and help contexts both servers share.
using namespace discoveryui::dialog_ids;

inline constexpr UINT kLocalDiscoveryDialog = 15010;

// Controls.
inline constexpr int kIdManual = 4;
inline constexpr int kIdStatus = 208;
inline constexpr int kIdDeviceInfoLabel = 217;
inline constexpr int kIdMonitoredList = 603;
inline constexpr int kIdAdd = 604;
inline constexpr int kIdRemove = 605;
inline constexpr int kIdMonitoredLabel = 607;
inline constexpr int kIdDiscoveredLabel = 608;

// Bitmaps.
inline constexpr UINT kBitmapAdd = 406;
inline constexpr UINT kBitmapRemove = 407;

// Language texts.
inline constexpr UINT kTextNetworkTitle = 102;
inline constexpr UINT kTextLocalTitle = 104;

// The search settings: every opening starts from the local subnet, though
// the choice is stored.
inline constexpr discoveryui::SearchSettingKeys kSearchKeys{.reads_use_local_subnet = false};

// Help contexts.
inline constexpr DWORD kHelpLocalDiscovery = 1002;

}  // namespace discovery
}  // namespace mfd::mgmthost

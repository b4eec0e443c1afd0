// Ids alike in both servers' discovery dialogs: the templates of the
// network discovery dialog and its settings dialog, the controls, bitmaps
// and help contexts they share, and the hosted control's class. Each
// server's dialog ids bring them in (using namespace discoveryui::dialog_ids).
#pragma once

#include "platform/ui/ui_types.h"

namespace mfd::discoveryui {
inline namespace dialog_ids {

inline constexpr UINT kNetworkDiscoveryDialog = 140;
inline constexpr UINT kDiscoveryCfgDialog = 305;

// The network discovery dialog (140).
inline constexpr int kIdAdvanced = 3;
inline constexpr int kIdHelp = 9;
inline constexpr int kIdStart = 301;
inline constexpr int kIdAnimationFrame = 307;
inline constexpr int kIdLink = 600;
inline constexpr int kIdDiscoveredList = 1022;
inline constexpr int kIdMgtControl = 15008;

// The Network group of the settings dialogs.
inline constexpr int kIdTcpIpSearch = 303;
inline constexpr int kIdLocalSubnet = 308;
inline constexpr int kIdSpecifyRange = 311;
inline constexpr int kIdFrom = 316;
inline constexpr int kIdTo = 320;
inline constexpr int kIdIpxSearch = 321;

// The search animation (217 x 31: seven 31 x 31 frames) and the lists'
// small device images (64 x 16: four 16 x 16 images).
inline constexpr UINT kBitmapAnimation = 139;
inline constexpr UINT kBitmapSmallImages = 302;

// Help contexts in "KVDM.chm".
inline constexpr DWORD kHelpNetworkDiscovery = 1000;
inline constexpr DWORD kHelpNetworkSettings = 1001;

// The management-interface control's class.
inline constexpr char kMgtClassId[] = "{08495DB3-2375-436B-9800-D25B7D046587}";

}  // namespace dialog_ids
}  // namespace mfd::discoveryui

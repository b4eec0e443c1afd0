// Template, control, bitmap, text and help ids of mgmthost3's
// discovery dialogs: the network discovery dialog (140) and its settings
// dialog (305).
#pragma once

#include "mgmtshared/discoveryui/dialog_ids.h"
#include "platform/ui/ui_types.h"

namespace mfd::mgmthost3 {

// Registers templates 140 and 305 and bitmaps 139 and 302 with the resource
// tables (once per process); the dialogs' constructors call it.
void RegisterDiscoveryResources();

// Templates.
using discoveryui::kNetworkDiscoveryDialog;
using discoveryui::kDiscoveryCfgDialog;

// Dialog 140.
using discoveryui::kIdAdvanced;
using discoveryui::kIdHelp;
using discoveryui::kIdStart;
using discoveryui::kIdAnimationFrame;
inline constexpr int kIdStatus = 317;
using discoveryui::kIdLink;
using discoveryui::kIdDiscoveredList;
using discoveryui::kIdMgtControl;

// Dialog 305.
using discoveryui::kIdTcpIpSearch;
using discoveryui::kIdLocalSubnet;
using discoveryui::kIdSpecifyRange;
using discoveryui::kIdFrom;
using discoveryui::kIdTo;
using discoveryui::kIdIpxSearch;
inline constexpr int kIdFindXj3030 = 601;
inline constexpr int kIdFindQv2 = 602;
inline constexpr int kIdFindXj3040 = 603;
inline constexpr int kIdDevicesGroup = 604;
inline constexpr int kIdNetworkGroup = 605;
inline constexpr int kIdFromLabel = 606;
inline constexpr int kIdToLabel = 607;

// Bitmaps.
using discoveryui::kBitmapAnimation;
using discoveryui::kBitmapSmallImages;

// Language texts.
inline constexpr UINT kTextStart = 27;
inline constexpr UINT kTextStop = 26;
inline constexpr UINT kTextSearching = 31;
inline constexpr UINT kTextChoose = 33;
inline constexpr UINT kTextWait = 35;

// Help contexts in "KVDM.chm".
using discoveryui::kHelpNetworkDiscovery;
using discoveryui::kHelpNetworkSettings;

using discoveryui::kMgtClassId;

}  // namespace mfd::mgmthost3

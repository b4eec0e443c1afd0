// Template, control, bitmap, text and help ids of mgmthost3's
// discovery dialogs: the network discovery dialog (140) and its settings
// dialog (305).
#pragma once

#include "mgmtshared/discoveryui/network_group_ids.h"
#include "platform/ui/ui_types.h"

namespace mfd::mgmthost3 {

// Registers templates 140 and 305 and bitmaps 139 and 302 with the resource
// tables (once per process); the dialogs' constructors call it.
void RegisterDiscoveryResources();

// Templates.
inline constexpr UINT kNetworkDiscoveryDialog = 140;
inline constexpr UINT kDiscoveryCfgDialog = 305;

// Dialog 140.
inline constexpr int kIdAdvanced = 3;
inline constexpr int kIdHelp = 9;
inline constexpr int kIdStart = 301;
inline constexpr int kIdAnimationFrame = 307;
inline constexpr int kIdStatus = 317;
inline constexpr int kIdLink = 600;
inline constexpr int kIdDiscoveredList = 1022;
inline constexpr int kIdMgtControl = 15008;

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
inline constexpr UINT kBitmapAnimation = 139;
inline constexpr UINT kBitmapSmallImages = 302;

// Language texts.
inline constexpr UINT kTextStart = 27;
inline constexpr UINT kTextStop = 26;
inline constexpr UINT kTextSearching = 31;
inline constexpr UINT kTextChoose = 33;
inline constexpr UINT kTextWait = 35;

// Help contexts in "KVDM.chm".
inline constexpr DWORD kHelpNetworkDiscovery = 1000;
inline constexpr DWORD kHelpNetworkSettings = 1001;

// The management-interface control's class.
inline constexpr char kMgtClassId[] = "{08495DB3-2375-436b-9800-D25B7D046587}";

}  // namespace mfd::mgmthost3

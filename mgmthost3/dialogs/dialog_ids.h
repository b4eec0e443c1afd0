// Template, control, bitmap, text, setting and help ids of mgmthost3's
// discovery dialogs: the network discovery dialog (140) and its settings
// dialog (305).
#pragma once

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
inline constexpr int kIdTcpIpSearch = 303;
inline constexpr int kIdLocalSubnet = 308;
inline constexpr int kIdSpecifyRange = 311;
inline constexpr int kIdFrom = 316;
inline constexpr int kIdTo = 320;
inline constexpr int kIdIpxSearch = 321;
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
inline constexpr UINT kTextWarningCaption = 55;
inline constexpr UINT kTextStart = 27;
inline constexpr UINT kTextStop = 26;
inline constexpr UINT kTextSearching = 31;
inline constexpr UINT kTextChoose = 33;
inline constexpr UINT kTextWait = 35;

// Document-monitor settings: the required NetWare client version.
inline constexpr int kSettingNetwareMajorNT = 107;
inline constexpr int kSettingNetwareMinorNT = 108;

// Help contexts in "KVDM.chm".
inline constexpr char kHelpFile[] = "KVDM.chm";
inline constexpr DWORD kHelpNetworkDiscovery = 1000;
inline constexpr DWORD kHelpNetworkSettings = 1001;

// The management-interface control's class.
inline constexpr char kMgtClassId[] = "{08495DB3-2375-436b-9800-D25B7D046587}";

}  // namespace mfd::mgmthost3

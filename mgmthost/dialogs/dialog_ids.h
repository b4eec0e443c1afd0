// Template, control, bitmap and help ids of the discovery dialogs.
#pragma once

#include "mgmtshared/discoveryui/dialog_ids.h"
#include "platform/ui/ui_types.h"

namespace mfd::mgmthost {

// The templates, controls, bitmaps and help contexts both servers share.
using namespace discoveryui::dialog_ids;

// Templates.
inline constexpr UINT kManualSelectionDialog = 102;
inline constexpr UINT kLocalDiscoveryCfgDialog = 15011;

// Manual selection (102).
inline constexpr int kIdNameLabel = 214;
inline constexpr int kIdIpLabel = 215;
inline constexpr int kIdLocationLabel = 216;
inline constexpr int kIdIpxLabel = 218;
inline constexpr int kIdIpxNetwork = 219;
inline constexpr int kIdIpxNode = 220;
inline constexpr int kIdIpxColon = 221;
inline constexpr int kIdName = 1000;
inline constexpr int kIdLocation = 1002;
inline constexpr int kIdIpAddress = 1004;

// Discovery settings (305, 15011).
inline constexpr int kIdDevicesGroup = 209;
inline constexpr int kIdNetworkGroup = 210;
inline constexpr int kIdFromLabel = 211;
inline constexpr int kIdToLabel = 212;
inline constexpr int kIdDevicesButton = 204;
inline constexpr int kIdFindAllDevices = 605;
inline constexpr int kIdKindList = 10001;

// Bitmaps: the devices button collapsed and expanded; the check-list marks.
inline constexpr UINT kBitmapCollapsed = 205;
inline constexpr UINT kBitmapExpanded = 206;
inline constexpr UINT kBitmapChecked = 209;
inline constexpr UINT kBitmapPartly = 210;
inline constexpr UINT kBitmapClear = 211;

// Help contexts in "KVDM.chm".
inline constexpr DWORD kHelpLocalSettings = 1003;

// Language texts.
inline constexpr UINT kTextErrorCaption = 99;
inline constexpr UINT kTextWarningCaption = 55;

// Registers the templates and bitmaps above with the resource tables
// (once per process); the dialogs' constructors call it.
void RegisterDialogResources();

}  // namespace mfd::mgmthost

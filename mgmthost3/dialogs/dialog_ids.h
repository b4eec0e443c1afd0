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

// The templates, controls, bitmaps and help contexts both servers share.
using namespace discoveryui::dialog_ids;

// Dialog 140.
inline constexpr int kIdStatus = 317;

// Dialog 305.
inline constexpr int kIdFindXj3030 = 601;
inline constexpr int kIdFindQv2 = 602;
inline constexpr int kIdFindXj3040 = 603;
inline constexpr int kIdDevicesGroup = 604;
inline constexpr int kIdNetworkGroup = 605;
inline constexpr int kIdFromLabel = 606;
inline constexpr int kIdToLabel = 607;

// Language texts.
inline constexpr UINT kTextStart = 27;
inline constexpr UINT kTextStop = 26;
inline constexpr UINT kTextSearching = 31;
inline constexpr UINT kTextChoose = 33;
inline constexpr UINT kTextWait = 35;

}  // namespace mfd::mgmthost3

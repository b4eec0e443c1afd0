// Templates and controls of the manager's settings dialogs: protocol (1008),
// destination kinds (1016), converter (1009) and its progress box (1011).
#pragma once

#include <span>

#include "platform/ui/resources.h"

namespace mfd::bookmgr {

// Numbers the settings dialogs, their controls, one bitmap and one animation, and declares the
// functions that return the tables built from them. Code needs the control numbers to reach a
// control and the UINT numbers to name a resource.
inline constexpr UINT kProtocolTemplate = 1008;
// Help has its own number in this dialog and in the converter, where the search dialogs use
// IDHELP, so a handler for IDHELP does not see these buttons.
inline constexpr int kIdProtocolHelp = 1166;
inline constexpr int kIdProtocolGroup = 1167;
inline constexpr int kIdFtpGroup = 1168;
// The two radio buttons are numbered in sequence, so a range call such as CheckRadioButton can
// cover exactly this pair.
inline constexpr int kIdSnmp = 1169;
inline constexpr int kIdFtp = 1170;
inline constexpr int kIdPrimaryUser = 1171;
inline constexpr int kIdSecondaryUser = 1172;
inline constexpr int kIdPrimaryPassword = 1173;
inline constexpr int kIdSecondaryPassword = 1174;
inline constexpr int kIdPrimaryUserLabel = 1175;
inline constexpr int kIdSecondaryUserLabel = 1176;
inline constexpr int kIdPrimaryPasswordLabel = 1177;
inline constexpr int kIdSecondaryPasswordLabel = 1178;

inline constexpr UINT kDestSelectionTemplate = 1016;
inline constexpr int kIdDestKindGroup = 1209;
inline constexpr int kIdDestEmail = 1210;
inline constexpr int kIdDestFax = 1211;

inline constexpr UINT kConverterTemplate = 1009;
inline constexpr int kIdConverterHelp = 1182;
inline constexpr int kIdSourceLabel = 1185;
inline constexpr int kIdSourcePath = 1186;
inline constexpr int kIdMachineLabel = 1187;
inline constexpr int kIdSourceBrowse = 1189;
inline constexpr int kIdMachineType = 1190;
inline constexpr int kIdDestLabel = 1192;
inline constexpr int kIdDestPath = 1193;
inline constexpr int kIdDestBrowse = 1194;
inline constexpr int kIdSourceGroup = 1198;
inline constexpr int kIdDestGroup = 1199;
inline constexpr UINT kConverterBitmap = 1015;

inline constexpr UINT kConvertProgressTemplate = 1011;
inline constexpr int kIdConvertAnimation = 1196;
inline constexpr int kIdConvertText = 1197;
inline constexpr UINT kConvertAnimationClip = 1013;

// The standard file dialog's file-name edit.
inline constexpr int kIdFileNameEdit = 1152;

// The spans view static tables, so they may be kept for the whole run.
std::span<const DialogResource> SettingsDialogs();
std::span<const BitmapResource> SettingsBitmaps();
std::span<const AnimationResource> SettingsAnimations();

}  // namespace mfd::bookmgr

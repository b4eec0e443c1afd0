// Templates 102, 4363, 134 and 132 of the automatic download's wizard.
// Texts are placeholders: the pages put the language library's in, and
// place the controls themselves. The summary page has its own template
// (135); the banner and row pictures are the summary's and the browser's.
#pragma once

#include <span>

#include "platform/ui/resources.h"

inline constexpr UINT kWizardBoxTemplate = 102;
inline constexpr UINT kWizardFoldersTemplate = 4363;
inline constexpr UINT kWizardTargetTemplate = 134;
inline constexpr UINT kWizardOptionsTemplate = 132;

// Every page: buttons, banner pictures and banner text.
inline constexpr int kIdWizardNext = 1011;
inline constexpr int kIdWizardBack = 1013;
inline constexpr int kIdWizardBanner = 4237;
inline constexpr int kIdWizardEmblem = 4238;
inline constexpr int kIdWizardBannerText = 4043;  // a list box, except on page 132
// Page 102.
inline constexpr int kIdBoxList = 1000;
inline constexpr int kIdPassword = 1010;
inline constexpr int kIdAdvanced = 4253;
inline constexpr int kIdDeviceGroup = 4171, kIdDeviceName = 4212, kIdBoxListLabel = 4241;
inline constexpr int kIdPasswordGroup = 4213, kIdBoxPasswordLabel = 4214, kIdAdvancedNote = 4254;
inline constexpr int kIdBoxSeparator = 32812;
// Page 4363.
inline constexpr int kIdFolderList = 4243;
inline constexpr int kIdFoldersGroup = 4172, kIdFoldersLabel = 4245;  // and 4212: the box
inline constexpr int kIdWizardSeparator = 32811;                       // also page 134
// Page 134.
inline constexpr int kIdTargetFolder = 4164;
inline constexpr int kIdBrowse = 1004;
inline constexpr int kIdTargetGroup = 4215;
// Page 132.
inline constexpr int kIdFormat = 4043;  // the format combo takes the banner's id here
inline constexpr int kIdFormatNote = 4034;
inline constexpr int kIdCompression = 4109;
inline constexpr int kIdShrink = 1009;
inline constexpr int kIdPolling = 1003;
inline constexpr int kIdDelete = 4251;
inline constexpr int kIdOptionsBannerText = 4240;
inline constexpr int kIdFormatGroup = 4165, kIdCompressionGroup = 4166, kIdPollingGroup = 4167;
inline constexpr int kIdMinutesLabel = 4170;
inline constexpr int kIdFormatNotes[] = {4229, 4230, 4231, 4232};
inline constexpr int kIdDeleteGroup = 4250, kIdDeleteNote = 4252;
inline constexpr int kIdOptionsSeparator = 4169;

std::span<const DialogResource> WizardDialogTable();

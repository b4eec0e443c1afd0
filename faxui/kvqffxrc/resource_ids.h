// Ids of KVQFfxrc's templates, controls, pictures and the texts the fax
// driver's code names: the contract between the resource library and the
// code that loads from it.
#pragma once

#include "platform/win32/types.h"

namespace mfd::faxui::res {

// Templates.
inline constexpr UINT kSendPage = 107;
inline constexpr UINT kCoverPage = 108;
inline constexpr UINT kSenderInfoPage = 109;
inline constexpr UINT kAboutPage = 110;
inline constexpr UINT kDirectDialDialog = 17075;

// Pictures of the About page.
inline constexpr UINT kAboutCornerBitmap = 17007;  // drawn at the frame 18001
inline constexpr UINT kAboutBannerBitmap = 17008;  // drawn in the group box 17098

// Page titles.
inline constexpr UINT kSendTitle = 1000;
inline constexpr UINT kCoverTitle = 1100;
inline constexpr UINT kSenderInfoTitle = 1200;
inline constexpr UINT kAboutTitle = 1300;

// Paper names (the DEVMODE's paper table) and the one bin.
inline constexpr UINT kFirstPaperName = 1011;
inline constexpr UINT kLastPaperName = 1021;
inline constexpr UINT kBinName = 1612;

// Messages and captions.
inline constexpr UINT kInputErrorCaption = 1505;
inline constexpr UINT kBadDeptCode = 1506;
inline constexpr UINT kProductName = 1516;  // caption, and first word of the version line
inline constexpr UINT kVersionText = 1517;
inline constexpr UINT kVersionKind = 1518;
inline constexpr UINT kFaxDataFolderName = 1611;
inline constexpr UINT kDefaultCoverFont = 1601;
inline constexpr UINT kFirstDesignFont = 1602;  // 1602 to 1604: cover designs 1 to 3

// Send page (template 107).
inline constexpr int kRecipientsLabel = 17002;
inline constexpr int kDirectDialButton = 17005;
inline constexpr int kRemoveButton = 17006;
inline constexpr int kResolutionLabel = 17009;
inline constexpr int kResolutionCombo = 17010;
inline constexpr int kDeptCodeLabel = 17011;
inline constexpr int kDeptCodeEdit = 17012;
inline constexpr int kPaperCombo = 17013;
inline constexpr int kPaperLabel = 17014;
inline constexpr int kOrientationLabel = 17015;
inline constexpr int kOrientationCombo = 17016;
inline constexpr int kSendTimeLabel = 17017;
inline constexpr int kSendTimeCombo = 17018;
inline constexpr int kScheduleLabel = 17019;
inline constexpr int kScheduleButton = 17020;
inline constexpr int kScheduleEdit = 17070;
inline constexpr int kRecipientList = 17072;
inline constexpr int kAddressBookButton = 17074;
inline constexpr int kFaxFileCheck = 17093;
inline constexpr int kFileFormatCombo = 17095;
inline constexpr int kFileFormatLabel = 17096;

// Cover sheet page (template 108).
inline constexpr int kCoverTypeLabel = 17054;
inline constexpr int kCoverTypeCombo = 17055;
inline constexpr int kCoverTextLabel = 17056;
inline constexpr int kCoverTextEdit = 17057;
inline constexpr int kCoverNoteLabel = 17058;
inline constexpr int kCoverNoteEdit = 17059;
inline constexpr int kFirstCoverOption = 17060;  // 17060 to 17066
inline constexpr int kLastCoverOption = 17066;
inline constexpr int kShortTextEdit = 17067;
inline constexpr int kCoverFontLabel = 17097;
inline constexpr int kCoverFontCombo = 17099;

// Sender information page (template 109).
inline constexpr int kSenderInfoLabel = 17068;
inline constexpr int kSenderInfoEdit = 17069;

// About page (template 110).
inline constexpr int kAboutGroup = 17098;
inline constexpr int kFirstAboutText = 17100;  // 17100 to 17107
inline constexpr int kAboutFrame = 18001;

// Direct-dial dialog (template 17075).
inline constexpr int kEmailRadio = 17076;
inline constexpr int kFaxRadio = 17077;
inline constexpr int kEmailEdit = 17078;
inline constexpr int kFaxNumberEdit = 17079;
inline constexpr int kFaxNumberLabel = 17080;
inline constexpr int kSubAddressEdit = 17081;
inline constexpr int kSenderIdEdit = 17083;
inline constexpr int kSubAddressLabel = 17087;

}  // namespace mfd::faxui::res

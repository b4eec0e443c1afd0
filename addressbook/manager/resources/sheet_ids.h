// Templates, controls and bitmaps of the manager's contact and group sheets.
#pragma once

#include <span>

#include "platform/ui/resources.h"

namespace mfd::bookmgr {

inline constexpr UINT kPersonalTemplate = 106;
inline constexpr UINT kSendingOptionsTemplate = 107;
inline constexpr UINT kSecurityTemplate = 1001;
inline constexpr UINT kGroupTemplate = 1004;
inline constexpr UINT kMemberImagesBitmap = 1018;
inline constexpr COLORREF kMemberImagesMask = RGB(255, 0, 255);  // their transparent colour

// Personal page (106).
inline constexpr int kIdOneTouch = 1000;
inline constexpr int kIdFurigana = 1002;
inline constexpr int kIdFuriganaLabel = 1003;
inline constexpr int kIdPrefix = 1004;
inline constexpr int kIdPrefixLabel = 1006;
inline constexpr int kIdName1 = 1005;  // first name; under 932 the last name
inline constexpr int kIdName2 = 1008;
inline constexpr int kIdSuffix = 1010;
inline constexpr int kIdDisplayName = 1111;
inline constexpr int kIdCompany = 1112;
inline constexpr int kIdDepartment = 1113;
inline constexpr int kIdFax1 = 1114;
inline constexpr int kIdFax2 = 1115;
inline constexpr int kIdEmail = 1116;
inline constexpr int kIdNotes = 1117;

// Sending-options page (107).
inline constexpr int kIdUseDeviceSettings = 1130;
inline constexpr int kIdUseSubAddSid = 1027;
inline constexpr int kIdSubAddress = 1028;
inline constexpr int kIdSenderId = 1030;
inline constexpr int kIdSep = 1032;
inline constexpr int kIdPassword = 1034;
inline constexpr int kIdOverseaCalls = 1037;
inline constexpr int kIdAttenuation = 1038;
inline constexpr int kIdErrorCorrection = 1039;
inline constexpr int kIdShortProtocol = 1040;
inline constexpr int kIdPrintReport = 1041;
inline constexpr int kIdLineMonitor = 1042;
inline constexpr int kIdLineSelection = 1044;     // radio pair 1044, 1045
inline constexpr int kIdTransmissionType = 1047;  // radio pair 1047, 1048
inline constexpr int kIdFaxMode = 1051;           // radio pair 1051, 1052
inline constexpr int kIdDisplayOnly = 1054;       // radio pair 1054, 1055
inline constexpr int kIdResolution = 1057;
inline constexpr int kIdCompression = 1058;
inline constexpr int kIdPageWidth = 1059;

// Security page (1001); its second edit shares id 1034 with the password.
inline constexpr int kIdSecurity1 = 1063;
inline constexpr int kIdSecurity2 = 1034;
inline constexpr int kIdSecurity3 = 1066;

// Group page (1004).
inline constexpr int kIdGroupHeading = 1090;
inline constexpr int kIdGroupNumber = 1091;
inline constexpr int kIdGroupNumberLabel = 1092;
inline constexpr int kIdGroupName = 1093;
inline constexpr int kIdGroupNameLabel = 1094;
inline constexpr int kIdMembers = 1095;
inline constexpr int kIdMemberCount = 1096;
inline constexpr int kIdGroupFuriganaLabel = 1125;
inline constexpr int kIdGroupFurigana = 1126;

// Control id and label text id of a template's labels.
struct Label {
  int control;
  UINT text;
};

std::span<const DialogResource> DialogTable();
std::span<const BitmapResource> BitmapTable();

}  // namespace mfd::bookmgr

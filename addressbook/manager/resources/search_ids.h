// Templates and controls of the address search dialog and its two pages.
#pragma once

#include "platform/ui/ui_types.h"

namespace mfd::bookmgr {

// These numbers join the search dialog's control tables to the code that finds the controls at run
// time. Resource numbers are UINT and control numbers int, and the two are separate number spaces:
// 1003 is both the simple page's template and the furigana label on that page, without a clash.
// Within the dialog and its pages no control number repeats.
inline constexpr UINT kSearchTemplate = 1000;
inline constexpr UINT kCriteriaPageTemplate = 1002;
inline constexpr UINT kSimplePageTemplate = 1003;

// Search dialog (1000).
inline constexpr int kIdDataSourceLabel = 1069;
inline constexpr int kIdDataSource = 1068;
inline constexpr int kIdSearchTab = 1070;
inline constexpr int kIdSearch = 1071;
inline constexpr int kIdStop = 1072;
inline constexpr int kIdNewSearch = 1073;
inline constexpr int kIdAddToBook = 1074;
inline constexpr int kIdCloseSearch = 1075;
inline constexpr int kIdResults = 1076;
// Select has its own number rather than IDOK, which the dialog gives to a hidden button, so
// pressing Enter and clicking Select arrive as different commands.
inline constexpr int kIdSelect = 1206;

// Simple search page (1003).
inline constexpr int kIdNameLabel = 1085;
inline constexpr int kIdName = 1084;
inline constexpr int kIdFaxLabel = 1087;
inline constexpr int kIdFax = 1086;
inline constexpr int kIdMailLabel = 1089;
inline constexpr int kIdMail = 1088;
inline constexpr int kIdSimpleFuriganaLabel = 1003;
inline constexpr int kIdSimpleFurigana = 1212;

// Criteria page (1002).
inline constexpr int kIdCriteriaGroup = 1077;
inline constexpr int kIdFieldLabel = 1122;
inline constexpr int kIdField = 1078;
inline constexpr int kIdConditionLabel = 1123;
inline constexpr int kIdCondition = 1079;
inline constexpr int kIdValue = 1080;
inline constexpr int kIdCriteriaLabel = 1124;
inline constexpr int kIdCriteria = 1118;
inline constexpr int kIdAddCriterion = 1082;
inline constexpr int kIdRemoveCriterion = 1083;

}  // namespace mfd::bookmgr

// Template and control ids of the tab dialogs (4038 tab printing, 4045
// primary tab, 4040 inserter paper size) and their shared stock list.
#pragma once

#include <span>

#include "platform/ui/resources.h"

namespace mfd::printassist {

inline constexpr UINT kTabPrintingDialog = 4038;
inline constexpr UINT kPrimaryTabDialog = 4045;
inline constexpr UINT kInserterPaperDialog = 4040;
inline constexpr UINT kInserterBitmap = 4041;

// Both tab dialogs.
inline constexpr int kIdStockCombo = 1003;
inline constexpr int kIdPaperCombo = 1024;

// Dialog 4038.
inline constexpr int kVisibleTabRows = 8;
inline constexpr int kIdModeCombo = 8001;  // + visible row
inline constexpr int kIdPageEdit = 7001;
inline constexpr int kIdTabLabel = 4087;
inline constexpr int kIdBankBitmap = 9001;
inline constexpr int kIdBankLabel = 10001;
inline constexpr int kIdRowScroll = 4018;
inline constexpr int kIdTabsPerBank = 4108;
inline constexpr int kIdTabShift = 4109;
inline constexpr int kIdTabShiftUnit = 4110;
inline constexpr int kIdTabShiftRange = 4111;

// Dialog 4045.
inline constexpr int kIdPrimaryShift = 4110;
inline constexpr int kIdPrimaryShiftRange = 4111;
inline constexpr int kIdPrimaryShiftUnit = 4112;

// Dialog 4040.
inline constexpr int kIdPaperList = 4098;
inline constexpr int kIdSizeLabel = 4099;
inline constexpr int kIdSizeCaption = 4102;
inline constexpr int kIdInserterPrompt = 4103;
inline constexpr int kIdInsertInverted = 1008;

// The stocks both tab dialogs offer when the device gave none.
std::span<const char* const> ResourceTabStocks();

std::span<const BitmapResource> TabBitmapTable();

}  // namespace mfd::printassist

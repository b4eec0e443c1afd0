// Template 135 of the automatic download's summary dialogs (the status
// dialog and the wizard's last page) and its banner bitmaps 4358 and 4359.
// Texts are placeholders: the dialogs put the language library's in, and
// place the controls themselves.
#pragma once

#include <span>

#include "platform/ui/resources.h"

inline constexpr UINT kSummaryTemplate = 135;
inline constexpr UINT kSummaryBannerBitmap = 4358;
inline constexpr UINT kSummaryEmblemBitmap = 4359;
// The push buttons of the summary and of the wizard's pages, in pixels.
inline constexpr int kButtonWidth = 95, kButtonHeight = 27;

// Frames.
inline constexpr int kIdConfigurationGroup = 4210;
inline constexpr int kIdStatusGroup = 4211;
// Configuration rows: label and value.
inline constexpr int kIdDeviceLabel = 4186, kIdDeviceValue = 4198;
inline constexpr int kIdBoxLabel = 4187, kIdBoxValue = 4199;            // value: read-only edit
inline constexpr int kIdFolderLabel = 4188, kIdFolderValue = 4200;      // value: read-only edit
inline constexpr int kIdFormatLabel = 4189, kIdFormatValue = 4201;
inline constexpr int kIdCompressionLabel = 4190, kIdCompressionValue = 4202;
inline constexpr int kIdShrinkLabel = 4191, kIdShrinkValue = 4203;
inline constexpr int kIdIntervalLabel = 4192, kIdIntervalValue = 4204;
inline constexpr int kIdDeleteLabel = 4255, kIdDeleteValue = 4256;
// Status rows: label and value.
inline constexpr int kIdStartLabel = 4193, kIdStartValue = 4205;
inline constexpr int kIdStopLabel = 4194, kIdStopValue = 4206;
inline constexpr int kIdCountLabel = 4195, kIdCountValue = 4207;
inline constexpr int kIdSizeLabel = 4196, kIdSizeValue = 4208;
inline constexpr int kIdStateLabel = 4197, kIdStateValue = 4209;
// Buttons; control 1 (IDOK) closes the dialog.
inline constexpr int kIdViewLogFile = 1012;  // status dialog only
inline constexpr int kIdBack = 1013;         // wizard page only
inline constexpr int kIdFinish = 4184;       // wizard page only
// Decorations.
inline constexpr int kIdSeparator = 32811;
inline constexpr int kIdBanner = 4237;
inline constexpr int kIdEmblem = 4238;
inline constexpr int kIdBannerText = 4043;  // list box

std::span<const DialogResource> SummaryDialogTable();
std::span<const BitmapResource> SummaryBitmapTable();

// whenbox's own resources: dialog 7000 and its string table. The library
// exports both (MfdDialogTable, MfdStringTable), so the lookups on its
// handle find the same.
#pragma once

#include <span>
#include <string>

#include "platform/ui/resources.h"
#include "platform/win32/resource.h"

namespace mfd::whenbox {

inline constexpr UINT kDateTimeDialog = 7000;
inline constexpr int kIdDatePicker = 7001;
inline constexpr int kIdTimePicker = 7002;
inline constexpr int kIdDateLabel = 7003;
inline constexpr int kIdTimeLabel = 7004;

inline constexpr UINT kIdsPastTime = 1;
inline constexpr UINT kIdsError = 2;
inline constexpr UINT kIdsCaption = 7000;
inline constexpr UINT kIdsDateLabel = 7003;
inline constexpr UINT kIdsTimeLabel = 7004;
inline constexpr UINT kIdsCancel = 7005;
inline constexpr UINT kIdsOk = 7006;

std::span<const DialogResource> DialogTable();
std::span<const StringResource> StringTable();

// Template `id`, or null.
const DialogResource* FindTemplate(UINT id);

// Text `id` of the table; empty when there is none.
std::string LoadText(UINT id);

}  // namespace mfd::whenbox

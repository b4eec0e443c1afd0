// printassist's own string table: the texts its messages and dialogs show.
// The library exports it as MfdStringTable, so LoadString on the library's
// handle finds the same texts.
#pragma once

#include <span>
#include <string>

#include "platform/win32/resource.h"

namespace mfd::printassist {

// Ids the queries and dialogs use.
inline constexpr UINT kIdsInvalidDin = 5005;
inline constexpr UINT kIdsError = 5007;
inline constexpr UINT kIdsConnectionFailed = 5023;
inline constexpr UINT kIdsDeptCodeTitle = 12025;
inline constexpr UINT kIdsDeptCodeMessage = 12026;
inline constexpr UINT kIdsDeptCodeLabel = 12027;
inline constexpr UINT kIdsDeptCodeOk = 12028;
inline constexpr UINT kIdsDeptCodeCancel = 12029;
inline constexpr UINT kIdsBoxPasswordTitle = 12030;
inline constexpr UINT kIdsBoxPasswordMessage = 12031;
inline constexpr UINT kIdsBoxPasswordLabel = 12032;
inline constexpr UINT kIdsBoxPasswordOk = 12033;
inline constexpr UINT kIdsBoxPasswordCancel = 12034;

std::span<const StringResource> StringTable();

// Text `id` of the table; empty when there is none.
std::string LoadText(UINT id);

}  // namespace mfd::printassist

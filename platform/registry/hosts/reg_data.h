// Value data of the reg program as a person types and reads it: type names,
// /d text turned into the bytes RegSetValueEx takes, stored bytes shown as
// query lines show them.
//
// - REG_SZ, REG_EXPAND_SZ: the text as it stands (not expanded).
// - REG_MULTI_SZ: items separated by the two characters "\0"; no item may
//   be empty (the stored form ends at an empty item); "" is no item at all.
// - REG_DWORD: decimal, or hexadecimal after "0x", up to 4294967295; shown
//   as 0x and lower-case hex digits.
// - REG_BINARY: pairs of hex digits, nothing between them; shown in upper
//   case. Other types (REG_NONE, REG_QWORD, ...) are shown, never set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/win32/types.h"

namespace mfd::registry::reg {

// One of the five types reg add sets, named in any letter case.
std::optional<DWORD> SettableType(std::string_view name);

// "REG_SZ" and so on; an unnamed type as "REG_0x" and its number.
std::string TypeName(DWORD type);

// The bytes to store for `text` (string types with their terminators), or
// a one-line reason it is not data of `type`.
Result<std::string> ParseData(DWORD type, std::string_view text);

// Stored `bytes` of a value of `type` as a query line shows them.
std::string FormatData(DWORD type, std::string_view bytes);

}  // namespace mfd::registry::reg

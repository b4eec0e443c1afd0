// Converts directory values from the directory's character set into the
// process's ANSI code page, in which the result file holds its text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/win32/types.h"

namespace mfd::dirquery {

enum class SourceEncoding { kUtf8, kShiftJis, kEucJp, kSystem, kGb2312, kBig5, kUhc };

// The source encoding that the caller's character-set name selects: the
// name is compared with the language library's texts 371, 372, 373, 376,
// 438, 460 and 462, and the last equal one decides. nullopt: none is equal.
std::optional<SourceEncoding> FindSourceEncoding(HMODULE language,
                                                 const char* character_set);

// One value into `system_code_page`. `value` may have been cut by the
// caller; a character left incomplete at its end is dropped.
Result<std::string> ConvertValue(SourceEncoding source, UINT system_code_page,
                                 std::string_view value);

}  // namespace mfd::dirquery

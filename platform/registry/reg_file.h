// Internal: the REGEDIT4 text form, parsed into operations and written back.
// Outside input: the parser reads only within the given text and reports the
// line of the first fault.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"

namespace mfd::registry::internal {

struct RegOperation {
  enum class Kind { kCreateKey, kDeleteKey, kSetValue, kDeleteValue };
  Kind kind = Kind::kCreateKey;
  HKEY root = nullptr;
  std::string path;  // below the root, "\"-separated
  std::string name;  // value name ("" = default value)
  DWORD type = REG_NONE;
  std::string data;  // as RegSetValueEx takes it
};

// Parses a whole file. On failure `*error` says "line N: why" and the
// operations are unspecified.
bool ParseRegText(std::string_view text, std::vector<RegOperation>* operations,
                  std::string* error);

// One `name=value` line (without newline) as an export writes it.
std::string FormatRegValue(std::string_view name, DWORD type,
                           std::string_view data);

// Writes `key` as REGEDIT4 sections named from `full_name`: its values, then
// each subkey's section (with `subtree`) or only their headers.
LONG WriteKeyText(HKEY key, const std::string& full_name, bool subtree,
                  std::string* out);

// "HKEY_CURRENT_USER" etc.; empty for another key.
std::string RootName(HKEY root);

}  // namespace mfd::registry::internal

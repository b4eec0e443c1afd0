/*
 * Converts registry value data between the text typed after /d and the bytes stored. ParseData
 * picks a parser by type, and input that does not fit comes back as an error made by BadData.
 * FormatData goes the other way and has no failure result: types without a form of their own, and
 * numbers of an unexpected size, end up in HexText. SettableType and TypeName read one constant
 * table, so a type's name and whether it can be set stay together.
 */
#include "platform/registry/hosts/reg_data.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/registry/registry.h"
#include "platform/win32/ascii.h"

namespace mfd::registry::reg {
namespace {

// A backslash and the digit 0, not a NUL byte. Parsing splits at it and showing joins with it.
constexpr std::string_view kItemSeparator = "\\0";

struct TypeEntry {
  const char* name;
  DWORD type;
  // False for types that are named in output but that SettableType passes over.
  bool settable;
};
const TypeEntry kTypes[] = {
    {"REG_NONE", REG_NONE, false},          {"REG_SZ", REG_SZ, true},
    {"REG_EXPAND_SZ", REG_EXPAND_SZ, true}, {"REG_BINARY", REG_BINARY, true},
    {"REG_DWORD", REG_DWORD, true},         {"REG_DWORD_BIG_ENDIAN", REG_DWORD_BIG_ENDIAN, false},
    {"REG_LINK", REG_LINK, false},          {"REG_MULTI_SZ", REG_MULTI_SZ, true},
    {"REG_QWORD", REG_QWORD, false},
};

Error BadData(std::string message) {
  return MakeError(ErrorKind::kInvalidArgument, std::move(message));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = win32::LowerAscii(c);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

Result<std::string> ParseDword(std::string_view text) {
  // A lone "0x" is too short to count as hex, so it is read as decimal, stops at the "x" and is
  // refused.
  const bool hex = text.size() > 2 && text[0] == '0' && win32::LowerAscii(text[1]) == 'x';
  const std::string_view digits = hex ? text.substr(2) : text;
  std::uint32_t value = 0;
  const auto [end, status] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
  // from_chars takes no sign for an unsigned number and reports overflow, which refuses "-1" and
  // 4294967296. It stops quietly at a stray character, so the end check is what refuses "12x".
  if (digits.empty() || status != std::errc() || end != digits.data() + digits.size()) {
    return BadData("REG_DWORD data \"" + std::string(text) +
                   "\" is not a number from 0 to 4294967295 (decimal, or hex after 0x)");
  }
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);  // stored little-endian, as on Windows
  return bytes;
}

Result<std::string> ParseBinary(std::string_view text) {
  // Checked first so that text[i + 1] below stays in range.
  if (text.size() % 2 != 0) {
    return BadData("REG_BINARY data needs pairs of hex digits; \"" + std::string(text) +
                   "\" has an odd count");
  }
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) {
      return BadData("REG_BINARY data \"" + std::string(text) +
                     "\" has a character that is not a hex digit");
    }
    // "Ab" gives 10 * 16 + 11 = 171, the byte AB.
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

// "one\0two" becomes one, NUL, two, NUL, NUL.
Result<std::string> ParseMultiString(std::string_view text) {
  std::string bytes;
  while (!text.empty()) {
    const std::size_t end = text.find(kItemSeparator);
    const std::string_view item = text.substr(0, end);
    if (item.empty())
      return BadData("REG_MULTI_SZ data has an empty item (\\0\\0, or \\0 at an end)");
    bytes.append(item);
    bytes.push_back('\0');
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + kItemSeparator.size());
    // Without this check "a\0" would leave the loop as if it were plain "a".
    if (text.empty())
      return BadData("REG_MULTI_SZ data has an empty item (\\0\\0, or \\0 at an end)");
  }
  // Ends the list. For empty text it is the one byte stored.
  bytes.push_back('\0');
  return bytes;
}

std::string HexText(std::string_view bytes) {
  std::string text;
  for (char byte : bytes) {
    char pair[3];
    // Where char is signed, the byte 80 without the cast would widen to FFFFFF80 and be cut to FF.
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(byte));
    text += pair;
  }
  return text;
}

std::string MultiStringText(std::string_view bytes) {
  std::string text;
  // Stops at the empty item or where the bytes run out, so data lacking its terminators is still
  // shown.
  while (!bytes.empty() && bytes.front() != '\0') {
    const std::size_t end = bytes.find('\0');
    if (!text.empty()) text += kItemSeparator;
    text += bytes.substr(0, end);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return text;
}

// Reads sizeof(Number) bytes unchecked; FormatData compares the size before calling.
template <typename Number>
std::string NumberText(std::string_view bytes) {
  Number value;
  std::memcpy(&value, bytes.data(), sizeof value);
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

std::optional<DWORD> SettableType(std::string_view name) {
  for (const TypeEntry& entry : kTypes) {
    if (entry.settable && win32::EqualsNoCase(name, entry.name)) return entry.type;
  }
  // An unknown name and a known type that cannot be set give the same answer.
  return std::nullopt;
}

std::string TypeName(DWORD type) {
  for (const TypeEntry& entry : kTypes) {
    if (entry.type == type) return entry.name;
  }
  char name[24];
  std::snprintf(name, sizeof name, "REG_0x%X", static_cast<unsigned>(type));
  return name;
}

Result<std::string> ParseData(DWORD type, std::string_view text) {
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      return std::string(text) + '\0';
    case REG_MULTI_SZ:
      return ParseMultiString(text);
    case REG_DWORD:
      return ParseDword(text);
    case REG_BINARY:
      return ParseBinary(text);
    default:
      return BadData(TypeName(type) + " values cannot be set here");
  }
}

std::string FormatData(DWORD type, std::string_view bytes) {
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      // Without a NUL, find gives npos and the whole data is shown.
      return std::string(bytes.substr(0, bytes.find('\0')));
    case REG_MULTI_SZ:
      return MultiStringText(bytes);
    case REG_DWORD:
      // A REG_DWORD of three bytes, say, falls through to six hex digits.
      if (bytes.size() == sizeof(std::uint32_t)) return NumberText<std::uint32_t>(bytes);
      break;
    case REG_QWORD:
      if (bytes.size() == sizeof(std::uint64_t)) return NumberText<std::uint64_t>(bytes);
      break;
    default:
      break;
  }
  return HexText(bytes);
}

}  // namespace mfd::registry::reg

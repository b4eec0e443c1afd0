/*
 * Decides whether an address may become part of a file name, then puts the prefix before it,
 * ".dat" after it and the profile folder in front. The path functions build on the name functions,
 * and both names go through the same check, so a refused address comes out as nullopt at either
 * level.
 */
#include "common/abfiles/device_book_files.h"

#include <filesystem>

#include "platform/win32/folders.h"

namespace mfd::abfiles {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsDottedIpv4(std::string_view text) {
  for (int part = 0; part < 4; ++part) {
    std::size_t digits = 0;
    unsigned value = 0;
    while (digits < text.size() && IsDigit(text[digits])) {
      value = value * 10 + static_cast<unsigned>(text[digits] - '0');
      // Leaving at the fourth digit keeps value from overflowing on long digit runs. Leading zeros
      // count as digits: "010" passes, "0010" does not.
      if (++digits > 3) return false;
    }
    // No digits at all means an empty part, as in "1..2.3".
    if (digits == 0 || value > 255) return false;
    text.remove_prefix(digits);
    if (part < 3) {
      if (text.empty() || text.front() != '.') return false;
      text.remove_prefix(1);
    }
  }
  // Text left after the fourth part, such as the last dot of "1.2.3.4.", refuses the address.
  return text.empty();
}

bool IsIpxText(std::string_view text) {
  // 8 digits, the separator at index 8 and 12 digits make 21 characters.
  if (text.size() != 21 || (text[8] != ':' && text[8] != '-')) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 8 && !IsHexDigit(text[i])) return false;
  }
  return true;
}

std::optional<std::string> Named(std::string_view prefix, std::string_view address) {
  if (!IsDeviceFileAddress(address)) return std::nullopt;
  std::string name(prefix);
  name.append(address);
  name.append(".dat");
  return name;
}

std::optional<std::string> InProfileIfNamed(std::optional<std::string> name) {
  if (!name) return std::nullopt;
  return (std::filesystem::path(win32::ProfileFolder()) / *name).string();
}

}  // namespace

bool IsDeviceFileAddress(std::string_view address) {
  return IsDottedIpv4(address) || IsIpxText(address);
}

std::optional<std::string> DeviceContactFileName(std::string_view address) {
  return Named("fax_", address);
}

std::optional<std::string> DeviceGroupFileName(std::string_view address) {
  return Named("fax_group", address);
}

std::size_t CountDeviceFieldSeparators(std::string_view line) {
  std::size_t count = 0;
  for (std::size_t at = line.find(kDeviceFieldSeparator); at != std::string_view::npos;
       at = line.find(kDeviceFieldSeparator, at + kDeviceFieldSeparator.size())) {
    ++count;
  }
  return count;
}

std::optional<std::string> DeviceContactFilePath(std::string_view address) {
  return InProfileIfNamed(DeviceContactFileName(address));
}

std::optional<std::string> DeviceGroupFilePath(std::string_view address) {
  return InProfileIfNamed(DeviceGroupFileName(address));
}

}  // namespace mfd::abfiles

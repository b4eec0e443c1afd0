// The filter is read as bytes first (escapes undone, each remembering how
// it was written), then decoded one character at a time so that a character
// can take its trail byte from an escape while every other escape is copied
// through unchanged.

#include "platform/ldap/wire_text.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/win32/text.h"

namespace mfd::ldap {
namespace {

// The longest character of the supported code pages (UTF-8) in bytes.
constexpr std::size_t kLongestCharacter = 4;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The filter's bytes with its "\XX" escapes undone; escapes[i] is the text
// byte i was written as when it was escaped, else empty.
struct FilterBytes {
  std::string bytes;
  std::vector<std::string_view> escapes;
};

FilterBytes ReadEscapes(std::string_view filter) {
  FilterBytes read;
  read.bytes.reserve(filter.size());
  read.escapes.reserve(filter.size());
  for (std::size_t i = 0; i < filter.size();) {
    if (filter[i] == '\\' && filter.size() - i >= 3 && HexValue(filter[i + 1]) >= 0 &&
        HexValue(filter[i + 2]) >= 0) {
      read.bytes += static_cast<char>(HexValue(filter[i + 1]) * 16 + HexValue(filter[i + 2]));
      read.escapes.push_back(filter.substr(i, 3));
      i += 3;
    } else {
      read.bytes += filter[i];
      read.escapes.emplace_back();
      ++i;
    }
  }
  return read;
}

// The length of the character at the start of `bytes`: the shortest run
// that decodes without error, or 1 for a byte that starts none.
std::size_t CharacterLength(UINT code_page, std::string_view bytes) {
  for (std::size_t length = 1; length <= std::min(bytes.size(), kLongestCharacter); ++length) {
    bool lossy = false;
    if (win32::FromCodePage(code_page, bytes.substr(0, length), &lossy) && !lossy) {
      return length;
    }
  }
  return 1;
}

}  // namespace

std::string WireText(std::string_view text, UINT code_page) {
  return win32::FromCodePage(code_page, text).value_or(std::string(text));
}

std::string WireFilter(std::string_view filter, UINT code_page) {
  if (!win32::IsCodePageSupported(code_page)) return std::string(filter);
  const FilterBytes read = ReadEscapes(filter);
  const std::string_view bytes = read.bytes;
  std::string wire;
  wire.reserve(filter.size() + filter.size() / 2);
  for (std::size_t i = 0; i < bytes.size();) {
    if (!read.escapes[i].empty()) {
      wire += read.escapes[i];
      ++i;
      continue;
    }
    const std::size_t length = CharacterLength(code_page, bytes.substr(i));
    wire += WireText(bytes.substr(i, length), code_page);
    i += length;
  }
  return wire;
}

}  // namespace mfd::ldap

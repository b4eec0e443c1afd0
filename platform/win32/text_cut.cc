/*
 * Shortens UTF-8 or UTF-16 text to a limit without splitting a character, returning a view into
 * the caller's text instead of a copy.
 */
#include "platform/win32/text.h"

namespace mfd::win32 {
namespace {

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

bool IsFirstHalf(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsSecondHalf(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string_view CutUtf8(std::string_view utf8, std::size_t limit) {
  if (utf8.size() <= limit) return utf8;
  // This indexes the first byte left out, which exists because the text is longer than the limit.
  std::size_t cut = limit;
  while (cut > 0 && IsContinuationByte(utf8[cut])) --cut;
  return utf8.substr(0, cut);
}

std::u16string_view CutUtf16(std::u16string_view utf16, std::size_t limit) {
  if (utf16.size() <= limit) return utf16;
  std::size_t cut = limit;
  // With D83D at unit 2, DE00 at unit 3 and a limit of 3, the cut falls back to 2.
  if (cut > 0 && IsFirstHalf(utf16[cut - 1]) && IsSecondHalf(utf16[cut])) --cut;
  return utf16.substr(0, cut);
}

}  // namespace mfd::win32

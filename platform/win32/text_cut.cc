#include "platform/win32/text.h"

namespace mfd::win32 {
namespace {

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string_view CutUtf8(std::string_view utf8, std::size_t limit) {
  if (utf8.size() <= limit) return utf8;
  std::size_t cut = limit;
  while (cut > 0 && IsContinuationByte(utf8[cut])) --cut;
  return utf8.substr(0, cut);
}

}  // namespace mfd::win32

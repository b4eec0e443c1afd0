// BSTR storage: [uint32 byte length][text bytes][two zero bytes]; the BSTR
// points at the text. malloc keeps the text 2-byte aligned behind the prefix.

#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/win32/text.h"

namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);
// The 16 bytes held back leave room for the prefix and the terminator: the largest request plus 6
// still fits 32 bits, so the malloc size can't wrap and the length fits its prefix.
constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max() - 16;

// Allocates a string of `bytes` bytes, copied from `source` or zeroed.
BSTR AllocBytes(const void* source, std::size_t bytes) {
  if (bytes > kMaxBytes) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + 2));
  if (block == nullptr) return nullptr;
  const auto length = static_cast<std::uint32_t>(bytes);
  // The prefix counts the text without its terminator: u"ab" stores 4 in a block of 10 bytes.
  std::memcpy(block, &length, kPrefix);
  if (source != nullptr) {
    std::memcpy(block + kPrefix, source, bytes);
  } else {
    std::memset(block + kPrefix, 0, bytes);
  }
  // Written byte by byte because `bytes` may be odd, which puts the terminator off a 2-byte
  // boundary.
  block[kPrefix + bytes] = 0;
  block[kPrefix + bytes + 1] = 0;
  return reinterpret_cast<BSTR>(block + kPrefix);
}

std::size_t TerminatedLength(const OLECHAR* text) {
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
  if (text == nullptr) return nullptr;
  return AllocBytes(text, TerminatedLength(text) * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  // Widened before multiplying, as 0x80000000 characters times 2 would wrap to 0 in 32 bits and
  // pass the size check.
  return AllocBytes(text, static_cast<std::size_t>(length) * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT length) {
  return AllocBytes(bytes, length);
}

INT SysReAllocString(BSTR* target, const OLECHAR* text) {
  if (target == nullptr) return FALSE;
  // The copy is made before the old string is freed, so `text` may point into *target. A null
  // `text` is no failure: it leaves *target null.
  BSTR copy = text == nullptr ? nullptr : SysAllocString(text);
  if (text != nullptr && copy == nullptr) return FALSE;
  SysFreeString(*target);
  *target = copy;
  return TRUE;
}

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length) {
  if (target == nullptr) return FALSE;
  BSTR copy = SysAllocStringLen(text, length);
  if (copy == nullptr) return FALSE;
  SysFreeString(*target);
  *target = copy;
  return TRUE;
}

void SysFreeString(BSTR text) {
  if (text == nullptr) return;
  // malloc returned the address of the prefix, not of the text.
  std::free(reinterpret_cast<unsigned char*>(text) - kPrefix);
}

UINT SysStringByteLen(BSTR text) {
  if (text == nullptr) return 0;
  std::uint32_t length;
  std::memcpy(&length, reinterpret_cast<unsigned char*>(text) - kPrefix, kPrefix);
  return length;
}

// An odd byte length rounds down: 5 bytes count as 2 characters.
UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

namespace mfd::com {

BSTR AllocBstr(std::string_view utf8) { return AllocBstr(win32::Utf8ToUtf16(utf8)); }

BSTR AllocBstr(std::u16string_view utf16) {
  // An empty view still gives an allocated string of length 0, not null.
  return AllocBytes(utf16.data(), utf16.size() * sizeof(char16_t));
}

std::u16string_view BstrView(BSTR text) {
  if (text == nullptr) return {};
  // Borrows the text, so the view ends with the BSTR. The length comes from the prefix, which
  // keeps embedded NULs.
  return std::u16string_view(text, SysStringLen(text));
}

std::string BstrToUtf8(BSTR text) { return win32::Utf16ToUtf8(BstrView(text)); }

}  // namespace mfd::com

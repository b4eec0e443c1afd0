/*
 * Converts GUIDs to and from text, makes random ones and supplies the task memory for the strings
 * handed out. The COM-style functions at the top check pointers and map failures to HRESULTs,
 * while GuidToString and GuidFromString do the formatting and parsing. Output parameters are
 * written only once a result is complete, so a failure leaves the caller's value alone.
 */
#include "platform/com/guid.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/com/activation.h"
#include "platform/win32/text.h"

// A zero size becomes 1 because malloc(0) may return null, which callers would take for a lack of
// memory.
void* CoTaskMemAlloc(SIZE_T size) { return std::malloc(size == 0 ? 1 : size); }

void CoTaskMemFree(void* block) { std::free(block); }

namespace {

HRESULT TaskString(const std::string& text, LPOLESTR* out) {
  if (out == nullptr) return E_INVALIDARG;
  const std::u16string wide = mfd::win32::Utf8ToUtf16(text);
  // The extra OLECHAR holds the terminator, which the memcpy below takes along from c_str(). The
  // receiver frees the block with CoTaskMemFree.
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
  if (copy == nullptr) return E_OUTOFMEMORY;
  std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(OLECHAR));
  *out = copy;
  return S_OK;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Narrow(LPCOLESTR text) {
  std::u16string_view view(text);
  return mfd::win32::Utf16ToUtf8(view);
}

}  // namespace

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
  return TaskString(mfd::com::GuidToString(clsid), text);
}

HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return StringFromCLSID(iid, text); }

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int capacity) {
  // 39 is the 38 characters of the braced form plus the terminator.
  if (buffer == nullptr || capacity < 39) return 0;
  const std::string text = mfd::com::GuidToString(guid);
  for (std::size_t i = 0; i < text.size(); ++i) buffer[i] = static_cast<OLECHAR>(text[i]);
  buffer[text.size()] = 0;
  return static_cast<int>(text.size()) + 1;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
  if (text == nullptr || clsid == nullptr) return E_INVALIDARG;
  const std::string narrow = Narrow(text);
  // A leading brace settles the form: a malformed GUID fails here and is not retried as a ProgID.
  // A GUID without braces goes to the ProgID lookup.
  if (!narrow.empty() && narrow.front() == '{') {
    auto guid = mfd::com::GuidFromString(narrow);
    if (!guid) return CO_E_CLASSSTRING;
    *clsid = *guid;
    return S_OK;
  }
  CLSID found;
  if (FAILED(CLSIDFromProgID(text, &found))) return CO_E_CLASSSTRING;
  *clsid = found;
  return S_OK;
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid) {
  if (text == nullptr || iid == nullptr) return E_INVALIDARG;
  const std::string narrow = Narrow(text);
  // GuidFromString would also accept the form without braces, so the brace is required here.
  if (narrow.empty() || narrow.front() != '{') return E_INVALIDARG;
  auto guid = mfd::com::GuidFromString(narrow);
  if (!guid) return E_INVALIDARG;
  *iid = *guid;
  return S_OK;
}

HRESULT CoCreateGuid(GUID* guid) {
  if (guid == nullptr) return E_INVALIDARG;
  std::random_device source;
  std::uint8_t bytes[16];
  for (int i = 0; i < 16; i += 4) {
    const std::uint32_t word = source();
    std::memcpy(bytes + i, &word, 4);
  }
  // Replaces the high four bits and keeps the random low ones: 0xA7 becomes 0x47. This byte is the
  // top of Data3, so the third group of the text starts with 4.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  // Sets the top two bits to binary 10, so 0xFF becomes 0xBF and the fourth group starts with 8,
  // 9, A or B.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant 1
  GUID made;
  // Built by shifts with the first byte highest, so the value does not depend on the machine's
  // byte order.
  made.Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
               (std::uint32_t{bytes[2]} << 8) | bytes[3];
  made.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  made.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  std::memcpy(made.Data4, bytes + 8, 8);
  *guid = made;
  return S_OK;
}

namespace mfd::com {

std::string GuidToString(const GUID& guid, bool braces) {
  char text[40];
  std::snprintf(text, sizeof(text), "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
  return braces ? "{" + std::string(text) + "}" : std::string(text);
}

Result<GUID> GuidFromString(std::string_view text) {
  // A length of 38 must mean both braces; a single brace gives 37 and fails the length check
  // below.
  if (text.size() == 38) {
    if (text.front() != '{' || text.back() != '}') {
      return MakeError(ErrorKind::kMalformed, "GUID braces do not match");
    }
    text = text.substr(1, 36);
  }
  if (text.size() != 36) return MakeError(ErrorKind::kMalformed, "GUID has the wrong length");
  // Positions of the hyphens; every other character is a hex digit.
  std::uint8_t bytes[16];
  std::size_t out = 0;
  for (std::size_t i = 0; i < 36;) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return MakeError(ErrorKind::kMalformed, "GUID hyphen missing", i);
      ++i;
      continue;
    }
    // Digits are read in pairs. The groups have 8, 4, 4, 4 and 12 digits, all even, so a pair
    // never spans a hyphen, i + 1 stays within the 36 characters, and the 32 digits fill the 16
    // bytes exactly.
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return MakeError(ErrorKind::kMalformed, "GUID digit expected", i);
    bytes[out++] = static_cast<std::uint8_t>(high * 16 + low);
    i += 2;
  }
  GUID guid;
  guid.Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
               (std::uint32_t{bytes[2]} << 8) | bytes[3];
  guid.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  guid.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  std::memcpy(guid.Data4, bytes + 8, 8);
  return guid;
}

}  // namespace mfd::com

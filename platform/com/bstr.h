// BSTR, in place of the OLE Automation string functions (SysAllocString and
// its family) and ATL's CComBSTR.
//
// A BSTR points at UTF-16 text that is preceded by a 32-bit byte length and
// followed by a 16-bit terminator; it may hold embedded NULs. A null BSTR
// means the empty string to every function here. Strings cross COM as BSTR
// and the receiver frees them with SysFreeString.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/unknown.h"

using BSTR = OLECHAR*;

// New string copied from the terminated `text`; null for a null `text` or
// when memory runs out.
BSTR SysAllocString(const OLECHAR* text);
// New string of `length` characters copied from `text`, or left zeroed when
// `text` is null.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// New string of `length` bytes copied from `bytes` without conversion (left
// zeroed when null), plus a terminator; the way ANSI bytes are carried in a
// BSTR. A null `bytes` and length 0 still gives an empty string.
BSTR SysAllocStringByteLen(const char* bytes, UINT length);
// Replaces *target by a new copy; FALSE (target untouched) when memory runs
// out.
INT SysReAllocString(BSTR* target, const OLECHAR* text);
INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
// Characters (byte length / 2); 0 for null.
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

namespace mfd::com {

// New BSTR holding `utf8` converted to UTF-16 (null when memory runs out).
BSTR AllocBstr(std::string_view utf8);
BSTR AllocBstr(std::u16string_view utf16);
// The text of `text` as UTF-8 / UTF-16 (empty for null).
std::string BstrToUtf8(BSTR text);
std::u16string_view BstrView(BSTR text);

// Owns one BSTR (CComBSTR in place).
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::string_view utf8) : text_(AllocBstr(utf8)) {}
  explicit Bstr(std::u16string_view utf16) : text_(AllocBstr(utf16)) {}
  Bstr(const Bstr& other)
      : text_(other.text_ ? SysAllocStringLen(other.text_, other.Length()) : nullptr) {}
  Bstr(Bstr&& other) noexcept : text_(other.Detach()) {}
  Bstr& operator=(Bstr other) noexcept {
    std::swap(text_, other.text_);
    return *this;
  }
  ~Bstr() { SysFreeString(text_); }

  // Takes over a string the caller owns.
  static Bstr Adopt(BSTR text) {
    Bstr result;
    result.text_ = text;
    return result;
  }

  BSTR Get() const { return text_; }
  UINT Length() const { return SysStringLen(text_); }
  std::string Utf8() const { return BstrToUtf8(text_); }
  std::u16string_view View() const { return BstrView(text_); }
  BSTR* Put() {
    SysFreeString(text_);
    text_ = nullptr;
    return &text_;
  }
  BSTR Detach() {
    BSTR text = text_;
    text_ = nullptr;
    return text;
  }

 private:
  BSTR text_ = nullptr;
};

}  // namespace mfd::com

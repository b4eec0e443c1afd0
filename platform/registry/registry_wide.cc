// UTF-16 forms of the registry calls: convert names and string data and
// apply the same rules as the narrow forms, with sizes in UTF-16 units.

#include <cstring>
#include <optional>

#include "platform/registry/hive.h"
#include "platform/registry/registry.h"
#include "platform/win32/text.h"

namespace {

using mfd::win32::Utf16ToUtf8;
using mfd::win32::Utf8ToUtf16;
using namespace mfd::registry::internal;

// Null stays nullopt instead of becoming "", because RegDeleteTree treats the two differently.
std::optional<std::string> Narrow(LPCWSTR text) {
  if (text == nullptr) return std::nullopt;
  return Utf16ToUtf8(text);
}

// The pointer borrows from `text`. Callers pass a temporary, which lives until the end of the full
// expression, so it outlasts the narrow call but must not be stored.
const char* Ptr(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

bool IsText(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

}  // namespace

namespace mfd::registry::internal {

// Converts by length, not up to a NUL, so terminators count too: "ab" with its NUL is 3 bytes in
// UTF-8 and 6 here. Other types pass through byte for byte.
std::string WideData(DWORD type, std::string_view data) {
  if (!IsText(type)) return std::string(data);
  std::u16string wide = Utf8ToUtf16(data);
  return std::string(reinterpret_cast<const char*>(wide.data()),
                     wide.size() * sizeof(char16_t));
}

}  // namespace mfd::registry::internal

LONG RegOpenKeyExW(HKEY key, LPCWSTR sub_key, DWORD options, REGSAM sam,
                   PHKEY result) {
  return RegOpenKeyEx(key, Ptr(Narrow(sub_key)), options, sam, result);
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR sub_key, DWORD reserved, LPWSTR,
                     DWORD options, REGSAM sam, void* security, PHKEY result,
                     LPDWORD disposition) {
  return RegCreateKeyEx(key, Ptr(Narrow(sub_key)), reserved, nullptr, options,
                        sam, security, result, disposition);
}

// Reads the stored value itself, since sizes reported by the narrow form would count UTF-8 bytes.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type,
                      LPBYTE data, LPDWORD size) {
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  ValueData value;
  if (LONG s = QueryValue(key, Narrow(name).value_or(""), &value)) return s;
  // Set before the copy, so the caller has the type even when the buffer proves too small.
  if (type != nullptr) *type = value.type;
  return CopyData(WideData(value.type, value.data), data, size);
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type,
                    const BYTE* data, DWORD size) {
  if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
  std::string narrow_data;
  if (IsText(type) && data != nullptr) {
    // Whole units only: a size of 5 gives 2 units and the odd byte is dropped. Copying with memcpy
    // avoids any alignment demand on `data`.
    std::u16string wide(size / sizeof(char16_t), u'\0');
    std::memcpy(wide.data(), data, wide.size() * sizeof(char16_t));
    narrow_data = Utf16ToUtf8(wide);
  } else if (data != nullptr) {
    narrow_data.assign(reinterpret_cast<const char*>(data), size);
  }
  // The size is taken anew from the converted text, as `size` counted UTF-16 bytes.
  return RegSetValueEx(key, Ptr(Narrow(name)), reserved, type,
                       reinterpret_cast<const BYTE*>(narrow_data.data()),
                       static_cast<DWORD>(narrow_data.size()));
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
  return RegDeleteValue(key, Ptr(Narrow(name)));
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR sub_key) {
  return RegDeleteKey(key, Ptr(Narrow(sub_key)));
}

// A null `sub_key` must arrive as null: it empties `key` but keeps the key itself.
LONG RegDeleteTreeW(HKEY key, LPCWSTR sub_key) {
  return RegDeleteTree(key, Ptr(Narrow(sub_key)));
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size,
                   LPDWORD, LPWSTR class_name, LPDWORD class_size,
                   FILETIME* last_write_time) {
  // RegEnumKeyEx cannot serve here, because its `name_size` counts UTF-8 bytes.
  return EnumKeyAs(key, index, name, name_size, class_name, class_size, last_write_time);
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size,
                   LPDWORD, LPDWORD type, LPBYTE data, LPDWORD data_size) {
  return EnumValueAs(key, index, name, name_size, type, data, data_size);
}

/*
 * Finds texts in the table a language library exports and hands them out as an owned string or in
 * a caller's UTF-8 or UTF-16 buffer. One shared lookup asks the module for its table function,
 * calls it and searches entry by entry; when it fails, its callers leave the last error it set in
 * place. The buffer functions check their arguments first, since even a missing text writes a
 * terminator.
 */
#include "platform/win32/resource.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/module.h"
#include "platform/win32/text.h"

namespace mfd::win32 {
namespace {

// Text `id` of `module`; null with the last error set when missing.
const char* FindText(HMODULE module, UINT id) {
  DWORD saved = GetLastError();
  auto table_function = reinterpret_cast<MfdStringTableFunction>(
      GetProcAddress(module, kMfdStringTableExport));
  if (table_function == nullptr) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  // The table function was found, so the last error from before GetProcAddress is put back.
  SetLastError(saved);
  std::size_t count = 0;
  const StringResource* table = table_function(&count);
  // A null table counts as empty whatever count was written, so the loop never reads through it.
  if (table == nullptr) count = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i].id == id && table[i].text != nullptr) return table[i].text;
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

}  // namespace

std::optional<std::string> LoadStringText(HMODULE module, UINT id) {
  const char* text = FindText(module, id);
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

}  // namespace mfd::win32

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char* text = mfd::win32::FindText(instance, id);
  if (text == nullptr) {
    buffer[0] = '\0';
    return 0;
  }
  // One byte is kept for the terminator: capacity 10 copies at most 9.
  const std::size_t length =
      mfd::win32::CutUtf8(text, static_cast<std::size_t>(capacity) - 1).size();
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int capacity) {
  return LoadString(instance, id, buffer, capacity);
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char* text = mfd::win32::FindText(instance, id);
  if (text == nullptr) {
    buffer[0] = u'\0';
    return 0;
  }
  std::u16string wide = mfd::win32::Utf8ToUtf16(text);
  // Cut after the conversion, because capacity counts UTF-16 units here, not bytes.
  const std::size_t length =
      mfd::win32::CutUtf16(wide, static_cast<std::size_t>(capacity) - 1).size();
  std::copy_n(wide.data(), length, buffer);
  buffer[length] = u'\0';
  return static_cast<int>(length);
}

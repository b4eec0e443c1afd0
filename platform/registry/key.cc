// The RAII key class over the Reg* calls.

#include <cstring>

#include "platform/registry/hive.h"
#include "platform/registry/registry.h"

namespace mfd::registry {
namespace {

// Owns an open registry handle: Open and Create obtain it, and Close or the destructor gives it
// back. The getters read through internal::QueryValue and turn a null handle or a failed read into
// nullopt, while the setters and deletes hand back the status of the Reg* calls. Names and paths
// come as string views, which need not end in a NUL, so they are first copied into a temporary
// string that lives until the call returns.
std::string Z(std::string_view text) { return std::string(text); }

}  // namespace

Key& Key::operator=(Key&& other) noexcept {
  // Without the self check, Close would drop the handle before release could take it.
  if (this != &other) {
    Close();
    key_ = other.release();
  }
  return *this;
}

Key::~Key() { Close(); }

HKEY Key::release() {
  HKEY key = key_;
  key_ = nullptr;
  return key;
}

void Key::Close() {
  if (key_ != nullptr) RegCloseKey(key_);
  // Null marks the handle as closed, so a second Close or the destructor does not close it again.
  key_ = nullptr;
}

Key Key::Open(HKEY parent, std::string_view path, REGSAM sam, LONG* status) {
  HKEY key = nullptr;
  LONG s = RegOpenKeyEx(parent, Z(path).c_str(), 0, sam, &key);
  if (status != nullptr) *status = s;
  return Key(s == ERROR_SUCCESS ? key : nullptr);
}

Key Key::Create(HKEY parent, std::string_view path, REGSAM sam, LONG* status) {
  HKEY key = nullptr;
  // An existing key is opened, a missing one created; the parent handle needs KEY_CREATE_SUB_KEY
  // just for the second case. The disposition is not asked for, so callers cannot tell the two
  // apart.
  LONG s = RegCreateKeyEx(parent, Z(path).c_str(), 0, nullptr,
                          REG_OPTION_NON_VOLATILE, sam, nullptr, &key, nullptr);
  if (status != nullptr) *status = s;
  return Key(s == ERROR_SUCCESS ? key : nullptr);
}

std::optional<std::string> Key::GetString(std::string_view name) const {
  internal::ValueData value;
  if (key_ == nullptr || internal::QueryValue(key_, name, &value) != ERROR_SUCCESS ||
      (value.type != REG_SZ && value.type != REG_EXPAND_SZ)) {
    return std::nullopt;
  }
  // Stored terminated; drop the terminator.
  value.data.resize(value.data.find('\0'));
  return value.data;
}

std::optional<DWORD> Key::GetDword(std::string_view name) const {
  internal::ValueData value;
  if (key_ == nullptr || internal::QueryValue(key_, name, &value) != ERROR_SUCCESS ||
      value.type != REG_DWORD || value.data.size() != sizeof(DWORD)) {
    return std::nullopt;
  }
  DWORD result;
  // Copied bytewise, as the string's buffer promises no alignment for a DWORD; the size check
  // above keeps the copy in bounds.
  std::memcpy(&result, value.data.data(), sizeof result);
  return result;
}

std::optional<std::vector<BYTE>> Key::GetBinary(std::string_view name) const {
  internal::ValueData value;
  if (key_ == nullptr || internal::QueryValue(key_, name, &value) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The type is not checked, so a string value comes back as its raw bytes, terminator included.
  return std::vector<BYTE>(value.data.begin(), value.data.end());
}

std::optional<std::vector<std::string>> Key::GetMultiString(
    std::string_view name) const {
  internal::ValueData value;
  if (key_ == nullptr || internal::QueryValue(key_, name, &value) != ERROR_SUCCESS ||
      value.type != REG_MULTI_SZ) {
    return std::nullopt;
  }
  std::vector<std::string> items;
  std::string_view rest = value.data;
  // An empty string ends the list: "a\0b\0\0" gives "a" and "b". Data without a closing NUL still
  // yields its last item.
  while (!rest.empty() && rest.front() != '\0') {
    std::size_t end = rest.find('\0');
    items.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return items;
}

std::optional<DWORD> Key::GetType(std::string_view name) const {
  internal::ValueData value;
  if (key_ == nullptr || internal::QueryValue(key_, name, &value) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value.type;
}

LONG Key::SetString(std::string_view name, std::string_view value,
                    DWORD type) const {
  std::string data(value);
  // The size counts the terminator, so "ab" is passed as 3 bytes.
  return RegSetValueEx(key_, Z(name).c_str(), 0, type,
                       reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>(data.size() + 1));
}

LONG Key::SetDword(std::string_view name, DWORD value) const {
  return RegSetValueEx(key_, Z(name).c_str(), 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LONG Key::SetBinary(std::string_view name, std::span<const BYTE> value,
                    DWORD type) const {
  return RegSetValueEx(key_, Z(name).c_str(), 0, type, value.data(),
                       static_cast<DWORD>(value.size()));
}

LONG Key::SetMultiString(std::string_view name,
                         const std::vector<std::string>& value) const {
  std::string data;
  for (const std::string& item : value) {
    // An empty item would end the list early; it cannot be stored.
    if (item.empty() || item.find('\0') != std::string::npos) {
      return ERROR_INVALID_PARAMETER;
    }
    data += item;
    data += '\0';
  }
  // Closes the list: {"a", "b"} becomes the 5 bytes "a\0b\0\0", and an empty vector a single NUL.
  data += '\0';
  return RegSetValueEx(key_, Z(name).c_str(), 0, REG_MULTI_SZ,
                       reinterpret_cast<const BYTE*>(data.data()),
                       static_cast<DWORD>(data.size()));
}

LONG Key::DeleteValue(std::string_view name) const {
  return RegDeleteValue(key_, Z(name).c_str());
}

LONG Key::DeleteSubKey(std::string_view path) const {
  return RegDeleteKey(key_, Z(path).c_str());
}

LONG Key::DeleteTree(std::string_view path) const {
  // The path passed on is never null, so an empty one removes this key itself and not just its
  // contents.
  return RegDeleteTree(key_, Z(path).c_str());
}

std::vector<std::string> Key::SubKeyNames() const {
  std::vector<std::string> names;
  std::string name;
  for (DWORD i = 0; internal::EnumKeyName(key_, i, &name) == ERROR_SUCCESS; ++i) {
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> Key::ValueNames() const {
  std::vector<std::string> names;
  std::string name;
  internal::ValueData value;
  for (DWORD i = 0;
       internal::EnumValueEntry(key_, i, &name, &value) == ERROR_SUCCESS; ++i) {
    names.push_back(name);
  }
  return names;
}

}  // namespace mfd::registry

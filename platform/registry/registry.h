// The Windows registry (advapi32 Reg* functions) for the components, kept in
// SQLite, plus an RAII key class and REGEDIT4 import/export for our own code.
//
// Storage: one SQLite database per hive in the folder named by REGISTRY_ROOT
// (default $XDG_CONFIG_HOME/mfdclient/registry, XDG_CONFIG_HOME defaulting to
// ~/.config): HKEY_CURRENT_USER.db and HKEY_LOCAL_MACHINE.db. The folder is
// created on first use. Databases run in WAL mode with a busy time-out, so
// several processes and threads may use one registry at once; every Reg*
// call that changes something is one transaction (all or nothing).
//
// Covered: HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT;
// keys and subkeys whose names compare case-insensitively and keep their
// case; values of any type (REG_SZ, REG_EXPAND_SZ, REG_DWORD, REG_BINARY,
// REG_MULTI_SZ, ...), including a key's default (unnamed) value, "" or NULL
// as the value name; enumeration by index in a stable order (names sorted
// case-insensitively); Windows error codes (ERROR_FILE_NOT_FOUND for a
// missing key or value, ERROR_MORE_DATA with the size needed, ...).
//
// Differences from Windows:
// - Strings are UTF-8 (the narrow functions carry no A suffix and take no
//   ANSI code page); the W forms take UTF-16 and convert. A name's case is
//   folded in ASCII only: "Ä" and "ä" are different names.
// - HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\Software\Classes (the same keys),
//   not a merged per-user view.
// - String values are stored as text: a REG_SZ/REG_EXPAND_SZ set without
//   its terminator, or with bytes after the first NUL, reads back cut at the
//   first NUL and always terminated; REG_MULTI_SZ reads back with its double
//   terminator. Sizes of string data always count the terminator(s).
// - Security descriptors, classes, volatile keys (stored like any other),
//   remote registries and key links are not supported; REGSAM rights are
//   checked only as far as read (KEY_QUERY_VALUE, KEY_ENUMERATE_SUB_KEYS)
//   versus write (KEY_SET_VALUE, KEY_CREATE_SUB_KEY) access.
// - A damaged or unreadable hive gives ERROR_BADDB, a hive that cannot be
//   opened ERROR_CANTOPEN, a write that cannot be stored ERROR_CANTWRITE or
//   ERROR_ACCESS_DENIED (read-only file); no call ever reports success for a
//   value it did not store.
// - A registry another user could read, change or put his own in place of is
//   refused with ERROR_ACCESS_DENIED: a folder or hive file that is not this
//   user's, a folder others may write, a link at a hive file, or a folder
//   below one that belongs to another user (root aside) or that others may
//   write without the sticky bit.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

// Predefined keys: always open, closing them does nothing.
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000000)));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000001)));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000002)));

// Access rights.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_EXECUTE = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_LINK = 6;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// RegCreateKeyEx options and dispositions.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_OPTION_VOLATILE = 1;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens `sub_key` of `key` (NULL or "": a new handle to `key` itself).
// `*result` is set only on success. ERROR_FILE_NOT_FOUND when missing,
// ERROR_BAD_PATHNAME for a path that begins with "\" or has an empty part.
LONG RegOpenKeyEx(HKEY key, LPCSTR sub_key, DWORD options, REGSAM sam,
                  PHKEY result);
LONG RegOpenKey(HKEY key, LPCSTR sub_key, PHKEY result);

// Opens or creates `sub_key` with all missing keys on its path.
// `class_name`, `options` and `security` are ignored. `*disposition`
// (optional) says REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LONG RegCreateKeyEx(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR class_name,
                    DWORD options, REGSAM sam, void* security, PHKEY result,
                    LPDWORD disposition);
LONG RegCreateKey(HKEY key, LPCSTR sub_key, PHKEY result);

// ERROR_INVALID_HANDLE for a handle that is not open; predefined keys
// succeed and stay open. A call another thread is making on `key` meanwhile
// ends normally; later calls on it give ERROR_INVALID_HANDLE.
LONG RegCloseKey(HKEY key);

// Reads value `name` (NULL or "": the default value) of `key`.
// - `*type` (optional) gets its type, on success and on ERROR_MORE_DATA.
// - data NULL, size given: `*size` gets the bytes needed; success.
// - `*size` smaller than needed: ERROR_MORE_DATA, `*size` = bytes needed,
//   `data` untouched. Otherwise data copied, `*size` = bytes copied.
// - data given, size NULL: ERROR_INVALID_PARAMETER.
// Missing value: ERROR_FILE_NOT_FOUND with every output untouched; a key
// deleted since it was opened: ERROR_KEY_DELETED.
LONG RegQueryValueEx(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type,
                     LPBYTE data, LPDWORD size);

// Writes value `name` (NULL or ""; the default value), replacing any
// previous value and type. For string types `data` is UTF-8 text, cut at
// the first NUL within `size` bytes.
LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type,
                   const BYTE* data, DWORD size);

LONG RegDeleteValue(HKEY key, LPCSTR name);

// Deletes `sub_key` ("" : `key` itself), which must have no subkeys
// (ERROR_ACCESS_DENIED otherwise, as on Windows; predefined keys cannot be
// deleted).
LONG RegDeleteKey(HKEY key, LPCSTR sub_key);

// Deletes `sub_key` with all its subkeys and values; with `sub_key` NULL,
// every subkey and value of `key` while `key` itself stays.
LONG RegDeleteTree(HKEY key, LPCSTR sub_key);

// Subkey number `index` (sorted case-insensitively). `*name_size` is the
// capacity of `name` in bytes with its terminator and gets the length
// without it. ERROR_MORE_DATA when the name does not fit (`*name_size`
// unchanged), ERROR_NO_MORE_ITEMS past the end. Class and time: "" and 0.
LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD name_size,
                  LPDWORD reserved, LPSTR class_name, LPDWORD class_size,
                  FILETIME* last_write_time);
LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD name_size);

// Value number `index` (sorted case-insensitively; the default value is
// named ""). Name rules as RegEnumKeyEx, data rules as RegQueryValueEx;
// ERROR_MORE_DATA when either does not fit, with `*data_size` = bytes
// needed.
LONG RegEnumValue(HKEY key, DWORD index, LPSTR name, LPDWORD name_size,
                  LPDWORD reserved, LPDWORD type, LPBYTE data,
                  LPDWORD data_size);

// Counts and longest lengths (names in bytes without terminator, data in
// bytes) of `key`'s subkeys and values; every output optional. Classes and
// security descriptors are empty. The last-write time is when a value of
// the key was last set or deleted or a subkey made or deleted under it
// (0 for a key not written since the hive kept these times); each write
// moves it forward, also when the clock does not.
LONG RegQueryInfoKey(HKEY key, LPSTR class_name, LPDWORD class_size,
                     LPDWORD reserved, LPDWORD sub_keys,
                     LPDWORD max_sub_key_length, LPDWORD max_class_length,
                     LPDWORD values, LPDWORD max_value_name_length,
                     LPDWORD max_value_length, LPDWORD security_descriptor,
                     FILETIME* last_write_time);

inline constexpr DWORD REG_NOTIFY_CHANGE_NAME = 0x1;
inline constexpr DWORD REG_NOTIFY_CHANGE_ATTRIBUTES = 0x2;
inline constexpr DWORD REG_NOTIFY_CHANGE_LAST_SET = 0x4;
inline constexpr DWORD REG_NOTIFY_CHANGE_SECURITY = 0x8;

// Signals `event` (an event of platform/win32/sync.h) once when `key`, or
// with `watch_subtree` anything below it, changes: a value set or deleted, a
// subkey created or deleted; also when the key is deleted or `key` closed.
// Without `asynchronous` it blocks until then instead (`event` unused).
// Every write counts, also one that leaves the content as it was (a value
// rewritten unchanged, a key deleted and made again). Differences: writes
// are noticed within 50 ms, not at once; `filter` is not applied (every
// kind of change counts; attributes and security do not exist here).
LONG RegNotifyChangeKeyValue(HKEY key, BOOL watch_subtree, DWORD filter,
                             HANDLE event, BOOL asynchronous);

// UTF-16 forms: names are char16_t; string data (REG_SZ, REG_EXPAND_SZ,
// REG_MULTI_SZ) is UTF-16 in `data` and sizes count bytes of UTF-16.
LONG RegOpenKeyExW(HKEY key, LPCWSTR sub_key, DWORD options, REGSAM sam,
                   PHKEY result);
LONG RegCreateKeyExW(HKEY key, LPCWSTR sub_key, DWORD reserved,
                     LPWSTR class_name, DWORD options, REGSAM sam,
                     void* security, PHKEY result, LPDWORD disposition);
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type,
                      LPBYTE data, LPDWORD size);
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type,
                    const BYTE* data, DWORD size);
LONG RegDeleteValueW(HKEY key, LPCWSTR name);
LONG RegDeleteKeyW(HKEY key, LPCWSTR sub_key);
LONG RegDeleteTreeW(HKEY key, LPCWSTR sub_key);
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size,
                   LPDWORD reserved, LPWSTR class_name, LPDWORD class_size,
                   FILETIME* last_write_time);
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size,
                   LPDWORD reserved, LPDWORD type, LPBYTE data,
                   LPDWORD data_size);

namespace mfd::registry {

// The folder that holds the hive databases (see the top of this file); empty
// when REGISTRY_ROOT is set to a relative path, and every registry call then
// fails with ERROR_BAD_PATHNAME (traced once).
std::string RegistryRoot();

// What the user must be told when the environment names an unusable
// registry folder (a relative REGISTRY_ROOT, or a folder the hives refuse:
// not a folder, another user's, open to other users, unreachable); nullopt
// when it is usable. It makes a missing folder as the first registry call
// would. Programs check it first and end as for a bad argument.
std::optional<std::string> RegistryRootProblem();

// An open registry key, closed on destruction. Move-only. Getters return
// nullopt when the value is missing, has another type or a bad size;
// setters and deleters return the Windows status (ERROR_SUCCESS = 0).
class Key {
 public:
  Key() = default;
  // Takes over an open handle (not a predefined key's).
  explicit Key(HKEY adopted) : key_(adopted) {}
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  Key(Key&& other) noexcept : key_(other.release()) {}
  Key& operator=(Key&& other) noexcept;
  ~Key();

  // Opens or creates `path` below `parent` (a predefined key or an open
  // one). On failure the key is not open and `*status` (optional) says why.
  static Key Open(HKEY parent, std::string_view path, REGSAM sam = KEY_READ,
                  LONG* status = nullptr);
  static Key Create(HKEY parent, std::string_view path,
                    REGSAM sam = KEY_ALL_ACCESS, LONG* status = nullptr);

  explicit operator bool() const { return key_ != nullptr; }
  HKEY get() const { return key_; }
  HKEY release();
  void Close();

  // REG_SZ or REG_EXPAND_SZ (not expanded).
  std::optional<std::string> GetString(std::string_view name) const;
  // REG_DWORD (4 bytes).
  std::optional<DWORD> GetDword(std::string_view name) const;
  // The raw bytes of a value of any type.
  std::optional<std::vector<BYTE>> GetBinary(std::string_view name) const;
  // REG_MULTI_SZ.
  std::optional<std::vector<std::string>> GetMultiString(
      std::string_view name) const;
  // Type and size of a value, without its data.
  std::optional<DWORD> GetType(std::string_view name) const;

  LONG SetString(std::string_view name, std::string_view value,
                 DWORD type = REG_SZ) const;
  LONG SetDword(std::string_view name, DWORD value) const;
  LONG SetBinary(std::string_view name, std::span<const BYTE> value,
                 DWORD type = REG_BINARY) const;
  LONG SetMultiString(std::string_view name,
                      const std::vector<std::string>& value) const;
  LONG DeleteValue(std::string_view name) const;
  LONG DeleteSubKey(std::string_view path) const;   // must have no subkeys
  LONG DeleteTree(std::string_view path) const;     // with everything below

  // Names in enumeration order; empty on failure.
  std::vector<std::string> SubKeyNames() const;
  std::vector<std::string> ValueNames() const;

 private:
  HKEY key_ = nullptr;
};

// REGEDIT4 text ("REGEDIT4" first line, then [key] sections with "name"=
// value lines: "text", dword:hhhhhhhh, hex:bb,.. and hex(n):bb,.. for other
// types, "name"=- to delete a value, [-key] to delete a key tree, @ for the
// default value, ';' comments, '\' continuing a line). Files are UTF-8 (a
// byte-order mark is skipped), so string data and hex(1)/(2)/(7) bytes are
// UTF-8 as the values are stored. Key paths begin with HKEY_CURRENT_USER,
// HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT (or HKCU, HKLM, HKCR).

// Parses all of `text` first and changes nothing when it does not parse
// (ERROR_BAD_FORMAT, `*error` says where and why); then applies it.
LONG ImportRegText(std::string_view text, std::string* error = nullptr);
// The file at `path`: a regular file of at most 64 MiB (anything else is
// refused without blocking: ERROR_FILE_NOT_FOUND when missing, else
// ERROR_INVALID_DATA).
LONG ImportRegFile(const std::string& path, std::string* error = nullptr);

// Writes `path` under predefined `root` and everything below it.
// ERROR_FILE_NOT_FOUND when the key does not exist.
LONG ExportRegText(HKEY root, std::string_view path, std::string* text);
LONG ExportRegFile(HKEY root, std::string_view path, const std::string& file);

}  // namespace mfd::registry

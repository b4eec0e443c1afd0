// The version block: a header (magic, total size, string count), the
// VS_FIXEDFILEINFO, the translation pair, then each string entry as its
// name and value, both terminated. Every read stays inside the total size
// the header gives.

#include "platform/win32/version.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/ascii.h"
#include "platform/win32/error.h"
#include "platform/win32/module.h"

namespace {

constexpr char kMagic[4] = {'M', 'F', 'D', 'V'};
constexpr WORD kLanguage = 0x0409;
constexpr WORD kCodePage = 1200;  // 0x04B0
// The digits are kLanguage and kCodePage in hexadecimal (0409, 04B0), so the three constants must
// change together.
constexpr std::string_view kStringPrefix = "\\StringFileInfo\\040904B0\\";
// With four-byte DWORDs and two-byte WORDs the header takes 12 bytes, the fixed part 52 from
// offset 12, and the translation 4 from offset 64, so strings begin at 68. Serialise and
// VerQueryValue both rely on these offsets.
constexpr std::size_t kHeaderSize = 4 + 2 * sizeof(DWORD);
constexpr std::size_t kFixedOffset = kHeaderSize;
constexpr std::size_t kTranslationOffset = kFixedOffset + sizeof(VS_FIXEDFILEINFO);
constexpr std::size_t kStringsOffset = kTranslationOffset + 2 * sizeof(WORD);

const VersionResource* FindVersion(HMODULE module) {
  auto table = reinterpret_cast<MfdVersionTableFn>(GetProcAddress(module, kMfdVersionTableSymbol));
  if (table == nullptr) return nullptr;
  std::size_t count = 0;
  const VersionResource* entries = table(&count);
  // An empty table counts as none, so the caller may read the first entry of whatever comes back.
  return count > 0 ? entries : nullptr;
}

// High and Low pack four words into two: {2, 3, 53, 3} gives 0x00020003 and 0x00350003. The cast
// before the shift keeps a first word of 0x8000 or more from overflowing a signed int.
DWORD High(const WORD (&v)[4]) { return (static_cast<DWORD>(v[0]) << 16) | v[1]; }
DWORD Low(const WORD (&v)[4]) { return (static_cast<DWORD>(v[2]) << 16) | v[3]; }

std::vector<BYTE> Serialise(const VersionResource& version) {
  // Value-initialised, so the subtype and date fields, which are not set below, read as zero.
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = VS_FFI_SIGNATURE;
  fixed.dwStrucVersion = 0x00010000;
  fixed.dwFileVersionMS = High(version.file_version);
  fixed.dwFileVersionLS = Low(version.file_version);
  fixed.dwProductVersionMS = High(version.product_version);
  fixed.dwProductVersionLS = Low(version.product_version);
  fixed.dwFileFlagsMask = 0x3F;
  fixed.dwFileFlags = version.file_flags;
  fixed.dwFileOS = VOS__WINDOWS32;
  fixed.dwFileType = version.file_type;
  // The fixed area is reserved as zeros and filled in last, because the total size is known only
  // once the strings are appended.
  std::vector<BYTE> block(kStringsOffset);
  for (std::size_t i = 0; i < version.string_count; ++i) {
    const VersionString& entry = version.strings[i];
    // A null name or value becomes an empty text. Each entry thus still adds two terminators, and
    // the string count in the header matches what a reader walks through.
    const std::string_view name = entry.name != nullptr ? entry.name : "";
    const std::string_view value = entry.value != nullptr ? entry.value : "";
    block.insert(block.end(), name.begin(), name.end());
    block.push_back(0);
    block.insert(block.end(), value.begin(), value.end());
    block.push_back(0);
  }
  // The entry {"OLESelfRegister", ""} adds 15 + 1 + 0 + 1 = 17 bytes, so a block holding it alone
  // is 85 bytes long.
  const DWORD size = static_cast<DWORD>(block.size());
  const DWORD count = static_cast<DWORD>(version.string_count);
  std::memcpy(block.data(), kMagic, 4);
  std::memcpy(block.data() + 4, &size, sizeof size);
  std::memcpy(block.data() + 4 + sizeof size, &count, sizeof count);
  std::memcpy(block.data() + kFixedOffset, &fixed, sizeof fixed);
  const WORD translation[2] = {kLanguage, kCodePage};
  std::memcpy(block.data() + kTranslationOffset, translation, sizeof translation);
  return block;
}

// The block of `filename`, or empty with the last error set.
std::vector<BYTE> BlockOf(LPCSTR filename) {
  if (filename == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return {};
  }
  mfd::win32::Library library(filename);
  if (!library) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return {};
  }
  const VersionResource* version = FindVersion(library.get());
  if (version == nullptr) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return {};
  }
  // The table lies in the loaded library's memory, so it is copied into a block of its own while
  // `library` is in scope.
  return Serialise(*version);
}

}  // namespace

DWORD GetFileVersionInfoSize(LPCSTR filename, DWORD* handle) {
  if (handle != nullptr) *handle = 0;
  // Builds the whole block just to measure it. A failure gives an empty block and so 0, with the
  // last error set by BlockOf.
  return static_cast<DWORD>(BlockOf(filename).size());
}

DWORD GetFileVersionInfoSizeA(LPCSTR filename, DWORD* handle) {
  return GetFileVersionInfoSize(filename, handle);
}

BOOL GetFileVersionInfo(LPCSTR filename, DWORD, DWORD size, void* data) {
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The block is built afresh here, so `size` is checked against what is about to be copied, not
  // against an earlier size query. For an empty block BlockOf has already set the last error.
  const std::vector<BYTE> block = BlockOf(filename);
  if (block.empty()) return FALSE;
  if (size < block.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, block.data(), block.size());
  return TRUE;
}

BOOL GetFileVersionInfoA(LPCSTR filename, DWORD handle, DWORD size, void* data) {
  return GetFileVersionInfo(filename, handle, size, data);
}

BOOL VerQueryValue(const void* block, LPCSTR sub_block, void** buffer, UINT* length) {
  if (block == nullptr || sub_block == nullptr || buffer == nullptr || length == nullptr) {
    return FALSE;
  }
  const auto* bytes = static_cast<const BYTE*>(block);
  if (std::memcmp(bytes, kMagic, 4) != 0) return FALSE;
  // The caller passes no length, so the header's own size bounds the search. The fields are copied
  // out because `block` need not be aligned for a DWORD.
  DWORD size = 0;
  DWORD count = 0;
  std::memcpy(&size, bytes + 4, sizeof size);
  std::memcpy(&count, bytes + 4 + sizeof size, sizeof count);
  // Without this check the subtraction that bounds `strings` could wrap round to a huge length.
  if (size < kStringsOffset) return FALSE;
  const std::string_view path = sub_block;
  if (path == "\\" || path.empty()) {
    *buffer = const_cast<BYTE*>(bytes + kFixedOffset);
    *length = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
  }
  if (mfd::win32::EqualsNoCase(path, "\\VarFileInfo\\Translation")) {
    *buffer = const_cast<BYTE*>(bytes + kTranslationOffset);
    *length = 2 * sizeof(WORD);
    return TRUE;
  }
  // The prefix alone, with no name after it, is refused too.
  if (path.size() <= kStringPrefix.size() ||
      !mfd::win32::EqualsNoCase(path.substr(0, kStringPrefix.size()), kStringPrefix)) {
    return FALSE;
  }
  // The entry name is matched exactly, case included, unlike the prefix before it.
  const std::string_view wanted = path.substr(kStringPrefix.size());
  const std::string_view strings(reinterpret_cast<const char*>(bytes) + kStringsOffset,
                                 size - kStringsOffset);
  // Offsets here count from the start of the strings. With "FileVersion" and "2, 3, 53, 3" first,
  // name_end is 11 and value_end 23, so the length is 12 and the next entry starts at 24. A
  // missing terminator ends the search with FALSE, and of two entries with the same name the first
  // is found.
  std::size_t at = 0;
  for (DWORD i = 0; i < count; ++i) {
    const std::size_t name_end = strings.find('\0', at);
    if (name_end == std::string_view::npos) return FALSE;
    const std::size_t value_end = strings.find('\0', name_end + 1);
    if (value_end == std::string_view::npos) return FALSE;
    if (strings.substr(at, name_end - at) == wanted) {
      *buffer = const_cast<char*>(strings.data() + name_end + 1);
      *length = static_cast<UINT>(value_end - name_end);  // with the terminator
      return TRUE;
    }
    at = value_end + 1;
  }
  return FALSE;
}

BOOL VerQueryValueA(const void* block, LPCSTR sub_block, void** buffer, UINT* length) {
  return VerQueryValue(block, sub_block, buffer, length);
}

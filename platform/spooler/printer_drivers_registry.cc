/*
 * Answers driver queries about printers from registry data. A driver call checks its size pointer
 * and level, asks the printer for its driver name, reads that driver's key, reports the bytes
 * needed and only then fills the caller's buffer. The wide form runs the narrow one into a buffer
 * of its own and converts the result. Sizing and packing are separate passes and the packers check
 * no bounds, so BytesNeeded and Pack, and likewise the sum and the Put calls in GetPrinterDriverW,
 * must cover the same texts.
 */
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/spooler/printer_drivers.h"
#include "platform/spooler/printer_info.h"
#include "platform/win32/ascii.h"
#include "platform/win32/error.h"
#include "platform/win32/folders.h"
#include "platform/win32/text.h"

namespace mfd::spooler {
namespace {

using mfd::registry::Key;

struct Driver {
  // This default is what a printer gets when its driver has no key: GetPrinterDriver then starts
  // from an empty Driver and fills in the name alone.
  DWORD version = 3;
  std::string name;
  std::string driver, data, config, help, monitor, datatype;
  std::vector<std::string> dependents;
};

std::string DriverFolder() { return mfd::win32::SystemFolder() + "/spool/drivers/w32x86"; }

// A bare file name lies in the version's subfolder; a path stays as it is.
std::string DriverFile(const std::string& file, DWORD version) {
  // An empty name stays empty, so a missing value does not turn into the path of the folder. With
  // version 3, "ps.dll" becomes "<folder>/3/ps.dll", while "/opt/ps.dll" is kept.
  if (file.empty() || file.find_first_of("/\\") != std::string::npos) return file;
  return DriverFolder() + "/" + std::to_string(version) + "/" + file;
}

// The first "Version-<n>" key (in enumeration order) that holds `name`.
std::optional<Driver> ReadDriver(const std::string& name) {
  const Key drivers = Key::Open(HKEY_LOCAL_MACHINE, kDriversKey);
  for (const std::string& version_key : drivers.SubKeyNames()) {
    constexpr std::string_view kPrefix = "Version-";
    // A key shorter than the prefix gives a shorter piece and fails the comparison, so the number
    // can be read below from just past the prefix.
    if (!mfd::win32::EqualsNoCase(std::string_view(version_key).substr(0, kPrefix.size()), kPrefix)) {
      continue;
    }
    const Key key = Key::Open(drivers.get(), version_key + "\\" + name);
    if (!key) continue;
    Driver driver;
    driver.name = name;
    // The "Version" value goes before the number in the key's name and also picks the subfolder of
    // the files: "Version-2" holding the value 3 gives paths under "/3/". Without the value,
    // strtoul reads the 2; a key name without digits there gives 0.
    driver.version = key.GetDword("Version").value_or(
        static_cast<DWORD>(std::strtoul(version_key.c_str() + kPrefix.size(), nullptr, 10)));
    const DWORD v = driver.version;
    driver.driver = DriverFile(key.GetString("Driver").value_or(""), v);
    driver.data = DriverFile(key.GetString("Data File").value_or(""), v);
    driver.config = DriverFile(key.GetString("Configuration File").value_or(""), v);
    driver.help = DriverFile(key.GetString("Help File").value_or(""), v);
    driver.monitor = key.GetString("Monitor").value_or("");
    driver.datatype = key.GetString("Datatype").value_or("");
    for (const std::string& file : key.GetMultiString("Dependent Files").value_or(
             std::vector<std::string>{})) {
      driver.dependents.push_back(DriverFile(file, v));
    }
    return driver;
  }
  return std::nullopt;
}

// The driver name of an open printer; nullopt (error set) when there is none.
std::optional<std::string> DriverNameOf(HANDLE printer) {
  const std::optional<PrinterInfo2A> info = ReadPrinterInfo2A(printer);
  if (!info) return std::nullopt;  // error already set
  // A null and an empty name mean the same here: the printer has no driver.
  if ((*info)->pDriverName == nullptr || *(*info)->pDriverName == '\0') {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return std::nullopt;
  }
  // Copied so that the name outlives info, which ends with this function.
  return std::string((*info)->pDriverName);
}

// The record of `level` at the front of the buffer, texts behind it.
class DriverPacker {
 public:
  DriverPacker(LPBYTE buffer, std::size_t record_size) : buffer_(buffer), at_(record_size) {}
  LPSTR Put(const std::string& text) { return PutBytes(text.c_str(), text.size() + 1); }
  // "a.dll" and "b.dll" take 6 + 6 + 1 = 13 bytes; an empty list is a single NUL.
  LPSTR PutList(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) joined.append(text).push_back('\0');
    joined.push_back('\0');
    return PutBytes(joined.data(), joined.size());
  }

 private:
  LPSTR PutBytes(const char* bytes, std::size_t count) {
    char* out = reinterpret_cast<char*>(buffer_ + at_);
    std::memcpy(out, bytes, count);
    at_ += count;
    return out;
  }
  LPBYTE buffer_;
  // Offset of the first free byte from the front of the buffer. It starts just past the record, so
  // the texts follow one another without gaps.
  std::size_t at_;
};

std::size_t RecordSize(DWORD level) {
  switch (level) {
    case 1: return sizeof(DRIVER_INFO_1A);
    case 2: return sizeof(DRIVER_INFO_2A);
    default: return sizeof(DRIVER_INFO_3A);
  }
}

// Must agree with Pack to the byte, as Pack writes without knowing the buffer's size. At level 1 a
// driver named "Laser" needs the record plus 6 bytes.
std::size_t BytesNeeded(const Driver& d, DWORD level) {
  std::size_t bytes = RecordSize(level) + d.name.size() + 1;
  if (level == 1) return bytes;
  bytes += std::strlen(kDriverEnvironment) + 1 + d.driver.size() + 1 + d.data.size() + 1 +
           d.config.size() + 1;
  if (level == 2) return bytes;
  // The last 1 is the NUL that closes the list of dependent files; the loop below adds the files,
  // each with its own terminator.
  bytes += d.help.size() + 1 + d.monitor.size() + 1 + d.datatype.size() + 1 + 1;
  for (const std::string& file : d.dependents) bytes += file.size() + 1;
  return bytes;
}

void Pack(const Driver& d, DWORD level, LPBYTE buffer) {
  std::memset(buffer, 0, RecordSize(level));
  DriverPacker packer(buffer, RecordSize(level));
  if (level == 1) {
    reinterpret_cast<DRIVER_INFO_1A*>(buffer)->pName = packer.Put(d.name);
    return;
  }
  // Levels 2 and 3 share their front.
  auto* info = reinterpret_cast<DRIVER_INFO_3A*>(buffer);
  info->cVersion = d.version;
  info->pName = packer.Put(d.name);
  info->pEnvironment = packer.Put(kDriverEnvironment);
  info->pDriverPath = packer.Put(d.driver);
  info->pDataFile = packer.Put(d.data);
  info->pConfigFile = packer.Put(d.config);
  // Level 2 must stop here: pHelpFile of the larger record lies just where the level 2 texts
  // begin, so setting it would overwrite the driver's name.
  if (level == 2) return;
  info->pHelpFile = packer.Put(d.help);
  info->pDependentFiles = packer.PutList(d.dependents);
  info->pMonitorName = packer.Put(d.monitor);
  info->pDefaultDataType = packer.Put(d.datatype);
}

// A sizing call's place for the size, cleared, and its level from `lowest`
// to `highest`; false after SetLastError.
bool SizingCallValid(LPDWORD needed, DWORD level, DWORD lowest, DWORD highest) {
  if (needed == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *needed = 0;
  if (level < lowest || level > highest) {
    SetLastError(ERROR_INVALID_LEVEL);
    return false;
  }
  return true;
}

// Whether the caller's buffer holds `needed` bytes; false after SetLastError.
bool BufferHolds(LPBYTE buffer, DWORD size, DWORD needed) {
  if (buffer != nullptr && size >= needed) return true;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return false;
}

}  // namespace
}  // namespace mfd::spooler

BOOL GetPrinterDriver(HANDLE printer, LPSTR, DWORD level, LPBYTE buffer, DWORD size,
                      LPDWORD needed) {
  using namespace mfd::spooler;
  if (!SizingCallValid(needed, level, 1, 3)) return FALSE;
  const std::optional<std::string> name = DriverNameOf(printer);
  if (!name) return FALSE;
  std::optional<Driver> described = ReadDriver(*name);
  Driver driver = described ? std::move(*described) : Driver{};
  driver.name = *name;
  *needed = static_cast<DWORD>(BytesNeeded(driver, level));
  // The size is stored before this check, so the caller learns it on failure as well as on
  // success.
  if (!BufferHolds(buffer, size, *needed)) return FALSE;
  Pack(driver, level, buffer);
  return TRUE;
}

BOOL GetPrinterDriverA(HANDLE printer, LPSTR environment, DWORD level, LPBYTE buffer,
                       DWORD size, LPDWORD needed) {
  return GetPrinterDriver(printer, environment, level, buffer, size, needed);
}

BOOL GetPrinterDriverDirectory(LPSTR, LPSTR, DWORD level, LPBYTE buffer, DWORD size,
                               LPDWORD needed) {
  if (!mfd::spooler::SizingCallValid(needed, level, 1, 1)) return FALSE;
  const std::string folder = mfd::spooler::DriverFolder();
  *needed = static_cast<DWORD>(folder.size() + 1);
  if (!mfd::spooler::BufferHolds(buffer, size, *needed)) return FALSE;
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return TRUE;
}

BOOL GetPrinterDriverDirectoryA(LPSTR name, LPSTR environment, DWORD level, LPBYTE buffer,
                                DWORD size, LPDWORD needed) {
  return GetPrinterDriverDirectory(name, environment, level, buffer, size, needed);
}

namespace {

// The texts of a narrow record as the W record carries them, packed behind
// it (same order as Pack).
class WidePacker {
 public:
  explicit WidePacker(LPBYTE buffer) : buffer_(buffer), at_(sizeof(DRIVER_INFO_3W)) {}
  static std::size_t Bytes(const std::string& text) {
    return (mfd::win32::Utf8ToUtf16(text).size() + 1) * sizeof(WCHAR);
  }
  // Adds the terminator itself, so a text comes in without one; Bytes counts that extra unit too.
  LPWSTR Put(std::u16string text) {
    text.push_back(u'\0');
    auto* out = reinterpret_cast<LPWSTR>(buffer_ + at_);
    std::memcpy(out, text.data(), text.size() * sizeof(WCHAR));
    at_ += text.size() * sizeof(WCHAR);
    return out;
  }

 private:
  LPBYTE buffer_;
  std::size_t at_;
};

// The names of a NUL-separated list ended by an empty name, as one UTF-16
// list of the same shape without its last terminator.
std::u16string WideList(const char* list) {
  std::u16string wide;
  // Each step passes a name and its NUL, and the empty name at the end stops the loop. The names
  // "a" and "b" give four units, and Put adds the fifth, which closes the list.
  for (const char* name = list; *name != '\0'; name += std::strlen(name) + 1) {
    wide += mfd::win32::Utf8ToUtf16(name);
    wide.push_back(u'\0');
  }
  return wide;
}

}  // namespace

BOOL GetPrinterDriverW(HANDLE printer, LPCWSTR, DWORD level, LPBYTE buffer, DWORD size,
                       LPDWORD needed) {
  if (!mfd::spooler::SizingCallValid(needed, level, 3, 3)) return FALSE;
  DWORD narrow_size = 0;
  // Without a buffer the narrow call fails even when all is well, with ERROR_INSUFFICIENT_BUFFER
  // and the size in narrow_size. Another error is a real one and is left set for the caller.
  if (!GetPrinterDriver(printer, nullptr, 3, nullptr, 0, &narrow_size) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    return FALSE;
  }
  std::vector<BYTE> narrow(narrow_size);
  if (!GetPrinterDriver(printer, nullptr, 3, narrow.data(), narrow_size, &narrow_size)) {
    return FALSE;
  }
  // The record's pointers lead into `narrow`, which must live until the last text is converted.
  const auto& info = *reinterpret_cast<const DRIVER_INFO_3A*>(narrow.data());
  const std::u16string dependents = WideList(info.pDependentFiles);
  // The dependent files are not in this array: read as a plain text, the list would end at its
  // first name. They are counted from WideList's result instead.
  const char* texts[] = {info.pName,       info.pEnvironment, info.pDriverPath,
                         info.pDataFile,   info.pConfigFile,  info.pHelpFile,
                         info.pMonitorName, info.pDefaultDataType};
  std::size_t bytes = sizeof(DRIVER_INFO_3W) + (dependents.size() + 1) * sizeof(WCHAR);
  for (const char* text : texts) bytes += WidePacker::Bytes(text);
  *needed = static_cast<DWORD>(bytes);
  if (!mfd::spooler::BufferHolds(buffer, size, *needed)) return FALSE;
  auto* wide = reinterpret_cast<DRIVER_INFO_3W*>(buffer);
  std::memset(wide, 0, sizeof *wide);
  WidePacker packer(buffer);
  using mfd::win32::Utf8ToUtf16;
  wide->cVersion = info.cVersion;
  wide->pName = packer.Put(Utf8ToUtf16(info.pName));
  wide->pEnvironment = packer.Put(Utf8ToUtf16(info.pEnvironment));
  wide->pDriverPath = packer.Put(Utf8ToUtf16(info.pDriverPath));
  wide->pDataFile = packer.Put(Utf8ToUtf16(info.pDataFile));
  wide->pConfigFile = packer.Put(Utf8ToUtf16(info.pConfigFile));
  wide->pHelpFile = packer.Put(Utf8ToUtf16(info.pHelpFile));
  wide->pDependentFiles = packer.Put(dependents);
  wide->pMonitorName = packer.Put(Utf8ToUtf16(info.pMonitorName));
  wide->pDefaultDataType = packer.Put(Utf8ToUtf16(info.pDefaultDataType));
  return TRUE;
}

BOOL GetPrinterDriverDirectoryW(LPCWSTR, LPCWSTR, DWORD level, LPBYTE buffer, DWORD size,
                                LPDWORD needed) {
  if (!mfd::spooler::SizingCallValid(needed, level, 1, 1)) return FALSE;
  const std::u16string folder = mfd::win32::Utf8ToUtf16(mfd::spooler::DriverFolder());
  *needed = static_cast<DWORD>((folder.size() + 1) * sizeof(WCHAR));
  if (!mfd::spooler::BufferHolds(buffer, size, *needed)) return FALSE;
  // *needed is in bytes with the terminator counted, so it serves as the length of the copy.
  std::memcpy(buffer, folder.c_str(), *needed);
  return TRUE;
}

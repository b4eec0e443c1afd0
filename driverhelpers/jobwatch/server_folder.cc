/*
 * Picks the folder of a driver's COM server files from the records the spooler keeps for the
 * printer. The level 2 record gives the version, which selects a fixed folder or, for version 3, a
 * search through the file names of the level 3 record. An unreadable level 2 record counts as
 * version 0 and so leads to the system folder, whereas an unreadable level 3 record gives an empty
 * answer.
 */
#include "driverhelpers/jobwatch/server_folder.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/spooler/printer_drivers.h"
#include "platform/win32/ascii.h"
#include "platform/win32/folders.h"
#include "platform/win32/trace.h"

namespace mfd::jobwatch {
namespace {

// The driver record of `level` in a buffer of its own; nullopt on failure.
std::optional<std::vector<BYTE>> DriverRecord(HANDLE printer, DWORD level) {
  if (printer == nullptr) return std::nullopt;
  DWORD needed = 0;
  // Asks only for the size, which covers the strings behind the record too: the record's pointers
  // lead into the same buffer.
  GetPrinterDriver(printer, nullptr, level, nullptr, 0, &needed);
  if (needed == 0) return std::nullopt;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriver(printer, nullptr, level, buffer.data(), needed, &needed)) {
    return std::nullopt;
  }
  return buffer;
}

DWORD DriverVersion(HANDLE printer) {
  const auto record = DriverRecord(printer, 2);
  return record ? reinterpret_cast<const DRIVER_INFO_2A*>(record->data())->cVersion : 0;
}

bool NamesDiscoveryService(const char* path) {
  if (path == nullptr) return false;
  // Lower-cased first, so "DISCSVC.DLL" matches as well.
  const std::string lower = mfd::win32::LowerAscii(path);
  return lower.find("discsvc.dll") != std::string::npos;
}

std::string FolderOf(const std::string& path) {
  // Both separators count, and the last one stays: "a\b/discsvc.dll" gives "a\b/". A bare file
  // name gives an empty folder.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string DiscoveryServiceFolder(HANDLE printer) {
  const auto record = DriverRecord(printer, 3);
  if (!record) return {};
  // `info` and its strings live inside `record`, so they are used only while it exists; FolderOf
  // returns a copy.
  const auto* info = reinterpret_cast<const DRIVER_INFO_3A*>(record->data());
  // The names stand one after another, each with its null, and an empty one ends the list: from
  // "a.dll" the step is 5 + 1 bytes.
  for (const char* file = info->pDependentFiles; file != nullptr && *file != '\0';
       file += std::strlen(file) + 1) {
    if (NamesDiscoveryService(file)) return FolderOf(file);
  }
  for (const char* file : {info->pDataFile, info->pHelpFile, info->pConfigFile}) {
    if (NamesDiscoveryService(file)) return FolderOf(file);
  }
  return {};
}

// The runtime library's working name, copied from its underscored name
// when only that exists.
void ProvideRuntimeLibrary(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path working = fs::path(folder) / kRuntimeLibrary;
  fs::path underscored = working;
  underscored.replace_filename(working.stem().string() + "_" + working.extension().string());
  // With an error code the file system calls report failure instead of throwing, so a failed copy
  // does not stop the caller.
  std::error_code error;
  if (!fs::exists(underscored, error)) return;
  // skip_existing: a file already under the working name is never replaced.
  if (fs::copy_file(underscored, working, fs::copy_options::skip_existing, error)) {
    Trace("jobwatch: %s copied to its working name", underscored.c_str());
  }
}

}  // namespace

std::string GetComServerFolder(HANDLE printer) {
  const std::string system = mfd::win32::SystemFolder();
  const DWORD version = DriverVersion(printer);
  switch (version) {
    case 0:
    case 1:
      return system + "/";
    case 2: {
      const std::string folder = system + "/spool/drivers/w32x86/2/";
      ProvideRuntimeLibrary(folder);
      return folder;
    }
    case 3:
      return DiscoveryServiceFolder(printer);
    default:
      return system + "/spool/drivers/w32x86/3/";
  }
}

}  // namespace mfd::jobwatch

/*
 * Lists the places where a CUPS client file may lie and reads one under a size limit, with a
 * missing file read as empty.
 */
#include "platform/spooler/cups_files.h"

#include <cstdlib>

#include "platform/win32/private_file.h"

namespace mfd::spooler {

std::vector<std::string> CupsFilePaths(std::string_view name) {
  std::vector<std::string> paths;
  // An empty HOME counts as unset; otherwise the path would start at /.cups.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    paths.push_back(std::string(home) + "/.cups/" + std::string(name));
  }
  const char* server_root = std::getenv("CUPS_SERVERROOT");
  paths.push_back(std::string(server_root != nullptr ? server_root : "/etc/cups") + "/" +
                  std::string(name));
  return paths;
}

Result<std::string> ReadCupsFile(const std::string& path) {
  Result<std::string> text = win32::ReadRegularFile(path, kCupsFileLimit);
  // Only absence is excused; every other error is passed on to the caller.
  if (!text && text.error().kind == ErrorKind::kNotFound) return std::string();
  return text;
}

}  // namespace mfd::spooler

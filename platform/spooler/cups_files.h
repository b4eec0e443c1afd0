// The CUPS client files a user's environment names: $HOME/.cups/<name>,
// then <name> in CUPS_SERVERROOT (or /etc/cups), the order CUPS clients read
// them in. Each is read only when it is a regular file of at most
// kCupsFileLimit bytes: a FIFO or device there must not hold up the caller.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace mfd::spooler {

// Far over any lpoptions or client.conf a person writes.
inline constexpr std::size_t kCupsFileLimit = 1024 * 1024;

// The user's file (when HOME is set), then the system's.
std::vector<std::string> CupsFilePaths(std::string_view name);

// The file's text; "" for a missing file. kInvalidArgument for anything
// but a regular file, kTooLarge over the limit, kIo when it cannot be read.
Result<std::string> ReadCupsFile(const std::string& path);

}  // namespace mfd::spooler

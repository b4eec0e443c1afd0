// Folders no other user can redirect: where this user keeps what another
// user must never reach or swap (the registry's hives, a program's
// temporary folders).
//
// A path is resolved once (a home folder reached through a link is fine),
// then every folder from / down to it is opened relative to the one above
// (O_NOFOLLOW) and checked through its descriptor: each folder above must be
// this user's or root's and writable by others only when sticky (as /tmp),
// so that no other user can rename anything on the way; the folder itself
// passes the rule the caller names. The last descriptor is kept (O_PATH:
// search rights suffice on the way down), so a rename above the folder after
// the check changes nothing that is reached through it ("/proc/self/fd/N").
#pragma once

#include <string>

#include "platform/base/result.h"
#include "platform/win32/unique_fd.h"

namespace mfd::win32 {

enum class FinalFolder {
  kOwnNoOthersWriting,  // this user's, writable by no one else
  kLikeAbove            // as a folder above it: this user's or root's, writable
                        // by others only when sticky
};

struct CheckedFolder {
  UniqueFd folder;   // O_PATH
  std::string path;  // resolved, for messages
};

// kInvalidArgument: refused, with the folder and why in the message ("/x is
// writable by other users and not sticky"); kNotFound or kIo: unreachable.
Result<CheckedFolder> OpenCheckedFolder(const std::string& path, FinalFolder last);

// Makes what is missing of `folder` and of the folders above it, each 0700
// whatever the umask; errors show when the folder is opened.
void MakeMissingFolders(const std::string& folder);

}  // namespace mfd::win32

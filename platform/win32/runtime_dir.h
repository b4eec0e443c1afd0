// The per-user private runtime folder: where this user's processes meet
// (local-server sockets, named objects, window sockets). No other user can
// create it first, look into it or put another folder in its place.
//
// It is "$XDG_RUNTIME_DIR/mfd" when XDG_RUNTIME_DIR names an absolute folder
// of this user closed to everyone else, as the login manager makes it (lstat:
// a link there is not taken); otherwise ".mfd-run-<host>" in the profile
// folder, which only its owner can name. The host name keeps machines that
// share a home folder apart. Each folder on the way is created with mode
// 0700, opened without following a link and accepted only when its
// descriptor shows a folder of this user without group or other bits;
// anything else is refused with kInvalidArgument (the reason is traced once
// per process), never used; so is a folder of another user's that this one
// may not even open.
//
// A RuntimeFolder keeps the descriptor of the checked folder: its path()
// reaches that very folder through the descriptor, whatever is renamed or
// linked along the way afterwards. Sockets and lock files are reached through
// it.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/win32/unique_fd.h"

namespace mfd::win32 {

class RuntimeFolder {
 public:
  RuntimeFolder(UniqueFd folder, std::string shown);
  // "/proc/self/fd/<n>": valid while this object lives.
  const std::string& path() const { return path_; }
  // The path it was checked under, for messages.
  const std::string& shown() const { return shown_; }
  const UniqueFd& descriptor() const { return folder_; }

 private:
  UniqueFd folder_;
  std::string path_;
  std::string shown_;
};

// The folder `name` (one plain name) inside the runtime folder, created when
// missing and held open. Read from the environment on every call.
Result<RuntimeFolder> OpenPrivateRuntimeFolder(std::string_view name);

// The folder `name` (one plain name) inside `parent`, made 0700 when
// missing, opened without following a link and accepted only as a folder of
// this user's closed to everyone else (kInvalidArgument otherwise).
Result<RuntimeFolder> OpenOwnFolderIn(const RuntimeFolder& parent, std::string_view name);

// A root for a program's temporary folders that no other user can redirect:
// the temporary folder (folders.h) when it and every folder above it pass
// checked_folder.h's rule for folders above (this user's or root's, writable
// by others only when sticky), held open. Otherwise the folder "tmp" of the
// runtime folder, and why is traced once per process. A temporary folder
// that is missing or cannot be reached fails (kNotFound, kIo): nothing is
// made in its place.
Result<RuntimeFolder> OpenTempRoot();

// The runtime folder, or the folder `name` inside it, created when missing;
// the path it was checked under.
Result<std::string> PrivateRuntimeFolder();
Result<std::string> PrivateRuntimeFolder(std::string_view name);

}  // namespace mfd::win32

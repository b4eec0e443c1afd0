// The per-user private runtime folder: where this user's processes meet
// (local-server sockets, named objects, window sockets). No other user can
// create it first or look into it.
//
// It is "$XDG_RUNTIME_DIR/mfd" when XDG_RUNTIME_DIR names an absolute folder
// of this user closed to everyone else (as the login manager makes it);
// otherwise ".mfd-run-<host>" in the profile folder, which only its owner
// can name. The host name keeps machines that share a home folder apart.
// Each folder on the way is created with mode 0700 and accepted only when
// lstat shows a folder of this user without group or other bits; anything
// else is refused with kInvalidArgument, never used.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace mfd::win32 {

// The runtime folder, created when missing. Read from the environment on
// every call.
Result<std::string> PrivateRuntimeFolder();

// The folder `name` (one plain name) inside it, created when missing.
Result<std::string> PrivateRuntimeFolder(std::string_view name);

}  // namespace mfd::win32

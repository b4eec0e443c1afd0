// Removal of a folder of the user's own, such as a program's temporary
// folder, without ever acting through a link: the folder is opened without
// following a link at its own name and walked by descriptor (openat), and
// each entry is removed where it lies (unlinkat). A link found anywhere, the
// folder's own name included, is removed as a link; what it points at is
// never touched, even when a link replaces a subfolder during the walk.
#pragma once

#include <string>

#include "platform/base/result.h"

namespace mfd::win32 {

enum class FolderContents {
  kFilesOnly,  // files and links directly inside; subfolders stay
  kEverything  // the whole tree below, up to kMaxFolderDepth levels
};

inline constexpr int kMaxFolderDepth = 64;

// Removes `what` of the folder `path`'s contents, then the folder. The part
// of `path` before its last "/" is the caller's (followed as it stands); the
// last name never is: a link there is removed as a link.
// Returns:
// - success once the folder (or the link) is gone;
// - kNotFound when nothing is at `path` (nothing changed);
// - kInvalidArgument for a path that names no entry ("", "/", ending in "."
//   or "..") or names a file that is neither a folder nor a link (nothing
//   changed);
// - kIo when the folder could not be removed: it still holds a subfolder
//   (kFilesOnly), an entry deeper than kMaxFolderDepth, or something that
//   could not be removed. What could be removed is gone; the rest stays.
Result<void> RemoveFolder(const std::string& path, FolderContents what);

}  // namespace mfd::win32

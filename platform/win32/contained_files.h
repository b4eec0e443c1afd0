// Folders and files made inside a folder the caller names (the root), for
// writers whose names come from outside (a device's folder and document
// names): nothing is ever made or written outside the root, whatever links
// lie in it.
//
// The root itself is the caller's and is followed as given. Below it every
// step is opened by descriptor from its parent (openat with O_NOFOLLOW), so
// a link at any step is refused, never followed; a new file is created with
// O_EXCL, so neither a file nor a link already at its name is written
// through. A relative name is one or more components joined by "/"; a
// component that is empty, "." or ".." is refused (kInvalidArgument) before
// anything is made. Folders are opened O_PATH: search rights suffice, so a
// folder the user may write but not list (0300, a 1733 drop folder) takes
// files as any other does.
//
// Files and folders get the usual modes (0666 and 0777 less the umask): they
// are the user's documents, not private files. A writer that fills a
// private file beside such a name and renames it over at the end (the box
// downloads) gives it the same mode first (private_file.h,
// GiveUserDocumentMode and WriteUserDocument).
#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/win32/unique_fd.h"

namespace mfd::win32 {

// Makes every missing folder of `relative` inside `root`; folders already
// there are kept. Errors: kInvalidArgument for a refused name or a link or
// file where a folder should be (folders made before that step stay),
// kNotFound when `root` is missing, kIo otherwise.
Result<void> MakeContainedFolders(const std::string& root, std::string_view relative);

// Opens the folder `relative` inside `root` ("" for the root itself), O_PATH,
// for the calls below and for calls that name files by "/proc/self/fd/N/name":
// the descriptor pins the folder, so such names stay inside it whatever is
// swapped in on the way.
// Errors as MakeContainedFolders, and kNotFound for a missing folder.
Result<UniqueFd> OpenContainedFolder(const std::string& root, std::string_view relative);

// Creates the new file `relative` inside `root` for writing; its folders must
// exist. Errors: kBusy when something (a file, a folder, a link) is already
// at the name, which stays as it was; kInvalidArgument for a refused name or
// a link on the way; kNotFound when a folder on the way is missing; kIo
// otherwise.
Result<UniqueFd> CreateContainedFile(const std::string& root, std::string_view relative);

// Whether anything (a link included, even a dangling one) is at `relative`
// inside `root`, looked up without following links. False for a refused name
// or a link on the way.
bool ContainedEntryExists(const std::string& root, std::string_view relative);

// Removes the file or link at `relative` inside `root` (a link is removed
// itself, its target untouched); a folder is refused (kInvalidArgument), and
// so is a refused name or a link on the way. kNotFound when nothing is there.
Result<void> RemoveContainedFile(const std::string& root, std::string_view relative);

// Steps on one name inside a folder held by its descriptor (as
// OpenContainedFolder gives): each acts on the entry in that folder, by
// name, wherever the folder has been moved since and whatever now lies at
// its old path. `name` is one component; "", ".", ".." or a "/" in it is
// refused (false, or kInvalidArgument).

// Whether anything (a link included, even a dangling one) is at `name`.
bool EntryExistsIn(const UniqueFd& folder, std::string_view name);

// Removes the file or link at `name` (a link itself, its target untouched);
// a folder is refused (kInvalidArgument); kNotFound when nothing is there.
Result<void> RemoveFileIn(const UniqueFd& folder, std::string_view name);

// Whether `name` is taken by an entry a file of this user's may not replace:
// a folder, or, in a sticky folder (a shared one such as /tmp), an entry of
// another user. False when nothing or a replaceable entry is there.
bool NameTakenByOthers(const UniqueFd& folder, std::string_view name);

// Where the held folder is now (it may have been renamed since it was
// opened), for telling the user where files went; "" when unknown.
std::string CurrentPathOf(const UniqueFd& folder);

}  // namespace mfd::win32

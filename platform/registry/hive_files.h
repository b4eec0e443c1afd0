// Internal: a hive's files (database, -wal, -shm), checked through
// descriptors and held so that SQLite opens exactly what was checked.
//
// The hives hold passwords and the commands COM activation runs, so they are
// used only where no other user can reach them; anything else is refused,
// never repaired, and what passes is closed to the group and others whatever
// the umask. The folder is opened as platform/win32/checked_folder.h says
// (every folder above root's or this user's and writable by others only when
// sticky, the folder itself this user's and writable by no one else), and
// held open; SQLite is then given a path through that
// descriptor (/proc/self/fd/<folder>/<file>) under a VFS that takes paths
// as given, so a rename above the folder after the check cannot redirect
// the open. The files are checked relative to the same descriptor, the
// database is held open from the check on, and once SQLite has opened the
// files VerifyOpened() makes sure the database is still the file checked and
// -wal and -shm are this user's and closed to others. (SQLite gives the files
// it makes the database's mode, 0600; the check keeps that true whatever it
// did.) /proc must be mounted.
#pragma once

#include <string>

#include "platform/base/result.h"
#include "platform/win32/unique_fd.h"

namespace mfd::registry::internal {

class HiveFiles {
 public:
  // Checks the folder of `database` (made 0700, with any missing folders
  // above it, when it does not exist) and the hive's files, creating the
  // database 0600 when missing; what passes loses its group and other bits.
  // kInvalidArgument: refused (another user could reach or redirect it);
  // kNotFound or kIo: unreachable.
  static Result<HiveFiles> Check(const std::string& database);
  // The folder part of Check alone (made when missing, then resolved and
  // checked from / down): opens no hive file, so it is safe while a hive of
  // this process is open.
  static Result<void> CheckFolder(const std::string& folder);

  HiveFiles(HiveFiles&&) = default;
  HiveFiles& operator=(HiveFiles&&) = default;

  // What to give sqlite3_open_v2 with the VFS PinnedVfs() names; valid while
  // this object lives.
  const std::string& sqlite_path() const { return sqlite_path_; }

  // After SQLite opened the hive, before anything of it is used:
  // kInvalidArgument when the database is no longer the file checked or a
  // -wal or -shm file is not this user's regular file; group and other bits
  // of both are taken away.
  Result<void> VerifyOpened() const;

 private:
  HiveFiles() = default;

  win32::UniqueFd folder_;
  std::string folder_path_;  // resolved, for messages
  std::string name_;
  std::string sqlite_path_;
  // The database checked, held until SQLite has closed it: closing it while
  // SQLite has the file open would drop SQLite's locks.
  win32::UniqueFd database_;
};

// The name of a VFS like SQLite's default one except that a path is used as
// given: the default one resolves links in it, /proc/self/fd/N included,
// which would turn the pinned path back into a name anyone above could
// rename. Registered on first use.
const char* PinnedVfs();

}  // namespace mfd::registry::internal

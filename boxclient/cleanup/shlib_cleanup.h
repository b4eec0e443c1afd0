// The browser's private temporary folder and the clean-up of folders that
// earlier browsers could not remove (class CSHLIBCleanup).
//
// Each browser gets "Folder" + a fresh GUID's lower-case text (36
// characters, 8-4-4-4-12) directly inside the user's temporary folder, mode
// 0700, so two browsers running at once never share one. The temporary
// folder is taken only where no other user can rename anything in it or
// above it (platform/win32/runtime_dir.h, OpenTempRoot: a TMPDIR anyone may
// write without the sticky bit gives way to the private runtime folder), and
// the browser folder is held by its descriptor: what the browser writes goes
// through held_path(), into that very folder, whatever is renamed or swapped
// in at its name afterwards. At close the
// folder is removed; when that fails its name is recorded as a REG_DWORD 0
// value of HKCU `SOFTWARE\Corvantis-vesk\Corvantis-vesk Client\Temp`, and
// the sweep thread of the next browser to start removes it and the value.
// The named mutex "FDMUTEX" serialises the record between processes.
//
// What may be removed: only a folder whose name is exactly such a name,
// directly inside the temporary folder; a value with any other name or data
// is left alone. Nothing is removed through a link: a link with such a name
// is removed as a link, links inside are removed as links, and subfolders
// are never descended into (a folder holding one stays, and so does its
// value). With no browser folder made, removal touches nothing.
//
// Waits for "FDMUTEX" are bounded by kFdMutexWaitMs, so a process that hangs
// holding it never hangs a browser: the sweep is skipped this time and a
// record is written without the mutex (the registry is safe for several
// processes; only the order between processes is lost). A mutex whose owner
// ended is taken over (WAIT_ABANDONED).
//
// Threads: GetCleanup, GetTempFolder, RemoveTempFolder and the destructor
// run on the browser's thread; the sweep runs on its own thread and stops
// after its current value once the run flag is cleared.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/win32/runtime_dir.h"
#include "platform/win32/types.h"

inline constexpr char kCleanupTempKey[] =
    "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client\\Temp";
inline constexpr char kCleanupMutexName[] = "FDMUTEX";
// How long a sweep or a record waits for another process's "FDMUTEX".
inline constexpr DWORD kFdMutexWaitMs = 3000;

class CSHLIBCleanup {
  struct Made {
    explicit Made() = default;
  };

 public:
  // Only GetCleanup makes one.
  explicit CSHLIBCleanup(Made);
  // Clears the run flag and waits for the sweep to finish its current value.
  virtual ~CSHLIBCleanup();
  CSHLIBCleanup(const CSHLIBCleanup&) = delete;
  CSHLIBCleanup& operator=(const CSHLIBCleanup&) = delete;

  // The browser folder's full path (no trailing "/"), made on first use.
  // 1 on success; 0 with `path` empty when the temporary folder is unknown,
  // no GUID could be made or the folder could not be made (or is not a
  // folder of this user's own, mode 0700).
  int GetTempFolder(std::string& path);

  // Removes the browser folder: 1 when it is gone (or none was made, and
  // then nothing is touched); 0 when it stays and was recorded for a later
  // sweep.
  int RemoveTempFolder();

  // The browser folder reached through its descriptor ("/proc/self/fd/N"),
  // for everything written in it; "" until GetTempFolder has made it. Valid
  // while this instance lives.
  std::string held_path() const { return folder_ ? folder_->path() : std::string(); }

  // Asks the sweep to stop after its current value (the browser's close).
  void StopSweep() { run_.store(false); }

 private:
  friend std::shared_ptr<CSHLIBCleanup> GetCleanup();

  std::optional<mfd::win32::RuntimeFolder> root_;    // the temporary root, once made
  std::optional<mfd::win32::RuntimeFolder> folder_;  // the browser folder, once made
  std::string folder_name_;  // "Folder" + GUID text; "" until the folder is made
  std::thread sweep_;
  std::atomic<bool> run_{true};
};

// The single instance, created on first use with its sweep thread started
// (the Temp key created if missing); NULL when that key cannot be created.
// Its users (the browsers of the process) share it; it goes with the last.
std::shared_ptr<CSHLIBCleanup> GetCleanup();

// Whether `name` is a browser folder's name: "Folder" followed by exactly
// 36 characters of lower-case GUID text.
bool IsTempFolderName(std::string_view name);

// Deletes every file and link directly inside the folder `path`, then the
// folder; a link at `path` itself is removed as a link. 1 on success or when
// nothing is at `path`; 0 for a NULL path, a subfolder inside (the folder
// stays), anything else that stays.
int DeleteFolderFiles(const char* path);

// Writes the REG_DWORD value `name` = `value` of the Temp key under
// "FDMUTEX". 1 on success; 0 for a NULL name, a missing key or a failed
// write.
int RecordLeftover(const char* name, DWORD value);

// What one sweep did.
enum class SweepOutcome {
  kDone,        // every value looked at
  kStopped,     // the run flag was cleared, or the temporary root cannot be opened
  kMutexBusy,   // another process held "FDMUTEX" for kFdMutexWaitMs: skipped
  kNoKey,       // the Temp key could not be opened
  kRegistryError
};

// One sweep over the Temp key, as the sweep thread runs it: for each REG_DWORD
// 0 value named like a browser folder, deletes that folder of the temporary
// root (OpenTempRoot, as GetTempFolder takes it; DeleteFolderFiles) and,
// when it is gone, the value. Looks at `run` between values.
SweepOutcome SweepLeftovers(const std::atomic<bool>& run);

// A browser's clean-up in a process of its own, for the clean-up tests:
//   keep            make the browser folder, then sleep until killed
//   close [stuck]   make the browser folder (with a subfolder inside when
//                   "stuck"), then close as the browser does; prints
//                   "removed=<RemoveTempFolder's result>"
//   hold EVENT      take "FDMUTEX", set the named event EVENT, then sleep
//                   until killed, never releasing it
// Exit status 0, or 2 when a step failed.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "boxclient/cleanup/shlib_cleanup.h"
#include "platform/win32/sync.h"

namespace {

int Keep() {
  const std::shared_ptr<CSHLIBCleanup> cleanup = GetCleanup();
  std::string path;
  if (cleanup == nullptr || !cleanup->GetTempFolder(path)) return 2;
  Sleep(INFINITE);
  return 0;
}

int Close(bool stuck) {
  std::shared_ptr<CSHLIBCleanup> cleanup = GetCleanup();
  std::string path;
  if (cleanup == nullptr || !cleanup->GetTempFolder(path)) return 2;
  if (stuck && ::mkdir((path + "/sub").c_str(), 0700) != 0) return 2;
  cleanup->StopSweep();
  const int removed = cleanup->RemoveTempFolder();
  cleanup.reset();
  std::printf("removed=%d\n", removed);
  return 0;
}

int Hold(const char* event_name) {
  HANDLE mutex = CreateMutex(nullptr, TRUE, kCleanupMutexName);
  if (mutex == nullptr) return 2;
  if (GetLastError() == ERROR_ALREADY_EXISTS && WaitForSingleObject(mutex, INFINITE) == WAIT_FAILED) {
    return 2;
  }
  HANDLE held = OpenEvent(EVENT_MODIFY_STATE, FALSE, event_name);
  if (held == nullptr || !SetEvent(held)) return 2;
  Sleep(INFINITE);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "keep") == 0) return Keep();
  if (argc >= 2 && std::strcmp(argv[1], "close") == 0) {
    return Close(argc >= 3 && std::strcmp(argv[2], "stuck") == 0);
  }
  if (argc >= 3 && std::strcmp(argv[1], "hold") == 0) return Hold(argv[2]);
  return 2;
}

// Child program for the process and named-event tests:
//   set NAME        open the named event NAME and set it
//   wait NAME MS    open NAME and wait for it: exit 0 when set, 1 on time-out
//   exit N          exit with code N
//   sleep MS        sleep, then exit 0
//   args ...        exit with the number of arguments, print them one a line
//   runtime NAME    open NAME in the runtime folder: exit 0 when it opened,
//                   1 when it was refused, 2 when it failed otherwise
//   hold MUTEX EVENT take the named mutex MUTEX, set the named event EVENT,
//                   then sleep until killed (never releasing)
//   take MUTEX MS   wait for the named mutex MUTEX: exit 0 when taken, 1 on
//                   time-out, 3 when taken from an ended owner
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32/runtime_dir.h"
#include "platform/win32/sync.h"

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "set") == 0) {
    HANDLE event = OpenEvent(EVENT_MODIFY_STATE, FALSE, argv[2]);
    return event != nullptr && SetEvent(event) ? 0 : 2;
  }
  if (argc >= 4 && std::strcmp(argv[1], "wait") == 0) {
    HANDLE event = OpenEvent(SYNCHRONIZE, FALSE, argv[2]);
    if (event == nullptr) return 2;
    return WaitForSingleObject(event, std::atoi(argv[3])) == WAIT_OBJECT_0 ? 0 : 1;
  }
  if (argc >= 3 && std::strcmp(argv[1], "exit") == 0) return std::atoi(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "sleep") == 0) {
    Sleep(std::atoi(argv[2]));
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "args") == 0) {
    for (int i = 2; i < argc; ++i) std::printf("%s\n", argv[i]);
    return argc - 2;
  }
  if (argc >= 3 && std::strcmp(argv[1], "runtime") == 0) {
    auto folder = mfd::win32::PrivateRuntimeFolder(argv[2]);
    if (folder) return 0;
    return folder.error().kind == mfd::ErrorKind::kInvalidArgument ? 1 : 2;
  }
  if (argc >= 4 && std::strcmp(argv[1], "hold") == 0) {
    HANDLE mutex = CreateMutex(nullptr, TRUE, argv[2]);
    if (mutex == nullptr) return 2;
    if (GetLastError() == ERROR_ALREADY_EXISTS &&
        WaitForSingleObject(mutex, INFINITE) == WAIT_FAILED) {
      return 2;
    }
    HANDLE held = OpenEvent(EVENT_MODIFY_STATE, FALSE, argv[3]);
    if (held == nullptr || !SetEvent(held)) return 2;
    Sleep(INFINITE);
  }
  if (argc >= 4 && std::strcmp(argv[1], "take") == 0) {
    HANDLE mutex = CreateMutex(nullptr, FALSE, argv[2]);
    if (mutex == nullptr) return 2;
    const DWORD result = WaitForSingleObject(mutex, std::atoi(argv[3]));
    return result == WAIT_OBJECT_0 ? 0 : result == WAIT_TIMEOUT ? 1 : result == WAIT_ABANDONED ? 3 : 2;
  }
  return 99;
}

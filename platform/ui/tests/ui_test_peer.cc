// A second UI process for the cross-process tests:
//   ui_test_peer broadcast NAME   posts registered message NAME to every
//                                 top-level window of the user's processes
//   ui_test_peer find TITLE       exits 0 when a window titled TITLE exists
//   ui_test_peer close TITLE      finds it and posts WM_CLOSE to it

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ui/cross_process.h"
#include "platform/ui/message_loop.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ui_test_peer broadcast|find|close TEXT\n");
    return 2;
  }
  std::string command = argv[1];
  if (command == "broadcast") {
    UINT message = RegisterWindowMessage(argv[2]);
    return PostMessage(HWND_BROADCAST, message, 0, 0) ? 0 : 1;
  }
  HWND found = FindWindow(nullptr, argv[2]);
  if (command == "find") return found != nullptr ? 0 : 1;
  if (command == "close") return found != nullptr && PostMessage(found, WM_CLOSE, 0, 0) ? 0 : 1;
  return 2;
}

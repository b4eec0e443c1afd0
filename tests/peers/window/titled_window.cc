// titled_window TITLE SECONDS: shows a top-level window titled TITLE (found
// by FindWindow from the user's other processes) until it is closed or
// SECONDS have passed. Exit code 0, or 2 for bad arguments.

#include <cstdio>
#include <cstdlib>

#include "platform/ui/message_loop.h"
#include "platform/ui/wnd.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: titled_window TITLE SECONDS\n");
    return 2;
  }
  const int seconds = std::atoi(argv[2]);
  if (seconds <= 0) return 2;
  CWnd window;
  const RECT rect{0, 0, 200, 100};
  if (!window.CreateEx(0, "TitledWindow", argv[1], WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect,
                       nullptr, 0)) {
    return 1;
  }
  window.SetTimer(1, static_cast<UINT>(seconds) * 1000);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER || (msg.message == WM_CLOSE && msg.hwnd == window.m_hWnd)) break;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return 0;
}

// A second UI process for the cross-process tests:
//   ui_test_peer broadcast NAME   posts registered message NAME to every
//                                 top-level window of the user's processes
//   ui_test_peer find TITLE       exits 0 when a window titled TITLE exists
//   ui_test_peer close TITLE      finds it and posts WM_CLOSE to it
//   ui_test_peer call CLSID N     creates CLSID from its local server and
//                                 calls DISPID 1 with the integer N
//   ui_test_peer hang TITLE       shows a window titled TITLE, then never
//                                 pumps its thread (for 30 s)
//   ui_test_peer minimized TITLE  shows a minimised window titled TITLE that
//                                 answers the registered message
//                                 "MFD_PEER_PROBE" with 9998, until closed
//   ui_test_peer question TITLE   shows a window titled TITLE and a Yes/No
//                                 message box with that caption; prints
//                                 "answer N" (the box's answer) and ends

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/com/activation.h"
#include "platform/com/guid.h"
#include "platform/ui/cross_process.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/wnd.h"

namespace {

// Exit codes: 0 the call succeeded, 3 no such class, 4 the call failed.
int Call(const char* clsid_text, const char* value) {
  auto clsid = mfd::com::GuidFromString(clsid_text);
  if (!clsid) return 2;
  CoInitialize(nullptr);
  int code = 0;
  {
    mfd::com::ComPtr<IDispatch> object;
    if (FAILED(CoCreateInstance(*clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                object.PutVoid()))) {
      code = 3;
    } else {
      VARIANT arg{};
      arg.vt = VT_I4;
      arg.lVal = std::atoi(value);
      code = SUCCEEDED(mfd::com::InvokeHelper(object.Get(), 1, DISPATCH_METHOD, {arg})) ? 0 : 4;
    }
  }
  CoUninitialize();
  return code;
}

// A top-level window that ends the thread's loop when it is gone.
class PeerWindow final : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == RegisterWindowMessage("MFD_PEER_PROBE")) return 9998;
    return CWnd::WindowProc(message, wparam, lparam);
  }

 protected:
  void PostNcDestroy() override { PostQuitMessage(0); }
};

int ShowWindowOf(const std::string& mode, const char* title) {
  PeerWindow window;
  const RECT rect{0, 0, 200, 100};
  if (!window.CreateEx(0, "PeerWindow", title, WS_POPUP | WS_CAPTION | WS_VISIBLE, rect, nullptr, 0)) {
    return 1;
  }
  if (mode == "hang") {
    ::sleep(30);
    return 0;
  }
  window.ShowWindow(SW_MINIMIZE);
  return RunMessageLoop();
}

int AskBesideAWindow(const char* title) {
  PeerWindow window;
  const RECT rect{0, 0, 200, 100};
  if (!window.CreateEx(0, "PeerWindow", title, WS_POPUP | WS_CAPTION | WS_VISIBLE, rect, nullptr, 0)) {
    return 1;
  }
  const int answer = MessageBox(nullptr, "Go on?", title, MB_YESNO);
  std::printf("answer %d\n", answer);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "call") == 0) return Call(argv[2], argv[3]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: ui_test_peer broadcast|find|close TEXT | call CLSID N\n");
    return 2;
  }
  std::string command = argv[1];
  if (command == "hang" || command == "minimized") return ShowWindowOf(command, argv[2]);
  if (command == "question") return AskBesideAWindow(argv[2]);
  if (command == "broadcast") {
    UINT message = RegisterWindowMessage(argv[2]);
    return PostMessage(HWND_BROADCAST, message, 0, 0) ? 0 : 1;
  }
  HWND found = FindWindow(nullptr, argv[2]);
  if (command == "find") return found != nullptr ? 0 : 1;
  if (command == "close") return found != nullptr && PostMessage(found, WM_CLOSE, 0, 0) ? 0 : 1;
  return 2;
}

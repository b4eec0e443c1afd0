// Start-up of boxlaunch: the single-instance checks, then boxlib's browser.

#include "launchers/boxlaunch/boxlaunch_app.h"

#include <cstdlib>

#include "boxclient/boxlib.h"
#include "common/qxlang/language_library.h"
#include "platform/ui/cross_process.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/wnd.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "platform/win32/sync.h"

namespace mfd::boxlaunch {
namespace {

// A window that does not take the probe within this time counts as no
// browser: a hung window must not hold up the start.
constexpr UINT kProbeTimeoutMs = 200;
// Texts of QXLang.dll: the title of a browser run by a TWAIN application.
constexpr UINT kTwainBrowserTitle = 36;
constexpr int kTextCapacity = 256;

constexpr const char* kBoxLibrary = "boxlib.dll";
constexpr const char* kErrorCaption = "Error";

using GetLoadLibraryFn = HMODULE (*)();
using ExportSharedLibraryFn = int (*)(int mode);
constexpr int kStandAloneMode = 0;

// Ends the process at once with `code`, as the original does on these
// failures; the mutex goes with the process.
[[noreturn]] void EndProcess(int code) { std::_Exit(code); }

void ShowError(const char* text, UINT type = MB_OK) {
  MessageBox(nullptr, text, kErrorCaption, type);
}

// EnumWindows callback: stops at the first window that answers the probe
// as the browser does, and keeps it in *found.
BOOL FindProbeAnswer(HWND hwnd, LPARAM found) {
  DWORD_PTR answer = 0;
  if (SendMessageTimeout(hwnd, WM_SHLIB_INSTANCE_PROBE, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG,
                         kProbeTimeoutMs, &answer) &&
      answer == WM_SHLIB_INSTANCE_PROBE) {
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
  }
  return TRUE;
}

// The running browser's window among the user's top-level windows, brought
// to the front and restored when minimised.
void BringRunningBrowserForward() {
  HWND browser = nullptr;
  EnumWindows(FindProbeAnswer, reinterpret_cast<LPARAM>(&browser));
  if (browser == nullptr) return;
  SetForegroundWindow(browser);
  if (IsIconic(browser)) ShowWindow(browser, SW_RESTORE);
}

// Brings forward a browser that a TWAIN application runs (it holds no
// mutex), found by its title, and then ends the process. Without the
// language library nothing can be checked and the launcher ends too.
void BringTwainBrowserForward(HMODULE language) {
  if (language == nullptr) {
    ShowError(mfd::qxlang::kMissingText);
    EndProcess(1);
  }
  char title[kTextCapacity] = {};
  if (LoadString(language, kTwainBrowserTitle, title, kTextCapacity) == 0) {
    ShowError("Error In Loading the String");
    return;
  }
  if (HWND browser = FindWindow(nullptr, title)) {
    SetForegroundWindow(browser);
    EndProcess(1);
  }
}

}  // namespace

CboxlaunchApp::~CboxlaunchApp() {
  if (m_hMutex != nullptr) CloseHandle(m_hMutex);
}

BOOL CboxlaunchApp::InitInstance() {
  // Dialogs of this framework always host controls and draw in 3-D: the
  // two enabling steps have nothing to do.
  m_hMutex = CreateMutex(nullptr, TRUE, "FDMutex");
  if (m_hMutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
    BringRunningBrowserForward();
    return FALSE;
  }
  mfd::win32::Library box_library(kBoxLibrary);
  if (!box_library) {
    ShowError("Unable to load SharedLibrary dll", MB_ICONERROR);
    EndProcess(0);
  }
  auto get_language = box_library.Get<GetLoadLibraryFn>("fnSHLIBGetLoadLibrary");
  if (get_language == nullptr) {
    ShowError("Could not get address of SharedLibrary \t\t\t\t\tfunction");
    return FALSE;
  }
  BringTwainBrowserForward(get_language());
  auto run_browser = box_library.Get<ExportSharedLibraryFn>("fnExportSharedLibrary");
  if (run_browser == nullptr) {
    ShowError("Could not get address of SharedLibrary function\t\t\t");
    return FALSE;
  }
  // No splash picture comes before the browser: the original prepares one
  // but never shows it.
  run_browser(kStandAloneMode);
  return TRUE;
}

int CboxlaunchApp::ExitInstance() {
  if (m_hMutex != nullptr) {
    CloseHandle(m_hMutex);
    m_hMutex = nullptr;
  }
  return 1;
}

}  // namespace mfd::boxlaunch

// The process's table of windows (internal to platform/ui): handle numbers,
// the object that answers each one, its thread's queue, and a copy of what
// other threads may look at without touching the window (title, template id,
// kind, visibility of top-level windows). One mutex guards it; a condition
// variable tells waiters that a top-level window appeared, changed or went.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/internal/thread_queue.h"
#include "platform/ui/ui_types.h"
#include "platform/ui/window_kind.h"

class CWnd;

namespace mfd::ui::internal {

using mfd::ui::WindowKind;

struct TopLevelInfo {
  HWND hwnd = nullptr;
  std::string title;
  std::string class_name;
  UINT template_id = 0;
  WindowKind kind = WindowKind::kWindow;
  bool visible = false;
  DWORD thread_id = 0;
};

HWND AddWindow(CWnd* wnd, std::shared_ptr<ThreadQueue> queue, bool top_level,
               const std::string& class_name);
void RemoveWindow(HWND hwnd);
void RebindWindow(HWND hwnd, CWnd* wnd);
void UpdateTopLevel(HWND hwnd, const std::string* title, const bool* visible,
                    const UINT* template_id, const WindowKind* kind);

bool IsLocalWindow(HWND hwnd);
CWnd* LookUpWindow(HWND hwnd);  // any thread; use only on its own thread
std::shared_ptr<ThreadQueue> QueueOf(HWND hwnd);
std::vector<TopLevelInfo> TopLevelWindows();
std::vector<HWND> TopLevelWindowsOfThread(DWORD thread_id);

// Waits until `accept` finds something in a snapshot of the top-level windows
// or `deadline` passes; answers the last snapshot's pick (null when none).
HWND WaitForTopLevel(const std::function<HWND(const std::vector<TopLevelInfo>&)>& accept,
                     Clock::time_point deadline);

// Calls the window's WindowProc on this thread (the window must be local to
// it); 0 when the window is gone.
LRESULT DispatchToWindow(const MSG& msg);

}  // namespace mfd::ui::internal

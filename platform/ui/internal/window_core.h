// What the framework keeps for each window (internal to platform/ui). It
// moves from the framework-made object to the one that subclasses a window.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/internal/thread_queue.h"
#include "platform/ui/internal/window_table.h"
#include "platform/ui/ui_types.h"
#include "platform/ui/wnd.h"

namespace mfd::ui::internal {

// The behaviour and data of one control kind ("native control"). Its default
// procedure runs after the message map of whatever object answers the window
// (DefWindowProc), so a class that subclasses a control keeps its behaviour.
class ControlState {
 public:
  virtual ~ControlState() = default;
  // Returns true when it handled the message; *result holds the answer.
  virtual bool DefaultProc(CWnd& self, UINT message, WPARAM wparam,
                           LPARAM lparam, LRESULT* result) {
    (void)self, (void)message, (void)wparam, (void)lparam, (void)result;
    return false;
  }
};

struct ChildSlot {
  CWnd* wnd = nullptr;
  std::unique_ptr<CWnd> owned;  // set when the framework made the object
};

struct WindowCore {
  HWND hwnd = nullptr;
  std::string class_name;
  std::string text;
  DWORD style = 0;
  DWORD ex_style = 0;
  int id = 0;
  HWND parent = nullptr;  // for a child: its parent; else its owner
  bool child = false;
  RECT rect;
  std::vector<ChildSlot> children;
  std::shared_ptr<ThreadQueue> queue;
  std::unique_ptr<ControlState> state;
  CMenu* menu = nullptr;
  std::unique_ptr<CMenu> system_menu;
  HICON big_icon = nullptr;    // WM_SETICON: the caption's icon
  HICON small_icon = nullptr;
  std::map<std::string, LPARAM> props;
  int invalidations = 0;
  // Top-level windows: how often SetForegroundWindow brought it forward; a
  // backend raises it on the screen at each.
  int raises = 0;
  // What was invalidated with an erase since the last BeginPaint (client
  // coordinates); BeginPaint erases it to the background first.
  std::optional<RECT> owed_erase;
  bool destroying = false;
};

}  // namespace mfd::ui::internal

// A person's drag out of a list or tree view, on the GUI thread.
//
// The toolkit's view keeps its own clicks. Once the pointer, pressed on an
// item, leaves the drag rectangle with the button held, the model's view
// gets a press on that item and a move out of its drag rectangle, so the
// model sends LVN_BEGINDRAG or TVN_BEGINDRAG itself, as it does for
// automation's drags. Until the release, the pointer's moves and the
// release then reach the model as WM_MOUSEMOVE and WM_LBUTTONUP in the
// client coordinates of the top-level window (the model's screen), which
// automation hands to the window holding the mouse capture. Over a list or
// tree view the point given is the middle of the model's item that lies
// under the pointer on the screen, as the toolkit's rows are taller.
//
// The toolkit asks the display for motion hints and, once it has taken one,
// drops a move that was already waiting when it asked again: a move made
// just after the press while the GUI thread was behind never comes as an
// event. So while the button is held on an item the pointer is also read.
#pragma once

#include <functional>

#include <wx/gdicmn.h>
#include <wx/timer.h>

#include "platform/ui/wx/input.h"

class wxMouseEvent;
class wxWindow;

namespace mfd::ui::wx {

// What the window's thread runs for an input (see PostInput).
using ModelAction = std::function<void(const ControlRef&)>;
using InputSender = std::function<void(ModelAction)>;

class ViewDrag {
 public:
  // `press_item` answers the action that presses the model's item under a
  // point of `rows` and moves out of its drag rectangle; null when no item
  // lies there.
  ViewDrag(wxWindow* rows, HWND top, InputSender send, std::function<ModelAction(wxPoint)> press_item);
  ViewDrag(const ViewDrag&) = delete;
  ViewDrag& operator=(const ViewDrag&) = delete;

 private:
  void OnPress(wxMouseEvent& e);
  void OnMove(wxMouseEvent& e);
  void OnRelease(wxMouseEvent& e);
  void OnWatch(wxTimerEvent& e);
  // Out of the drag rectangle at `at` (a point of `rows_`): the model's view
  // is pressed and moved, which begins its drag; true once it has begun.
  bool Leave(wxPoint at);
  void SendMove(wxPoint at);
  void EndDrag();

  wxWindow* rows_;
  HWND top_;
  InputSender send_;
  std::function<ModelAction(wxPoint)> press_item_;
  bool pressed_ = false;   // the button went down on the view
  bool dragging_ = false;  // the model's view was pressed and moved
  wxPoint press_at_;
  wxTimer watch_;  // reads the pointer while the button is held on an item
};

// The press actions of ViewDrag: on the list view's row `row`, on the
// tree view's node `node` (0-based, in walk order: each node, then its
// children), at the middle of its label; nothing when it is not shown.
ModelAction PressListRow(int row);
ModelAction PressTreeNode(int node);

// A pointer event at `at` in `window` as the model's WM_MOUSEMOVE or
// WM_LBUTTONUP (`message`) to the top-level window `top`, at the same point
// of the screen; null when `top` has no mirror. Each move also shows the cursor the model set
// (arrow or no-drop) over the top-level window.
ModelAction TopLevelPointer(HWND top, wxWindow* window, wxPoint at, UINT message);

}  // namespace mfd::ui::wx

#include "platform/ui/wx/view_drag.h"

#include <wx/cursor.h>
#include <wx/event.h>
#include <wx/window.h>

#include <cstdlib>
#include <utility>

#include "platform/ui/automation.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/cursor.h"
#include "platform/ui/internal/item_press.h"
#include "platform/ui/window_class.h"
#include "platform/ui/wx/window_mirrors.h"
#include "platform/ui/wx/wx_backend.h"

namespace mfd::ui::wx {
namespace {

namespace automation = mfd::ui::automation;

// Past the drag rectangle, as automation's drags move.
constexpr LONG kPastDragDistance = 8;

// The model's cursor over the top-level window's client area (the null
// cursor gives the widgets their own back).
void ShowCursor(HWND top, const wxCursor& cursor) {
  Mirror* mirror = InstalledWxBackend()->mirrors().Find(top);
  if (mirror == nullptr) return;
  mirror->client()->SetCursor(cursor);
  // A window holding the pointer shows its own cursor.
  if (wxWindow* capture = wxWindow::GetCapture(); capture != nullptr && capture != mirror->client()) {
    capture->SetCursor(cursor);
  }
}

void PostCursor(HWND top, bool shown, bool no_drop) {
  WxBackend* backend = InstalledWxBackend();
  if (backend == nullptr) return;
  backend->RunOnGuiThread([top, shown, no_drop] {
    ShowCursor(top, !shown ? wxNullCursor : wxCursor(no_drop ? wxCURSOR_NO_ENTRY : wxCURSOR_ARROW));
  });
}

// A press at the middle of `label` of the view, then a move out of the
// drag rectangle.
void PressAndLeave(HWND view, const RECT& label) {
  const POINT at{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
  if (automation::PointerPress(view, 0, at).ok()) {
    (void)automation::PointerMove(view, 0, POINT{at.x + kPastDragDistance, at.y});
  }
}

HTREEITEM NodeAt(const CTreeCtrl& tree, HTREEITEM first, int* left) {
  for (HTREEITEM item = first; item != nullptr; item = tree.GetNextSiblingItem(item)) {
    if ((*left)-- == 0) return item;
    if (HTREEITEM found = NodeAt(tree, tree.GetChildItem(item), left)) return found;
  }
  return nullptr;
}

}  // namespace

ViewDrag::ViewDrag(wxWindow* rows, HWND top, InputSender send, std::function<ModelAction(wxPoint)> press_item)
    : rows_(rows), top_(top), send_(std::move(send)), press_item_(std::move(press_item)) {
  rows_->Bind(wxEVT_LEFT_DOWN, &ViewDrag::OnPress, this);
  rows_->Bind(wxEVT_MOTION, &ViewDrag::OnMove, this);
  rows_->Bind(wxEVT_LEFT_UP, &ViewDrag::OnRelease, this);
  rows_->Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
}

void ViewDrag::OnPress(wxMouseEvent& e) {
  e.Skip();
  pressed_ = true;
  dragging_ = false;
  press_at_ = e.GetPosition();
}

void ViewDrag::OnMove(wxMouseEvent& e) {
  e.Skip();
  if (!e.LeftIsDown()) {
    EndDrag();
    return;
  }
  if (pressed_ && !dragging_) {
    const wxPoint moved = e.GetPosition() - press_at_;
    if (std::abs(moved.x) <= internal::kDragDistance && std::abs(moved.y) <= internal::kDragDistance) return;
    pressed_ = false;
    ModelAction press = press_item_(press_at_);
    if (!press) return;
    dragging_ = true;
    // The view holds the pointer until the top-level window takes it for
    // the model's capture, so no move or release is lost meanwhile.
    if (!rows_->HasCapture()) rows_->CaptureMouse();
    send_(std::move(press));
  }
  if (!dragging_) return;
  if (ModelAction move = TopLevelPointer(top_, rows_, e.GetPosition(), WM_MOUSEMOVE)) send_(std::move(move));
}

void ViewDrag::OnRelease(wxMouseEvent& e) {
  e.Skip();
  const bool dragging = dragging_;
  EndDrag();
  if (!dragging) return;
  if (ModelAction release = TopLevelPointer(top_, rows_, e.GetPosition(), WM_LBUTTONUP)) send_(std::move(release));
}

void ViewDrag::EndDrag() {
  pressed_ = dragging_ = false;
  if (rows_->HasCapture()) rows_->ReleaseMouse();
}

ModelAction PressListRow(int row) {
  return [row](const ControlRef& r) {
    auto* view = dynamic_cast<CListCtrl*>(CWnd::FromHandle(r.hwnd));
    RECT label{};
    if (view != nullptr && view->GetItemRect(row, &label, LVIR_LABEL)) PressAndLeave(r.hwnd, label);
  };
}

ModelAction PressTreeNode(int node) {
  return [node](const ControlRef& r) {
    auto* tree = dynamic_cast<CTreeCtrl*>(CWnd::FromHandle(r.hwnd));
    if (tree == nullptr) return;
    int left = node;
    HTREEITEM item = NodeAt(*tree, tree->GetRootItem(), &left);
    RECT label{};
    if (item != nullptr && tree->GetItemRect(item, &label, TRUE)) PressAndLeave(r.hwnd, label);
  };
}

ModelAction TopLevelPointer(HWND top, wxWindow* window, wxPoint at, UINT message) {
  Mirror* mirror = InstalledWxBackend()->mirrors().Find(top);
  if (mirror == nullptr) return nullptr;
  const wxPoint client = mirror->client()->ScreenToClient(window->ClientToScreen(at));
  const POINT point{client.x, client.y};
  if (message == WM_LBUTTONUP) {
    return [point](const ControlRef& r) {
      (void)automation::PointerRelease(r.top, 0, point);
      PostCursor(r.top, false, false);
    };
  }
  return [point](const ControlRef& r) {
    (void)automation::PointerMove(r.top, 0, point);
    PostCursor(r.top, true, ::GetCursor() == ::LoadCursor(nullptr, IDC_NO));
  };
}

}  // namespace mfd::ui::wx

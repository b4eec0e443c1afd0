#include "platform/ui/wx/view_drag.h"

#include <wx/cursor.h>
#include <wx/event.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <cstdlib>
#include <utility>

#include "platform/ui/automation.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/cursor.h"
#include "platform/ui/internal/item_press.h"
#include "platform/ui/pointer_position.h"
#include "platform/ui/window_class.h"
#include "platform/ui/wx/window_mirrors.h"
#include "platform/ui/wx/wx_backend.h"

namespace mfd::ui::wx {
namespace {

namespace automation = mfd::ui::automation;

// Past the drag rectangle, as automation's drags move.
constexpr LONG kPastDragDistance = 8;

// How often the pointer is read while the button is held on an item.
constexpr int kWatchMs = 20;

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

// The toolkit's rows and nodes are taller than the model's: over a list or
// tree view, a point stands for the item under it (its row, or its node in
// walk order), -1 elsewhere.
int TreeNodeIndex(const wxTreeCtrl& tree, wxTreeItemId parent, wxTreeItemId wanted, int* seen) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk(); item = tree.GetNextChild(parent, cookie)) {
    if (item == wanted) return *seen;
    ++*seen;
    if (const int found = TreeNodeIndex(tree, item, wanted, seen); found >= 0) return found;
  }
  return -1;
}

int ItemUnder(wxPoint screen) {
  wxWindow* under = wxFindWindowAtPoint(screen);
  if (under == nullptr) return -1;
  int flags = 0;
  if (auto* tree = dynamic_cast<wxTreeCtrl*>(under)) {
    const wxTreeItemId item = tree->HitTest(tree->ScreenToClient(screen), flags);
    if (!item.IsOk() || (flags & wxTREE_HITTEST_ONITEM) == 0 || !tree->GetRootItem().IsOk()) return -1;
    int seen = 0;
    return TreeNodeIndex(*tree, tree->GetRootItem(), item, &seen);
  }
  if (auto* list = dynamic_cast<wxListCtrl*>(under->GetParent())) {
    return static_cast<int>(list->HitTest(under->ScreenToClient(screen), flags));
  }
  return -1;
}

// The point of the model's top-level window that stands for `raw` there
// (the middle of item `item`'s label when a list or tree view lies under it).
POINT ModelPoint(POINT raw, int item) {
  if (item < 0) return raw;
  CWnd* view = CWnd::FromHandle(WindowFromPoint(raw));
  RECT label{};
  bool found = false;
  if (auto* list = dynamic_cast<CListCtrl*>(view)) {
    found = list->GetItemRect(item, &label, LVIR_LABEL) != FALSE;
  } else if (auto* tree = dynamic_cast<CTreeCtrl*>(view)) {
    int left = item;
    HTREEITEM node = NodeAt(*tree, tree->GetRootItem(), &left);
    found = node != nullptr && tree->GetItemRect(node, &label, TRUE) != FALSE;
  }
  if (!found) return raw;
  POINT middle{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
  view->ClientToScreen(&middle);  // the model's screen: the top-level window's client area
  return middle;
}

}  // namespace

ViewDrag::ViewDrag(wxWindow* rows, HWND top, InputSender send, std::function<ModelAction(wxPoint)> press_item)
    : rows_(rows), top_(top), send_(std::move(send)), press_item_(std::move(press_item)) {
  rows_->Bind(wxEVT_LEFT_DOWN, &ViewDrag::OnPress, this);
  rows_->Bind(wxEVT_MOTION, &ViewDrag::OnMove, this);
  rows_->Bind(wxEVT_LEFT_UP, &ViewDrag::OnRelease, this);
  rows_->Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
  watch_.Bind(wxEVT_TIMER, &ViewDrag::OnWatch, this);
}

void ViewDrag::OnPress(wxMouseEvent& e) {
  e.Skip();
  pressed_ = true;
  dragging_ = false;
  press_at_ = e.GetPosition();
  watch_.Start(kWatchMs);
}

void ViewDrag::OnMove(wxMouseEvent& e) {
  e.Skip();
  if (!e.LeftIsDown()) {
    EndDrag();
    return;
  }
  if (pressed_ && !dragging_ && !Leave(e.GetPosition())) return;
  if (dragging_) SendMove(e.GetPosition());
}

void ViewDrag::OnWatch(wxTimerEvent&) {
  if (!pressed_ || dragging_) {
    watch_.Stop();
    return;
  }
  const wxMouseState pointer = wxGetMouseState();
  if (!pointer.LeftIsDown()) {
    // The release comes as an event: only the moves may be lost.
    watch_.Stop();
    return;
  }
  const wxPoint at = rows_->ScreenToClient(pointer.GetPosition());
  if (Leave(at)) SendMove(at);
}

bool ViewDrag::Leave(wxPoint at) {
  const wxPoint moved = at - press_at_;
  if (std::abs(moved.x) <= internal::kDragDistance && std::abs(moved.y) <= internal::kDragDistance) return false;
  pressed_ = false;
  watch_.Stop();
  ModelAction press = press_item_(press_at_);
  if (!press) return false;
  dragging_ = true;
  // The view holds the pointer until the top-level window takes it for
  // the model's capture, so no move or release is lost meanwhile.
  if (!rows_->HasCapture()) rows_->CaptureMouse();
  send_(std::move(press));
  return true;
}

void ViewDrag::SendMove(wxPoint at) {
  if (ModelAction move = TopLevelPointer(top_, rows_, at, WM_MOUSEMOVE)) send_(std::move(move));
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
  watch_.Stop();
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
  const wxPoint screen = window->ClientToScreen(at);
  const wxPoint client = mirror->client()->ScreenToClient(screen);
  const POINT raw{client.x, client.y};
  const int item = ItemUnder(screen);
  if (message == WM_LBUTTONUP) {
    return [raw, item](const ControlRef& r) {
      (void)automation::PointerRelease(r.top, 0, ModelPoint(raw, item));
      PostCursor(r.top, false, false);
    };
  }
  return [raw, item](const ControlRef& r) {
    (void)automation::PointerMove(r.top, 0, ModelPoint(raw, item));
    PostCursor(r.top, true, ::GetCursor() == ::LoadCursor(nullptr, IDC_NO));
  };
}

}  // namespace mfd::ui::wx

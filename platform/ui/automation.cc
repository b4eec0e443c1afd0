// Automation: every call runs as a task on the window's thread (see
// internal/thread_queue.h); actions release their caller when they finish or
// when the thread starts a nested loop.

#include "platform/ui/automation.h"

#include <algorithm>
#include <atomic>

#include "platform/ui/controls/animate_ctrl.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/date_time_ctrl.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/header_ctrl.h"
#include "platform/ui/internal/control_factory.h"
#include "platform/ui/controls/list_view_state.h"
#include "platform/ui/internal/text_decode.h"
#include "platform/ui/internal/thread_queue.h"
#include "platform/ui/internal/window_table.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/controls/ip_address_ctrl.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/menu.h"
#include "platform/ui/controls/progress_ctrl.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/controls/spin_button_ctrl.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/controls/status_bar_ctrl.h"
#include "platform/ui/controls/tab_ctrl.h"
#include "platform/ui/controls/tool_bar_ctrl.h"
#include "platform/ui/controls/tool_tip_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/mouse_capture.h"
#include "platform/ui/pointer_position.h"
#include "platform/ui/window_class.h"
#include "platform/ui/window_scroll.h"
#include "platform/ui/wnd.h"

namespace mfd::ui::automation {
namespace {

using internal::Clock;

// Drives windows from any thread as a person would: finds them, reads controls, clicks, types,
// drags and answers dialogs. Calls on a window wrap their work in a lambda that With passes to
// RunOn, which queues it on the window's thread and waits up to the timeout. Read and Act add the
// lookup of a control by id, and Act also demands that it is visible and enabled; ReadAs and ActAs
// add a type check. Pointer calls keep the held button and modifiers in thread-local state between
// tasks. Calls made of several steps give the full timeout to each step.
Error NotFound(std::string what) { return MakeError(ErrorKind::kNotFound, std::move(what)); }
Error Busy(std::string what) { return MakeError(ErrorKind::kBusy, std::move(what)); }
Error Invalid(std::string what) { return MakeError(ErrorKind::kInvalidArgument, std::move(what)); }

// The criteria that are set must all hold; an unset one rules nothing out. Titles are compared
// whole and with case.
bool Matches(const internal::TopLevelInfo& info, const WindowQuery& q) {
  if (q.visible_only && !info.visible) return false;
  if (q.title && info.title != *q.title) return false;
  if (q.template_id && info.template_id != *q.template_id) return false;
  if (q.kind && info.kind != *q.kind) return false;
  return true;
}

// Runs `task` on the window's thread. An action (`release_on_yield`) lets
// the caller go when the task starts a nested loop.
Result<void> RunOn(HWND window, std::function<void()> task, bool release_on_yield, Millis timeout) {
  auto queue = internal::QueueOf(window);
  if (queue == nullptr) return NotFound("no such window");
  // Shared, because the caller can be let go while the task still runs on the window's thread, so
  // the item must not live on this stack.
  auto item = std::make_shared<internal::SentItem>();
  item->task = std::move(task);
  item->release_on_yield = release_on_yield;
  if (!queue->SendAndWait(item, Clock::now() + timeout)) {
    return MakeError(ErrorKind::kTimeout, "the window's thread did not answer in time");
  }
  return {};
}

// Runs `fn` (answering a Result) with the window's object.
template <class T>
Result<T> With(HWND window, bool action, Millis timeout, std::function<Result<T>(CWnd&)> fn) {
  // The task may still run after a release at a nested loop: its result is
  // read only once it says, with release ordering, that it has finished.
  struct Outcome {
    std::optional<Result<T>> result;
    std::atomic<bool> finished{false};
  };
  // The task holds its own reference, since it may write the result after this function has
  // returned.
  auto out = std::make_shared<Outcome>();
  auto run = RunOn(
      window,
      [window, fn = std::move(fn), out] {
        // Looked up again on the window's own thread: the window may have been destroyed between
        // the queueing and the run.
        CWnd* wnd = internal::LookUpWindow(window);
        if (wnd == nullptr) {
          out->result.emplace(NotFound("no such window"));
        } else {
          out->result.emplace(fn(*wnd));
        }
        out->finished.store(true, std::memory_order_release);
      },
      action, timeout);
  if (!run.ok()) return run.error();
  // Released at a nested loop before the task finished: the action is under way.
  if (!out->finished.load(std::memory_order_acquire)) {
    // An action without a value counts as done here: a Click whose handler opens a modal dialog
    // returns success while the dialog is up, so the caller can go on to answer it. An error the
    // task reports later is not seen. A call that owes a value has none to give and answers kBusy.
    if constexpr (std::is_void_v<T>) {
      return {};
    } else {
      return MakeError(ErrorKind::kBusy, "the call entered a nested message loop");
    }
  }
  return std::move(*out->result);
}

// The control `id` among the descendants of `top`, visible ones first.
CWnd* FindControl(CWnd& top, int id) {
  // The first hidden match, used when no visible control has the id. It lets Actionable say
  // "hidden" rather than "not found", and lets Readable read controls that are not shown.
  CWnd* hidden = nullptr;
  std::vector<CWnd*> stack = top.GetChildren();
  while (!stack.empty()) {
    // Taken from the front and added at the back, so the search goes level by level: a direct
    // child with the id is met before one nested in a page.
    CWnd* w = stack.front();
    stack.erase(stack.begin());
    if (w->GetDlgCtrlID() == id) {
      if (w->IsWindowVisible()) return w;
      if (hidden == nullptr) hidden = w;
    }
    for (CWnd* child : w->GetChildren()) stack.push_back(child);
  }
  return hidden;
}

// Walks up through the parents, because a disabled parent blocks input to its children while their
// own flag still says enabled. A button in a disabled dialog therefore gives false.
bool EnabledChain(CWnd& w) {
  for (CWnd* p = &w; p != nullptr; p = p->GetParent()) {
    if (!p->IsWindowEnabled()) return false;
  }
  return true;
}

// A control a user could act on.
Result<CWnd*> Actionable(CWnd& top, int id) {
  CWnd* c = FindControl(top, id);
  if (c == nullptr) return NotFound("no control " + std::to_string(id));
  // kBusy marks a control that exists but cannot be used now, so a caller can tell it from a wrong
  // id, which gives kNotFound.
  if (!c->IsWindowVisible()) return Busy("control " + std::to_string(id) + " is hidden");
  if (!EnabledChain(*c)) return Busy("control " + std::to_string(id) + " is disabled");
  return c;
}

// Takes hidden and disabled controls too, since reading needs no input from the user's side.
Result<CWnd*> Readable(CWnd& top, int id) {
  CWnd* c = FindControl(top, id);
  if (c == nullptr) return NotFound("no control " + std::to_string(id));
  return c;
}

// Not an action: the caller stays through a nested loop, because it needs the value that `fn`
// answers.
template <class T>
Result<T> Read(HWND window, int id, Millis timeout, std::function<Result<T>(CWnd&)> fn) {
  return With<T>(window, false, timeout, [id, fn = std::move(fn)](CWnd& top) -> Result<T> {
    auto c = Readable(top, id);
    if (!c.ok()) return c.error();
    return fn(**c);
  });
}

// The lookup, the checks and `fn` run in one task, so no other task of the window's thread comes
// between the check and the act.
Result<void> Act(HWND window, int id, Millis timeout, std::function<Result<void>(CWnd&)> fn) {
  return With<void>(window, true, timeout, [id, fn = std::move(fn)](CWnd& top) -> Result<void> {
    auto c = Actionable(top, id);
    if (!c.ok()) return c.error();
    return fn(**c);
  });
}

// Tests the type of the C++ object, not the window class name, so a class derived from C passes as
// well. Null for any other control.
template <class C>
C* As(CWnd& w) {
  return dynamic_cast<C*>(&w);
}

// Read and Act on control `id` as a `C`; any other control is invalid
// (`not_it` says what it is not).
template <class C, class T>
Result<T> ReadAs(HWND window, int id, Millis timeout, const char* not_it,
                 std::function<Result<T>(C&)> fn) {
  return Read<T>(window, id, timeout, [not_it, fn = std::move(fn)](CWnd& c) -> Result<T> {
    C* control = As<C>(c);
    if (control == nullptr) return Invalid(not_it);
    return fn(*control);
  });
}

template <class C>
Result<void> ActAs(HWND window, int id, Millis timeout, const char* not_it,
                   std::function<Result<void>(C&)> fn) {
  return Act(window, id, timeout, [not_it, fn = std::move(fn)](CWnd& c) -> Result<void> {
    C* control = As<C>(c);
    if (control == nullptr) return Invalid(not_it);
    return fn(*control);
  });
}

// A plain click selects only the clicked row.
using internal::SelectOnlyRow;

// Selects an item and then sends the parent the notices a click would cause, since on Windows
// setting a selection from code sends none. With `by_text` the incoming `index` is replaced by a
// lookup, and a text that is not found comes out negative and fails the range test.
Result<void> SelectIn(CWnd& c, int index, bool by_text, const std::string& text) {
  if (auto* combo = As<CComboBox>(c)) {
    if (by_text) index = combo->FindStringExact(-1, text);
    if (index < 0 || index >= combo->GetCount()) return Invalid("no such item");
    combo->SetCurSel(index);
    combo->NotifyParent(CBN_SELCHANGE);
    combo->NotifyParent(CBN_SELENDOK);
    return {};
  }
  if (auto* list = As<CListBox>(c)) {
    if (by_text) index = list->FindStringExact(-1, text);
    if (index < 0 || index >= list->GetCount()) return Invalid("no such item");
    if (list->IsMultiSelect()) {
      // Toggles this row and leaves the others alone, so selecting the same index twice clears it
      // again.
      list->SetSel(index, list->GetSel(index) == 0);
    } else {
      list->SetCurSel(index);
    }
    // A list box without LBS_NOTIFY does not report to its parent.
    if ((list->GetStyle() & LBS_NOTIFY) != 0) list->NotifyParent(LBN_SELCHANGE);
    return {};
  }
  if (auto* view = As<CListCtrl>(c)) {
    if (by_text) index = view->FindItemText(text);
    if (index < 0 || index >= view->GetItemCount()) return Invalid("no such item");
    // Done before the notice, so an NM_CLICK handler that asks for the selection gets the new row.
    SelectOnlyRow(*view, index);
    NMITEMACTIVATE nm;
    nm.iItem = index;
    view->NotifyParent(&nm.hdr, NM_CLICK);
    return {};
  }
  if (auto* tabs = As<CTabCtrl>(c)) {
    if (by_text) {
      // Stays -1 when no title matches. The loop runs to the end, so among tabs with equal titles
      // the last one is taken.
      index = -1;
      for (int i = 0; i < tabs->GetItemCount(); ++i) {
        if (tabs->GetItemText(i) == text) index = i;
      }
    }
    if (index < 0 || index >= tabs->GetItemCount()) return Invalid("no such tab");
    tabs->UserSelect(index);
    return {};
  }
  return Invalid("not a control with items");
}

// Follows one item text per level from the root: {"A", "B"} finds A among the top items, then B
// among A's children. Among siblings with equal text the first is taken. An empty path gives null.
HTREEITEM FindPath(CTreeCtrl& tree, const std::vector<std::string>& path) {
  HTREEITEM parent = TVI_ROOT;
  HTREEITEM found = nullptr;
  for (const std::string& part : path) {
    // Reset on each level, so a missing part ends in null and not in the item found one level up.
    found = nullptr;
    for (HTREEITEM h = tree.GetChildItem(parent); h != nullptr; h = tree.GetNextSiblingItem(h)) {
      if (tree.GetItemText(h) == part) {
        found = h;
        break;
      }
    }
    if (found == nullptr) return nullptr;
    parent = found;
  }
  return found;
}

// Lists each item before its children, going into collapsed branches as well. A with child B,
// followed by C, gives depths 0, 1, 0, from which a reader can rebuild the tree.
void WalkTree(CTreeCtrl& tree, HTREEITEM parent, int depth, std::vector<TreeNode>* out) {
  for (HTREEITEM h = tree.GetChildItem(parent); h != nullptr; h = tree.GetNextSiblingItem(h)) {
    TreeNode node;
    node.text = tree.GetItemText(h);
    node.depth = depth;
    node.expanded = (tree.GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    node.selected = tree.GetSelectedItem() == h;
    out->push_back(node);
    WalkTree(tree, h, depth + 1, out);
  }
}

// Finds a window by its kind alone; the remaining criteria keep their defaults.
Result<HWND> WaitKind(Kind kind, Millis timeout) {
  WindowQuery q;
  q.kind = kind;
  return WaitForWindow(q, timeout);
}

}  // namespace

std::vector<TopLevel> ListWindows() {
  // The list is a snapshot. A window in it may close before the caller uses the handle, and later
  // calls then answer kNotFound.
  std::vector<TopLevel> out;
  for (const auto& info : internal::TopLevelWindows()) {
    out.push_back(TopLevel{info.hwnd, info.title, info.template_id, info.kind, info.visible});
  }
  return out;
}

Result<HWND> FindWindow(const WindowQuery& query) {
  for (const auto& info : internal::TopLevelWindows()) {
    if (Matches(info, query)) return info.hwnd;
  }
  return NotFound("no such window");
}

Result<HWND> WaitForWindow(const WindowQuery& query, Millis timeout) {
  // The predicate answers null to go on waiting and a handle to stop. With several matches the
  // first in the list is taken.
  HWND found = internal::WaitForTopLevel(
      [&](const std::vector<internal::TopLevelInfo>& windows) -> HWND {
        for (const auto& info : windows) {
          if (Matches(info, query)) return info.hwnd;
        }
        return nullptr;
      },
      Clock::now() + timeout);
  if (found == nullptr) return MakeError(ErrorKind::kTimeout, "the window did not appear in time");
  return found;
}

Result<void> WaitForWindowGone(HWND window, Millis timeout) {
  // The predicate is turned round: null while the window is still listed, and its handle, used
  // merely as a non-null signal, once it is not.
  internal::WaitForTopLevel(
      [&](const std::vector<internal::TopLevelInfo>& windows) -> HWND {
        for (const auto& info : windows) {
          if (info.hwnd == window) return nullptr;
        }
        return window;
      },
      Clock::now() + timeout);
  // The result of the wait is not used. This last test decides, so a window that closes right at
  // the deadline still counts as gone.
  if (internal::IsLocalWindow(window)) return MakeError(ErrorKind::kTimeout, "the window is still there");
  return {};
}

Result<std::string> GetWindowText(HWND window, Millis timeout) {
  return With<std::string>(window, false, timeout,
                           [](CWnd& w) -> Result<std::string> { return w.GetWindowText(); });
}

Result<std::string> GetText(HWND window, int id, Millis timeout) {
  return Read<std::string>(window, id, timeout,
                           [](CWnd& c) -> Result<std::string> { return c.GetWindowText(); });
}

// Enters text the way the kind of control demands, with the specific kinds tried first. Values
// that an IP address or date control rejects come back as kInvalidArgument with the text in the
// message.
Result<void> SetText(HWND window, int id, std::string_view text, Millis timeout) {
  // Copied into a string, because the task may outlast this call and with it the buffer behind the
  // view.
  return Act(window, id, timeout, [text = std::string(text)](CWnd& c) -> Result<void> {
    if (auto* ip = As<CIPAddressCtrl>(c)) {
      if (!ip->UserSetText(text)) return Invalid("not an IP address: " + text);
      return {};
    }
    if (auto* dt = As<CDateTimeCtrl>(c)) {
      if (!dt->UserSetText(text)) return Invalid("not a valid date or time: " + text);
      return {};
    }
    if (auto* combo = As<CComboBox>(c)) {
      if (combo->IsDropDownList()) return Invalid("a drop-down list takes no text; select an item");
      combo->SetWindowText(text);
      // The two notices follow the order of typing on Windows: CBN_EDITUPDATE before the new text
      // shows, CBN_EDITCHANGE after it.
      combo->NotifyParent(CBN_EDITUPDATE);
      combo->NotifyParent(CBN_EDITCHANGE);
      return {};
    }
    if (auto* edit = As<CEdit>(c)) {
      if ((edit->GetStyle() & ES_READONLY) != 0) return Busy("the edit box is read-only");
      // Checked before the box is touched, so "12a" or "-5" is refused whole and the old text
      // stays. An empty text passes and clears the box.
      if ((edit->GetStyle() & ES_NUMBER) != 0 && text.find_first_not_of("0123456789") != std::string::npos) {
        return Invalid("a numeric edit box takes digits only");
      }
      // 0 to -1 selects the whole text, so the replacement leaves nothing of the old one.
      edit->SetSel(0, -1);
      edit->ReplaceSel(text);
      return {};
    }
    return Invalid("not a control that takes text");
  });
}

Result<void> TypeText(HWND window, int id, std::string_view text, Millis timeout) {
  return TypeText(window, id, text, Modifiers::kNone, timeout);
}

namespace {

// Where a key goes: control `id`, or for 0 the focused window when it lies
// in `top`, else `top` itself.
Result<CWnd*> KeyTarget(CWnd& top, int id) {
  if (id != 0) return Actionable(top, id);
  if (CWnd* focus = CWnd::GetFocus(); focus != nullptr && top.IsChild(focus)) return focus;
  return &top;
}

}  // namespace

Result<void> PressKey(HWND window, int id, UINT virtual_key, Millis timeout) {
  return PressKey(window, id, virtual_key, Modifiers::kNone, timeout);
}

// Sends one full key stroke: the down message, a WM_SYSCHAR where Alt calls for it, and the up
// message. It sends no WM_CHAR itself, so characters for an edit box go through TypeText instead.
Result<void> PressKey(HWND window, int id, UINT virtual_key, Modifiers modifiers, Millis timeout) {
  return With<void>(window, true, timeout, [id, virtual_key, modifiers](CWnd& top) -> Result<void> {
    auto found = KeyTarget(top, id);
    if (!found.ok()) return found.error();
    CWnd* target = *found;
    auto held = [modifiers](Modifiers m) {
      return (static_cast<unsigned>(modifiers) & static_cast<unsigned>(m)) != 0;
    };
    // Held until the task ends, so code that asks GetKeyState while the messages are handled, such
    // as TranslateAccelerator, finds these modifiers down.
    ScopedKeysDown keys(held(Modifiers::kShift), held(Modifiers::kControl), held(Modifiers::kAlt));
    // With Alt (and without Control) the key is a system key, as on Windows:
    // WM_SYSKEYDOWN goes through pre-translation first, and only when no
    // window takes it does its WM_SYSCHAR follow (the dialog manager's "&"
    // mnemonics), so a window's own Alt handling and the built-in click
    // never both act.
    const bool system = held(Modifiers::kAlt) && !held(Modifiers::kControl);
    // The handle is kept rather than the object, because handling the key-down may destroy the
    // target; the later steps look the handle up again.
    const HWND hwnd = target->m_hWnd;
    auto deliver = [hwnd](UINT message, WPARAM wparam) {
      MSG msg{};
      msg.hwnd = hwnd;
      msg.message = message;
      msg.wParam = wparam;
      // True means that a window took the message in pre-translation, and it is then not
      // dispatched.
      if (WalkPreTranslateTree(&msg)) return true;
      DispatchMessage(&msg);
      return false;
    };
    {
      // The inner block ends the key's down state before the key-up message goes out, so its
      // handlers find the key already released.
      ScopedKeyDown key(static_cast<int>(virtual_key));
      const bool taken = deliver(system ? WM_SYSKEYDOWN : WM_KEYDOWN, virtual_key);
      // A to Z and 0 to 9 have virtual-key codes equal to their ASCII codes, which is what lets
      // the code become a character below.
      const bool character = (virtual_key >= 'A' && virtual_key <= 'Z') ||
                             (virtual_key >= '0' && virtual_key <= '9');
      if (system && !taken && character && internal::LookUpWindow(hwnd) != nullptr) {
        // Key F is 0x46: without Shift it is sent as 'f' (0x66), with Shift as 'F'. Digits lie
        // below 'A' and pass unchanged, since subtracting 'A' would spoil them.
        const bool upper = held(Modifiers::kShift) || virtual_key < 'A';
        deliver(WM_SYSCHAR, upper ? virtual_key : virtual_key - 'A' + 'a');
      }
    }
    // The key-down may have closed the window, as Escape does in a dialog; there is then nothing
    // left to receive the key-up.
    if (internal::LookUpWindow(hwnd) != nullptr) deliver(system ? WM_SYSKEYUP : WM_KEYUP, virtual_key);
    return {};
  });
}

namespace {

bool Held(Modifiers all, Modifiers one) {
  return (static_cast<unsigned>(all) & static_cast<unsigned>(one)) != 0;
}

// The target of a pointer action: control `id` of `top` (0: `top`).
Result<CWnd*> PointerTarget(CWnd& top, int id) {
  // Id 0 means the window itself, and the points given are then in its own client area.
  if (id == 0) {
    if (!EnabledChain(top)) return Busy("the window is disabled");
    return &top;
  }
  return Actionable(top, id);
}

// Where a window's client area lies within its top-level window.
POINT ClientOrigin(const CWnd& w) {
  POINT origin;
  w.ClientToScreen(&origin);
  return origin;
}

// Carries the held button from one pointer task to the next. A press, its moves and its release
// are separate tasks on the window's thread, so the state is kept per thread and not in the
// caller.
thread_local bool t_button_down = false;
// The Modifiers bits given with the last press. Moves and the release reuse them, and Release sets
// them back to 0.
thread_local unsigned t_pointer_keys = 0;

// Sends a mouse message to `target`, or to the capture holder of the
// thread with the point moved into its client area.
void SendPointer(CWnd& target, UINT message, POINT at) {
  // `at` is in the target's client area. The screen position is recorded before any message goes
  // out, so a handler that asks for the pointer position gets the new one.
  POINT screen = at;
  target.ClientToScreen(&screen);
  SetPointerPosition(screen, target.m_hWnd);
  CWnd* receiver = &target;
  HWND capture = ::GetCapture();
  if (capture != nullptr && capture != target.m_hWnd) {
    if (CWnd* holder = CWnd::FromHandle(capture)) {
      // Shifts the point by the distance between the two client origins. With the target at (100,
      // 50) and the holder at (80, 40), the point (5, 5) becomes (25, 15) for the holder.
      const POINT from = ClientOrigin(target), to = ClientOrigin(*holder);
      at.x += from.x - to.x;
      at.y += from.y - to.y;
      receiver = holder;
    }
  }
  // Captured input skips the hit test and the choice of cursor, as on Windows, and goes to the
  // holder wherever the point lies.
  if (capture == nullptr) {
    // The input goes to the first window from the target up that does not
    // let it through (WM_NCHITTEST), which then chooses the cursor.
    const POINT origin = ClientOrigin(target);
    // In screen coordinates, so it stays right for each window the loop climbs to, while `at` has
    // to be shifted on every step.
    const LPARAM where = MAKELPARAM(static_cast<WORD>(origin.x + at.x), static_cast<WORD>(origin.y + at.y));
    LRESULT hit = receiver->SendMessage(WM_NCHITTEST, 0, where);
    // A static label that answers HTTRANSPARENT passes the click to the dialog behind it. A window
    // without a parent ends the climb and gets the message whatever it answers.
    while (hit == HTTRANSPARENT && receiver->GetParent() != nullptr) {
      CWnd* parent = receiver->GetParent();
      const POINT from = ClientOrigin(*receiver), to = ClientOrigin(*parent);
      at.x += from.x - to.x;
      at.y += from.y - to.y;
      receiver = parent;
      hit = receiver->SendMessage(WM_NCHITTEST, 0, where);
    }
    // As on Windows, the low word carries the hit code and the high word the mouse message that is
    // about to follow.
    receiver->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(receiver->m_hWnd),
                          MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
    // The hit test or the cursor handler may have destroyed the receiver; the mouse message is
    // then dropped.
    if (!IsWindow(receiver->m_hWnd)) return;
  }
  // Press sets the button state before sending and Release clears it before sending, so
  // WM_LBUTTONDOWN carries MK_LBUTTON and WM_LBUTTONUP does not, as on Windows.
  WPARAM keys = t_button_down ? MK_LBUTTON : 0;
  if ((t_pointer_keys & static_cast<unsigned>(Modifiers::kShift)) != 0) keys |= MK_SHIFT;
  if ((t_pointer_keys & static_cast<unsigned>(Modifiers::kControl)) != 0) keys |= MK_CONTROL;
  receiver->SendMessage(message, keys,
                        MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
}

// Finds the target and runs `act` on it as an action. Errors come from the lookup alone: once the
// target is found the call succeeds, whatever the handlers then do with the messages.
Result<void> Pointer(HWND window, int id, Millis timeout,
                     std::function<void(CWnd&)> act) {
  return With<void>(window, true, timeout, [id, act = std::move(act)](CWnd& top) -> Result<void> {
    auto target = PointerTarget(top, id);
    if (!target.ok()) return target.error();
    act(**target);
    return {};
  });
}

// The state changes come before the message, so its handlers see the button down. `message` lets
// the second press of a double-click go out as WM_LBUTTONDBLCLK. Shift and Control are held in the
// key state just while this message is handled; Alt is not passed on.
void Press(CWnd& target, POINT at, UINT message) {
  t_button_down = true;
  SetKeyDown(VK_LBUTTON, true);
  ScopedKeysDown keys(Held(Modifiers(t_pointer_keys), Modifiers::kShift),
                      Held(Modifiers(t_pointer_keys), Modifiers::kControl), false);
  SendPointer(target, message, at);
}

void Release(CWnd& target, POINT at) {
  t_button_down = false;
  SetKeyDown(VK_LBUTTON, false);
  ScopedKeysDown keys(Held(Modifiers(t_pointer_keys), Modifiers::kShift),
                      Held(Modifiers(t_pointer_keys), Modifiers::kControl), false);
  SendPointer(target, WM_LBUTTONUP, at);
  // Cleared after the message, so a handler of the release still sees the modifiers of the press,
  // for instance Control during a drop.
  t_pointer_keys = 0;
}

}  // namespace

// Sends WM_CHAR straight to the target, without key-down messages or pre-translation, so
// accelerators do not fire. The text is split into code points: the two UTF-8 bytes of U+00E9
// arrive as one WM_CHAR with 0xE9. Modifiers change the key state and not the characters, so "a"
// with Shift is still sent as 'a'.
Result<void> TypeText(HWND window, int id, std::string_view text, Modifiers modifiers,
                      Millis timeout) {
  return With<void>(window, true, timeout,
                    [id, text = std::string(text), modifiers](CWnd& top) -> Result<void> {
                      auto target = KeyTarget(top, id);
                      if (!target.ok()) return target.error();
                      ScopedKeysDown keys(Held(modifiers, Modifiers::kShift),
                                          Held(modifiers, Modifiers::kControl),
                                          Held(modifiers, Modifiers::kAlt));
                      // One message per character, as typing sends them.
                      for (char32_t ch : internal::DecodeUtf8(text)) {
                        (*target)->SendMessage(WM_CHAR, ch, 0);
                      }
                      return {};
                    });
}

Result<void> PointerPress(HWND window, int id, POINT at, Modifiers modifiers, Millis timeout) {
  return Pointer(window, id, timeout, [at, modifiers](CWnd& c) {
    // Set before Press, which reads it, and kept for the moves that follow until the release.
    t_pointer_keys = static_cast<unsigned>(modifiers);
    Press(c, at, WM_LBUTTONDOWN);
  });
}

Result<void> PointerMove(HWND window, int id, POINT at, Millis timeout) {
  return Pointer(window, id, timeout, [at](CWnd& c) {
    // A move takes its modifiers from the press under way, not from its caller; after a release
    // there are none.
    ScopedKeysDown keys(Held(Modifiers(t_pointer_keys), Modifiers::kShift),
                        Held(Modifiers(t_pointer_keys), Modifiers::kControl), false);
    SendPointer(c, WM_MOUSEMOVE, at);
  });
}

Result<void> PointerRelease(HWND window, int id, POINT at, Millis timeout) {
  return Pointer(window, id, timeout, [at](CWnd& c) { Release(c, at); });
}

namespace {

// The press that ends a double-click: the control kinds are registered with
// CS_DBLCLKS on Windows, other windows ask for double-clicks by their class.
UINT SecondPressMessage(const CWnd& c) {
  // A class that is neither a built-in control nor registered has no style to ask, so it gets a
  // plain second WM_LBUTTONDOWN.
  const std::string name = c.GetClassName();
  auto style = RegisteredClassStyle(name);
  const bool double_clicks =
      internal::IsControlClass(name) || (style.has_value() && (*style & CS_DBLCLKS) != 0);
  return double_clicks ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
}

}  // namespace

// Sends the sequence Windows does: press, release, second press, release. The modifiers are
// cleared first, so those of an earlier press do not leak in.
Result<void> DoubleClickAt(HWND window, int id, POINT at, Millis timeout) {
  return Pointer(window, id, timeout, [at](CWnd& c) {
    t_pointer_keys = 0;
    Press(c, at, WM_LBUTTONDOWN);
    Release(c, at);
    // The first click may already have closed the window, and the second press is then left out.
    if (!IsWindow(c.m_hWnd)) return;
    Press(c, at, SecondPressMessage(c));
    if (IsWindow(c.m_hWnd)) Release(c, at);
  });
}

// Presses and holds, for a drag that starts on a double-click. The caller sends the first press
// and release beforehand and a PointerRelease afterwards.
Result<void> PointerSecondPress(HWND window, int id, POINT at, Modifiers modifiers, Millis timeout) {
  return Pointer(window, id, timeout, [at, modifiers](CWnd& c) {
    t_pointer_keys = static_cast<unsigned>(modifiers);
    Press(c, at, SecondPressMessage(c));
  });
}

Result<void> ScrollWindowBar(HWND window, int id, int bar, int code, int thumb, Millis timeout) {
  // Tested on the calling thread, so a wrong bar fails at once without a task being queued.
  if (bar != SB_VERT && bar != SB_HORZ) return Invalid("no such scroll bar");
  return Pointer(window, id, timeout, [bar, code, thumb](CWnd& c) {
    // The code goes in the low word and the thumb position in the high one, so positions are
    // limited to 16 bits: code 4 with thumb 300 gives 0x012C0004. An lParam of 0 marks the
    // window's own bar, not a scroll bar control.
    c.SendMessage(bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
                  MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(thumb)), 0);
  });
}

// Counts the parents too, so a control in a disabled dialog reads as disabled even though its own
// flag is set.
Result<bool> IsEnabled(HWND window, int id, Millis timeout) {
  return Read<bool>(window, id, timeout, [](CWnd& c) -> Result<bool> { return EnabledChain(c); });
}

Result<bool> IsVisible(HWND window, int id, Millis timeout) {
  return Read<bool>(window, id, timeout,
                    [](CWnd& c) -> Result<bool> { return c.IsWindowVisible() != FALSE; });
}

Result<void> Click(HWND window, int id, Millis timeout) {
  return Act(window, id, timeout, [](CWnd& c) -> Result<void> {
    // BM_CLICK takes a button through press, release and the notice to its parent in one message.
    // Other classes have no such message and get the two mouse messages.
    if (c.GetClassName() == "Button") {
      c.SendMessage(BM_CLICK);
    } else {
      c.SendMessage(WM_LBUTTONDOWN);
      if (internal::LookUpWindow(c.m_hWnd) == &c) c.SendMessage(WM_LBUTTONUP);
    }
    return {};
  });
}

Result<int> GetCheck(HWND window, int id, Millis timeout) {
  return Read<int>(window, id, timeout, [](CWnd& c) -> Result<int> {
    if (!IsRadioButton(&c) && !IsCheckBox(&c)) return Invalid("not a check box or radio button");
    // 0 is unchecked, 1 checked and 2 indeterminate, as the BST_ values have it.
    return static_cast<int>(c.SendMessage(BM_GETCHECK));
  });
}

Result<void> SetCheck(HWND window, int id, int state, Millis timeout) {
  return Act(window, id, timeout, [state](CWnd& c) -> Result<void> {
    if (IsRadioButton(&c)) {
      if (state != BST_CHECKED) return Invalid("a radio button is cleared by checking another");
      c.SendMessage(BM_CLICK);
      return {};
    }
    if (!IsCheckBox(&c)) return Invalid("not a check box");
    // Clicks until the box shows the state, so its handlers run as for a user. A three-state box
    // goes 0, 1, 2, 0, hence from 1 to 0 takes two clicks. The limit ends the loop for a two-state
    // box asked for 2, or one whose handler resists the change.
    for (int i = 0; i < 3 && c.SendMessage(BM_GETCHECK) != state; ++i) c.SendMessage(BM_CLICK);
    if (c.SendMessage(BM_GETCHECK) != state) return Invalid("the check box cannot show that state");
    return {};
  });
}

Result<std::vector<std::string>> GetItems(HWND window, int id, Millis timeout) {
  using Items = std::vector<std::string>;
  return Read<Items>(window, id, timeout, [](CWnd& c) -> Result<Items> {
    Items out;
    if (auto* combo = As<CComboBox>(c)) {
      for (int i = 0; i < combo->GetCount(); ++i) out.push_back(combo->GetLBText(i));
    } else if (auto* list = As<CListBox>(c)) {
      for (int i = 0; i < list->GetCount(); ++i) out.push_back(list->GetText(i));
    } else if (auto* view = As<CListCtrl>(c)) {
      // Gives the first column alone; GetRow reads the others.
      for (int i = 0; i < view->GetItemCount(); ++i) out.push_back(view->GetItemText(i, 0));
    } else if (auto* tabs = As<CTabCtrl>(c)) {
      for (int i = 0; i < tabs->GetItemCount(); ++i) out.push_back(tabs->GetItemText(i));
    } else if (auto* bar = As<CToolBarCtrl>(c)) {
      for (int i = 0; i < bar->GetButtonCount(); ++i) {
        TBBUTTON b;
        bar->GetButton(i, &b);
        // A separator becomes an empty string, so positions in the answer stay equal to button
        // indices. Buttons are named by their command id in decimal.
        out.push_back((b.fsStyle & TBSTYLE_SEP) != 0 ? std::string() : std::to_string(b.idCommand));
      }
    } else if (auto* status = As<CStatusBarCtrl>(c)) {
      // With no array to fill, GetParts just answers the number of panes.
      int panes = status->GetParts(0, nullptr);
      for (int i = 0; i < panes; ++i) out.push_back(status->GetText(i));
    } else {
      return Invalid("not a control with items");
    }
    return out;
  });
}

Result<std::vector<std::string>> GetRow(HWND window, int id, int row, Millis timeout) {
  using Items = std::vector<std::string>;
  return ReadAs<CListCtrl, Items>(
      window, id, timeout, "not a list view", [row](CListCtrl& view) -> Result<Items> {
        if (row < 0 || row >= view.GetItemCount()) return Invalid("no such row");
        Items out;
        // At least one, because a list view without columns still has the text of its items in
        // column 0.
        int columns = std::max(1, view.GetColumnCount());
        for (int col = 0; col < columns; ++col) out.push_back(view.GetItemText(row, col));
        return out;
      });
}

Result<int> GetSelection(HWND window, int id, Millis timeout) {
  return Read<int>(window, id, timeout, [](CWnd& c) -> Result<int> {
    if (auto* combo = As<CComboBox>(c)) return combo->GetCurSel();
    if (auto* list = As<CListBox>(c)) return list->GetCurSel();
    // The first selected row, searching from before row 0, or -1 when none is selected. The other
    // selected rows of a multi-selection view are not reported.
    if (auto* view = As<CListCtrl>(c)) return view->GetNextItem(-1, LVNI_SELECTED);
    if (auto* tabs = As<CTabCtrl>(c)) return tabs->GetCurSel();
    return Invalid("not a control with a selection");
  });
}

Result<void> Select(HWND window, int id, int index, Millis timeout) {
  return Act(window, id, timeout, [index](CWnd& c) { return SelectIn(c, index, false, {}); });
}

Result<void> SelectText(HWND window, int id, std::string_view text, Millis timeout) {
  // The -1 is a placeholder that SelectIn replaces with the position of the text.
  return Act(window, id, timeout,
             [text = std::string(text)](CWnd& c) { return SelectIn(c, -1, true, text); });
}

namespace {

bool Listed(const std::vector<int>& rows, int row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Makes the selection exactly `rows`. The indices are checked before anything changes, so one bad
// index leaves the list as it was. The parent gets a single LBN_SELCHANGE for the whole change.
Result<void> SelectListBoxRows(CListBox& list, const std::vector<int>& rows) {
  const int count = list.GetCount();
  for (int row : rows) {
    if (row < 0 || row >= count) return Invalid("no such item");
  }
  if (!list.IsMultiSelect()) {
    if (rows.size() > 1) return Invalid("a single-selection list");
    // Index -1 clears the selection of a single-selection list.
    list.SetCurSel(rows.empty() ? -1 : rows.front());
  } else {
    for (int row = 0; row < count; ++row) {
      const bool wanted = Listed(rows, row);
      // Compared with 0 rather than used as a truth value, since GetSel answers a negative number
      // on error. Rows already in the wanted state are not touched.
      if ((list.GetSel(row) > 0) != wanted) list.SetSel(row, wanted ? TRUE : FALSE);
    }
  }
  if ((list.GetStyle() & LBS_NOTIFY) != 0) list.NotifyParent(LBN_SELCHANGE);
  return {};
}

Result<void> SelectViewRows(CListCtrl& view, const std::vector<int>& rows, int focus) {
  const int count = view.GetItemCount();
  for (int row : rows) {
    if (row < 0 || row >= count) return Invalid("no such item");
  }
  // Refused before the first change, like a bad index, so a failed call leaves the selection
  // alone.
  if ((view.GetStyle() & LVS_SINGLESEL) != 0 && rows.size() > 1) return Invalid("a single-selection list");
  // Rows leave first, so a handler never sees more selected than the person chose.
  for (int row = 0; row < count && row < view.GetItemCount(); ++row) {
    // Rows that are not selected are skipped, so handlers hear of real changes only.
    if (!Listed(rows, row) && view.GetItemState(row, LVIS_SELECTED) != 0) view.SetItemState(row, 0, LVIS_SELECTED);
  }
  for (int row : rows) {
    // The count is read again on each round, because a handler that SetItemState sets off may
    // remove rows.
    if (row < view.GetItemCount() && view.GetItemState(row, LVIS_SELECTED) == 0) {
      view.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
  }
  // A negative focus means that the focused row stays where it is.
  if (focus >= 0 && focus < view.GetItemCount()) view.SetItemState(focus, LVIS_FOCUSED, LVIS_FOCUSED);
  return {};
}

}  // namespace

// `focus` matters to list views alone; for a list box it is ignored.
Result<void> SelectRows(HWND window, int id, const std::vector<int>& rows, int focus, Millis timeout) {
  return Act(window, id, timeout, [rows, focus](CWnd& c) -> Result<void> {
    if (auto* list = As<CListBox>(c)) return SelectListBoxRows(*list, rows);
    if (auto* view = As<CListCtrl>(c)) return SelectViewRows(*view, rows, focus);
    return Invalid("not a list");
  });
}

Result<void> OpenDropDown(HWND window, int id, Millis timeout) {
  return ActAs<CComboBox>(window, id, timeout, "not a combo box", [](CComboBox& combo) -> Result<void> {
    combo.ShowDropDown(TRUE);
    return {};
  });
}

Result<void> DoubleClickItem(HWND window, int id, int index, Millis timeout) {
  return Act(window, id, timeout, [index](CWnd& c) -> Result<void> {
    if (auto* list = As<CListBox>(c)) {
      if (index < 0 || index >= list->GetCount()) return Invalid("no such item");
      // In a multi-selection box the selection is left as it stands, since SetCurSel serves
      // single-selection boxes.
      if (!list->IsMultiSelect()) list->SetCurSel(index);
      if ((list->GetStyle() & LBS_NOTIFY) != 0) list->NotifyParent(LBN_DBLCLK);
      return {};
    }
    auto* view = As<CListCtrl>(c);
    if (view == nullptr) return Invalid("not a list");
    if (index < 0 || index >= view->GetItemCount()) return Invalid("no such item");
    // Goes through the single click first, so the parent gets NM_CLICK before NM_DBLCLK, as from a
    // real double-click.
    auto selected = SelectIn(c, index, false, {});
    if (!selected.ok()) return selected;
    NMITEMACTIVATE nm;
    nm.iItem = index;
    view->NotifyParent(&nm.hdr, NM_DBLCLK);
    return {};
  });
}

namespace {

// A right click at a client point of a list or tree view, as a person's:
// the pointer position moves there; a list view takes the focus, selects
// the row hit when it is not selected yet (a click on empty space clears
// the selection) and sends NM_RCLICK with the row and point; a tree view
// changes nothing and sends NM_RCLICK (its parent hit-tests the position).
Result<void> RightClickIn(CWnd& c, POINT at) {
  auto* view = As<CListCtrl>(c);
  auto* tree = As<CTreeCtrl>(c);
  if (view == nullptr && tree == nullptr) return Invalid("not a list or tree view");
  RECT client{};
  c.GetClientRect(&client);
  // The right and bottom edges lie outside: a client area 100 wide takes x from 0 to 99.
  if (at.x < 0 || at.y < 0 || at.x >= client.right || at.y >= client.bottom) {
    return Invalid("point outside the view");
  }
  POINT screen = at;
  c.ClientToScreen(&screen);
  // Must come before the notice: the NMHDR of a tree view carries no point, so its parent has to
  // ask for the pointer position to learn which item was hit.
  SetPointerPosition(screen, c.m_hWnd);
  if (tree != nullptr) {
    NMHDR nm;
    tree->NotifyParent(&nm, NM_RCLICK);
    return {};
  }
  view->SetFocus();
  const int row = view->HitTest(at);
  if (row >= 0 && view->GetItemState(row, LVIS_SELECTED) == 0) {
    SelectOnlyRow(*view, row);
  } else if (row < 0) {
    // Each search starts after `i`, so clearing row `i` does not upset the walk. The loop ends
    // when GetNextItem answers -1.
    for (int i = view->GetNextItem(-1, LVNI_SELECTED); i != -1; i = view->GetNextItem(i, LVNI_SELECTED)) {
      view->SetItemState(i, 0, LVIS_SELECTED);
    }
  }
  NMITEMACTIVATE nm;
  nm.iItem = row;
  nm.ptAction = at;
  view->NotifyParent(&nm.hdr, NM_RCLICK);
  return {};
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace

Result<void> RightClickItem(HWND window, int id, int index, Millis timeout) {
  return ActAs<CListCtrl>(window, id, timeout, "not a list view", [index](CListCtrl& view) -> Result<void> {
    // -1 is a valid index here and asks for a click on empty space; anything lower is refused.
    if (index >= view.GetItemCount() || index < -1) return Invalid("no such item");
    RECT r{};
    if (index >= 0) {
      // The label's centre is used, because it surely lies on the row's text. For a row scrolled
      // out of view RightClickIn then refuses the point.
      view.GetItemRect(index, &r, LVIR_LABEL);
      return RightClickIn(view, Centre(r));
    }
    // Empty space: below the last row.
    RECT client{};
    view.GetClientRect(&client);
    POINT below{client.right / 2, 0};
    const int count = view.GetItemCount();
    if (count > 0 && view.GetItemRect(count - 1, &r, LVIR_BOUNDS)) {
      // A rectangle's bottom is exclusive, so this is the first pixel line under the last row: a
      // row from 40 to 60 gives y = 60.
      below.y = r.bottom;
    } else if (view.GetItemRect(0, &r, LVIR_BOUNDS)) {
      // Without rows, the place where row 0 would start is already empty.
      below.y = r.top;
    } else {
      // No rows: the client area below the header, if any.
      below.y = client.bottom - 1;
    }
    // The rows fill the view to its lower edge, so no point would miss them.
    if (below.y >= client.bottom) return Invalid("no empty space below the rows");
    return RightClickIn(view, below);
  });
}

Result<void> RightClickAt(HWND window, int id, POINT at, Millis timeout) {
  return Act(window, id, timeout, [at](CWnd& c) { return RightClickIn(c, at); });
}

Result<void> RightClickTreeItem(HWND window, int id, const std::vector<std::string>& path,
                                Millis timeout) {
  return ActAs<CTreeCtrl>(window, id, timeout, "not a tree view", [path](CTreeCtrl& tree) -> Result<void> {
    HTREEITEM item = FindPath(tree, path);
    if (item == nullptr) return NotFound("no such tree item");
    RECT r{};
    // An item inside a collapsed branch has no rectangle, so its parents must be expanded before
    // the click.
    if (!tree.GetItemRect(item, &r, TRUE)) return Invalid("tree item not shown");
    return RightClickIn(tree, Centre(r));
  });
}

namespace {

// A person's drag: a press at `from` in control `id`, a move out of the
// drag rectangle there, a move to `to` in control `to_id`, the release.
Result<void> DragFrom(HWND window, int id, POINT from, int to_id, POINT to, Millis timeout) {
  // The first move goes this far sideways, from (40, 12) to (48, 12), so that the source control
  // sees a drag begin before the pointer leaves it.
  constexpr LONG kPastDragDistance = 8;
  // Each step is a task of its own. If the press or a move makes the control enter a drag loop,
  // the caller is released there and can queue the next step for that loop to handle.
  auto step = PointerPress(window, id, from, Modifiers::kNone, timeout);
  if (step.ok()) step = PointerMove(window, id, POINT{from.x + kPastDragDistance, from.y}, timeout);
  // The point is given in the client area of `to_id`. When the source holds the mouse capture,
  // SendPointer moves the point into the source's client area.
  if (step.ok()) step = PointerMove(window, to_id, to, timeout);
  if (step.ok()) step = PointerRelease(window, to_id, to, timeout);
  return step;
}

}  // namespace

Result<void> DragListRow(HWND window, int id, int row, int to_id, POINT to, Millis timeout) {
  // The row's place is read in a separate task before the press, so the drag starts from the label
  // as it was laid out then.
  auto from = Read<POINT>(window, id, timeout, [row](CWnd& c) -> Result<POINT> {
    auto* view = As<CListCtrl>(c);
    if (view == nullptr) return Invalid("not a list view");
    RECT r{};
    if (!view->GetItemRect(row, &r, LVIR_LABEL)) return Invalid("no such row");
    return Centre(r);
  });
  if (!from.ok()) return from.error();
  return DragFrom(window, id, *from, to_id, to, timeout);
}

Result<void> DragTreeItem(HWND window, int id, const std::vector<std::string>& path, int to_id, POINT to,
                          Millis timeout) {
  auto from = Read<POINT>(window, id, timeout, [path](CWnd& c) -> Result<POINT> {
    auto* tree = As<CTreeCtrl>(c);
    if (tree == nullptr) return Invalid("not a tree view");
    HTREEITEM item = FindPath(*tree, path);
    if (item == nullptr) return NotFound("no such tree item");
    RECT r{};
    // The item has to be visible in an expanded branch for the drag to have a starting point.
    if (!tree->GetItemRect(item, &r, TRUE)) return Invalid("tree item not shown");
    return Centre(r);
  });
  if (!from.ok()) return from.error();
  return DragFrom(window, id, *from, to_id, to, timeout);
}

namespace {

// `c` as a list view with check boxes that has item `index`.
Result<CListCtrl*> CheckBoxList(CWnd& c, int index) {
  auto* view = As<CListCtrl>(c);
  // The style is tested first, so a plain list view is named as the wrong kind of control before
  // any index is looked at.
  if (view == nullptr || (view->GetExtendedStyle() & LVS_EX_CHECKBOXES) == 0) {
    return Invalid("not a list view with check boxes");
  }
  if (index < 0 || index >= view->GetItemCount()) return Invalid("no such item");
  return view;
}

}  // namespace

Result<bool> GetItemCheck(HWND window, int id, int index, Millis timeout) {
  return Read<bool>(window, id, timeout, [index](CWnd& c) -> Result<bool> {
    auto view = CheckBoxList(c, index);
    if (!view.ok()) return view.error();
    return (*view)->GetCheck(index) != FALSE;
  });
}

Result<void> SetItemCheck(HWND window, int id, int index, bool checked, Millis timeout) {
  return Act(window, id, timeout, [index, checked](CWnd& c) -> Result<void> {
    auto view = CheckBoxList(c, index);
    if (!view.ok()) return view.error();
    (*view)->SetCheck(index, checked ? TRUE : FALSE);
    return {};
  });
}

Result<std::vector<TreeNode>> GetTree(HWND window, int id, Millis timeout) {
  using Nodes = std::vector<TreeNode>;
  return ReadAs<CTreeCtrl, Nodes>(
      window, id, timeout, "not a tree view", [](CTreeCtrl& tree) -> Result<Nodes> {
        Nodes out;
        WalkTree(tree, TVI_ROOT, 0, &out);
        return out;
      });
}

Result<void> SelectTreeItem(HWND window, int id, const std::vector<std::string>& path, Millis timeout) {
  return ActAs<CTreeCtrl>(window, id, timeout, "not a tree view", [path](CTreeCtrl& tree) -> Result<void> {
    HTREEITEM item = FindPath(tree, path);
    if (item == nullptr) return NotFound("no such tree item");
    // The mark stands while SelectItem runs, so that the selection counts as made by mouse, and
    // goes back to TVC_UNKNOWN afterwards so that later selections from code do not.
    tree.SetProp("tv_action", TVC_BYMOUSE);
    tree.SelectItem(item);
    if (tree.m_hWnd != nullptr) tree.SetProp("tv_action", TVC_UNKNOWN);
    NMHDR nm;
    // Sent after the selection, so a click handler finds the item already selected.
    tree.NotifyParent(&nm, NM_CLICK);
    return {};
  });
}

Result<void> ExpandTreeItem(HWND window, int id, const std::vector<std::string>& path, bool expand,
                            Millis timeout) {
  return ActAs<CTreeCtrl>(
      window, id, timeout, "not a tree view", [path, expand](CTreeCtrl& tree) -> Result<void> {
        HTREEITEM item = FindPath(tree, path);
        if (item == nullptr) return NotFound("no such tree item");
        tree.UserExpand(item, expand ? TVE_EXPAND : TVE_COLLAPSE);
        return {};
      });
}

Result<void> Spin(HWND window, int id, int steps, Millis timeout) {
  return ActAs<CSpinButtonCtrl>(
      window, id, timeout, "not a spin button", [steps](CSpinButtonCtrl& spin) -> Result<void> {
        int direction = steps > 0 ? 1 : -1;
        // One step at a time, so the control handles each like a separate press of an arrow. -3
        // gives three steps of -1; for 0 the loop does not run, whatever `direction` says.
        for (int i = 0; i < std::abs(steps); ++i) spin.UserSpin(direction);
        return {};
      });
}

Result<int> GetPosition(HWND window, int id, Millis timeout) {
  return Read<int>(window, id, timeout, [](CWnd& c) -> Result<int> {
    if (auto* spin = As<CSpinButtonCtrl>(c)) return spin->GetPos32();
    if (auto* bar = As<CScrollBar>(c)) return bar->GetScrollPos();
    if (auto* progress = As<CProgressCtrl>(c)) return progress->GetPos();
    return Invalid("not a control with a position");
  });
}

Result<void> Scroll(HWND window, int id, int code, Millis timeout) {
  return ActAs<CScrollBar>(window, id, timeout, "not a scroll bar", [code](CScrollBar& bar) -> Result<void> {
    bar.UserScroll(code);
    return {};
  });
}

Result<void> ClickToolButton(HWND window, int id, UINT command, Millis timeout) {
  return ActAs<CToolBarCtrl>(
      window, id, timeout, "not a tool bar", [command](CToolBarCtrl& bar) -> Result<void> {
        // Asked first to tell a missing button from one that is there but refuses the click.
        if (bar.CommandToIndex(command) < 0) return NotFound("no such tool bar button");
        if (!bar.UserClick(command)) return Busy("the tool bar button is disabled or hidden");
        return {};
      });
}

Result<std::string> HoverToolButton(HWND window, int id, UINT command, Millis timeout) {
  // Uses With directly, since it needs both the checks that Act makes and an answer, which Act
  // cannot give.
  return With<std::string>(window, true, timeout, [id, command](CWnd& top) -> Result<std::string> {
    auto c = Actionable(top, id);
    if (!c.ok()) return c.error();
    auto* bar = As<CToolBarCtrl>(**c);
    if (bar == nullptr) return Invalid("not a tool bar");
    // Command 0 takes the pointer off the buttons, and the answer is then an empty string.
    if (command == 0) {
      bar->LeaveButtons();
      return std::string();
    }
    if (bar->CommandToIndex(command) < 0) return NotFound("no such tool bar button");
    return bar->HoverButton(command);
  });
}

Result<void> ClickColumn(HWND window, int id, int column, Millis timeout) {
  return ActAs<CListCtrl>(window, id, timeout, "not a list view", [column](CListCtrl& view) -> Result<void> {
    if (column < 0 || column >= view.GetColumnCount()) return Invalid("no such column");
    // A view with this style shows headers that do not act as buttons, so the click is refused
    // before it reaches the header.
    if ((view.GetStyle() & LVS_NOSORTHEADER) != 0) return Busy("the header takes no clicks");
    CHeaderCtrl* header = view.GetHeaderCtrl();
    if (header == nullptr || !header->UserClick(column)) return Busy("the header takes no clicks");
    return {};
  });
}

Result<std::vector<ColumnHeader>> GetColumnHeaders(HWND window, int id, Millis timeout) {
  using Headers = std::vector<ColumnHeader>;
  return ReadAs<CListCtrl, Headers>(
      window, id, timeout, "not a list view", [](CListCtrl& view) -> Result<Headers> {
        Headers out;
        for (int col = 0; col < view.GetColumnCount(); ++col) {
          LVCOLUMN column;
          // The mask names the fields GetColumn is to fill; the text is fetched separately and
          // needs no buffer here.
          column.mask = LVCF_FMT | LVCF_IMAGE | LVCF_WIDTH;
          view.GetColumn(col, &column);
          out.push_back(ColumnHeader{view.GetColumnText(col), column.fmt, column.iImage, column.cx});
        }
        return out;
      });
}

Result<std::vector<COLORREF>> GetItemTextColors(HWND window, int id, Millis timeout) {
  using Colors = std::vector<COLORREF>;
  return ReadAs<CListCtrl, Colors>(
      window, id, timeout, "not a list view", [](CListCtrl& view) -> Result<Colors> {
        view.UpdateWindow();  // a pending paint colours the rows first
        Colors out;
        for (int row = 0; row < view.GetItemCount(); ++row) {
          out.push_back(view.GetItemTextColor(row));
        }
        return out;
      });
}

Result<AnimationState> GetAnimation(HWND window, int id, Millis timeout) {
  return ReadAs<CAnimateCtrl, AnimationState>(
      window, id, timeout, "not an animation control", [](CAnimateCtrl& clip) -> Result<AnimationState> {
        return AnimationState{clip.clip(), clip.IsPlaying() != FALSE, clip.first_frame(), clip.last_frame(),
                              clip.repeat()};
      });
}

Result<std::string> GetToolTip(HWND window, int id, UINT tool_id, Millis timeout) {
  return ReadAs<CToolTipCtrl, std::string>(
      window, id, timeout, "not a tool tip control", [tool_id](CToolTipCtrl& tips) -> Result<std::string> {
        return tips.GetTextById(tool_id);
      });
}

Result<MenuItemState> GetMenuItem(HWND window, UINT command, Millis timeout) {
  return With<MenuItemState>(window, false, timeout, [command](CWnd& w) -> Result<MenuItemState> {
    CMenu* menu = w.GetMenu();
    if (menu == nullptr) return NotFound("the window has no menu");
    // Runs the window's update handlers first, so the flags read below show the command's state
    // now and not when the menu was last opened.
    UpdateMenuCommands(w, *menu);
    MenuItemState state;
    const CMenu::Item* item = menu->FindCommand(command);
    // A missing command is not an error: the answer comes back with `exists` left as it was made.
    // A window without a menu is one.
    if (item == nullptr) return state;
    state.exists = true;
    // Either flag blocks the command, so both must be clear.
    state.enabled = (item->flags & (MF_GRAYED | MF_DISABLED)) == 0;
    state.checked = (item->flags & MF_CHECKED) != 0;
    state.text = item->text;
    return state;
  });
}

namespace {

// The submenu of `menu` (or `menu` itself) that holds command `command`.
CMenu* HolderOf(CMenu& menu, UINT command) {
  // Goes into each submenu as it is met. An item that opens a submenu is not compared itself,
  // because it stands for a popup and not for a command.
  for (const CMenu::Item& item : menu.items()) {
    if (item.submenu != nullptr) {
      if (CMenu* holder = HolderOf(*item.submenu, command)) return holder;
    } else if ((item.flags & MF_SEPARATOR) == 0 && item.id == command) {
      return &menu;
    }
  }
  return nullptr;
}

// WM_MENUSELECT for the item, then the notice that the menu closed.
void SendMenuSelect(CWnd& w, CMenu& holder, const CMenu::Item& item, UINT extra) {
  // Takes over just the state bits of the item and adds the highlight. `extra` tells a mouse
  // selection from one by keyboard.
  UINT flags = (item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) | MF_HILITE | extra;
  w.SendMessage(WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(item.id), static_cast<WORD>(flags)),
                reinterpret_cast<LPARAM>(holder.GetSafeHmenu()));
  // Flags of 0xFFFF with a null menu are how Windows says that the menu closed; a window that
  // shows help text for the item clears it on this.
  w.SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
}

}  // namespace

Result<void> ClickMenuItem(HWND window, UINT command, Millis timeout) {
  return With<void>(window, true, timeout, [command](CWnd& w) -> Result<void> {
    if (!EnabledChain(w)) return Busy("the window is disabled");
    CMenu* menu = w.GetMenu();
    if (menu == nullptr) return NotFound("the window has no menu");
    // Updated before the lookup, so the enabled state is current and `item` is not taken from a
    // list that an update handler then alters.
    UpdateMenuCommands(w, *menu);
    const CMenu::Item* item = menu->FindCommand(command);
    CMenu* holder = HolderOf(*menu, command);
    if (item == nullptr || holder == nullptr) return NotFound("no such menu command");
    if ((item->flags & (MF_GRAYED | MF_DISABLED)) != 0) return Busy("the menu command is disabled");
    // The selection notices go before the command, as when the pointer passes over the item and
    // then clicks it.
    SendMenuSelect(w, *holder, *item, MF_MOUSESELECT);
    // The high word is 0 for a menu command, where TranslateAccelerator sends 1, so a handler can
    // tell the two apart.
    w.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
    return {};
  });
}

Result<void> HighlightMenuItem(HWND window, UINT command, Millis timeout) {
  return With<void>(window, true, timeout, [command](CWnd& w) -> Result<void> {
    if (!EnabledChain(w)) return Busy("the window is disabled");
    CMenu* menu = w.GetMenu();
    if (menu == nullptr) return NotFound("the window has no menu");
    UpdateMenuCommands(w, *menu);
    const CMenu::Item* item = menu->FindCommand(command);
    CMenu* holder = HolderOf(*menu, command);
    if (item == nullptr || holder == nullptr) return NotFound("no such menu command");
    // Disabled commands are accepted here, unlike in ClickMenuItem, because Windows highlights
    // them too. Without MF_MOUSESELECT the selection looks like one made by keyboard.
    SendMenuSelect(w, *holder, *item, 0);
    return {};
  });
}

Result<void> OpenMenu(HWND window, std::vector<int> path, Millis timeout) {
  return With<void>(window, true, timeout, [path = std::move(path)](CWnd& w) -> Result<void> {
    CMenu* menu = w.GetMenu();
    if (menu == nullptr || path.empty()) return NotFound("the window has no such menu");
    // Each number is a position, not a command id: {1, 0} takes the second entry of the menu bar
    // and then the popup at the first place in it. A position that has no submenu ends the call.
    for (int position : path) {
      menu = menu->GetSubMenu(position);
      if (menu == nullptr) return NotFound("the window has no such menu");
    }
    // Just the innermost popup is initialised; those passed on the way are not.
    InitMenuPopup(w, *menu, static_cast<UINT>(path.back()));
    return {};
  });
}

Result<void> ChooseContextMenuItem(UINT command, Millis timeout) {
  auto popup = WaitKind(Kind::kPopupMenu, timeout);
  if (!popup.ok()) return popup.error();
  auto chosen = With<void>(*popup, true, timeout, [command](CWnd& w) -> Result<void> {
    // Command 0 dismisses the menu without a choice, which is stored as -1.
    if (command == 0) {
      w.SetProp("chosen", -1);
      // WM_NULL does nothing by itself; posting it wakes the thread's message loop, so that the
      // stored choice is noticed.
      w.PostMessage(WM_NULL);
      return {};
    }
    // Window properties hold plain integers, so the menu and the owner are stored as such and cast
    // back here.
    auto* menu = reinterpret_cast<CMenu*>(w.GetProp("menu"));
    CWnd* owner = CWnd::FromHandle(reinterpret_cast<HWND>(w.GetProp("owner")));
    if (menu == nullptr) return NotFound("the menu is gone");
    // The owner's handlers decide what is enabled, so they run before the command is tested.
    if (owner != nullptr) UpdateMenuCommands(*owner, *menu);
    const CMenu::Item* item = menu->FindCommand(command);
    if (item == nullptr) return NotFound("no such menu command");
    if ((item->flags & (MF_GRAYED | MF_DISABLED)) != 0) return Busy("the menu command is disabled");
    w.SetProp("chosen", static_cast<LPARAM>(command));
    w.PostMessage(WM_NULL);
    return {};
  });
  if (!chosen.ok()) return chosen;
  // Waits for the popup to go, so that a following call does not find this same menu again.
  return WaitForWindowGone(*popup, timeout);
}

namespace {

// Puts each submenu's entries right after the item that opens it, one level deeper. Popups and
// separators report command 0, so whatever id they carry is not mistaken for a command.
void ListMenu(const CMenu& menu, int depth, std::vector<MenuEntry>* out) {
  for (const CMenu::Item& item : menu.items()) {
    MenuEntry entry;
    entry.text = item.text;
    entry.depth = depth;
    entry.popup = item.submenu != nullptr;
    entry.separator = (item.flags & MF_SEPARATOR) != 0;
    entry.command = entry.popup || entry.separator ? 0 : item.id;
    entry.enabled = (item.flags & (MF_GRAYED | MF_DISABLED)) == 0;
    out->push_back(entry);
    if (item.submenu != nullptr) ListMenu(*item.submenu, depth + 1, out);
  }
}

}  // namespace

Result<std::vector<MenuEntry>> ReadContextMenu(Millis timeout) {
  auto popup = WaitKind(Kind::kPopupMenu, timeout);
  if (!popup.ok()) return popup.error();
  using Entries = std::vector<MenuEntry>;
  // Reads without choosing, so the menu stays open for ChooseContextMenuItem.
  return With<Entries>(*popup, false, timeout, [](CWnd& w) -> Result<Entries> {
    auto* menu = reinterpret_cast<CMenu*>(w.GetProp("menu"));
    if (menu == nullptr) return NotFound("the menu is gone");
    if (CWnd* owner = CWnd::FromHandle(reinterpret_cast<HWND>(w.GetProp("owner")))) UpdateMenuCommands(*owner, *menu);
    Entries entries;
    ListMenu(*menu, 0, &entries);
    return entries;
  });
}

Result<void> Close(HWND window, Millis timeout) {
  return With<void>(window, true, timeout, [](CWnd& w) -> Result<void> {
    // Posted and not sent, so success means that the request is queued. The window may still ask
    // the user or refuse; WaitForWindowGone tells whether it closed.
    w.PostMessage(WM_CLOSE);
    return {};
  });
}

Result<void> ChangeOnDesktop(HWND window, const DesktopState& state, Millis timeout) {
  return With<void>(window, true, timeout, [state](CWnd& w) -> Result<void> {
    if ((w.GetStyle() & WS_CHILD) != 0) return Invalid("a child window is not placed on the desktop");
    RECT place;
    w.GetWindowRect(&place);
    // A minimized window keeps the size it has, and the size in `state` is not used; otherwise
    // that size is applied.
    const LONG width = state.minimized ? place.right - place.left : state.client.cx;
    const LONG height = state.minimized ? place.bottom - place.top : state.client.cy;
    const DWORD shown = (state.minimized ? WS_MINIMIZE : 0u) | (state.maximized ? WS_MAXIMIZE : 0u);
    // Nothing has changed, so no size or style messages go out. A repeated report of the same
    // state ends here.
    if ((w.GetStyle() & (WS_MINIMIZE | WS_MAXIMIZE)) == shown && width == place.right - place.left &&
        height == place.bottom - place.top) {
      return {};
    }
    // Read before the style changes below, which clear the minimized flag that IsIconic reports.
    const bool restored = w.IsIconic() && !state.minimized;
    w.ModifyStyle(WS_MINIMIZE | WS_MAXIMIZE, shown);
    w.MoveWindow(static_cast<int>(place.left), static_cast<int>(place.top), static_cast<int>(width),
                 static_cast<int>(height));
    // Windows repaints a restored window: what changed meanwhile shows.
    if (restored) w.Invalidate();
    return {};
  });
}

Result<MessageBoxInfo> WaitForMessageBox(Millis timeout) {
  auto box = WaitKind(Kind::kMessageBox, timeout);
  if (!box.ok()) return box.error();
  HWND hwnd = *box;
  // Reads the box in a second task, so a box that closes in between gives kNotFound.
  return With<MessageBoxInfo>(hwnd, false, timeout, [hwnd](CWnd& w) -> Result<MessageBoxInfo> {
    MessageBoxInfo info;
    info.hwnd = hwnd;
    info.caption = w.GetWindowText();
    info.text = w.GetDlgItemText(kMessageBoxTextId);
    info.type = static_cast<UINT>(w.GetProp("mb_type"));
    return info;
  });
}

Result<MessageBoxInfo> AnswerMessageBox(int button, Millis timeout) {
  // The texts are collected before the click, because the box is gone afterwards; they are what
  // the caller gets back.
  auto info = WaitForMessageBox(timeout);
  if (!info.ok()) return info;
  // `button` is the id of the button's control, such as IDOK or IDCANCEL; an id the box lacks
  // gives kNotFound.
  auto clicked = Click(info->hwnd, button, timeout);
  if (!clicked.ok()) return clicked.error();
  // Its owner is enabled again once the box is gone.
  auto gone = WaitForWindowGone(info->hwnd, timeout);
  if (!gone.ok()) return gone.error();
  return info;
}

namespace {
Result<void> AnswerPathDialog(Kind kind, const std::optional<std::string>& path, Millis timeout) {
  auto dialog = WaitKind(kind, timeout);
  if (!dialog.ok()) return dialog.error();
  // No path means cancel. An empty path is still a path: it is entered and confirmed with OK.
  if (!path) return Click(*dialog, IDCANCEL, timeout);
  auto typed = SetText(*dialog, 1152, *path, timeout);
  // When the text cannot be entered, the dialog stays open and unanswered.
  if (!typed.ok()) return typed;
  // Returns once the click is handled or enters a nested loop, without waiting for the dialog to
  // close.
  return Click(*dialog, IDOK, timeout);
}
}  // namespace

Result<void> AnswerFileDialog(std::optional<std::string> path, Millis timeout) {
  return AnswerPathDialog(Kind::kFileDialog, path, timeout);
}

Result<void> AnswerFolderDialog(std::optional<std::string> path, Millis timeout) {
  return AnswerPathDialog(Kind::kFolderDialog, path, timeout);
}

Result<void> OnWindowThread(HWND window, std::function<void(CWnd&)> fn, Millis timeout) {
  // Runs as an action: if `fn` enters a nested loop, this call returns success while `fn` is still
  // running. What `fn` refers to must therefore outlive the call and not just its wait.
  return With<void>(window, true, timeout, [fn = std::move(fn)](CWnd& w) -> Result<void> {
    fn(w);
    return {};
  });
}

}  // namespace mfd::ui::automation

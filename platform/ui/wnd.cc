// CWnd: windows kept in memory, their tree, state and message processing.

#include "platform/ui/wnd.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include "platform/ui/internal/control_factory.h"
#include "platform/ui/internal/cross_process.h"
#include "platform/ui/internal/dialog_keys.h"
#include "platform/ui/internal/window_background.h"
#include "platform/ui/internal/window_core.h"
#include "platform/ui/internal/window_placement.h"
#include "platform/ui/cursor.h"
#include "platform/ui/window_class.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/ui_backend.h"

using mfd::ui::WindowChange;
using mfd::ui::internal::ChildSlot;
using mfd::ui::internal::ControlState;
using mfd::ui::internal::ThreadQueue;
using mfd::ui::internal::WindowCore;

namespace {

// Each thread has its own focus. It is kept as a handle, so it must be looked up again before use
// and cleared when the window goes.
thread_local HWND t_focus = nullptr;
// Shared by all threads, hence atomic: a thread may put another thread's window in front.
std::atomic<HWND> g_foreground{nullptr};

// Tells the top-level windows that held and now hold the focus, which show
// where it is.
void NoteFocusMoved(HWND from, HWND to) {
  // Remembered so that a move between two controls of the same top-level window notifies that
  // window once, not twice.
  CWnd* left = nullptr;
  if (CWnd* old = CWnd::FromHandle(from)) {
    left = old->GetTopLevelParent();
    if (left != nullptr) left->NotifyChanged(WindowChange::kFocus);
  }
  if (CWnd* now = CWnd::FromHandle(to)) {
    CWnd* top = now->GetTopLevelParent();
    if (top != nullptr && top != left) top->NotifyChanged(WindowChange::kFocus);
  }
}

// WM_ERASEBKGND's default: the area owed an erase (the client area when
// none is owed) filled with the window's background colour.
LRESULT EraseBackground(CWnd& window, HDC dc) {
  RECT area;
  // The owed area is read but not cleared here; InvalidateRect is what builds it up.
  if (window.core()->owed_erase) {
    area = *window.core()->owed_erase;
  } else {
    window.GetClientRect(&area);
  }
  HBRUSH brush = CreateSolidBrush(mfd::ui::internal::WindowBackground(window));
  const int filled = FillRect(dc, &area, brush);
  DeleteObject(brush);
  return filled != 0 ? TRUE : FALSE;
}

}  // namespace

CWnd::CWnd() = default;

// Messages sent from here reach CWnd's own handlers, since the derived part is already destroyed.
// A derived class that needs its handlers for WM_DESTROY must destroy the window earlier.
CWnd::~CWnd() {
  // An object that subclassed a window only steps out of the chain; the window lives on with the
  // object it took over from.
  if (pass_on_ != nullptr) {
    UnsubclassWindow();
    return;
  }
  if (core_ == nullptr) return;
  if (!DestroyWindow() && core_ != nullptr) {
    // Destroyed on a foreign thread: at least never answer for this object.
    mfd::ui::internal::RemoveWindow(m_hWnd);
  }
}

// Answers only on the thread that owns the window; elsewhere it gives null, and the work has to go
// through the window's queue. For a subclassed window the answer is the object that subclassed it
// last.
CWnd* CWnd::FromHandle(HWND hwnd) {
  auto queue = mfd::ui::internal::QueueOf(hwnd);
  if (queue == nullptr || !queue->IsCurrentThread()) return nullptr;
  return mfd::ui::internal::LookUpWindow(hwnd);
}

BOOL CWnd::CreateEx(DWORD ex_style, std::string_view class_name,
                    std::string_view text, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id) {
  // One object holds one window at a time; after DestroyWindow has cleared core_ it can be used
  // again.
  if (core_ != nullptr) return FALSE;
  bool child = (style & WS_CHILD) != 0;
  // A child needs a parent that has a window. Without WS_CHILD the parent is optional and serves
  // as the owner, see GetOwner.
  if (child && (parent == nullptr || parent->core_ == nullptr)) return FALSE;
  auto core = std::make_unique<WindowCore>();
  core->class_name = std::string(class_name);
  core->text = std::string(text);
  core->style = style;
  core->ex_style = ex_style;
  core->id = static_cast<int>(id);
  core->child = child;
  // Kept as a handle, not a pointer, so a lookup finds whichever object answers for the parent at
  // that moment.
  core->parent = parent != nullptr ? parent->m_hWnd : nullptr;
  core->rect = rect;
  core->queue = ThreadQueue::Current();
  core->state = mfd::ui::internal::MakeControlState(class_name, style);
  core->hwnd = mfd::ui::internal::AddWindow(this, core->queue, !child, core->class_name);
  // Handle and state are in place before the first message goes out, because handlers of WM_CREATE
  // use both.
  m_hWnd = core->hwnd;
  core_ = std::move(core);
  if (child) {
    // The slot does not own the object at this point; CreateOwnedChild fills in the owner
    // afterwards.
    parent->core_->children.push_back(ChildSlot{this, nullptr});
  } else {
    bool visible = (style & WS_VISIBLE) != 0;
    mfd::ui::internal::UpdateTopLevel(m_hWnd, &core_->text, &visible, nullptr, nullptr);
    mfd::ui::internal::EnsureListener();
  }
  // The backend learns of the window before WM_CREATE, so children made by that handler already
  // have a parent known to it.
  mfd::ui::Backend().WindowCreated(*this);
  // A handler that answers -1 refuses the creation, and the half-made window is taken down through
  // the normal path.
  if (SendMessage(WM_CREATE, 0, 0) == -1) {
    DestroyWindow();
    return FALSE;
  }
  if ((style & WS_VISIBLE) != 0) Invalidate();
  return TRUE;
}

// Makes the object as well as the window and leaves the parent as its owner. The returned pointer
// is valid until the child is destroyed or SubclassDlgItem replaces the object.
CWnd* CreateOwnedChild(CWnd* parent, std::string_view class_name,
                       std::string_view text, DWORD style, const RECT& rect,
                       UINT id, DWORD ex_style) {
  if (parent == nullptr || parent->core() == nullptr) return nullptr;
  std::unique_ptr<CWnd> object = mfd::ui::internal::MakeControlObject(class_name, style);
  CWnd* raw = object.get();
  // On failure `object` still owns the new control and frees it on return.
  if (!raw->CreateEx(ex_style, class_name, text, style | WS_CHILD, rect, parent, id)) {
    return nullptr;
  }
  // CreateEx has added a slot without an owner; the object is handed over by finding that slot
  // through its pointer.
  for (ChildSlot& slot : parent->core()->children) {
    if (slot.wnd == raw) slot.owned = std::move(object);
  }
  return raw;
}

// Goes down in a fixed order: WM_DESTROY while the children still exist, then the children, then
// WM_NCDESTROY, and only then the handle, the state and the parent's slot. Handlers can therefore
// still use the window during both messages.
BOOL CWnd::DestroyWindow() {
  // The destroying flag turns a nested call, such as one from a WM_DESTROY handler, into a plain
  // FALSE.
  if (core_ == nullptr || !core_->queue->IsCurrentThread() || core_->destroying) {
    return FALSE;
  }
  core_->destroying = true;
  HWND hwnd = m_hWnd;
  SendMessage(WM_DESTROY);
  // The last child goes first. Each child removes its own slot from this list, which is why the
  // loop takes the back anew every time instead of iterating.
  while (core_ != nullptr && !core_->children.empty()) {
    CWnd* child = core_->children.back().wnd;
    if (!child->DestroyWindow() && core_ != nullptr && !core_->children.empty() &&
        core_->children.back().wnd == child) {
      // A child that refuses and is still last is dropped from the list, otherwise the loop would
      // never end.
      core_->children.pop_back();
    }
  }
  if (t_focus == hwnd) t_focus = nullptr;
  // The exchange overwrites `expected` when it fails, so it works on a copy. The foreground is
  // cleared only if it is still this window.
  HWND expected = hwnd;
  g_foreground.compare_exchange_strong(expected, nullptr);
  core_->queue->KillTimersOf(hwnd);
  SendMessage(WM_NCDESTROY);
  mfd::ui::Backend().WindowDestroyed(*this);
  // Has to run before RemoveWindow, because it finds the start of the chain by looking up the
  // handle.
  CWnd* original = EndSubclasses();
  mfd::ui::internal::RemoveWindow(hwnd);

  // Keeps the object alive until the function returns. Erasing the slot with its owner still
  // inside could delete this object before PostNcDestroy.
  std::unique_ptr<CWnd> self_owned;
  HWND parent = core_->child ? core_->parent : nullptr;
  core_.reset();
  m_hWnd = nullptr;
  if (CWnd* p = mfd::ui::internal::LookUpWindow(parent); p != nullptr && p->core_ != nullptr) {
    auto& slots = p->core_->children;
    for (auto it = slots.begin(); it != slots.end(); ++it) {
      // The slot names the object the window was made with, which differs from this one when the
      // window was subclassed.
      if (it->wnd == original) {
        self_owned = std::move(it->owned);
        slots.erase(it);
        break;
      }
    }
  }
  // Runs with handle and state already cleared, and no member is touched after it.
  PostNcDestroy();
  return TRUE;  // `self_owned` may delete this object on the way out
}

// Takes a dialog's control over for good: the state moves into this object, and the old object is
// left without a window. The caller owns this object, as the parent's slot keeps only a plain
// pointer to it.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (core_ != nullptr || parent == nullptr || parent->core_ == nullptr) return FALSE;
  for (ChildSlot& slot : parent->core_->children) {
    CWnd* old = slot.wnd;
    if (old == this || old->core_ == nullptr || old->core_->id != static_cast<int>(id)) {
      continue;
    }
    // Once the state has moved out, the old object's destructor finds core_ null and leaves the
    // window alone.
    core_ = std::move(old->core_);
    m_hWnd = core_->hwnd;
    old->m_hWnd = nullptr;
    mfd::ui::internal::RebindWindow(m_hWnd, this);
    slot.wnd = this;
    // Frees the replaced object, if the parent owned it, at the end of the function, after the
    // backend was told.
    std::unique_ptr<CWnd> framework_object = std::move(slot.owned);
    NotifyChanged(WindowChange::kTakenOver);
    return TRUE;
  }
  return FALSE;
}

// Unlike SubclassDlgItem this shares the state with the previous object and puts this one in front
// of it. Unhandled messages go on through pass_on_, so the previous object must stay alive while
// the chain exists.
BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (core_ != nullptr) return FALSE;
  CWnd* previous = FromHandle(hwnd);
  if (previous == nullptr || previous->core_ == nullptr) return FALSE;
  core_ = previous->core_;
  m_hWnd = hwnd;
  pass_on_ = previous;
  mfd::ui::internal::RebindWindow(hwnd, this);
  return TRUE;
}

HWND CWnd::UnsubclassWindow() {
  if (pass_on_ == nullptr) return nullptr;
  const HWND hwnd = m_hWnd;
  CWnd* head = mfd::ui::internal::LookUpWindow(hwnd);
  // The newest object is the one registered for the handle, so taking it off makes the next one
  // answer again.
  if (head == this) {
    mfd::ui::internal::RebindWindow(hwnd, pass_on_);
  } else {
    // Subclassed again since: the later object passes on past this one.
    for (CWnd* w = head; w != nullptr; w = w->pass_on_) {
      if (w->pass_on_ == this) {
        w->pass_on_ = pass_on_;
        break;
      }
    }
  }
  pass_on_ = nullptr;
  core_.reset();
  m_hWnd = nullptr;
  return hwnd;
}

// A window going: every object that subclassed it lets go of it. Answers
// the object the window was made with (the end of the chain).
CWnd* CWnd::EndSubclasses() {
  CWnd* original = this;
  for (CWnd* w = mfd::ui::internal::LookUpWindow(m_hWnd); w != nullptr;) {
    // Read before the link is cleared, or the walk would end at the first object.
    CWnd* next = w->pass_on_;
    w->pass_on_ = nullptr;
    if (next == nullptr) original = w;
    // This object keeps its state for now, since DestroyWindow still needs the parent handle in
    // it.
    if (w != this) {
      w->core_.reset();
      w->m_hWnd = nullptr;
    }
    w = next;
  }
  return original;
}

CWnd* CWnd::GetParent() const {
  if (core_ == nullptr || !core_->child) return nullptr;
  return mfd::ui::internal::LookUpWindow(core_->parent);
}

// Also answers for a window without WS_CHILD, where GetParent gives null: the stored handle is
// then the owner.
CWnd* CWnd::GetOwner() const {
  if (core_ == nullptr) return nullptr;
  return mfd::ui::internal::LookUpWindow(core_->parent);
}

CWnd* CWnd::GetTopLevelParent() const {
  // Climbs while the window is a child, so a top-level window answers itself and an owner is never
  // reached. The answer is null if a parent can no longer be looked up.
  const CWnd* wnd = this;
  while (wnd != nullptr && wnd->core_ != nullptr && wnd->core_->child) wnd = wnd->GetParent();
  return const_cast<CWnd*>(wnd);
}

// Searches direct children only, in order of creation; with duplicate ids the first one wins.
CWnd* CWnd::GetDlgItem(int id) const {
  if (core_ == nullptr) return nullptr;
  for (const ChildSlot& slot : core_->children) {
    if (slot.wnd->core_ != nullptr && slot.wnd->core_->id == id) return slot.wnd;
  }
  return nullptr;
}

std::vector<CWnd*> CWnd::GetChildren() const {
  std::vector<CWnd*> out;
  if (core_ == nullptr) return out;
  for (const ChildSlot& slot : core_->children) out.push_back(slot.wnd);
  return out;
}

int CWnd::GetDlgCtrlID() const { return core_ == nullptr ? 0 : core_->id; }

void CWnd::SetDlgCtrlID(int id) {
  if (core_ != nullptr) core_->id = id;
}

// True for a descendant at any depth, but not for the window itself.
bool CWnd::IsChild(const CWnd* other) const {
  for (const CWnd* w = other; w != nullptr; w = w->GetParent()) {
    const CWnd* parent = w->GetParent();
    // By handle: the parent may answer through an object that subclassed it.
    if (parent != nullptr && parent->m_hWnd == m_hWnd) return true;
  }
  return false;
}

std::string CWnd::GetClassName() const {
  return core_ == nullptr ? std::string() : core_->class_name;
}

void CWnd::SetWindowText(std::string_view text) {
  // The message carries a plain C string, and a string_view need not end in a zero byte.
  std::string copy(text);
  SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

std::string CWnd::GetWindowText() const {
  if (core_ == nullptr) return {};
  auto* self = const_cast<CWnd*>(this);
  LRESULT length = self->SendMessage(WM_GETTEXTLENGTH);
  if (length <= 0) return {};
  // One byte more for the ending zero: for "abc" the length is 3, the buffer 4, and the 3 bytes
  // reported as copied set the final size.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  LRESULT copied = self->SendMessage(WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(std::max<LRESULT>(0, copied)));
  return text;
}

int CWnd::GetWindowTextLength() const {
  if (core_ == nullptr) return 0;
  return static_cast<int>(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXTLENGTH));
}

void CWnd::SetDlgItemText(int id, std::string_view text) {
  if (CWnd* item = GetDlgItem(id)) item->SetWindowText(text);
}

std::string CWnd::GetDlgItemText(int id) const {
  CWnd* item = GetDlgItem(id);
  return item == nullptr ? std::string() : item->GetWindowText();
}

// Returns 0 both for the number 0 and for failure; only `translated` tells them apart. The text
// may have blanks around it but must otherwise be a number to its end: " 42 " gives 42, while
// "42x" and "+5" fail.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL is_signed) const {
  if (translated != nullptr) *translated = FALSE;
  CWnd* item = GetDlgItem(id);
  if (item == nullptr) return 0;
  std::string text = item->GetWindowText();
  std::size_t begin = text.find_first_not_of(" \t");
  std::size_t end = text.find_last_not_of(" \t");
  if (begin == std::string::npos) return 0;
  std::string_view digits(text.data() + begin, end - begin + 1);
  if (is_signed) {
    int value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return 0;
    if (translated != nullptr) *translated = TRUE;
    // A negative number comes back as its bit pattern: -5 gives 4294967291, which the caller casts
    // back to int.
    return static_cast<UINT>(value);
  }
  UINT value = 0;
  if (!digits.empty() && digits.front() == '-') return 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return 0;
  if (translated != nullptr) *translated = TRUE;
  return value;
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL is_signed) {
  // The flag decides how the same bits are written: 4294967295 becomes "-1" when signed.
  SetDlgItemText(id, is_signed ? std::to_string(static_cast<int>(value))
                               : std::to_string(value));
}

// BM_SETCHECK / BM_GETCHECK numbers, kept here to avoid a dependency on
// button.h's kinds.
namespace {
constexpr UINT kBmGetCheck = 0x00F0;
constexpr UINT kBmSetCheck = 0x00F1;
}  // namespace

void CWnd::CheckDlgButton(int id, UINT check) {
  SendDlgItemMessage(id, kBmSetCheck, check, 0);
}

// An id without a control also gives 0, the same as unchecked.
UINT CWnd::IsDlgButtonChecked(int id) const {
  return static_cast<UINT>(const_cast<CWnd*>(this)->SendDlgItemMessage(id, kBmGetCheck, 0, 0));
}

void CWnd::CheckRadioButton(int first_id, int last_id, int check_id) {
  // Both ends belong to the group. Ids without a control are passed over, and a check_id outside
  // the range clears the whole group.
  for (int id = first_id; id <= last_id; ++id) CheckDlgButton(id, id == check_id ? 1 : 0);
}

int CWnd::GetCheckedRadioButton(int first_id, int last_id) const {
  for (int id = first_id; id <= last_id; ++id) {
    if (IsDlgButtonChecked(id) != 0) return id;
  }
  return 0;
}

DWORD CWnd::GetStyle() const { return core_ == nullptr ? 0 : core_->style; }
DWORD CWnd::GetExStyle() const { return core_ == nullptr ? 0 : core_->ex_style; }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  if (core_ == nullptr) return FALSE;
  DWORD before = core_->style;
  // Bits are removed before others are added, so a bit named in both ends up set.
  core_->style = (core_->style & ~remove) | add;
  if (before != core_->style) NotifyChanged(WindowChange::kStyle);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
  if (core_ == nullptr) return FALSE;
  core_->ex_style = (core_->ex_style & ~remove) | add;
  NotifyChanged(WindowChange::kStyle);
  return TRUE;
}

// Answers whether the window was visible before, not whether the call worked.
BOOL CWnd::ShowWindow(int show_command) {
  if (core_ == nullptr) return FALSE;
  bool was_visible = (core_->style & WS_VISIBLE) != 0;
  bool visible = show_command != SW_HIDE;
  SetMinimized(show_command);
  // Notifications and messages can run code that destroys the window, so the state is checked
  // again after them.
  if (core_ == nullptr) return was_visible ? TRUE : FALSE;
  if (was_visible != visible) {
    if (visible) {
      core_->style |= WS_VISIBLE;
    } else {
      core_->style &= ~WS_VISIBLE;
    }
    // The style bit is already changed here, so a handler that asks for the visibility sees the
    // new state.
    SendMessage(WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
    if (core_ == nullptr) return was_visible ? TRUE : FALSE;
    if (!core_->child) {
      mfd::ui::internal::UpdateTopLevel(m_hWnd, nullptr, &visible, nullptr, nullptr);
    }
    NotifyChanged(WindowChange::kShown);
    if (visible) Invalidate();
  }
  return was_visible ? TRUE : FALSE;
}

// Minimising and restoring change WS_MINIMIZE only; hiding and plain showing
// keep it.
void CWnd::SetMinimized(int show_command) {
  // Reads core_ without a check: the caller must have a window.
  bool minimized = (core_->style & WS_MINIMIZE) != 0;
  switch (show_command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      minimized = true;
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWMAXIMIZED:
      minimized = false;
      break;
    default:
      return;
  }
  if (minimized == ((core_->style & WS_MINIMIZE) != 0)) return;
  // The line above made sure that the state differs, so flipping the bit sets the wanted value.
  core_->style ^= WS_MINIMIZE;
  NotifyChanged(WindowChange::kStyle);
  // Windows repaints a restored window: what changed meanwhile shows.
  if (!minimized && core_ != nullptr) Invalidate();
}

BOOL CWnd::IsIconic() const {
  return core_ != nullptr && (core_->style & WS_MINIMIZE) != 0 ? TRUE : FALSE;
}

void CWnd::UpdateWindow() {
  if (core_ != nullptr && core_->queue->TakePaint(m_hWnd)) SendMessage(WM_PAINT);
}

BOOL CWnd::IsWindowVisible() const {
  // The window counts as visible only if each parent above it is. The walk ends at the top-level
  // window, so a hidden owner does not count.
  for (const CWnd* w = this; w != nullptr; w = w->GetParent()) {
    if (w->core_ == nullptr || (w->core_->style & WS_VISIBLE) == 0) return FALSE;
  }
  return TRUE;
}

BOOL CWnd::EnableWindow(BOOL enable) {
  if (core_ == nullptr) return FALSE;
  if (!core_->queue->IsCurrentThread()) {
    // A window of another thread (a modal dialog's owner) changes on its
    // own thread, which alone reads and writes its state.
    BOOL result = FALSE;
    auto item = std::make_shared<mfd::ui::internal::SentItem>();
    // The task writes to `result` on this stack. That holds only because the wait below has no
    // time limit; with one, the task could run after the function returned.
    item->task = [hwnd = m_hWnd, enable, &result] {
      if (CWnd* window = CWnd::FromHandle(hwnd)) result = window->EnableWindow(enable);
    };
    // Own reference to the queue, since the window and its state may go away on the other thread
    // during the wait.
    std::shared_ptr<mfd::ui::internal::ThreadQueue> queue = core_->queue;
    queue->SendAndWait(item, mfd::ui::internal::Clock::time_point::max());
    return result;
  }
  bool was_disabled = (core_->style & WS_DISABLED) != 0;
  // Nothing to do when the state is already as asked: no message and no notification, just the old
  // state.
  if (was_disabled == (enable == FALSE)) return was_disabled ? TRUE : FALSE;
  if (enable) {
    core_->style &= ~WS_DISABLED;
  } else {
    core_->style |= WS_DISABLED;
    // A disabled window cannot hold the focus: in a dialog it goes on to
    // the next tab stop, so Tab and typing still have a place to start.
    if (t_focus == m_hWnd) mfd::ui::internal::FocusPastDisabled(*this);
    // Asked a second time because the focus may have found no other place to go; then the thread
    // is left without a focus.
    if (t_focus == m_hWnd) {
      t_focus = nullptr;
      NoteFocusMoved(m_hWnd, nullptr);
    }
  }
  NotifyChanged(WindowChange::kEnabled);
  SendMessage(WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const {
  return core_ != nullptr && (core_->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

CWnd* CWnd::SetFocus() {
  if (core_ == nullptr) return nullptr;
  HWND previous = t_focus;
  if (previous == m_hWnd) return this;
  CWnd* old = previous != nullptr ? FromHandle(previous) : nullptr;
  // Set before either message goes out, so GetFocus already gives the new window inside both
  // handlers.
  t_focus = m_hWnd;
  NoteFocusMoved(previous, m_hWnd);
  // The old window hears first and is told the new handle; then this one is told the old handle.
  if (old != nullptr) old->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(m_hWnd), 0);
  SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return old;
}

CWnd* CWnd::GetFocus() { return t_focus == nullptr ? nullptr : FromHandle(t_focus); }

// Acts on the top-level window, whichever child it is called on. The raise counter goes up on
// every call, even if that window is already in front.
BOOL CWnd::SetForegroundWindow() {
  if (core_ == nullptr) return FALSE;
  CWnd* top = GetTopLevelParent();
  g_foreground = top->m_hWnd;
  ++top->core_->raises;
  top->NotifyChanged(WindowChange::kFocus);
  return TRUE;
}

// Gives null when the foreground window belongs to another thread; the function of the same name
// outside the class gives the handle in that case.
CWnd* CWnd::GetForegroundWindow() { return FromHandle(g_foreground.load()); }

// The rectangle is the stored one, so for a child it is relative to the parent. Without a window
// `rect` is left as it was.
void CWnd::GetWindowRect(RECT* rect) const {
  if (core_ != nullptr && rect != nullptr) *rect = core_->rect;
}

void CWnd::GetClientRect(RECT* rect) const {
  if (core_ == nullptr || rect == nullptr) return;
  *rect = RECT{0, 0, core_->rect.right - core_->rect.left, core_->rect.bottom - core_->rect.top};
}

namespace {

POINT ClientOrigin(const CWnd& w) {
  POINT origin;
  // Adds up the offsets below the top-level window, whose own position is left out: "screen" here
  // means that window's area. A button at (10, 20) in a panel at (100, 50) has origin (110, 70).
  for (const CWnd* p = &w; p != nullptr && p->GetParent() != nullptr; p = p->GetParent()) {
    RECT r;
    p->GetWindowRect(&r);
    origin.x += r.left;
    origin.y += r.top;
  }
  return origin;
}

}  // namespace

void CWnd::ScreenToClient(POINT* point) const {
  if (point == nullptr) return;
  const POINT origin = ClientOrigin(*this);
  // With the origin (110, 70), the point (115, 75) becomes (5, 5).
  point->x -= origin.x;
  point->y -= origin.y;
}

void CWnd::ClientToScreen(POINT* point) const {
  if (point == nullptr) return;
  const POINT origin = ClientOrigin(*this);
  point->x += origin.x;
  point->y += origin.y;
}

void CWnd::ScreenToClient(RECT* rect) const {
  if (rect == nullptr) return;
  const POINT origin = ClientOrigin(*this);
  rect->left -= origin.x;
  rect->right -= origin.x;
  rect->top -= origin.y;
  rect->bottom -= origin.y;
}

void CWnd::ClientToScreen(RECT* rect) const {
  if (rect == nullptr) return;
  const POINT origin = ClientOrigin(*this);
  rect->left += origin.x;
  rect->right += origin.x;
  rect->top += origin.y;
  rect->bottom += origin.y;
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL) {
  if (core_ == nullptr) return;
  if (mfd::ui::internal::KeepsTrackLimits(core_->style)) {
    // The size asked for is held within the window's limits before it is stored, so the stored
    // size and WM_SIZE agree.
    const SIZE held = mfd::ui::internal::WithinTrackLimits(
        SIZE{width, height}, mfd::ui::internal::TrackLimits(*this));
    width = static_cast<int>(held.cx);
    height = static_cast<int>(held.cy);
    if (core_ == nullptr) return;
  }
  core_->rect = RECT{x, y, x + width, y + height};
  NotifyChanged(WindowChange::kPosition);
  // The type follows the window's state, as the default handling of a
  // position change on Windows reports it.
  const WPARAM type = (core_->style & WS_MINIMIZE) != 0   ? SIZE_MINIMIZED
                      : (core_->style & WS_MAXIMIZE) != 0 ? SIZE_MAXIMIZED
                                                          : SIZE_RESTORED;
  // Sent for every call, even if only the position changed. 300 by 200 is packed as 0x00C8012C,
  // width in the low word and height in the high one.
  SendMessage(WM_SIZE, type, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
}

void CWnd::MoveWindow(const RECT& rect, BOOL repaint) {
  MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT flags) {
  if (core_ == nullptr) return FALSE;
  RECT r = core_->rect;
  if ((flags & SWP_NOMOVE) == 0) {
    // Moving keeps the size: {10, 10, 110, 60} moved to (0, 0) becomes {0, 0, 100, 50}. The size
    // step below then starts from the new corner.
    r = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
  }
  if ((flags & SWP_NOSIZE) == 0) {
    r.right = r.left + cx;
    r.bottom = r.top + cy;
  }
  // Both steps end in one MoveWindow, so limits, notification and WM_SIZE apply here too, even
  // when both flags ask for no change.
  MoveWindow(r);
  if ((flags & SWP_SHOWWINDOW) != 0) ShowWindow(SW_SHOW);
  if ((flags & SWP_HIDEWINDOW) != 0) ShowWindow(SW_HIDE);
  return TRUE;
}

void CWnd::Invalidate(BOOL erase) { InvalidateRect(nullptr, erase); }

// A null rectangle means the whole client area. Without `erase`, an area owed from earlier calls
// stays owed.
void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
  if (core_ == nullptr) return;
  if (erase) {
    RECT area;
    if (rect != nullptr) {
      area = *rect;
    } else {
      GetClientRect(&area);
    }
    if (core_->owed_erase) {
      const RECT& owed = *core_->owed_erase;
      // Keeps one box around both areas: {0, 0, 10, 10} and {20, 20, 30, 30} give {0, 0, 30, 30},
      // so more than was asked for may be erased.
      area = RECT{std::min(area.left, owed.left), std::min(area.top, owed.top),
                  std::max(area.right, owed.right), std::max(area.bottom, owed.bottom)};
    }
    core_->owed_erase = area;
  }
  ++core_->invalidations;
  core_->queue->Invalidate(m_hWnd);
}

int CWnd::invalidation_count() const { return core_ == nullptr ? 0 : core_->invalidations; }

LRESULT CWnd::SendMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (m_hWnd == nullptr) return 0;
  // Goes by the handle, so on a subclassed window the message starts at the newest object even
  // when an older one sends it.
  return ::SendMessage(m_hWnd, message, wparam, lparam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (m_hWnd == nullptr) return FALSE;
  return ::PostMessage(m_hWnd, message, wparam, lparam);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wparam, LPARAM lparam) {
  CWnd* item = GetDlgItem(id);
  return item == nullptr ? 0 : item->SendMessage(message, wparam, lparam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse_ms, void (*proc)(HWND, UINT, UINT_PTR, DWORD)) {
  if (core_ == nullptr) return 0;
  // The queue keeps timers by window handle and id; DestroyWindow stops those that are left.
  return core_->queue->SetTimer(m_hWnd, id, elapse_ms, proc);
}

BOOL CWnd::KillTimer(UINT_PTR id) {
  if (core_ == nullptr) return FALSE;
  return core_->queue->KillTimer(m_hWnd, id) ? TRUE : FALSE;
}

BOOL CWnd::SetMenu(CMenu* menu) {
  if (core_ == nullptr || core_->child) return FALSE;
  // Only the pointer is stored, so the menu must outlive its use by this window.
  core_->menu = menu;
  return TRUE;
}

CMenu* CWnd::GetMenu() const { return core_ == nullptr ? nullptr : core_->menu; }

CMenu* CWnd::GetSystemMenu(BOOL revert) {
  if (core_ == nullptr) return nullptr;
  // Built on first use and then kept, so callers can change it. The greyed entries follow the
  // style at that moment and are not updated later.
  if (revert || core_->system_menu == nullptr) {
    auto menu = std::make_unique<CMenu>();
    menu->CreatePopupMenu();
    const DWORD style = core_->style;
    auto offered = [](bool on) { return on ? MF_ENABLED : MF_GRAYED; };
    menu->AppendMenu(MF_STRING | offered(IsIconic() != FALSE), SC_RESTORE, "&Restore");
    menu->AppendMenu(MF_STRING, SC_MOVE, "&Move");
    menu->AppendMenu(MF_STRING | offered((style & WS_THICKFRAME) != 0), SC_SIZE, "&Size");
    menu->AppendMenu(MF_STRING | offered((style & WS_MINIMIZEBOX) != 0), SC_MINIMIZE, "Mi&nimize");
    menu->AppendMenu(MF_STRING | offered((style & WS_MAXIMIZEBOX) != 0), SC_MAXIMIZE, "Ma&ximize");
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, SC_CLOSE, "&Close");
    core_->system_menu = std::move(menu);
  }
  // Reverting builds a fresh menu but answers null; pointers from earlier calls are then no longer
  // valid.
  return revert ? nullptr : core_->system_menu.get();
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  if (core_ == nullptr) return nullptr;
  HICON& slot = big ? core_->big_icon : core_->small_icon;
  // Hands back the icon that was set before, so the caller can restore or free it.
  return std::exchange(slot, icon);
}

HICON CWnd::GetIcon(BOOL big) const {
  if (core_ == nullptr) return nullptr;
  return big ? core_->big_icon : core_->small_icon;
}

BOOL CWnd::SetProp(const std::string& name, LPARAM value) {
  if (core_ == nullptr) return FALSE;
  core_->props[name] = value;
  return TRUE;
}

LPARAM CWnd::GetProp(const std::string& name) const {
  if (core_ == nullptr) return 0;
  auto it = core_->props.find(name);
  // A missing name gives 0, the same as a stored 0.
  return it == core_->props.end() ? 0 : it->second;
}

BOOL CWnd::PreTranslateMessage(MSG* msg) {
  return pass_on_ != nullptr ? pass_on_->PreTranslateMessage(msg) : FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  MSG current{};
  current.hwnd = m_hWnd;
  current.message = message;
  current.wParam = wparam;
  current.lParam = lparam;
  // Sending a message from a handler comes back in here, so the outer message is put aside and
  // restored; otherwise Default would afterwards repeat the inner one.
  const MSG* outer = current_message_;
  current_message_ = &current;
  LRESULT result = 0;
  if (!OnWndMsg(message, wparam, lparam, &result)) {
    result = DefWindowProc(message, wparam, lparam);
  }
  current_message_ = outer;
  return result;
}

// Commands and notifications go through virtual functions, and it is their base versions that look
// in the message map. An override that does not call the base therefore hides the map's entries
// for them.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == WM_COMMAND) {
    if (!OnCommand(wparam, lparam)) return FALSE;
    *result = 0;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    LRESULT answer = 0;
    if (!OnNotify(wparam, lparam, &answer)) return FALSE;
    *result = answer;
    return TRUE;
  }
  const MessageMap* map = GetMessageMap();
  return map != nullptr && map->Dispatch(*this, message, wparam, lparam, result) ? TRUE : FALSE;
}

BOOL CWnd::OnCommand(WPARAM wparam, LPARAM lparam) {
  const MessageMap* map = GetMessageMap();
  // The map's answer is dropped, as OnWndMsg reports 0 for a handled command.
  LRESULT ignored = 0;
  return map != nullptr && map->Dispatch(*this, WM_COMMAND, wparam, lparam, &ignored) ? TRUE
                                                                                     : FALSE;
}

BOOL CWnd::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  const MessageMap* map = GetMessageMap();
  return map != nullptr && map->Dispatch(*this, WM_NOTIFY, wparam, lparam, result) ? TRUE
                                                                                  : FALSE;
}

const MessageMap* CWnd::GetMessageMap() const { return nullptr; }

LRESULT CWnd::Default() {
  // Works only while this object is handling a message; otherwise there is nothing to repeat. The
  // parameters used are the ones that arrived, not values a handler changed in its copies.
  if (current_message_ == nullptr) return 0;
  return DefWindowProc(current_message_->message, current_message_->wParam,
                       current_message_->lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // The previous object gets the message through its full WindowProc, message map included. The
  // last object in the chain is the one that reaches the code below.
  if (pass_on_ != nullptr) return pass_on_->WindowProc(message, wparam, lparam);
  if (core_ == nullptr) return 0;
  // Help before any control's own key handling (messages.h, HELPINFO).
  if (message == WM_KEYDOWN && wparam == VK_F1) {
    HELPINFO help;
    help.iCtrlId = GetDlgCtrlID();
    help.hItemHandle = m_hWnd;
    SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    return 0;
  }
  if (message == WM_HELP) {
    CWnd* parent = GetParent();
    // Unanswered help climbs from parent to parent with the same HELPINFO, which still names the
    // control where F1 was pressed.
    return parent != nullptr ? parent->SendMessage(WM_HELP, wparam, lparam) : FALSE;
  }
  LRESULT result = 0;
  // The control's own behaviour comes before the general defaults, so it can replace any case in
  // the switch.
  if (core_->state != nullptr &&
      core_->state->DefaultProc(*this, message, wparam, lparam, &result)) {
    return result;
  }
  switch (message) {
    case WM_SETTEXT: {
      core_->text = lparam != 0 ? reinterpret_cast<const char*>(lparam) : "";
      if (!core_->child) {
        mfd::ui::internal::UpdateTopLevel(m_hWnd, &core_->text, nullptr, nullptr, nullptr);
      }
      NotifyChanged(WindowChange::kText);
      return TRUE;
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(core_->text.size());
    case WM_GETTEXT: {
      if (wparam == 0 || lparam == 0) return 0;
      // wparam counts the ending zero: with 4 and the text "hello", "hel" and a zero are written
      // and 3 is returned. Zero was refused above, so the subtraction cannot wrap.
      std::size_t n = std::min<std::size_t>(wparam - 1, core_->text.size());
      std::memcpy(reinterpret_cast<char*>(lparam), core_->text.data(), n);
      reinterpret_cast<char*>(lparam)[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_CLOSE:
      // Closing destroys the window unless a handler takes WM_CLOSE without calling Default.
      DestroyWindow();
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are reserved for the system on Windows, so 0xF063 still counts as
      // SC_CLOSE, 0xF060.
      if ((wparam & 0xFFF0) == SC_CLOSE) SendMessage(WM_CLOSE);
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_ERASEBKGND:
      return EraseBackground(*this, reinterpret_cast<HDC>(wparam));
    case WM_SETCURSOR:
      return DefaultSetCursor(wparam, lparam);
    case WM_CTLCOLORSTATIC:
      // Reflected to the control that asks, which may answer for itself.
      if (CWnd* control = FromHandle(reinterpret_cast<HWND>(lparam)); control != nullptr) {
        return control->SendMessage(WM_REFLECT_BASE + WM_CTLCOLOR, wparam, CTLCOLOR_STATIC);
      }
      return 0;
    default:
      return 0;
  }
}

LRESULT CWnd::DefaultSetCursor(WPARAM wparam, LPARAM lparam) {
  // A child lets its parent choose first.
  if (core_->child) {
    // A parent's default handling may set its own cursor but answers FALSE, so the child's cursor
    // is set after it and wins.
    if (CWnd* parent = GetParent(); parent != nullptr && parent->SendMessage(WM_SETCURSOR, wparam, lparam)) {
      return TRUE;
    }
  }
  // Hit-test codes can be negative, so the low word is read as signed.
  if (static_cast<short>(LOWORD(lparam)) != HTCLIENT) return FALSE;
  WNDCLASS window_class;
  const std::string class_name = GetClassName();
  HCURSOR cursor = GetClassInfo(nullptr, class_name.c_str(), &window_class) && window_class.hCursor != nullptr
                       ? window_class.hCursor
                       : LoadCursor(nullptr, IDC_ARROW);
  SetCursor(cursor);
  return FALSE;
}

void CWnd::NotifyParent(UINT code) {
  CWnd* parent = GetParent();
  if (parent == nullptr) return;
  // The id goes in the low word and the code in the high one: id 5 with code 0x100 gives
  // 0x01000005. The parent's handler has finished when this returns.
  parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), static_cast<WORD>(code)),
                      reinterpret_cast<LPARAM>(m_hWnd));
}

// Fills in the three header fields itself, so callers set only the data that follows the header.
// The parent's answer is returned, with 0 when there is no parent.
LRESULT CWnd::NotifyParent(NMHDR* header, UINT code) {
  CWnd* parent = GetParent();
  if (parent == nullptr || header == nullptr) return 0;
  header->hwndFrom = m_hWnd;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  header->code = code;
  return parent->SendMessage(WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

ControlState* CWnd::control_state() const {
  return core_ == nullptr ? nullptr : core_->state.get();
}

// Replaces and frees the previous state, so pointers from control_state are no longer valid.
// Without a window the new state is freed at once.
void CWnd::AttachControlState(std::unique_ptr<ControlState> state) {
  if (core_ != nullptr) core_->state = std::move(state);
}

void CWnd::NotifyChanged(WindowChange change) {
  mfd::ui::Backend().WindowChanged(*this, change);
}

// Looks through the class's own map before its base's, and through entries in their order; the
// first that accepts ends the search. An entry that declines cannot change *result, as it writes
// to a fresh answer.
bool MessageMap::Dispatch(CWnd& self, UINT message, WPARAM wparam, LPARAM lparam,
                          LRESULT* result) const {
  for (const MessageMap* map = this; map != nullptr; map = map->base_) {
    for (const Entry& entry : map->entries_) {
      LRESULT answer = 0;
      if (entry(self, message, wparam, lparam, &answer)) {
        *result = answer;
        return true;
      }
    }
  }
  return false;
}

// Only looks the number up in the lists and runs no handler.
bool MessageMap::Handles(UINT message) const {
  for (const MessageMap* map = this; map != nullptr; map = map->base_) {
    if (std::find(map->messages_.begin(), map->messages_.end(), message) != map->messages_.end()) return true;
  }
  return false;
}

// Handle-based window functions.

namespace {
// Null for windows of other threads, so the functions below that rely on it alone answer FALSE, 0
// or empty for those.
CWnd* Local(HWND hwnd) { return CWnd::FromHandle(hwnd); }
}  // namespace

BOOL IsWindow(HWND hwnd) {
  // A handle from another process is taken as a window without a further check.
  if (mfd::ui::internal::IsRemoteHandle(hwnd)) return TRUE;
  return mfd::ui::internal::IsLocalWindow(hwnd) ? TRUE : FALSE;
}
BOOL IsWindowVisible(HWND hwnd) {
  CWnd* w = Local(hwnd);
  return w != nullptr && w->IsWindowVisible();
}
BOOL IsWindowEnabled(HWND hwnd) {
  CWnd* w = Local(hwnd);
  return w != nullptr && w->IsWindowEnabled();
}
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  CWnd* w = Local(hwnd);
  return w == nullptr ? FALSE : w->EnableWindow(enable);
}
BOOL ShowWindow(HWND hwnd, int show_command) {
  if (mfd::ui::internal::IsRemoteHandle(hwnd)) {
    // FALSE also when no answer came back from the other process.
    return mfd::ui::internal::ShowRemote(hwnd, show_command).value_or(FALSE);
  }
  CWnd* w = Local(hwnd);
  return w == nullptr ? FALSE : w->ShowWindow(show_command);
}
BOOL IsIconic(HWND hwnd) {
  if (mfd::ui::internal::IsRemoteHandle(hwnd)) {
    return mfd::ui::internal::IsIconicRemote(hwnd) ? TRUE : FALSE;
  }
  CWnd* w = Local(hwnd);
  return w != nullptr && w->IsIconic();
}
BOOL DestroyWindow(HWND hwnd) {
  CWnd* w = Local(hwnd);
  return w == nullptr ? FALSE : w->DestroyWindow();
}
BOOL SetForegroundWindow(HWND hwnd) {
  if (mfd::ui::internal::IsRemoteHandle(hwnd)) {
    return mfd::ui::internal::SetForegroundRemote(hwnd) ? TRUE : FALSE;
  }
  if (CWnd* w = Local(hwnd)) return w->SetForegroundWindow();
  // Another thread's window (a request from another process): in front at
  // once, raised on the screen by its own thread.
  const auto queue = mfd::ui::internal::QueueOf(hwnd);
  if (queue == nullptr) return FALSE;
  g_foreground = hwnd;
  // The task carries the handle, not a pointer, because the window may be gone by the time its
  // thread runs it.
  return queue->PostTask([hwnd] {
    if (CWnd* w = CWnd::FromHandle(hwnd)) w->SetForegroundWindow();
  }) ? TRUE : FALSE;
}
// May name a window of another thread, for which CWnd::FromHandle gives null.
HWND GetForegroundWindow() { return g_foreground.load(); }
HWND GetDlgItem(HWND dialog, int id) {
  CWnd* w = Local(dialog);
  CWnd* item = w == nullptr ? nullptr : w->GetDlgItem(id);
  return item == nullptr ? nullptr : item->m_hWnd;
}
int GetDlgCtrlID(HWND hwnd) {
  CWnd* w = Local(hwnd);
  return w == nullptr ? 0 : w->GetDlgCtrlID();
}
HWND GetParent(HWND hwnd) {
  CWnd* w = Local(hwnd);
  CWnd* p = w == nullptr ? nullptr : w->GetParent();
  return p == nullptr ? nullptr : p->m_hWnd;
}
int GetWindowTextLength(HWND hwnd) {
  CWnd* w = Local(hwnd);
  return w == nullptr ? 0 : w->GetWindowTextLength();
}
std::string GetWindowText(HWND hwnd) {
  CWnd* w = Local(hwnd);
  return w == nullptr ? std::string() : w->GetWindowText();
}
BOOL SetWindowText(HWND hwnd, std::string_view text) {
  CWnd* w = Local(hwnd);
  if (w == nullptr) return FALSE;
  w->SetWindowText(text);
  // TRUE says that the window was found on this thread, not that a handler accepted the text.
  return TRUE;
}

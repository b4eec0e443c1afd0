// CWnd: a window of the dialog framework, in place of the application
// framework's CWnd and the Windows window functions (CreateWindowEx,
// SetWindowText, ShowWindow, EnableWindow, GetDlgItem, SetTimer, ...).
//
// A window has a handle (HWND), a class name, text, style, id, position,
// a parent and children, a visible and an enabled state, and, for controls,
// the control's state. All of it lives in the framework, so it works with no
// display; a rendering backend mirrors it (ui_backend.h).
//
// Ownership: a parent owns the child windows the framework made for it (the
// controls of a dialog template) through std::unique_ptr; a C++ object that
// takes over a child (SubclassDlgItem, DDX_Control) owns itself, usually as a
// member of its dialog, and the parent keeps a plain pointer. Top-level
// windows are owned by whoever made them (a dialog object on the stack).
// Destroying a window destroys its children first... after WM_DESTROY, as on
// Windows; a CWnd destroyed while its window exists destroys the window.
//
// Threads: a window belongs to the thread that made it. Call its methods
// only there; other threads use PostMessage/SendMessage (message_loop.h) or
// the automation interface (automation.h). Method comments give the edge
// cases; outputs are left untouched on failure.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/message_map.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_types.h"
#include "platform/ui/window_change.h"

class CMenu;
class EventSinkMap;

namespace mfd::ui::internal {
struct WindowCore;
class ControlState;
}  // namespace mfd::ui::internal

class CWnd {
 public:
  CWnd();
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // The handle, or null when no window is attached. Public as in the
  // framework; read it, never write it.
  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }  // NOLINT: framework shape

  // The permanent object of a window of this thread, or null.
  static CWnd* FromHandle(HWND hwnd);

  // Makes the window. `class_name` picks a control kind ("Button", "Edit",
  // "SysListView32", ...; see control_factory.cc) or is any other name for a
  // plain window. A child needs a parent; a window without WS_CHILD is
  // top-level (its `parent` is then its owner). Sends WM_CREATE; a handler
  // that answers -1 makes Create fail. Fails (FALSE) when this object already
  // has a window.
  virtual BOOL CreateEx(DWORD ex_style, std::string_view class_name,
                        std::string_view text, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id);
  BOOL Create(std::string_view class_name, std::string_view text, DWORD style,
              const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, class_name, text, style, rect, parent, id);
  }

  // Destroys the window and its children: WM_DESTROY to it, then the
  // children, then timers are killed and PostNcDestroy runs. FALSE when there
  // is no window or it belongs to another thread.
  virtual BOOL DestroyWindow();

  // Takes over child `id` of `parent`: this object answers its messages from
  // now on and the framework-made object is deleted. The window's state and
  // control state move to this object. FALSE when there is no such child or
  // this object already has a window.
  BOOL SubclassDlgItem(UINT id, CWnd* parent);

  // Takes over a window that another object answers and must keep answering
  // (a dialog or property page run by a procedure), as a window-procedure
  // subclass does: this object sees the window's messages first and passes
  // on what its message map leaves (DefWindowProc, PreTranslateMessage) to
  // the object that answered before. FromHandle answers this object from
  // now on. It lasts until the window is destroyed or UnsubclassWindow runs
  // (deleting this object runs it). FALSE when this object already has a
  // window or `hwnd` is no window of this thread.
  BOOL SubclassWindow(HWND hwnd);
  // Hands the window back to the object this one passed messages on to;
  // answers the window, or null when this object subclassed none.
  HWND UnsubclassWindow();
  // The object messages are passed on to, or null.
  CWnd* passed_on_to() const { return pass_on_; }

  // Tree.
  CWnd* GetParent() const;
  CWnd* GetOwner() const;
  CWnd* GetTopLevelParent() const;
  CWnd* GetDlgItem(int id) const;
  std::vector<CWnd*> GetChildren() const;
  int GetDlgCtrlID() const;
  void SetDlgCtrlID(int id);
  bool IsChild(const CWnd* other) const;
  std::string GetClassName() const;

  // Text.
  void SetWindowText(std::string_view text);
  std::string GetWindowText() const;
  int GetWindowTextLength() const;
  void SetDlgItemText(int id, std::string_view text);
  std::string GetDlgItemText(int id) const;
  // Parses the item's text as a decimal integer; *translated (if given) says
  // whether it parsed. Without `is_signed` a negative text fails.
  UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL is_signed = TRUE) const;
  void SetDlgItemInt(int id, UINT value, BOOL is_signed = TRUE);
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;
  // Checks `check_id` and clears the other radio buttons first..last.
  void CheckRadioButton(int first_id, int last_id, int check_id);
  int GetCheckedRadioButton(int first_id, int last_id) const;

  // Style and state.
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  // Returns whether the window was visible before.
  BOOL ShowWindow(int show_command);
  // True when this window and all its parents are visible.
  BOOL IsWindowVisible() const;
  // Returns whether the window was disabled before. Sends WM_ENABLE.
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  // Minimised (WS_MINIMIZE): ShowWindow with SW_MINIMIZE or
  // SW_SHOWMINIMIZED sets it, SW_RESTORE, SW_SHOWNORMAL and SW_SHOWMAXIMIZED
  // clear it; a minimised window stays visible.
  BOOL IsIconic() const;
  CWnd* SetFocus();
  static CWnd* GetFocus();
  // Brings the window's top-level window to the front; a rendering backend
  // raises it on the screen unless it is minimised.
  BOOL SetForegroundWindow();
  static CWnd* GetForegroundWindow();
  CWnd* SetActiveWindow() { SetForegroundWindow(); return this; }

  // Geometry in pixels, kept as numbers (resources.h says how dialog units
  // become pixels).
  void GetWindowRect(RECT* rect) const;
  void GetClientRect(RECT* rect) const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(const RECT& rect, BOOL repaint = TRUE);
  BOOL SetWindowPos(const CWnd* insert_after, int x, int y, int cx, int cy, UINT flags);
  // Centres the window (CWnd::CenterWindow; its size stays): a child in its
  // parent's client area, on `alternate_owner`'s client area when given,
  // else on the whole of it; a top-level window on `alternate_owner`, else
  // on its owner (an owner hidden or minimised counts as none), else on the
  // screen's work area (screen_metrics.h), and then moved inside that area.
  void CenterWindow(CWnd* alternate_owner = nullptr);
  // Points between this window's client area and the screen of the model
  // (pointer_position.h): a top-level window's client origin is (0, 0).
  void ScreenToClient(POINT* point) const;
  void ClientToScreen(POINT* point) const;
  // Both corners of a rectangle, as the points.
  void ScreenToClient(RECT* rect) const;
  void ClientToScreen(RECT* rect) const;
  // A WM_PAINT is owed; with `erase`, BeginPaint first erases the area
  // (client coordinates; null: the client area) to the background.
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
  // Sends the pending WM_PAINT at once, when there is one.
  void UpdateWindow();
  void RedrawWindow() { Invalidate(); }
  int invalidation_count() const;

  // Messages (see message_loop.h for the thread rules).
  LRESULT SendMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
  BOOL PostMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
  LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
  // Starts or restarts a timer that posts WM_TIMER(id) every `elapse_ms`.
  // Returns `id`, or 0 when there is no window.
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse_ms,
                    void (*proc)(HWND, UINT, UINT_PTR, DWORD) = nullptr);
  BOOL KillTimer(UINT_PTR id);

  // Menu of a top-level window (not owned) and the system menu. The system
  // menu is made on first use: Restore, Move, Size, Minimize, Maximize, a
  // separator and Close, the items the style does not offer greyed (Size
  // without WS_THICKFRAME, Minimize without WS_MINIMIZEBOX, Maximize without
  // WS_MAXIMIZEBOX) and Restore greyed while the window is not minimised.
  // Callers delete, enable and grey items as on Windows; `revert` makes it
  // anew and answers null.
  BOOL SetMenu(CMenu* menu);
  CMenu* GetMenu() const;
  CMenu* GetSystemMenu(BOOL revert);
  void DrawMenuBar() {}

  // The window's icons (CWnd::SetIcon, WM_SETICON): `big` the caption's and
  // task switcher's, else the small one. Answers the icon replaced (null at
  // first); the window does not own them. Headless they are only kept.
  HICON SetIcon(HICON icon, BOOL big);
  HICON GetIcon(BOOL big) const;

  // Window properties (SetProp/GetProp): small integers by name.
  BOOL SetProp(const std::string& name, LPARAM value);
  LPARAM GetProp(const std::string& name) const;

  // Processing of messages, in the framework's order: PreTranslateMessage
  // (from the loop, before dispatch), WindowProc -> message map (OnCommand,
  // OnNotify, entries) -> DefWindowProc (the control's own behaviour, then
  // the default handling of WM_SETTEXT, WM_GETTEXT, WM_CLOSE, ...).
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Default();  // DefWindowProc of the message being handled
  virtual BOOL OnCommand(WPARAM wparam, LPARAM lparam);
  virtual BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result);
  virtual const MessageMap* GetMessageMap() const;
  // Routes the events of hosted COM controls (children of this window) to
  // member handlers; null when there is none (control_host.h).
  virtual const EventSinkMap* GetEventSinkMap() const { return nullptr; }

  // Framework helper for controls: WM_COMMAND(code) to the parent.
  void NotifyParent(UINT code);
  // WM_NOTIFY with `header` (hwndFrom, idFrom filled in) to the parent.
  LRESULT NotifyParent(NMHDR* header, UINT code);

  // Tells the backend that what this window shows changed (framework and
  // control use): the one place change notices come from.
  void NotifyChanged(mfd::ui::WindowChange change);

  // Control state of this window (framework use).
  mfd::ui::internal::ControlState* control_state() const;
  mfd::ui::internal::WindowCore* core() const { return core_.get(); }

 protected:
  // Called after the window is gone (last message WM_NCDESTROY). A window
  // object that deletes itself does it here.
  virtual void PostNcDestroy() {}
  virtual BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  // WM_SETCURSOR's default: the parent first, then the class cursor (the
  // arrow) in the client area.
  LRESULT DefaultSetCursor(WPARAM wparam, LPARAM lparam);

  // Creates the control state of a kind made by CreateEx (framework use).
  void AttachControlState(std::unique_ptr<mfd::ui::internal::ControlState> state);

  template <class S>
  S* StateAs() const {
    return dynamic_cast<S*>(control_state());
  }

 private:
  friend struct mfd::ui::internal::WindowCore;
  void SetMinimized(int show_command);
  CWnd* EndSubclasses();

  // Shared with the objects of a pass-on subclass (SubclassWindow).
  std::shared_ptr<mfd::ui::internal::WindowCore> core_;
  CWnd* pass_on_ = nullptr;
  const MSG* current_message_ = nullptr;
};

// A child the framework made for `parent` and owns (template controls, the
// buttons of a message box). Returns it, or null when creation failed.
CWnd* CreateOwnedChild(CWnd* parent, std::string_view class_name,
                       std::string_view text, DWORD style, const RECT& rect,
                       UINT id, DWORD ex_style = 0);

// Window functions on handles, for code that holds an HWND.
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
// On a window of another process as well (cross_process.h).
BOOL ShowWindow(HWND hwnd, int show_command);
BOOL IsIconic(HWND hwnd);
BOOL DestroyWindow(HWND hwnd);
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
HWND GetParent(HWND hwnd);
int GetWindowTextLength(HWND hwnd);
std::string GetWindowText(HWND hwnd);
BOOL SetWindowText(HWND hwnd, std::string_view text);

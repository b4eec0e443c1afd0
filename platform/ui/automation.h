// Automation: drives the windows of this process as a user would, from any
// thread: for tests, and for batch use of dialogs. It finds top-level windows
// by title, template id or kind, waits for them, reads and sets control texts,
// checks, selections, list and tree items, clicks buttons and menu commands,
// and answers message boxes, file dialogs and context menus.
//
// Threads: every call runs on the window's own thread (like SendMessage), so
// it is safe while that thread sits in DoModal. An action (Click, SetText,
// Select, ...) returns when its handlers have finished, or as soon as they
// start a nested message loop (a modal dialog, a message box, a context
// menu), so the caller can go on to drive that. Reads never change anything.
// Each call gives up with kTimeout when the window's thread does not start
// on it within `timeout` (it is busy and not pumping), and fails with
// kNotFound when the window or control does not exist, kBusy when the control
// is disabled, hidden or read-only, kInvalidArgument when the control is not
// of a kind the call knows or an index is out of range. Failed calls change
// nothing.
//
// Controls are looked up by id among all descendants of the given top-level
// window (the controls of a property sheet's pages included), visible ones
// first. User actions send the notifications a user's input would
// (BN_CLICKED, EN_CHANGE, CBN_SELCHANGE, LVN_ITEMCHANGED, NM_CLICK,
// TVN_SELCHANGED, ...); programmatic calls of the controls do not always.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/ui/ui_types.h"
#include "platform/ui/window_kind.h"

class CWnd;

namespace mfd::ui::automation {

using Millis = std::chrono::milliseconds;
inline constexpr Millis kDefaultTimeout{5000};

// A top-level window's kind as the framework records it.
using Kind = WindowKind;

struct WindowQuery {
  std::optional<std::string> title;
  std::optional<UINT> template_id;
  std::optional<Kind> kind = std::nullopt;  // none: any kind
  bool visible_only = true;  // a dialog shows once OnInitDialog has run
};

struct TopLevel {
  HWND hwnd = nullptr;
  std::string title;
  UINT template_id = 0;
  Kind kind = Kind::kWindow;
  bool visible = false;
};

// Windows of this process.
std::vector<TopLevel> ListWindows();
Result<HWND> FindWindow(const WindowQuery& query);
Result<HWND> WaitForWindow(const WindowQuery& query, Millis timeout = kDefaultTimeout);
inline Result<HWND> WaitForDialog(UINT template_id, Millis timeout = kDefaultTimeout) {
  return WaitForWindow(WindowQuery{std::nullopt, template_id, std::nullopt, true}, timeout);
}
inline Result<HWND> WaitForTitle(std::string title, Millis timeout = kDefaultTimeout) {
  return WaitForWindow(WindowQuery{std::move(title), std::nullopt, std::nullopt, true}, timeout);
}
// Waits until the window no longer exists.
Result<void> WaitForWindowGone(HWND window, Millis timeout = kDefaultTimeout);

// Texts. `id` names a control of `window`; the *Window* forms read the
// window's own text (its title).
Result<std::string> GetWindowText(HWND window, Millis timeout = kDefaultTimeout);
Result<std::string> GetText(HWND window, int id, Millis timeout = kDefaultTimeout);
// Replaces the whole text as a user would by selecting all and typing over
// it in one step (one EN_CHANGE): edit boxes (within their limit), editable
// combo boxes, IP address controls ("a.b.c.d", "" to clear), date-time
// pickers ("YYYY-MM-DD" or "HH:MM:SS" or both).
Result<void> SetText(HWND window, int id, std::string_view text, Millis timeout = kDefaultTimeout);
// Types characters one by one (WM_CHAR), with the control's own rules (id
// 0: the window PressKey's id 0 names).
Result<void> TypeText(HWND window, int id, std::string_view text, Millis timeout = kDefaultTimeout);
// A key press (WM_KEYDOWN then WM_KEYUP) on a control (id 0: the focused
// window when it lies in `window`, else `window` itself), through the loop's
// PreTranslateMessage as a real key would go. With modifiers, those keys are
// held down meanwhile (GetKeyState).
enum class Modifiers : unsigned { kNone = 0, kShift = 1, kControl = 2, kAlt = 4 };
Result<void> PressKey(HWND window, int id, UINT virtual_key, Millis timeout = kDefaultTimeout);
Result<void> PressKey(HWND window, int id, UINT virtual_key, Modifiers modifiers,
                      Millis timeout = kDefaultTimeout);

// Characters typed with modifier keys held (Shift+Space).
Result<void> TypeText(HWND window, int id, std::string_view text, Modifiers modifiers,
                      Millis timeout = kDefaultTimeout);

// The left mouse button at client coordinates of control `id` (0: the
// window itself), with modifiers held: press (WM_LBUTTONDOWN), move
// (WM_MOUSEMOVE, MK_LBUTTON while pressed), release (WM_LBUTTONUP), and a
// double-click (down, up, then WM_LBUTTONDBLCLK when the window's class has
// CS_DBLCLKS, as every control kind has, else a second down, then up). While a window of that thread
// holds the mouse capture (mouse_capture.h) the messages go to it, the
// point moved into its client coordinates. GetKeyState(VK_LBUTTON) follows
// the button.
Result<void> PointerPress(HWND window, int id, POINT at, Modifiers modifiers = Modifiers::kNone,
                          Millis timeout = kDefaultTimeout);
Result<void> PointerMove(HWND window, int id, POINT at, Millis timeout = kDefaultTimeout);
Result<void> PointerRelease(HWND window, int id, POINT at, Millis timeout = kDefaultTimeout);
Result<void> DoubleClickAt(HWND window, int id, POINT at, Millis timeout = kDefaultTimeout);
// The second press of a person's double-click (the first press and its
// release came as PointerPress and PointerRelease): WM_LBUTTONDBLCLK where
// DoubleClickAt sends it, else a plain press.
Result<void> PointerSecondPress(HWND window, int id, POINT at, Modifiers modifiers = Modifiers::kNone,
                                Millis timeout = kDefaultTimeout);
// A window's own scroll bar (SB_VERT or SB_HORZ of window_scroll.h), as a
// user's scroll: WM_VSCROLL or WM_HSCROLL with `code` (SB_LINEDOWN, ...;
// SB_THUMBTRACK and SB_THUMBPOSITION with `thumb`) and a null bar handle.
Result<void> ScrollWindowBar(HWND window, int id, int bar, int code, int thumb = 0,
                             Millis timeout = kDefaultTimeout);

// State.
Result<bool> IsEnabled(HWND window, int id, Millis timeout = kDefaultTimeout);
Result<bool> IsVisible(HWND window, int id, Millis timeout = kDefaultTimeout);

// Buttons and clickable statics.
Result<void> Click(HWND window, int id, Millis timeout = kDefaultTimeout);
Result<int> GetCheck(HWND window, int id, Millis timeout = kDefaultTimeout);
// Clicks a check box until it shows `state`, or clicks a radio button (1).
Result<void> SetCheck(HWND window, int id, int state, Millis timeout = kDefaultTimeout);

// Items of combo boxes, list boxes, list views (column 0), tab controls,
// tool bars (button command ids as text) and status bars (pane texts).
Result<std::vector<std::string>> GetItems(HWND window, int id, Millis timeout = kDefaultTimeout);
// Every column of a list-view row.
Result<std::vector<std::string>> GetRow(HWND window, int id, int row, Millis timeout = kDefaultTimeout);
// Selected index (first selected in a list view; -1 when none).
Result<int> GetSelection(HWND window, int id, Millis timeout = kDefaultTimeout);
// Selects as a user: combo boxes, list boxes, list views (a click on the
// row), tab controls.
Result<void> Select(HWND window, int id, int index, Millis timeout = kDefaultTimeout);
Result<void> SelectText(HWND window, int id, std::string_view text, Millis timeout = kDefaultTimeout);
// A multiple-selection list box or list view left with exactly `rows`
// selected, as a person's clicks and keys (Ctrl+click, Shift+click, Ctrl+A,
// Space) leave it: each row leaving or joining the selection changes state
// (LVN_ITEMCHANGED for each in a list view; a list box with LBS_NOTIFY
// sends LBN_SELCHANGE once), and `focus` (-1: unchanged) becomes the
// focused row of a list view. Rows out of range fail with kInvalidArgument, nothing
// changed; a single-selection control takes at most one row.
Result<void> SelectRows(HWND window, int id, const std::vector<int>& rows, int focus,
                        Millis timeout = kDefaultTimeout);
// Opens a combo box's list as a click on its arrow would (CBN_DROPDOWN).
Result<void> OpenDropDown(HWND window, int id, Millis timeout = kDefaultTimeout);
Result<void> DoubleClickItem(HWND window, int id, int index, Millis timeout = kDefaultTimeout);
// A person's right click on a list view's row (index -1: on empty space
// below the rows; kInvalidArgument when the rows fill the view): see
// RightClickAt.
Result<void> RightClickItem(HWND window, int id, int index, Millis timeout = kDefaultTimeout);
// A person's right click at a client point of a list or tree view. The
// pointer position (GetMessagePos, pointer_position.h) moves there first. A
// list view takes the focus, selects the row under the point alone unless
// it is selected already, or clears the selection on empty space, and sends
// NM_RCLICK (NMITEMACTIVATE: the row or -1, the point). A tree view changes
// neither focus nor selection and sends NM_RCLICK (NMHDR), as on Windows;
// its parent hit-tests the position. kInvalidArgument for a point outside
// the view.
Result<void> RightClickAt(HWND window, int id, POINT at, Millis timeout = kDefaultTimeout);
// List-view check boxes.
Result<bool> GetItemCheck(HWND window, int id, int index, Millis timeout = kDefaultTimeout);
Result<void> SetItemCheck(HWND window, int id, int index, bool checked, Millis timeout = kDefaultTimeout);

// Tree views. A path is the texts from a root item down.
struct TreeNode {
  std::string text;
  int depth = 0;
  bool expanded = false;
  bool selected = false;
};
Result<std::vector<TreeNode>> GetTree(HWND window, int id, Millis timeout = kDefaultTimeout);
Result<void> SelectTreeItem(HWND window, int id, const std::vector<std::string>& path,
                            Millis timeout = kDefaultTimeout);
Result<void> ExpandTreeItem(HWND window, int id, const std::vector<std::string>& path, bool expand,
                            Millis timeout = kDefaultTimeout);
// A right click on the middle of a shown tree item's label (RightClickAt);
// kInvalidArgument for an item under a collapsed parent.
Result<void> RightClickTreeItem(HWND window, int id, const std::vector<std::string>& path,
                                Millis timeout = kDefaultTimeout);

// A person's drag with the left button: a press on the middle of a list
// view's row label (DragListRow) or of a shown tree item's label
// (DragTreeItem), a move 8 pixels right within the view (out of the drag
// rectangle: LVN_BEGINDRAG or TVN_BEGINDRAG), a move to client point `to` of
// control `to_id` (0: the window itself) and the release there, each one of
// the pointer actions above (a press on a selected row keeps a multiple
// selection, so every selected row is dragged). Stops at the first step
// that fails; kInvalidArgument for a row out of range or an item not shown.
Result<void> DragListRow(HWND window, int id, int row, int to_id, POINT to,
                         Millis timeout = kDefaultTimeout);
Result<void> DragTreeItem(HWND window, int id, const std::vector<std::string>& path, int to_id,
                          POINT to, Millis timeout = kDefaultTimeout);

// Spin buttons (+1 up, -1 down), scroll bars (SB_* code), progress bars.
Result<void> Spin(HWND window, int id, int steps, Millis timeout = kDefaultTimeout);
Result<int> GetPosition(HWND window, int id, Millis timeout = kDefaultTimeout);
Result<void> Scroll(HWND window, int id, int code, Millis timeout = kDefaultTimeout);
// Tool bar buttons by command id.
Result<void> ClickToolButton(HWND window, int id, UINT command, Millis timeout = kDefaultTimeout);
// The pointer rests on a tool bar button: its tip, asked of the bar's owner
// (CToolBarCtrl::HoverButton). Command 0: the pointer left the buttons
// (CToolBarCtrl::LeaveButtons), answered with no tip.
Result<std::string> HoverToolButton(HWND window, int id, UINT command, Millis timeout = kDefaultTimeout);
// A user's click on column `column` of a list view's header: HDN_ITEMCLICK,
// then LVN_COLUMNCLICK, to the view's parent (header_ctrl.h); kBusy for a
// view with LVS_NOSORTHEADER.
Result<void> ClickColumn(HWND window, int id, int column, Millis timeout = kDefaultTimeout);
// A list view's columns as its header shows them.
struct ColumnHeader {
  std::string text;
  int format = 0;  // HDF_* (LVCFMT_*) flags: alignment, HDF_IMAGE, HDF_BITMAP_ON_RIGHT
  int image = 0;   // of the header's image list, shown with HDF_IMAGE
  int width = 0;
};
Result<std::vector<ColumnHeader>> GetColumnHeaders(HWND window, int id, Millis timeout = kDefaultTimeout);
// The text colour of each row of a list view as it was last drawn (custom
// draw included); a paint that is due runs first.
Result<std::vector<COLORREF>> GetItemTextColors(HWND window, int id, Millis timeout = kDefaultTimeout);
// An animation control: the open clip (0: none) and what plays.
struct AnimationState {
  UINT clip = 0;
  bool playing = false;
  UINT first_frame = 0;
  UINT last_frame = 0;
  int repeat = 0;  // -1: for ever
};
Result<AnimationState> GetAnimation(HWND window, int id, Millis timeout = kDefaultTimeout);
// Tool tip text of a tool (`tool_id`) of a tool tip control.
Result<std::string> GetToolTip(HWND window, int id, UINT tool_id, Millis timeout = kDefaultTimeout);

// The menu bar of a top-level window: the command is updated through its
// OnUpdateCommandUI handlers, must exist and be enabled, and then reaches the
// window as WM_COMMAND.
struct MenuItemState {
  bool exists = false;
  bool enabled = false;
  bool checked = false;
  std::string text;
};
Result<MenuItemState> GetMenuItem(HWND window, UINT command, Millis timeout = kDefaultTimeout);
// A click highlights the item first (WM_MENUSELECT with MF_HILITE and the
// item's state, lParam the submenu holding it), then the menu closes
// (WM_MENUSELECT with flags 0xFFFF and no menu), then the command comes.
Result<void> ClickMenuItem(HWND window, UINT command, Millis timeout = kDefaultTimeout);
// Highlights a menu-bar item as a person's pointer or arrow keys would,
// without choosing it: WM_MENUSELECT as above (disabled items are
// highlighted too, as on Windows), then the close notice.
Result<void> HighlightMenuItem(HWND window, UINT command, Millis timeout = kDefaultTimeout);
// A person opened a menu of the menu bar (`path`: its position on the bar,
// then a submenu's position in each menu down to it): the window hears
// WM_INITMENUPOPUP and its update handlers set the menu's items.
Result<void> OpenMenu(HWND window, std::vector<int> path, Millis timeout = kDefaultTimeout);
// The open context menu (TrackPopupMenu): waits for it and picks a command,
// or dismisses it with command 0.
Result<void> ChooseContextMenuItem(UINT command, Millis timeout = kDefaultTimeout);

// The open context menu (waits for it), read after its update handlers
// ran: every item in order, a popup item's own items right after it one
// level deeper.
struct MenuEntry {
  std::string text;
  UINT command = 0;  // 0 for popups and separators
  int depth = 0;
  bool enabled = false;
  bool popup = false;
  bool separator = false;
};
Result<std::vector<MenuEntry>> ReadContextMenu(Millis timeout = kDefaultTimeout);

// Closes a window as its close box would (WM_CLOSE).
Result<void> Close(HWND window, Millis timeout = kDefaultTimeout);

// A person changed a top-level window on the desktop: minimised, maximised
// or restored it (WS_MINIMIZE and WS_MAXIMIZE follow), or dragged its
// border to client size `client` (its place stays; its track limits hold).
// When any of that changed, the window hears WM_SIZE with SIZE_MINIMIZED,
// SIZE_MAXIMIZED or SIZE_RESTORED and its client size, which a minimised
// window keeps (a layout that ignores the type keeps its controls); else
// nothing. kInvalidArgument for a child window.
struct DesktopState {
  bool minimized = false;
  bool maximized = false;
  SIZE client;  // not read while minimised
};
Result<void> ChangeOnDesktop(HWND window, const DesktopState& state, Millis timeout = kDefaultTimeout);

// Message boxes: waits for one, reads it, presses a button (IDOK, IDYES...)
// and waits until it has closed (a button that does not close it, such as
// IDCANCEL on a Yes/No box, ends in kTimeout).
struct MessageBoxInfo {
  HWND hwnd = nullptr;
  std::string caption;
  std::string text;
  UINT type = 0;  // MB_* flags
};
Result<MessageBoxInfo> WaitForMessageBox(Millis timeout = kDefaultTimeout);
Result<MessageBoxInfo> AnswerMessageBox(int button, Millis timeout = kDefaultTimeout);

// File and folder dialogs: waits for one, types the path and presses OK, or
// cancels it (empty optional).
Result<void> AnswerFileDialog(std::optional<std::string> path, Millis timeout = kDefaultTimeout);
Result<void> AnswerFolderDialog(std::optional<std::string> path, Millis timeout = kDefaultTimeout);

// Runs `fn` with the window's object on its thread (reads and checks beyond
// the calls above). `fn` must not keep the pointer.
Result<void> OnWindowThread(HWND window, std::function<void(CWnd&)> fn,
                            Millis timeout = kDefaultTimeout);

}  // namespace mfd::ui::automation

// Top-level windows (dialogs, message boxes, property sheets, plain frames).
//
// A top-level window is a toolkit frame with one panel as its client area
// (the controls' parent, so that a window with a single control does not
// get it stretched) and the model's menu bar when it has one, shown where
// the model places it and, when the model window has an owner, kept above
// the owner's frame. The model's
// file and folder dialogs show as the toolkit's own instead (dialogs.h).
// A person's minimise, maximise, restore and resize on the desktop go back
// to the model window; the toolkit answering the program's own placing
// does not.

#include "platform/ui/wx/top_window.h"

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>

#include <utility>

#include "platform/ui/accelerators.h"
#include "platform/ui/automation.h"
#include "platform/ui/internal/window_table.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wx/controls.h"
#include "platform/ui/wx/dialogs.h"
#include "platform/ui/wx/focus_keys.h"
#include "platform/ui/wx/input.h"
#include "platform/ui/wx/fonts.h"
#include "platform/ui/wx/menus.h"
#include "platform/ui/wx/pixel_panel.h"
#include "platform/ui/wx/view_drag.h"
#include "platform/ui/wx/window_mirrors.h"
#include "platform/ui/wx/window_stacking.h"
#include "platform/ui/wx/wx_backend.h"

namespace mfd::ui::wx {
namespace {

namespace automation = mfd::ui::automation;

long FrameStyle(DWORD style) {
  long out = wxCLIP_CHILDREN;
  if ((style & WS_CAPTION) == WS_CAPTION) out |= wxCAPTION;
  if ((style & WS_SYSMENU) != 0) out |= wxSYSTEM_MENU | wxCLOSE_BOX;
  // A frame the toolkit marks fixed takes its natural width once a menu bar
  // is in it (the bar's width); a fixed model window is held at its size by
  // size hints instead.
  out |= wxRESIZE_BORDER;
  if ((style & WS_CAPTION) == 0) out |= wxBORDER_SIMPLE;
  return out;
}

WindowKind KindOf(HWND hwnd) {
  for (const auto& info : internal::TopLevelWindows()) {
    if (info.hwnd == hwnd) return info.kind;
  }
  return WindowKind::kWindow;
}

class TopWindow final : public Mirror {
 public:
  explicit TopWindow(const WindowInfo& info) : Mirror(info), owner_(info.owner) {
    frame_ = new wxFrame(nullptr, wxID_ANY, ToWx(info.shown.text), wxDefaultPosition,
                         wxDefaultSize, FrameStyle(info.shown.style));
    client_ = new PixelPanel(frame_, wxBORDER_NONE);
    focus_keys_ = std::make_unique<FocusKeys>(frame_);
    FollowInnerFocus(frame_, info.hwnd);
    frame_->Bind(wxEVT_CLOSE_WINDOW, &TopWindow::OnClose, this);
    frame_->Bind(wxEVT_CHAR_HOOK, &TopWindow::OnCharHook, this);
    frame_->Bind(wxEVT_MENU, &TopWindow::OnMenu, this);
    frame_->Bind(wxEVT_SIZE, &TopWindow::OnFrameSize, this);
    frame_->Bind(wxEVT_ICONIZE, &TopWindow::OnIconize, this);
    frame_->Bind(wxEVT_MAXIMIZE, &TopWindow::OnMaximize, this);
    settle_timer_.Bind(wxEVT_TIMER, &TopWindow::OnSettled, this);
    frame_->Bind(wxEVT_MENU_HIGHLIGHT, &TopWindow::OnMenuHighlight, this);
    frame_->Bind(wxEVT_MENU_CLOSE, &TopWindow::OnMenuClose, this);
    frame_->Bind(wxEVT_MENU_OPEN, &TopWindow::OnMenuOpen, this);
    // Active again (a box it owned has gone): the toolkit refocused the
    // widget focused last; the model's focus is shown instead.
    frame_->Bind(wxEVT_ACTIVATE, &TopWindow::OnActivate, this);
    // While the model's window holds the mouse capture (a drag it runs),
    // the client area holds the pointer, and its moves and the release go
    // to the model wherever the pointer is.
    client_->Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
    client_->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { OnCapturedPointer(e, WM_MOUSEMOVE); });
    client_->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { OnCapturedPointer(e, WM_LBUTTONUP); });
  }

  wxWindow* widget() const override { return frame_; }
  wxWindow* client() const override { return client_; }

 protected:
  void ShowText(const std::string& text, bool) override { frame_->SetTitle(ToWx(text)); }

  void ShowState(const ShownState& now, const ShownState&, bool) override {
    // Place, here or next, reads the style being shown.
    sizable_ = (now.style & WS_THICKFRAME) != 0;
    if (PixelsChanged()) client_->ShowPixels(details().pixels);
    if (details().menu != previous_details().menu || menu_owed_) ShowMenu(now);
    // The model refused the path: its message box disabled the dialog; once
    // that box is gone the person chooses again.
    const bool disabled = (now.style & WS_DISABLED) != 0;
    // A modal window came over this one: no tip stays over it.
    if (disabled && !was_disabled_) HideShownToolTip();
    if (chooser_ != nullptr && was_disabled_ && !disabled && (now.style & WS_VISIBLE) != 0) {
      chooser_->Open();
    }
    // Disabled widgets took no focus: the model's shows once enabled again.
    const bool enabled_again = was_disabled_ && !disabled;
    was_disabled_ = disabled;
    if (sizable_ && (details().least_width != previous_details().least_width ||
                     details().least_height != previous_details().least_height)) {
      ShowLeastSize();
    }
    // Until the model has taken the person's minimise or restore, its
    // state is older than the screen's.
    if (InputsDone() >= desktop_report_) ShowMinimized((now.style & WS_MINIMIZE) != 0);
    // SetForegroundWindow: in front on the screen, unless it shows nothing
    // there (a minimised window stays so, as on Windows).
    if (details().raises != previous_details().raises && !frame_minimized_ && frame_->IsShown()) frame_->Raise();
    const bool moved = focus_keys_->MoveAnswered(InputsDone());
    if (details().focus != previous_details().focus || focus_owed_ || moved || enabled_again) {
      ShowFocus(details().focus);
    }
    if (moved) ReplayHeldKeys();
    if (details().captured && !client_->HasCapture() && frame_->IsShown()) TakePointer();
    if (!details().captured && client_->HasCapture()) client_->ReleaseMouse();
  }

  // The client panel passes the font on to the controls made later.
  void ShowFont(const FontDetail& font) override {
    const wxFont shown = ToWxFont(font, frame_);
    if (!shown.IsOk()) return;
    frame_->SetFont(shown);
    client_->SetFont(shown);
  }

  void Place(const RECT& rect) override { PlaceFrame(rect, true); }

  // The model's size, and its place unless `move` is false (the frame
  // stays where the person may have moved it).
  void PlaceFrame(const RECT& rect, bool move) {
    const wxSize size(rect.right - rect.left, rect.bottom - rect.top);
    // The model took a size the person gave: the frame has it, or a later
    // one of the same drag.
    const auto given = std::find(person_sizes_.begin(), person_sizes_.end(), size);
    if (given != person_sizes_.end()) {
      person_sizes_.erase(person_sizes_.begin(), given + 1);
      return;
    }
    person_sizes_.clear();
    // The toolkit answers with sizes on the way (some at once, some as the
    // window manager's), and older placings' answers may follow: once they
    // are all in, the frame is compared with the model again.
    settling_ = true;
    settle_timer_.StartOnce(static_cast<int>(kAnswerLimit.count()));
    if (move) frame_->SetPosition(wxPoint(rect.left, rect.top));
    frame_->SetSizeHints(wxDefaultSize, wxDefaultSize);
    frame_->SetClientSize(size);
    if (sizable_) {
      ShowLeastSize();
    } else {
      const wxSize size = frame_->GetSize();
      frame_->SetSizeHints(size, size);
    }
  }

  // A sizing border stops where the model's WM_GETMINMAXINFO says.
  void ShowLeastSize() {
    frame_->SetSizeHints(wxDefaultSize, wxDefaultSize);
    least_ = wxSize(details().least_width, details().least_height);
    if (least_.x > 0 || least_.y > 0) frame_->SetMinClientSize(least_);
  }

  // The toolkit keeps the least size as a frame size: once the window
  // manager's decorations are known, the client size it stands for is
  // set again.
  void OnFrameSize(wxSizeEvent& event) {
    event.Skip();
    if (sizable_ && (least_.x > 0 || least_.y > 0) && frame_->GetMinClientSize() != least_) {
      frame_->SetMinClientSize(least_);
    }
    if (!frame_minimized_) TakeDesktopSize();
  }

  // The program's minimise or restore; the toolkit's answer comes back as
  // an iconize event that agrees with frame_minimized_ (the toolkit drops
  // the answer to a minimise the program has taken back meanwhile).
  void ShowMinimized(bool minimized) {
    if (minimized == frame_minimized_) return;
    frame_minimized_ = minimized;
    frame_->Iconize(minimized);
  }

  // The window manager minimised or restored the frame: unless that answers
  // the program, the person did.
  void OnIconize(wxIconizeEvent& event) {
    event.Skip();
    const bool minimized = event.IsIconized();
    if (minimized == frame_minimized_) return;
    frame_minimized_ = minimized;
    frame_maximized_ = frame_->IsMaximized();
    ReportDesktopChange();
  }

  // The state may change after the size that came with it.
  void OnMaximize(wxMaximizeEvent& event) {
    event.Skip();
    if (!frame_minimized_) TakeDesktopSize();
  }

  // A size or maximised state of the frame the model does not have yet
  // goes to it as the person's, unless the toolkit is still answering the
  // program's placing. A size below the least one is the window manager's
  // (a screen too small), which the model would not take.
  void TakeDesktopSize() {
    if (settling_) return;
    const wxSize size = frame_->GetClientSize();
    const bool maximized = frame_->IsMaximized();
    const wxSize known = person_sizes_.empty() ? ModelSize() : person_sizes_.back();
    if (maximized == frame_maximized_ && (!sizable_ || size == known)) return;
    if (sizable_ && (size.x < least_.x || size.y < least_.y)) return;
    frame_maximized_ = maximized;
    ReportDesktopChange();
  }

  // The frame's state as the person left it; the size of a window without
  // a sizing border stays the model's.
  void ReportDesktopChange() {
    automation::DesktopState state;
    state.minimized = frame_minimized_;
    state.maximized = frame_maximized_;
    const wxSize size = sizable_ ? frame_->GetClientSize() : ModelSize();
    state.client = SIZE{size.x, size.y};
    if (!state.minimized && sizable_ && size != ModelSize()) person_sizes_.push_back(size);
    desktop_report_ = Send([state](const ControlRef& r) { (void)automation::ChangeOnDesktop(r.top, state); });
  }

  void OnSettled(wxTimerEvent&) {
    settling_ = false;
    if (!frame_minimized_) TakeDesktopSize();
  }

  wxSize ModelSize() const { return wxSize(shown().right - shown().left, shown().bottom - shown().top); }

  // A file or folder dialog of the model shows as the toolkit's own, with
  // the controls a child template added, unless the toolkit's chooser
  // cannot hold one of them: then the model's dialog shows as it is, with
  // its folder and Browse.
  void ShowVisible(bool visible) override {
    if (visible && !kind_known_) {
      kind_known_ = true;
      const WindowKind kind = KindOf(hwnd());
      if ((kind == WindowKind::kFileDialog && (!details().added_controls || ChooserHolds(details().added))) ||
          kind == WindowKind::kFolderDialog) {
        const ChooserKind chooser = kind == WindowKind::kFolderDialog ? ChooserKind::kFolder
                                    : details().file_open             ? ChooserKind::kOpenFile
                                                                      : ChooserKind::kSaveFile;
        chooser_ = std::make_unique<ToolkitChooser>(
            [this](std::function<void(const ControlRef&)> action) { Send(std::move(action)); }, chooser,
            FromWx(frame_->GetTitle()), InitialPath(),
            details().file_types, details().file_type, details().added);
      }
    }
    if (chooser_ != nullptr) {
      if (visible) chooser_->Open();
      return;
    }
    if (visible) KeepAboveOwner(frame_, OwnerFrame());
    frame_->Show(visible);
  }

  void DestroyWidget() override {
    chooser_.reset();
    if (client_->HasCapture()) client_->ReleaseMouse();
    // Off the screen at once: the toolkit keeps the last window shown until
    // its deferred deletion, so a window opened meanwhile could come up
    // beside the closed one and a person's keys go to the wrong one.
    frame_->Hide();
    // The frame outlives this mirror until the toolkit deletes it.
    frame_->Unbind(wxEVT_ACTIVATE, &TopWindow::OnActivate, this);
    frame_->Unbind(wxEVT_SIZE, &TopWindow::OnFrameSize, this);
    frame_->Unbind(wxEVT_ICONIZE, &TopWindow::OnIconize, this);
    frame_->Unbind(wxEVT_MAXIMIZE, &TopWindow::OnMaximize, this);
    settle_timer_.Stop();
    Mirror::DestroyWidget();
  }

 private:
  // The toolkit window of the model window's owner, null when it has none
  // (or it shows nothing). A message box without an owner that disabled
  // its thread's windows (task-modal) stays above the first of them, where
  // the person looks for it.
  wxWindow* OwnerFrame() const {
    WindowMirrors& mirrors = InstalledWxBackend()->mirrors();
    if (owner_ != nullptr) {
      Mirror* owner = mirrors.Find(owner_);
      return owner != nullptr ? owner->widget() : nullptr;
    }
    const std::vector<internal::TopLevelInfo> windows = internal::TopLevelWindows();
    const auto self = std::find_if(windows.begin(), windows.end(),
                                   [this](const internal::TopLevelInfo& w) { return w.hwnd == hwnd(); });
    if (self == windows.end() || self->kind != WindowKind::kMessageBox) return nullptr;
    for (const internal::TopLevelInfo& other : windows) {
      if (other.hwnd == hwnd() || other.thread_id != self->thread_id || !other.visible) continue;
      Mirror* mirror = mirrors.Find(other.hwnd);
      if (mirror != nullptr && (mirror->shown().style & WS_DISABLED) != 0 && mirror->widget()->IsShown()) {
        return mirror->widget();
      }
    }
    return nullptr;
  }

  // A file dialog's name as the model holds it, a relative one in its
  // initial folder as the model takes it: the toolkit's dialog opens there
  // with the name, so its Save button is enabled before a key is pressed.
  // A folder dialog holds its folder in its one edit box.
  std::string InitialPath() const {
    if (KindOf(hwnd()) == WindowKind::kFileDialog) {
      const std::filesystem::path name(details().file_name);
      std::error_code ec;
      const std::filesystem::path folder = details().file_folder.empty()
                                               ? std::filesystem::current_path(ec)
                                               : std::filesystem::path(details().file_folder);
      return (name.is_absolute() ? name : folder / name).string();
    }
    for (wxWindow* child : client_->GetChildren()) {
      if (auto* edit = dynamic_cast<wxTextCtrl*>(child)) return FromWx(edit->GetValue());
    }
    return {};
  }

  // The toolkit's focus goes where the model's is, once the updates handed
  // over with this one are shown (the control may be enabled by one of
  // them), unless the person has moved it since the model's was read: then
  // the person's move stands, and the model's focus is shown again once it
  // has taken every move (it may have refused one).
  void ShowFocus(HWND focus) {
    focus_owed_ = false;
    if (focus == nullptr) return;
    const std::uint64_t taken = details().focus_moves_taken;
    if (FocusOutdated(taken)) {
      focus_owed_ = true;
      return;
    }
    InstalledWxBackend()->RunOnGuiThread([top = hwnd(), focus, taken] {
      WindowMirrors& mirrors = InstalledWxBackend()->mirrors();
      auto* window = dynamic_cast<TopWindow*>(mirrors.Find(top));
      Mirror* control = mirrors.Find(focus);
      if (window == nullptr || control == nullptr) return;
      if (FocusOutdated(taken)) {
        window->focus_owed_ = true;
        return;
      }
      wxWindow* widget = control->widget();
      if (!widget->IsEnabled() || !widget->IsShown() || wxWindow::FindFocus() == widget) return;
      widget->SetFocus();
      control->FocusShown();
    });
  }

  // The keys held while the model moved the focus go on once its focus is
  // shown (ShowFocus's task runs first).
  void ReplayHeldKeys() {
    InstalledWxBackend()->RunOnGuiThread([top = hwnd()] {
      if (auto* window = dynamic_cast<TopWindow*>(InstalledWxBackend()->mirrors().Find(top))) {
        window->focus_keys_->Replay();
      }
    });
  }

  // Tab and Shift+Tab, and an arrow key on a button, go to the dialog
  // manager, which moves the focus (focus_keys.h); 0 for other keys.
  static UINT FocusMoveKey(const wxKeyEvent& event) {
    if (event.RawControlDown() || event.AltDown()) return 0;
    UINT key = 0;
    switch (event.GetKeyCode()) {
      case WXK_TAB: return VK_TAB;
      case WXK_LEFT: case WXK_NUMPAD_LEFT: key = VK_LEFT; break;
      case WXK_RIGHT: case WXK_NUMPAD_RIGHT: key = VK_RIGHT; break;
      case WXK_UP: case WXK_NUMPAD_UP: key = VK_UP; break;
      case WXK_DOWN: case WXK_NUMPAD_DOWN: key = VK_DOWN; break;
      default: return 0;
    }
    const Mirror* focused = InstalledWxBackend()->mirrors().Owning(wxWindow::FindFocus());
    return focused != nullptr && ::strcasecmp(focused->class_name().c_str(), "Button") == 0 ? key : 0;
  }

  // The model's menu on the bar: changed states and texts in place; a bar
  // of another shape replaces it, but not while a person has one of its
  // menus open: the toolkit's menu loop would go on over popups taken away
  // under it, left on the screen unpainted and holding the pointer. That
  // bar comes once the menu has closed.
  void ShowMenu(const ShownState& now) {
    menu_owed_ = false;
    const std::vector<MenuEntry>& entries = details().menu;
    wxMenuBar* bar = frame_->GetMenuBar();
    if (bar != nullptr && !entries.empty() && RefreshMenuBar(bar, entries, &commands_)) return;
    if (bar != nullptr && ShownMenuOfBar(*bar) >= 0) {
      menu_owed_ = true;
      return;
    }
    if (bar != nullptr && !entries.empty() && RefillMenuBar(bar, entries, &commands_)) return;
    frame_->SetMenuBar(entries.empty() ? nullptr : MakeMenuBar(entries, &commands_));
    // The bar took from the client area; a new bar (a menu's command
    // changed it) leaves the frame where the person put it.
    PlaceFrame(RECT{now.left, now.top, now.right, now.bottom}, false);
  }

  void OnActivate(wxActivateEvent& event) {
    event.Skip();
    if (event.GetActive()) ShowFocus(details().focus);
  }

  // A menu of the bar opens (a click, its Alt key, F10 or the arrows): the
  // model's window sets its items as before a menu shows, and the window is
  // mirrored again once it has, the open menu's items in place.
  void OnMenuOpen(wxMenuEvent& event) {
    event.Skip();
    const wxMenuBar* bar = frame_->GetMenuBar();
    if (bar == nullptr || event.GetMenu() == nullptr) return;
    std::vector<int> path = PathOfMenu(*bar, event.GetMenu());
    if (path.empty()) return;
    Send([path = std::move(path)](const ControlRef& r) { (void)automation::OpenMenu(r.top, path); });
  }

  // After the toolkit has taken the closed menu down.
  void OnMenuClose(wxMenuEvent& event) {
    event.Skip();
    if (!menu_owed_) return;
    InstalledWxBackend()->RunOnGuiThread([top = hwnd()] {
      auto* window = dynamic_cast<TopWindow*>(InstalledWxBackend()->mirrors().Find(top));
      if (window != nullptr && window->menu_owed_) window->ShowMenu(window->shown());
    });
  }

  // A view of the window holding the pointer for a drag it began hands it
  // over (the toolkit would give it back on release, after the drop).
  void TakePointer() {
    wxWindow* holder = wxWindow::GetCapture();
    if (holder != nullptr && wxGetTopLevelParent(holder) == frame_) holder->ReleaseMouse();
    client_->CaptureMouse();
  }

  void OnCapturedPointer(wxMouseEvent& e, UINT message) {
    e.Skip();
    if (!client_->HasCapture()) return;
    if (ModelAction action = TopLevelPointer(hwnd(), client_, e.GetPosition(), message)) Send(std::move(action));
  }

  // The close box: WM_CLOSE to the model, which decides.
  void OnClose(wxCloseEvent& event) {
    if (!event.CanVeto()) return;
    event.Veto();
    Send([](const ControlRef& r) { (void)automation::Close(r.top); });
  }

  // Escape and Return follow the dialog manager's rules in the model (the
  // focused push button, the default one, IDCANCEL); F1 and the
  // context-menu key go to the focused window through the dialog's key
  // filter (the window decides what the menu key opens), and a property sheet's
  // page keys (Control with Tab, Page Down, Page Up); so do the keys of the
  // process's accelerator tables, with their modifiers, for the dialog's
  // TranslateAccelerator, and Alt with a letter or digit. So do the keys
  // that move the focus, and the keys pressed before the model has moved it
  // wait (focus_keys.h). Other keys are the toolkit's (typing, an arrow in a
  // list or an edit box, Space on a focused button).
  void OnCharHook(wxKeyEvent& event) {
    // A menu the person opened with a click has not taken the keyboard:
    // Escape closes it, as in a menu opened from the keyboard, and is no
    // key of the window's.
    if (event.GetKeyCode() == WXK_ESCAPE && frame_->GetMenuBar() != nullptr &&
        CloseShownMenuOfBar(*frame_->GetMenuBar())) {
      return;
    }
    if (focus_keys_->Hold()) return;
    if (const UINT move = FocusMoveKey(event)) {
      const automation::Modifiers held = event.ShiftDown() ? automation::Modifiers::kShift : automation::Modifiers::kNone;
      focus_keys_->MoveSent(Send([move, held](const ControlRef& r) { (void)automation::PressKey(r.top, 0, move, held); }));
      return;
    }
    UINT key = 0;
    switch (event.GetKeyCode()) {
      case WXK_ESCAPE: key = VK_ESCAPE; break;
      case WXK_RETURN:
      case WXK_NUMPAD_ENTER: key = VK_RETURN; break;
      case WXK_F1: key = VK_F1; break;  // help, wherever the focus is
      case WXK_MENU:
      case WXK_WINDOWS_MENU: key = VirtualKeyOf(event.GetKeyCode()); break;
      case WXK_TAB:
      case WXK_PAGEDOWN:
      case WXK_NUMPAD_PAGEDOWN:
      case WXK_PAGEUP:
      case WXK_NUMPAD_PAGEUP: key = SheetPageKey(event); break;
      default: key = AcceleratorKey(event); break;
    }
    if (key == 0 && OpensMenu(event)) {
      event.Skip();  // the toolkit's menu bar opens the menu
      return;
    }
    if (key == 0) key = AltLetterKey(event);
    if (key == VK_RETURN && WantsReturn(wxWindow::FindFocus())) key = 0;
    if (key == 0) {
      event.Skip();
      return;
    }
    const auto modifiers = static_cast<automation::Modifiers>(
        (event.ShiftDown() ? static_cast<unsigned>(automation::Modifiers::kShift) : 0u) |
        (event.RawControlDown() ? static_cast<unsigned>(automation::Modifiers::kControl) : 0u) |
        (event.AltDown() ? static_cast<unsigned>(automation::Modifiers::kAlt) : 0u));
    Send([key, modifiers](const ControlRef& r) { (void)automation::PressKey(r.top, 0, key, modifiers); });
  }

  // The virtual key of an accelerator of the window's thread the event is,
  // else 0. A modal window (its owner disabled) has only the tables it
  // translates with: the owner's loop waits, so the owner's table leaves a
  // sheet's text box its keys (Ctrl+A selects the text).
  UINT AcceleratorKey(const wxKeyEvent& event) const {
    const int code = event.GetKeyCode();
    UINT key = 0;
    if (code >= 'A' && code <= 'Z') {
      key = static_cast<UINT>(code);
    } else if (code >= 'a' && code <= 'z') {
      key = static_cast<UINT>(code - 'a' + 'A');
    } else if (code >= '0' && code <= '9') {
      key = static_cast<UINT>(code);
    } else if (code >= WXK_F2 && code <= WXK_F12) {
      key = VK_F1 + static_cast<UINT>(code - WXK_F1);
    } else if (code == WXK_DELETE || code == WXK_NUMPAD_DELETE) {
      key = VK_DELETE;
    } else if (code == WXK_INSERT || code == WXK_NUMPAD_INSERT) {
      key = VK_INSERT;
    }
    if (key == 0) return 0;
    const bool shift = event.ShiftDown(), control = event.RawControlDown(), alt = event.AltDown();
    if (OwnerDisabled()) return IsWindowAcceleratorKey(hwnd(), key, shift, control, alt) ? key : 0;
    return IsAcceleratorKey(GetWindowThreadProcessId(hwnd(), nullptr), key, shift, control, alt) ? key : 0;
  }

  bool OwnerDisabled() const {
    if (owner_ == nullptr) return false;
    Mirror* owner = InstalledWxBackend()->mirrors().Find(owner_);
    return owner != nullptr && (owner->shown().style & WS_DISABLED) != 0;
  }

  // Control with Tab, Page Down or Page Up on a property sheet: the model
  // turns its pages; else 0 (the toolkit's keys).
  UINT SheetPageKey(const wxKeyEvent& event) const {
    if (!event.RawControlDown() || event.AltDown() || KindOf(hwnd()) != WindowKind::kPropertySheet) return 0;
    switch (event.GetKeyCode()) {
      case WXK_TAB: return VK_TAB;
      case WXK_PAGEDOWN:
      case WXK_NUMPAD_PAGEDOWN: return VK_NEXT;
      default: return VK_PRIOR;
    }
  }

  // Alt with a letter or digit (without Control): the model's system key,
  // for the dialog's own Alt handling and its "&" mnemonics; else 0.
  static UINT AltLetterKey(const wxKeyEvent& event) {
    if (!event.AltDown() || event.RawControlDown()) return 0;
    const int code = event.GetKeyCode();
    if (code >= 'a' && code <= 'z') return static_cast<UINT>(code - 'a' + 'A');
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return static_cast<UINT>(code);
    return 0;
  }

  // Alt with the mnemonic of a menu of the window's bar: the toolkit's bar
  // opens that menu, and the model sees no key.
  bool OpensMenu(const wxKeyEvent& event) const {
    const UINT letter = AltLetterKey(event);
    const wxMenuBar* bar = frame_->GetMenuBar();
    return letter != 0 && event.GetModifiers() == wxMOD_ALT && bar != nullptr &&
           BarHasMnemonic(*bar, static_cast<int>(letter));
  }

  static bool WantsReturn(wxWindow* focus) {
    return focus != nullptr && (focus->GetWindowStyle() & wxTE_MULTILINE) != 0 &&
           focus->IsKindOf(wxCLASSINFO(wxTextCtrl));
  }

  void OnMenu(wxCommandEvent& event) {
    const int index = event.GetId() - kMenuIdBase;
    if (index < 0 || static_cast<std::size_t>(index) >= commands_.size()) return;
    const UINT command = commands_[static_cast<std::size_t>(index)];
    Send([command](const ControlRef& r) { (void)automation::ClickMenuItem(r.top, command); });
  }

  // A person's pointer or arrow keys on an item: the model hears WM_MENUSELECT.
  void OnMenuHighlight(wxMenuEvent& event) {
    const int index = event.GetMenuId() - kMenuIdBase;
    if (index < 0 || static_cast<std::size_t>(index) >= commands_.size()) return;
    const UINT command = commands_[static_cast<std::size_t>(index)];
    Send([command](const ControlRef& r) { (void)automation::HighlightMenuItem(r.top, command); });
  }

  // How long the toolkit and the window manager may take to answer the
  // program's placing.
  static constexpr std::chrono::milliseconds kAnswerLimit{2000};

  HWND owner_;
  wxFrame* frame_;
  PixelPanel* client_;
  std::vector<UINT> commands_;  // of the menu bar's items
  bool kind_known_ = false;
  bool was_disabled_ = false;
  bool sizable_ = false;  // the model window has a sizing border
  wxSize least_;          // its least client size (0: none)
  bool frame_minimized_ = false;  // as last asked of the frame or reported from it
  bool frame_maximized_ = false;
  std::uint64_t desktop_report_ = 0;     // the input that reported the person's last change
  bool settling_ = false;                // the toolkit is answering the program's placing
  wxTimer settle_timer_;
  std::deque<wxSize> person_sizes_;      // sizes reported that the model has not shown back
  bool focus_owed_ = false;  // a model focus was left unshown as older than the person's
  bool menu_owed_ = false;   // a new menu bar waits for the open menu to close
  std::unique_ptr<ToolkitChooser> chooser_;
  std::unique_ptr<FocusKeys> focus_keys_;
};

}  // namespace

std::unique_ptr<Mirror> MakeTopWindow(const WindowInfo& info) {
  return std::make_unique<TopWindow>(info);
}

}  // namespace mfd::ui::wx

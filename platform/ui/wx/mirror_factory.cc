// Which mirror shows which framework window.

#include <dlfcn.h>
#include <strings.h>

#include <wx/window.h>

#include <atomic>
#include <memory>

#include "platform/ui/automation.h"
#include "platform/ui/internal/thread_queue.h"
#include "platform/ui/window_change.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wx/controls.h"
#include "platform/ui/wx/mirror.h"
#include "platform/ui/wx/top_window.h"
#include "platform/ui/wx/window_mirrors.h"
#include "platform/ui/wx/wx_backend.h"

namespace mfd::ui::wx {
namespace {

using Maker = std::unique_ptr<Mirror> (*)(const WindowInfo&, wxWindow*);

struct Kind {
  const char* class_name;
  Maker make;
};

const Kind kKinds[] = {
    {"Button", &MakeButtonMirror},
    {"Static", &MakeStaticMirror},
    {"Edit", &MakeEditMirror},
    {"ListBox", &MakeListBoxMirror},
    {"ComboBox", &MakeComboBoxMirror},
    {"msctls_progress32", &MakeProgressMirror},
    {"SysAnimate32", &MakeAnimationMirror},
    {"SysListView32", &MakeListViewMirror},
    {"SysTreeView32", &MakeTreeViewMirror},
    {"SysTabControl32", &MakeTabMirror},
    {"msctls_updown32", &MakeSpinMirror},
    {"ScrollBar", &MakeScrollBarMirror},
    {"SysDateTimePick32", &MakeDateTimeMirror},
    {"SysIPAddress32", &MakeIpAddressMirror},
    {"ToolbarWindow32", &MakeToolBarMirror},
    {"msctls_statusbar32", &MakeStatusBarMirror},
};

// Windows that show nothing of their own: the host of an open context menu,
// tool tip controls, whose texts go to the controls they describe, and list
// views' headers, which their list view's widget shows.
constexpr const char* kNotShown[] = {"#32768", "tooltips_class32", "SysHeader32"};

constexpr const char kControlSiteClass[] = "ActiveX";

}  // namespace

std::unique_ptr<Mirror> MakeMirror(const WindowInfo& info, wxWindow* parent) {
  const char* name = info.class_name.c_str();
  for (const char* hidden : kNotShown) {
    if (::strcasecmp(name, hidden) == 0) return nullptr;
  }
  if (parent == nullptr) return MakeTopWindow(info);
  // A control whose object paints it shows what it paints, with its frame.
  if (info.paints_itself) {
    return MakePlainChild(info, parent, (info.shown.style & WS_BORDER) != 0 || (info.ex_style & WS_EX_CLIENTEDGE) != 0);
  }
  for (const Kind& kind : kKinds) {
    if (::strcasecmp(kind.class_name, name) != 0) continue;
    std::unique_ptr<Mirror> mirror = kind.make(info, parent);
    FollowFocus(mirror->widget(), ControlRef{info.top, info.hwnd, info.id});
    return mirror;
  }
  return MakePlainChild(info, parent, ::strcasecmp(name, kControlSiteClass) == 0);
}

namespace {

// Focus moves of the toolkit handed to the model, and those it has taken.
// A model focus read before a move was taken is older than the person's;
// counting both lets the GUI thread tell, whatever order the updates and
// the reports' ends reach it in.
std::atomic<std::uint64_t> g_focus_moves_sent{0};
std::atomic<std::uint64_t> g_focus_moves_taken{0};

// One focus move while it lives: taken once the model's thread has handled
// it, or dropped it with its window.
class FocusReport {
 public:
  FocusReport() { g_focus_moves_sent.fetch_add(1); }
  ~FocusReport() { g_focus_moves_taken.fetch_add(1); }
  FocusReport(const FocusReport&) = delete;
  FocusReport& operator=(const FocusReport&) = delete;
};

// Whether the model's focus is on a window inside `window`.
bool HoldsFocus(CWnd& window) {
  CWnd* focus = CWnd::GetFocus();
  return focus != nullptr && window.IsChild(focus);
}

// Hands the toolkit's focus on the control to the model. The toolkit's own
// choice (`only_if_unfocused`) counts only while the model's window still
// has no focus when it arrives: the program may have set one meanwhile.
void ReportFocus(const ControlRef& ref, bool only_if_unfocused = false) {
  PostInput(ref, [report = std::make_shared<FocusReport>(), only_if_unfocused](const ControlRef& r) {
    (void)automation::OnWindowThread(r.top, [hwnd = r.hwnd, only_if_unfocused](CWnd& top) {
      if (only_if_unfocused && HoldsFocus(top)) return;
      if (CWnd* control = CWnd::FromHandle(hwnd)) control->SetFocus();
    });
    // Once this move counts as taken, the window's focus is shown again,
    // so one left unshown as older meanwhile is not lost.
    internal::ThreadQueue::Current()->PostTask([top = r.top] {
      CWnd* window = CWnd::FromHandle(top);
      WxBackend* backend = InstalledWxBackend();
      if (window != nullptr && backend != nullptr) backend->WindowChanged(*window, WindowChange::kFocus);
    });
  });
}

// GTK's calls for the window's focus changes, found at run time since
// GTK's headers are not part of the build.
struct FocusSignals {
  using Connect = unsigned long (*)(void*, const char*, void (*)(), void*, void*, int);
  using Parent = void* (*)(void*);
  using CurrentEvent = void* (*)();
  using EventType = int (*)(const void*);
  using FreeEvent = void (*)(void*);
  Connect connect = reinterpret_cast<Connect>(::dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
  Parent parent = reinterpret_cast<Parent>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_parent"));
  CurrentEvent current_event = reinterpret_cast<CurrentEvent>(::dlsym(RTLD_DEFAULT, "gtk_get_current_event"));
  EventType event_type = reinterpret_cast<EventType>(::dlsym(RTLD_DEFAULT, "gdk_event_get_event_type"));
  FreeEvent free_event = reinterpret_cast<FreeEvent>(::dlsym(RTLD_DEFAULT, "gdk_event_free"));

  bool complete() const {
    return connect != nullptr && parent != nullptr && current_event != nullptr && event_type != nullptr &&
           free_event != nullptr;
  }
  // Whether the event being handled is a press of a pointer's button
  // (GDK_BUTTON_PRESS, GDK_2BUTTON_PRESS, GDK_3BUTTON_PRESS).
  bool PointerPressed() const {
    void* event = current_event();
    if (event == nullptr) return false;
    const int type = event_type(event);
    free_event(event);
    return type >= 4 && type <= 6;
  }
  // Whether the event being handled is the window's getting the keyboard
  // back (GDK_FOCUS_CHANGE): the toolkit then refocuses the widget focused
  // last, which is no choice of the person's.
  bool WindowRefocused() const {
    void* event = current_event();
    if (event == nullptr) return false;
    const int type = event_type(event);
    free_event(event);
    return type == 12;
  }
};

const FocusSignals& Signals() {
  static const FocusSignals signals;
  return signals;
}

// The toolkit gives the focus of top-level window `top` to `focus`: when a
// person's click gives it to a part of a control's widget that the toolkit
// reports nothing for (the button of a drop-down list, the arrow of a combo
// box), the control has the focus. The toolkit's own moves (a page or a
// focused widget hidden by the program) are not the person's.
void OnWindowFocus(void* /*window*/, void* focus, void* top) {
  WxBackend* backend = InstalledWxBackend();
  if (focus == nullptr || backend == nullptr || !Signals().PointerPressed()) return;
  for (void* at = focus; at != nullptr; at = Signals().parent(at)) {
    const Mirror* owner = backend->mirrors().WithHandle(at);
    if (owner == nullptr) continue;
    // A control's own widget: FollowFocus reports it.
    if (at == focus) return;
    const bool control = owner->parent() != nullptr && owner->class_name() != "#32770";
    if (control) ReportFocus(ControlRef{static_cast<HWND>(top), owner->hwnd(), 0});
    return;
  }
}

}  // namespace

// Whether the model's window of `ref` has a focus of its own.
bool ModelHasFocus(const ControlRef& ref) {
  WxBackend* backend = InstalledWxBackend();
  const Mirror* top = backend != nullptr ? backend->mirrors().Find(ref.top) : nullptr;
  return top != nullptr && top->details().focus != nullptr;
}

void FollowFocus(wxWindow* widget, const ControlRef& ref) {
  widget->Bind(wxEVT_SET_FOCUS, [ref](wxFocusEvent& event) {
    event.Skip();
    // The window getting the keyboard (shown first or active again) puts
    // the toolkit's focus on the widget focused last or on its first one:
    // no choice of the person's. The model's focus stands (a field a box's
    // caller put it on, the safe button a question opens on; the report of
    // the same control could land after the program has moved it), and
    // the top window shows it once active. A window whose model has no
    // focus yet takes the toolkit's.
    const bool refocused = Signals().complete() && Signals().WindowRefocused();
    if (refocused && ModelHasFocus(ref)) return;
    ReportFocus(ref, refocused);
  });
}

void FollowInnerFocus(wxWindow* frame, HWND top) {
  const FocusSignals& signals = Signals();
  if (!signals.complete() || frame->GetHandle() == nullptr) return;
  signals.connect(frame->GetHandle(), "set-focus", reinterpret_cast<void (*)()>(&OnWindowFocus), top, nullptr, 0);
}

std::uint64_t FocusMovesTaken() { return g_focus_moves_taken.load(); }

bool FocusOutdated(std::uint64_t taken) { return taken < g_focus_moves_sent.load(); }

}  // namespace mfd::ui::wx

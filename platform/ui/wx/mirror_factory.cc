// Which mirror shows which framework window.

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

}  // namespace

void FollowFocus(wxWindow* widget, const ControlRef& ref) {
  widget->Bind(wxEVT_SET_FOCUS, [ref](wxFocusEvent& event) {
    event.Skip();
    PostInput(ref, [report = std::make_shared<FocusReport>()](const ControlRef& r) {
      (void)automation::OnWindowThread(r.top, [hwnd = r.hwnd](CWnd&) {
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
  });
}

std::uint64_t FocusMovesTaken() { return g_focus_moves_taken.load(); }

bool FocusOutdated(std::uint64_t taken) { return taken < g_focus_moves_sent.load(); }

}  // namespace mfd::ui::wx

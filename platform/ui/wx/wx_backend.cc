#include "platform/ui/wx/wx_backend.h"

#include <stdlib.h>
#include <unistd.h>
#include <wx/display.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <atomic>
#include <filesystem>
#include <iterator>
#include <cstring>
#include <future>
#include <memory>

#include "platform/base/export.h"
#include "platform/ui/cursor.h"
#include "platform/ui/internal/thread_queue.h"
#include "platform/ui/menu.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wx/thread_marks.h"
#include "platform/ui/wx/window_mirrors.h"
#include "platform/win32/trace.h"

namespace mfd::ui::wx {
namespace {

void QuietToolkitWithoutSessionBus() {
  if (::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return;
  // setenv is safe only while no other thread can be reading the
  // environment: a process that already runs threads starts the toolkit as
  // its environment says.
  std::error_code error;
  const auto threads = std::distance(std::filesystem::directory_iterator("/proc/self/task", error),
                                     std::filesystem::directory_iterator());
  if (error || threads != 1) {
    mfd::Trace("ui: no session bus; the toolkit may wait for its accessibility and settings "
               "services (set NO_AT_BRIDGE=1 and GSETTINGS_BACKEND=memory before the start)");
    return;
  }
  // No accessibility bridge: it would look for the missing session bus and
  // wait for it; the toolkit's settings stay in memory rather than fail to
  // reach the settings service on every change.
  ::setenv("NO_AT_BRIDGE", "1", 0);
  ::setenv("GSETTINGS_BACKEND", "memory", 0);
}

std::atomic<WxBackend*> g_installed{nullptr};

constexpr char kPopupMenuClass[] = "#32768";

// Stops the installed backend when the thread that owns it is destroyed:
// on the process's main thread, as exit begins.
struct StopAtThreadEnd {
  ~StopAtThreadEnd() {
    if (WxBackend* installed = g_installed.load()) installed->Stop();
  }
};

// A mark older than this is mirrored even while its thread stays busy.
constexpr auto kMarkAge = std::chrono::milliseconds(50);

}  // namespace

WxBackend::WxBackend() = default;
WxBackend::~WxBackend() { Stop(); }

bool WxBackend::Start(std::string* error) {
  return gui_.Start([this] { mirrors_ = std::make_unique<WindowMirrors>(); },
                    [this] { mirrors_.reset(); }, error);
}

void WxBackend::Stop() {
  gui_.Stop([this] {
    if (mirrors_ != nullptr) mirrors_->CloseContextMenuAtExit();
  });
}

void WxBackend::WaitForWork(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                            Clock::time_point deadline, const std::function<bool()>& ready) {
  if (!ready()) {
    // Out of work: show what changed. The queue's lock is left meanwhile,
    // since reading a window may send it messages.
    lock.unlock();
    Flush();
    lock.lock();
  }
  if (deadline == Clock::time_point::max()) {
    wake.wait(lock, ready);
  } else {
    wake.wait_until(lock, deadline, ready);
  }
}

void WxBackend::Flush() {
  for (const ThreadMark& mark : TakeMarks()) {
    CWnd* window = CWnd::FromHandle(mark.hwnd);
    if (window == nullptr) continue;
    WindowUpdate update{mark.hwnd, ReadShownState(*window), ReadSharing(*window), mark.input_done};
    gui_.Post([this, update = std::move(update)] { mirrors_->Update(update); });
  }
}

WindowDetails WxBackend::ReadSharing(CWnd& window) {
  const HWND hwnd = window.m_hWnd;
  ImageStrip earlier;
  {
    std::lock_guard lock(strips_mu_);
    if (auto found = strips_.find(hwnd); found != strips_.end()) earlier = found->second;
  }
  WindowDetails details = ReadDetails(window, &earlier);
  std::lock_guard lock(strips_mu_);
  if (details.image_list.images.empty()) {
    strips_.erase(hwnd);
  } else {
    strips_[hwnd] = details.image_list;
  }
  return details;
}

WindowInfo WxBackend::ReadInfo(CWnd& window) {
  WindowInfo info;
  info.hwnd = window.m_hWnd;
  const bool child = (window.GetStyle() & WS_CHILD) != 0;
  CWnd* parent = child ? window.GetParent() : nullptr;
  info.parent = parent != nullptr ? parent->m_hWnd : nullptr;
  CWnd* top = window.GetTopLevelParent();
  info.top = top != nullptr ? top->m_hWnd : window.m_hWnd;
  CWnd* owner = child ? nullptr : window.GetOwner();
  if (owner != nullptr) owner = owner->GetTopLevelParent();
  info.owner = owner != nullptr ? owner->m_hWnd : nullptr;
  info.class_name = window.GetClassName();
  info.id = window.GetDlgCtrlID();
  info.ex_style = window.GetExStyle();
  info.shown = ReadShownState(window);
  info.details = ReadSharing(window);
  const MessageMap* map = window.GetMessageMap();
  info.paints_itself = map != nullptr && map->Handles(WM_PAINT);
  return info;
}

void WxBackend::WindowCreated(CWnd& window) {
  WindowInfo info = ReadInfo(window);
  if (info.class_name == kPopupMenuClass) OpenContextMenuSoon(info.hwnd);
  gui_.Post([this, info = std::move(info)] { mirrors_->Create(info); });
}

// TrackPopupMenu names its menu and owner (window properties) once the
// window is made, then pumps until a command is chosen.
void WxBackend::OpenContextMenuSoon(HWND popup) {
  internal::ThreadQueue::Current()->PostTask([this, popup] {
    CWnd* window = CWnd::FromHandle(popup);
    const auto* menu = window != nullptr ? reinterpret_cast<const CMenu*>(window->GetProp("menu")) : nullptr;
    if (menu == nullptr) return;
    const HWND owner = reinterpret_cast<HWND>(window->GetProp("owner"));
    gui_.Post([this, popup, owner, entries = ReadMenu(*menu)] {
      mirrors_->OpenContextMenu(popup, owner, entries);
    });
  });
}

void WxBackend::WindowChanged(CWnd& window, WindowChange change) {
  if (change == WindowChange::kTakenOver) {
    // A control taken over by an object that draws it is shown as that
    // drawing; one that only filters its messages stays the toolkit's.
    WindowInfo info = ReadInfo(window);
    if (info.paints_itself) gui_.Post([this, info = std::move(info)] { mirrors_->Replace(info); });
    return;
  }
  if (MarkChanged(window.m_hWnd)) FlushSoon();
  if (MarksOlderThan(kMarkAge)) Flush();
}

void WxBackend::NoteInputDone(HWND hwnd, std::uint64_t input) {
  if (MarkInputDone(hwnd, input)) FlushSoon();
}

void WxBackend::FlushSoon() {
  internal::ThreadQueue::Current()->PostTask([this] { Flush(); });
}

void WxBackend::WindowDestroyed(CWnd& window) {
  const HWND hwnd = window.m_hWnd;
  ForgetWindow(hwnd);
  {
    std::lock_guard lock(strips_mu_);
    strips_.erase(hwnd);
  }
  // A top-level window going lets the window manager activate another one,
  // its owner most often, enabled and given its focus back just before:
  // those changes reach the screen first, so a key typed at once finds the
  // owner ready for it.
  if ((window.GetStyle() & WS_CHILD) == 0) Flush();
  gui_.Post([this, hwnd] { mirrors_->Destroy(hwnd); });
}

namespace {

// GUI thread.
ScreenArea ReadScreen() {
  const wxDisplay display(0u);
  const wxRect whole = display.GetGeometry(), work = display.GetClientArea();
  return ScreenArea{SIZE{whole.width, whole.height},
                    RECT{work.x, work.y, work.x + work.width, work.y + work.height}};
}

}  // namespace

ScreenArea WxBackend::Screen() {
  if (wxThread::IsMain()) return ReadScreen();
  auto answer = std::make_shared<std::promise<ScreenArea>>();
  std::future<ScreenArea> read = answer->get_future();
  gui_.Post([answer] { answer->set_value(ReadScreen()); });
  std::lock_guard lock(screen_mu_);
  // A task dropped while the backend stops leaves the promise broken.
  if (read.wait_for(std::chrono::seconds(1)) == std::future_status::ready) {
    try {
      screen_ = read.get();
    } catch (const std::future_error&) {
    }
  }
  return screen_;
}

void WxBackend::Beep(UINT) {
  gui_.Post([] { wxBell(); });
}

void WxBackend::WaitCursorChanged() {
  // Notices from several threads may come in any order: the GUI thread
  // follows the count as it stands when it gets there.
  gui_.Post([this] {
    const bool shown = IsWaitCursorShown();
    if (shown == busy_cursor_) return;
    busy_cursor_ = shown;
    if (shown) {
      wxBeginBusyCursor();
    } else {
      wxEndBusyCursor();
    }
  });
}

WxBackend* InstalledWxBackend() { return g_installed.load(); }

}  // namespace mfd::ui::wx

// The library's entry point (ui_backend.h, CreateRenderingBackendFn).
extern "C" MFD_EXPORT mfd::ui::UiBackend* MfdCreateRenderingBackend(char* error,
                                                                     std::size_t error_size) {
  using mfd::ui::wx::WxBackend;
  mfd::ui::wx::QuietToolkitWithoutSessionBus();
  auto backend = std::make_unique<WxBackend>();
  std::string why;
  if (!backend->Start(&why)) {
    if (error != nullptr && error_size > 0) {
      std::strncpy(error, why.c_str(), error_size - 1);
      error[error_size - 1] = '\0';
    }
    return nullptr;
  }
  mfd::ui::wx::g_installed = backend.get();
  // The toolkit must end before any exit handler or static destructor
  // frees what its thread still uses (the toolkit's own registered later,
  // on first use). Exit destroys the exiting thread's thread-local objects
  // before all of those, so made on the main thread, the backend stops
  // first. Otherwise it stops in an exit handler, after those registered
  // later but before the ones GuiThread::Start made the libraries register.
  // The process's backend itself is never destroyed.
  if (::gettid() == ::getpid()) {
    static thread_local mfd::ui::wx::StopAtThreadEnd stop_at_exit;
    (void)stop_at_exit;
  }
  std::atexit([] {
    if (WxBackend* installed = mfd::ui::wx::g_installed.load()) installed->Stop();
  });
  return backend.release();
}

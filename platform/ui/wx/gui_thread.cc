// Starting wxWidgets on a thread of our own: wxEntryStart makes the calling
// thread the toolkit's main thread, so the GUI thread owns GTK from start to
// end. Tasks reach it through the application's CallAfter queue, which is
// safe from any thread and keeps their order.

#include "platform/ui/wx/gui_thread.h"

#include <fontconfig/fontconfig.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/debug.h>
#include <wx/font.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/translation.h>

#include <cstdio>
#include <future>

#include "platform/base/sanitizers.h"
#include "platform/ui/wx/toolkit_style.h"
#include "platform/win32/trace.h"

#if MFD_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace mfd::ui::wx {
namespace {

// Keeps the toolkit running with no window open, and its log quiet.
class App final : public wxApp {
 public:
  bool OnInit() override {
    SetExitOnFrameDelete(false);
    FitThemeToTemplates();
    return true;
  }
};

// A failed check of the toolkit goes to the trace, never to a dialog.
void TraceAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                 const wxString& message) {
  Trace("wx assert %s:%d %s: %s %s", file.utf8_str().data(), line, function.utf8_str().data(),
        condition.utf8_str().data(), message.utf8_str().data());
}

// The toolkit's messages go to the process's trace, never to a log window.
class TraceLog final : public wxLog {
 protected:
  void DoLogTextAtLevel(wxLogLevel, const wxString& message) override {
    Trace("wx: %s", message.utf8_str().data());
  }
};

// The text libraries register their exit handlers on first use, and those
// free what this thread draws text with. Drawing a text once at start
// registers them before the backend registers its own, which therefore
// runs first at exit (handlers run in reverse order) and ends this thread
// before they free anything.
void DrawTextOnce() {
  wxBitmap bitmap(32, 16);
  wxMemoryDC dc(bitmap);
  dc.SetFont(*wxNORMAL_FONT);
  dc.DrawText("Ag", 0, 0);
}

// The same for the toolkit's per-thread state that a menu's accelerator
// texts reach through its translations: made on first use, and freed by
// an exit handler registered then.
void TranslateOnce() { (void)wxGetTranslation("Ctrl"); }

}  // namespace

bool GuiThread::Start(std::function<void()> on_start, std::function<void()> on_stop,
                      std::string* error) {
  std::promise<std::string> started;
  std::future<std::string> result = started.get_future();
  std::promise<void> ended;
  ended_ = ended.get_future();
  thread_ = std::thread([on_start = std::move(on_start), on_stop = std::move(on_stop), started = std::move(started),
                         ended = std::move(ended)]() mutable {
#if MFD_ADDRESS_SANITIZER
    // GTK, GLib and fontconfig keep what they allocate for the life of the
    // process; none of it is ours to free.
    __lsan_disable();
#endif
    // Here rather than on the text layout's own loader thread, where the
    // leak check would see what fontconfig keeps.
    FcInit();
    delete wxLog::SetActiveTarget(new TraceLog);
    wxSetAssertHandler(&TraceAssert);
    wxApp::SetInstance(new App);
    int argc = 1;
    char name[] = "mfdclient";
    char* argv[] = {name, nullptr};
    if (!wxEntryStart(argc, argv)) {
      started.set_value("the toolkit cannot open the display");
      return;
    }
    if (!wxTheApp->CallOnInit()) {
      wxEntryCleanup();
      started.set_value("the toolkit did not start");
      return;
    }
    DrawTextOnce();
    TranslateOnce();
    on_start();
    started.set_value({});
    wxTheApp->OnRun();
    on_stop();
    wxTheApp->OnExit();
    wxEntryCleanup();
    ended.set_value();
  });
  std::string failure = result.get();
  if (!failure.empty()) {
    thread_.join();
    *error = failure;
    return false;
  }
  std::lock_guard lock(mu_);
  running_ = true;
  return true;
}

void GuiThread::Post(std::function<void()> task) {
  std::lock_guard lock(mu_);
  if (!running_) return;
  wxTheApp->CallAfter([stopping = stopping_, task = std::move(task)] {
    if (!stopping->load()) task();
  });
}

void GuiThread::Stop(std::function<void()> leave_loops, std::chrono::milliseconds limit) {
  {
    std::lock_guard lock(mu_);
    if (!running_) return;
    running_ = false;
    stopping_->store(true);
    wxTheApp->CallAfter([leave_loops = std::move(leave_loops)] {
      if (leave_loops) leave_loops();
      wxTheApp->ExitMainLoop();
    });
  }
  if (ended_.wait_for(limit) == std::future_status::ready) {
    thread_.join();
    return;
  }
  std::fprintf(stderr, "the toolkit's thread did not end within %lld s; leaving it running\n",
               static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
  thread_.detach();
}

}  // namespace mfd::ui::wx

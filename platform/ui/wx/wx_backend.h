// The rendering backend on wxWidgets (GTK): libplatform_ui_wx.so, loaded by
// CreateDefaultUiBackend (ui_backend_choice.cc) only when a display is used.
//
// It follows ui_backend.h's threading model with a GUI thread of its own
// (gui_thread.h): UI threads wait on their queues' condition variables as
// headless, so Wake has nothing to do; a change notice marks the window
// (thread_marks.h), and the marked windows' states are read on their thread
// once the message being handled is done (or a mark is 50 ms old) and
// handed to the GUI thread, which mirrors them (window_mirrors.h). A
// person's input goes back as automation calls on the window's thread
// (input.h).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/ui/ui_backend.h"
#include "platform/ui/wx/gui_thread.h"
#include "platform/ui/wx/window_details.h"
#include "platform/ui/wx/window_info.h"

namespace mfd::ui::wx {

class WindowMirrors;

class WxBackend final : public UiBackend {
 public:
  WxBackend();
  ~WxBackend() override;

  // Starts the GUI thread; false with *error when there is no display.
  bool Start(std::string* error);
  // Ends it (at process exit: the toolkit must be gone before its
  // libraries' destructors run).
  void Stop();

  std::string_view Name() const override { return "wx"; }
  void WaitForWork(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   Clock::time_point deadline, const std::function<bool()>& ready) override;
  void WindowCreated(CWnd& window) override;
  void WindowChanged(CWnd& window, WindowChange change) override;
  void WindowDestroyed(CWnd& window) override;
  void Beep(UINT type) override;
  // The toolkit's busy cursor over every window while the wait cursor shows.
  void WaitCursorChanged() override;
  // The display's first monitor and its work area, asked on the GUI thread
  // (within a second; else the last answer, at first the headless screen).
  ScreenArea Screen() override;
  void Wake(DWORD) override {}
  void RunOnGuiThread(std::function<void()> task) override { gui_.Post(std::move(task)); }

  // GUI thread only.
  WindowMirrors& mirrors() { return *mirrors_; }

  // On the window's thread: the input numbered `input` has been handled;
  // the window is mirrored again.
  void NoteInputDone(HWND hwnd, std::uint64_t input);

 private:
  // GUI thread only: the toolkit's busy cursor is on.
  bool busy_cursor_ = false;
  // Hands the states of the calling thread's marked windows to the GUI thread.
  void Flush();
  // After the first mark: a flush once the thread pumps again.
  void FlushSoon();
  void OpenContextMenuSoon(HWND popup);
  // What the GUI thread needs of a window, read on its thread.
  WindowInfo ReadInfo(CWnd& window);
  // The window's details, its images shared with the last reading where
  // they did not change.
  WindowDetails ReadSharing(CWnd& window);

  GuiThread gui_;
  std::mutex screen_mu_;
  ScreenArea screen_ = kHeadlessScreen;  // the last answer, under screen_mu_
  std::unique_ptr<WindowMirrors> mirrors_;  // made and destroyed on the GUI thread
  std::mutex strips_mu_;
  std::unordered_map<HWND, ImageStrip> strips_;  // each window's images as last read, under strips_mu_
};

// The backend of this process when it is this one, else null.
WxBackend* InstalledWxBackend();

}  // namespace mfd::ui::wx

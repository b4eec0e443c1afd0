// The browser with one more message that runs a job of the caller on the
// browser's own thread, and the loader's messages noted before the browser
// handles them; for the browser's tests and benchmark.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/shared_library_dialog.h"
#include "boxclient/devices/password_dialog.h"
#include "boxclient/lang_text.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/message_map.h"

namespace browser_fixture {

// A message of the loader as the browser received it.
struct Notice {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  bool operator==(const Notice&) const = default;
};

// The browser with one more message, a job run on the browser's thread,
// and the loader's messages noted before the browser handles them.
class TestBrowser : public CSHLIBSharedLibrary {
 public:
  using Job = std::function<void(TestBrowser&)>;
  // Each test's browser starts as the first of its process: the last
  // download's outcome, which the state keeps for the process and a
  // repaint shows, is not one an earlier test's download left.
  explicit TestBrowser(int mode) : CSHLIBSharedLibrary(mode, nullptr) {
    TheBrowserState().download_state = 0;
  }

  // The set-up's own device steps (the device list, the discovery, the
  // first connection); without them the test gives the device and boxes
  // by member calls and the browser starts in thumbnails.
  bool full_set_up = false;

  std::vector<Notice> notices() const {
    std::lock_guard lock(mutex_);
    return notices_;
  }
  // Whether tree 4004's notifications reach the browser's navigation: off
  // for the tests that build a tree by hand to reach another view.
  bool navigate_tree = false;
  // Runs on the browser's thread at each 1031, before the browser does.
  std::function<void(TestBrowser&, WPARAM)> on_view_notice;
  // Runs on the browser's thread as list 4005's rows all go, before they go.
  std::function<void(TestBrowser&)> on_list_cleared;
  // Escape as the user presses it.
  void PressEscape() {
    MSG message{};
    message.hwnd = m_hWnd;
    message.message = WM_KEYDOWN;
    message.wParam = VK_ESCAPE;
    PreTranslateMessage(&message);
  }

  // Runs `job` on the thread of the browser whose window is `window`.
  static void Run(HWND window, const Job& job) {
    ::SendMessage(window, kRunJob, 0, reinterpret_cast<LPARAM>(&job));
  }

 protected:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map =
        MessageMapBuilder<TestBrowser>(CSHLIBSharedLibrary::GetMessageMap())
            .OnMessage(kRunJob, &TestBrowser::OnRunJob)
            .OnNotify(TVN_SELCHANGED, mfd::boxlib::kIdTree, &TestBrowser::OnTree)
            .OnNotify(TVN_ITEMEXPANDING, mfd::boxlib::kIdTree, &TestBrowser::OnTree)
            .OnNotify(TVN_ITEMEXPANDED, mfd::boxlib::kIdTree, &TestBrowser::OnTree)
            .OnNotify(NM_CLICK, mfd::boxlib::kIdTree, &TestBrowser::OnTree)
            .OnNotify(NM_SETFOCUS, mfd::boxlib::kIdTree, &TestBrowser::OnTree)
            .OnNotify(LVN_DELETEALLITEMS, mfd::boxlib::kIdContentList, &TestBrowser::OnListCleared)
            .OnMessage(WM_SHLIB_VIEW_NOTIFY, &TestBrowser::OnView)
            .OnMessage(mfd::boxlib::WM_SHLIB_STATUS_NOTIFY, &TestBrowser::OnStatus);
    return &map;
  }

 private:
  static constexpr UINT kRunJob = WM_APP + 1;
  bool ChooseCurrentDevice() override {
    if (full_set_up) return CSHLIBSharedLibrary::ChooseCurrentDevice();
    TheBrowserState().device.view_text = LoadLangText(187, language());
    return true;
  }
  BOOL ConnectFirst() override {
    if (full_set_up) return CSHLIBSharedLibrary::ConnectFirst();
    ShowAutoDownloadSettings();
    return TRUE;
  }
  LRESULT OnRunJob(WPARAM, LPARAM job) {
    (*reinterpret_cast<const Job*>(job))(*this);
    return 0;
  }
  void OnTree(NMHDR* header, LRESULT* result) {
    *result = 0;
    if (!navigate_tree) return;
    switch (header->code) {
      case TVN_SELCHANGED:
        return OnSelchangedTree(header, result);
      case TVN_ITEMEXPANDING:
        return OnItemexpandingTree(header, result);
      case TVN_ITEMEXPANDED:
        return OnItemexpandedTree(header, result);
      case NM_CLICK:
        return OnClickTree(header, result);
      default:
        return OnSetfocusTree(header, result);
    }
  }
  void OnListCleared(NMHDR*, LRESULT* result) {
    *result = 0;
    if (on_list_cleared) on_list_cleared(*this);
  }
  LRESULT OnView(WPARAM w, LPARAM l) {
    Note(WM_SHLIB_VIEW_NOTIFY, w, l);
    if (on_view_notice) on_view_notice(*this, w);
    return OnViewNotify(w, l);
  }
  LRESULT OnStatus(WPARAM w, LPARAM l) {
    Note(mfd::boxlib::WM_SHLIB_STATUS_NOTIFY, w, l);
    return OnStatusNotify(w, l);
  }
  void Note(UINT message, WPARAM w, LPARAM l) {
    std::lock_guard lock(mutex_);
    notices_.push_back({message, w, l});
  }

  mutable std::mutex mutex_;
  std::vector<Notice> notices_;
};

}  // namespace browser_fixture

// The viewer as its callers use it: bookview.so loaded by name, an entry
// function run on its own UI thread while the test drives the window
// through automation.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/ui/automation.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/win32/module.h"

namespace bookview_test {

namespace automation = mfd::ui::automation;

using OpenAddressViewerFn = int (*)(const char*, std::uint32_t, const char*);
using OpenAddressViewerNewFn = int (*)(const char*, std::int32_t, const char*, int, int);

inline constexpr UINT kMainTemplate = 3000;
inline constexpr int kIdToolBar = 19879;
inline constexpr UINT kSelectFax = 32807;
inline constexpr UINT kSelectMail = 32808;
inline constexpr UINT kSelection = 32809;

// The viewer's exports.
struct Viewer {
  Viewer();
  mfd::win32::Library library;
  OpenAddressViewerFn open = nullptr;
  OpenAddressViewerNewFn open_new = nullptr;
};

// Text `id` of KVLang (UTF-8).
std::string Text(UINT id);

// An entry function's call running on a thread of its own (its UI thread).
class ViewerRun {
 public:
  explicit ViewerRun(std::function<int()> call);
  ~ViewerRun();
  ViewerRun(const ViewerRun&) = delete;
  ViewerRun& operator=(const ViewerRun&) = delete;

  // The main window once it shows, or null (the failure is recorded).
  HWND WaitForWindow(std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Whether the call has returned.
  bool Returned() const;
  // The call's result; nullopt when it did not return within `limit` (its
  // loops are then ended with WM_QUIT and the test fails).
  std::optional<int> Result(std::chrono::milliseconds limit = std::chrono::seconds(20));

 private:
  std::promise<DWORD> thread_id_;
  std::future<int> result_;
  std::thread thread_;
  DWORD ui_thread_ = 0;
  bool joined_ = false;
  std::optional<int> value_;
};

// A viewer window for one test: OpenAddressViewer (browse mode) or
// OpenAddressViewerNew for a printer (picker mode, limit 400), or any call
// of the exports, on a thread of its own; at the end Exit closes it and the
// entry must have returned 1.
class ViewerWindow {
 public:
  explicit ViewerWindow(bool picker);
  explicit ViewerWindow(std::function<int(const Viewer&)> entry);
  ~ViewerWindow();
  ViewerWindow(const ViewerWindow&) = delete;
  ViewerWindow& operator=(const ViewerWindow&) = delete;
  // The main window, or null when it did not show.
  HWND get() const { return window_; }

 private:
  Viewer viewer_;
  std::unique_ptr<ViewerRun> run_;
  HWND window_ = nullptr;
};

// A test with one viewer window at a time, opened by the test and closed
// (ViewerWindow) at its end.
class ViewerWindowTest : public testing::Test {
 protected:
  // Opens the window through `entry`: the main window, or null.
  HWND Open(std::function<int(const Viewer&)> entry);
  // OpenAddressViewer for every kind of book.
  HWND OpenBrowser();
  // OpenAddressViewerNew for printer "Fax", 400 destinations, both kinds.
  HWND OpenPicker();
  // Closes the window, expecting the entry to return 1.
  void CloseWindow();
  void TearDown() override { CloseWindow(); }

  HWND window_ = nullptr;

 private:
  std::optional<ViewerWindow> viewer_window_;
};

// The panes and the splitter bar (the visible control 3027; the template's
// placeholder of that id stays hidden), in the window's client coordinates.
struct Panes {
  RECT tree{}, list{}, bar{};
};
Panes ReadPanes(HWND window);

// Enabled states of the tool bar's Select Fax, Select E-Mail and Selection
// buttons.
struct SelectButtons {
  bool fax = false, mail = false, selection = false;
  bool operator==(const SelectButtons&) const = default;
};
SelectButtons ReadSelectButtons(HWND window);

// Answers the boxes a picker window shows on its first paint, which must
// carry texts `texts` in this order, caption 58 and `icons` (MB_ICON* each).
struct ExpectedNotice {
  UINT text = 0;
  UINT icon = 0;
};
testing::AssertionResult AnswerStartNotices(std::initializer_list<ExpectedNotice> notices);
// Text 358: no local book holds a contact (the picker start of an empty profile).
inline constexpr ExpectedNotice kNoContactsNotice{358, MB_ICONINFORMATION};

}  // namespace bookview_test

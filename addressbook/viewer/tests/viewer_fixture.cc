/*
 * Runs an entry function of bookview.dll on a separate thread while the test thread drives its
 * window through automation. ViewerRun keeps that thread, its id and the future of its result;
 * ViewerWindow adds the loaded library and the main window, and ViewerWindowTest holds one such
 * window at a time. To close, Exit is chosen, the entry returns, its result is read and the thread
 * is joined. ReadPanes and ReadSelectButtons read control state on the window's own thread.
 */
#include "addressbook/viewer/tests/viewer_fixture.h"

#include "platform/ui/controls/tool_bar_ctrl.h"
#include "platform/win32/resource.h"

namespace bookview_test {

Viewer::Viewer() : library("bookview.dll") {
  open = library.Get<OpenAddressViewerFn>("OpenAddressViewer");
  open_new = library.Get<OpenAddressViewerNewFn>("OpenAddressViewerNew");
}

std::string Text(UINT id) {
  mfd::win32::Library language("KVLang.dll");
  return mfd::win32::LoadStringText(language.get(), id).value_or("");
}

ViewerRun::ViewerRun(std::function<int()> call) {
  std::packaged_task<int()> task(std::move(call));
  result_ = task.get_future();
  thread_ = std::thread([this, task = std::move(task)]() mutable {
    thread_id_.set_value(GetCurrentUiThreadId());
    task();
  });
  // Blocks until the new thread has stored its id, so Result has a thread to post WM_QUIT to,
  // however early it is called.
  ui_thread_ = thread_id_.get_future().get();
}

ViewerRun::~ViewerRun() {
  if (!joined_) (void)Result();
}

HWND ViewerRun::WaitForWindow(std::chrono::milliseconds limit) {
  auto found = automation::WaitForDialog(kMainTemplate, limit);
  if (!found.ok()) {
    ADD_FAILURE() << "no viewer window: " << found.error().message;
    return nullptr;
  }
  return *found;
}

bool ViewerRun::Returned() const {
  // joined_ is tested first because get() in Result leaves the future without a state, and
  // wait_for on such a future is undefined.
  return joined_ || result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::optional<int> ViewerRun::Result(std::chrono::milliseconds limit) {
  if (joined_) return value_;
  std::optional<int> result;
  if (result_.wait_for(limit) == std::future_status::ready) {
    result = result_.get();
  } else {
    ADD_FAILURE() << "the entry function did not return in time";
    // WM_QUIT is posted again every 20 ms because one message may end just one of several nested
    // loops. The late return value is dropped, so the caller gets nullopt.
    while (result_.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
      PostThreadMessage(ui_thread_, WM_QUIT, 0, 0);
    }
  }
  thread_.join();
  joined_ = true;
  value_ = result;
  return result;
}

ViewerWindow::ViewerWindow(bool picker)
    : ViewerWindow([picker](const Viewer& viewer) {
        return picker ? viewer.open_new("Fax", 400, "FaxData", 1, 1) : viewer.open("", 0xFFFFFFFFu, "");
      }) {}

ViewerWindow::ViewerWindow(std::function<int(const Viewer&)> entry) {
  run_ = std::make_unique<ViewerRun>([this, entry = std::move(entry)] { return entry(viewer_); });
  window_ = run_->WaitForWindow();
}

ViewerWindow::~ViewerWindow() {
  // A window already closed by the test gets no Exit. The result is still awaited, and nullopt
  // after a timeout fails the comparison with 1.
  if (window_ != nullptr && IsWindow(window_)) {
    EXPECT_TRUE(automation::ClickMenuItem(window_, 32783).ok()) << "Exit";
  }
  EXPECT_EQ(run_->Result(), 1);
}

HWND ViewerWindowTest::Open(std::function<int(const Viewer&)> entry) {
  // emplace destroys an earlier ViewerWindow first, so a second Open closes the old window and
  // checks its result before the new entry starts.
  viewer_window_.emplace(std::move(entry));
  window_ = viewer_window_->get();
  return window_;
}

HWND ViewerWindowTest::OpenBrowser() { return Open([](const Viewer& viewer) { return viewer.open("", 0xFFFFFFFFu, ""); }); }

HWND ViewerWindowTest::OpenPicker() {
  return Open([](const Viewer& viewer) { return viewer.open_new("Fax", 400, "FaxData", 1, 1); });
}

void ViewerWindowTest::CloseWindow() {
  viewer_window_.reset();
  window_ = nullptr;
}

Panes ReadPanes(HWND window) {
  constexpr int kIdTree = 3000;
  constexpr int kIdList = 3001;
  constexpr int kIdSplitter = 3027;
  Panes panes;
  EXPECT_TRUE(automation::OnWindowThread(window, [&](CWnd& w) {
                w.GetDlgItem(kIdTree)->GetWindowRect(&panes.tree);
                w.GetDlgItem(kIdList)->GetWindowRect(&panes.list);
                for (CWnd* child : w.GetChildren()) {
                  if (child->GetDlgCtrlID() == kIdSplitter && child->IsWindowVisible()) {
                    child->GetWindowRect(&panes.bar);
                  }
                }
              }).ok());
  return panes;
}

SelectButtons ReadSelectButtons(HWND window) {
  SelectButtons buttons;
  auto read = automation::OnWindowThread(window, [&](CWnd& dialog) {
    auto* bar = dynamic_cast<CToolBarCtrl*>(dialog.GetDlgItem(kIdToolBar));
    if (bar == nullptr) return;
    buttons.fax = bar->IsButtonEnabled(static_cast<int>(kSelectFax));
    buttons.mail = bar->IsButtonEnabled(static_cast<int>(kSelectMail));
    buttons.selection = bar->IsButtonEnabled(static_cast<int>(kSelection));
  });
  EXPECT_TRUE(read.ok());
  return buttons;
}

testing::AssertionResult AnswerStartNotices(std::initializer_list<ExpectedNotice> notices) {
  for (const ExpectedNotice& notice : notices) {
    auto box = automation::AnswerMessageBox(IDOK, std::chrono::seconds(20));
    if (!box.ok()) return testing::AssertionFailure() << "no box for text " << notice.text << ": " << box.error().message;
    // Keeps the icon bits of the box type: 0x41 (MB_ICONINFORMATION with MB_OKCANCEL) & 0xF0 gives
    // 0x40. The box is already answered here, so a mismatch doesn't leave it open.
    const UINT icon = box->type & 0xF0;
    if (box->text != Text(notice.text) || box->caption != Text(58) || icon != notice.icon) {
      return testing::AssertionFailure() << "expected text " << notice.text << " icon " << notice.icon << ", got \""
                                         << box->text << "\" icon " << icon;
    }
  }
  return testing::AssertionSuccess();
}
}  // namespace bookview_test

// Browsers for the property sheets' tests: one with one more message that
// opens a property sheet on its own thread and notes the sheet's result,
// while the test's thread drives the sheet; one noting the sheets it was
// asked to run instead of running them.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "boxclient/browser/tests/browser_job.h"
#include "tests/support/wait.h"

namespace browser_fixture {

class SheetBrowser : public TestBrowser {
 public:
  using Open = std::function<INT_PTR(SheetBrowser&)>;
  static constexpr INT_PTR kNoResult = -100;
  SheetBrowser() : TestBrowser(0) {}

  // Posts `open` to the browser of `window`: it runs there once the
  // caller's job ends.
  void OpenSheet(HWND window, Open open) {
    open_ = std::move(open);
    result_.store(kNoResult);
    ::PostMessage(window, kOpenSheet, 0, 0);
  }
  // The sheet's result once it ended, or kNoResult after the limit.
  INT_PTR SheetResult() {
    mfd::test::WaitUntil([&] { return result_.load() != kNoResult; }, std::chrono::seconds(20));
    return result_.load();
  }

 protected:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<SheetBrowser>(TestBrowser::GetMessageMap())
                                      .OnMessage(kOpenSheet, &SheetBrowser::OnOpenSheet);
    return &map;
  }

 private:
  static constexpr UINT kOpenSheet = WM_APP + 2;
  LRESULT OnOpenSheet(WPARAM, LPARAM) {
    result_.store(open_(*this));
    return 0;
  }
  Open open_;
  std::atomic<INT_PTR> result_{kNoResult};
};

// The browser noting the property sheets it was asked to run; each ends
// with IDOK.
class SheetNotingBrowser : public TestBrowser {
 public:
  explicit SheetNotingBrowser(int mode = 0) : TestBrowser(mode) {}
  std::vector<BrowserSheet> sheets() const {
    std::lock_guard lock(mutex_);
    return sheets_;
  }

 protected:
  INT_PTR RunPropertySheet(BrowserSheet sheet) override {
    std::lock_guard lock(mutex_);
    sheets_.push_back(sheet);
    return IDOK;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<BrowserSheet> sheets_;
};

}  // namespace browser_fixture

// The browser run modally on a UI thread for the tests, with a message that
// runs a job of the test on the browser's own thread.
#pragma once

#include <functional>
#include <string>

#include "boxclient/browser/shared_library_dialog.h"
#include "boxclient/resources/boxlib_resources.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/message_map.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "tests/support/assert_ok.h"
#include "tests/support/ui_test_support.h"

namespace browser_fixture {

inline std::string Text(UINT id) {
  mfd::win32::Library language("QXLang.dll");
  return mfd::win32::LoadStringText(language.get(), id).value_or("");
}

struct Tables {
  Tables() {
    RegisterResourceTables(mfd::boxlib::DialogTable(), mfd::boxlib::MenuTable(),
                           mfd::boxlib::BitmapTable());
    RegisterResourceTables(MoreResourceTables{mfd::boxlib::AcceleratorTable(),
                                              mfd::boxlib::ToolBarTable(),
                                              mfd::boxlib::AnimationTable(), {}});
  }
};
inline const Tables kTables;

// The browser with one more message: a job run on the browser's thread.
class TestBrowser : public CSHLIBSharedLibrary {
 public:
  using Job = std::function<void(TestBrowser&)>;
  explicit TestBrowser(int mode) : CSHLIBSharedLibrary(mode, nullptr) {}

  // Runs `job` on the thread of the browser whose window is `window`.
  static void Run(HWND window, const Job& job) {
    ::SendMessage(window, kRunJob, 0, reinterpret_cast<LPARAM>(&job));
  }

 protected:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<TestBrowser>(CSHLIBSharedLibrary::GetMessageMap())
                                      .OnMessage(kRunJob, &TestBrowser::OnRunJob);
    return &map;
  }

 private:
  static constexpr UINT kRunJob = WM_APP + 1;
  LRESULT OnRunJob(WPARAM, LPARAM job) {
    (*reinterpret_cast<const Job*>(job))(*this);
    return 0;
  }
};

// Runs a browser of `mode` with `driver` on the test thread; answers its
// modal result.
inline INT_PTR RunBrowser(int mode, const std::function<void(HWND)>& driver) {
  TestBrowser browser(mode);
  return mfd::ui::test::RunUi<INT_PTR>([&] { return browser.DoModal(); }, [&] {
    auto window = mfd::ui::automation::WaitForDialog(mfd::boxlib::kBrowserTemplate);
    ASSERT_OK(window);
    driver(*window);
  });
}

}  // namespace browser_fixture

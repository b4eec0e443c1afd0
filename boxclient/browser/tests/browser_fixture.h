// The browser run modally on a UI thread for the tests, with the texts and
// resource tables it needs.
#pragma once

#include <functional>
#include <string>

#include "boxclient/browser/tests/browser_job.h"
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

// Runs a browser of `mode` with `driver` on the test thread; answers its
// modal result.
inline INT_PTR RunBrowser(int mode, const std::function<void(HWND)>& driver,
                          TestBrowser* given = nullptr) {
  TestBrowser own(mode);
  TestBrowser& browser = given != nullptr ? *given : own;
  return mfd::ui::test::RunUi<INT_PTR>([&] { return browser.DoModal(); }, [&] {
    auto window = mfd::ui::automation::WaitForDialog(mfd::boxlib::kBrowserTemplate);
    ASSERT_OK(window);
    driver(*window);
  });
}

}  // namespace browser_fixture

// The search settings dialog in a real window (the rendering backend on a
// virtual display, under a window manager), used as a person does: a range
// typed into the address controls, Tab to OK and Return, or Escape; the
// caller gets the typed range, or the one it gave.

#include <gtest/gtest.h>

#include <string>

#include "mgmthost3/dialogs/dialog_ids.h"
#include "mgmthost3/dialogs/discovery_settings_dlg.h"
#include "platform/ui/wx/tests/self_drawn_on_screen.h"
#include "tests/support/ui_test_support.h"

namespace mfd::mgmthost3 {
namespace {

namespace automation = mfd::ui::automation;
using mfd::test::PressKeys;
using mfd::test::WaitUntilActive;
using ui::wx::WaitForWidget;
using ui::wx::WidgetView;
using namespace ui::wx::test_support;  // NOLINT: the backend tests' helpers

class SearchSettingsOnScreen : public testing::Test {
 protected:
  void SetUp() override { UseVirtualDisplay(); }
};

TEST_F(SearchSettingsOnScreen, TypedRangeIsTheSearchRange) {
  const struct {
    const char* closing_key;
    INT_PTR answer;
    const char *from, *to;
  } cases[] = {
      {"Return", IDOK, "192.168.7.10", "192.168.7.90"},
      {"Escape", IDCANCEL, "10.1.2.1", "10.1.2.9"},  // the range given
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.closing_key);
    INT_PTR answer = 0;
    std::string from, to;
    ui::test::RunUi<int>(
        [&] {
          // A range given before (10.1.2.1 - 10.1.2.9), not the local subnet.
          CMvxDiscoveryCfgDlg dlg(1, 0, 1, 0, 1, 0, 1, 0, "255.255.255.0", "10.1.2.3", "10.1.2.1", "10.1.2.9");
          answer = dlg.DoModal();
          from = dlg.m_From;
          to = dlg.m_To;
          return 0;
        },
        [&] {
          auto dialog = automation::WaitForDialog(kDiscoveryCfgDialog);
          ASSERT_TRUE(dialog);
          ASSERT_TRUE(WaitUntilActive(Shown(*dialog).text));
          // The range the program set shows.
          for (int control : {kIdFrom, kIdTo}) ExpectDrawnOnScreen(*dialog, control);
          auto controls = Controls(*dialog, {kIdFrom, kIdTo, IDOK});
          TypeAddressAt(controls[kIdFrom].first, "192.168.7.10");
          TypeAddressAt(controls[kIdTo].first, "192.168.7.90");
          // Past the last field of To, Tab reaches OK.
          ASSERT_TRUE(PressKeys({"Tab"}));
          ASSERT_TRUE(WaitForWidget(controls[IDOK].first, [](const WidgetView& v) { return v.focused; }))
              << "Tab did not reach OK";
          ASSERT_TRUE(PressKeys({c.closing_key}));
        },
        std::chrono::seconds(20));
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(to, c.to);
  }
}

}  // namespace
}  // namespace mfd::mgmthost3

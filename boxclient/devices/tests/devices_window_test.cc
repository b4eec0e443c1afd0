// The device-selection and password dialogs in real windows (the rendering
// backend on a virtual display, under a window manager), clicked and typed
// into as a person does; the caller's result is read back.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/devices/device_dialog_resources.h"
#include "boxclient/devices/mfp_list_dialog.h"
#include "boxclient/devices/password_dialog.h"
#include "boxclient/lang_text.h"
#include "platform/ui/help.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "platform/win32/module.h"
#include "platform/win32/text.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_test_support.h"

namespace devices_window_test {

namespace automation = mfd::ui::automation;
using mfd::test::PressKeys;
using mfd::test::TypeText;
using mfd::test::WaitUntilActive;
using mfd::ui::wx::WaitForWidget;
using mfd::ui::wx::WidgetView;
using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers
using namespace std::chrono_literals;

// The order here is the order of the rows: the tests expect "Finance" as row 1 and click "Archive"
// as row 2.
const DeviceList kDevices = {
    {"Front desk", "10.0.0.1", "Vandrix v-KORALT3860", "Floor 1"},
    {"Finance", "10.0.0.2", "", ""},
    {"Archive", "10.0.0.3", "QV-3 C550", "Basement"},
};

class DevicesOnScreen : public testing::Test {
 protected:
  void SetUp() override {
    UseVirtualDisplay();
    RegisterResourceTables(DeviceDialogTable(), {}, DeviceBitmapTable());
  }

  // Runs `dialog` modally; `driver` gets it once it is the active window.
  static INT_PTR RunActive(UINT template_id, const std::function<INT_PTR()>& dialog,
                           const std::function<void(HWND)>& driver) {
    return mfd::ui::test::RunUi<INT_PTR>(dialog, [&] {
      auto hwnd = automation::WaitForDialog(template_id, 20s);
      // A failed ASSERT leaves only this lambda, not the test, so the test body still goes on to
      // compare the result.
      ASSERT_TRUE(hwnd);
      const WidgetView top = Shown(*hwnd);
      // Keys are sent to whatever window is active, not to a handle, so the driver must not start
      // before the dialog is in front.
      ASSERT_TRUE(WaitUntilActive(top.text)) << top.text;
      driver(*hwnd);
    }, 30s);
  }

  // RunActive for the password dialog of `back_end`.
  static INT_PTR RunPasswordDialog(CSHLIBBackEndData* back_end,
                                   const std::function<void(HWND)>& driver) {
    return RunActive(
        kPasswordDialog,
        [&] {
          // Without the third argument the dialog runs in stand-alone mode (0).
          CSHLIBPasswordDialog dialog(nullptr, back_end);
          return dialog.DoModal();
        },
        driver);
  }
};

TEST_F(DevicesOnScreen, AClickedRowAndReturnChooseTheDeviceAndEscapeKeepsIt) {
  struct Case {
    const char* reason;
    bool click_row;
    const char* key;
    INT_PTR result;
    const char* address;
  } const cases[] = {
      {"a row clicked, then Return", true, "Return", IDOK, "10.0.0.3"},
      {"Escape", false, "Escape", IDCANCEL, "10.0.0.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DeviceListTexts texts;
    // Matches row 1, which the dialog is expected to preselect; after Escape the same address must
    // still be here.
    texts.device_name = "Finance";
    texts.device_address = "10.0.0.2";
    const INT_PTR result = RunActive(
        kDeviceListDialog,
        [&] {
          CSHLIBMfpList dialog(nullptr, &kDevices, &texts);
          return dialog.DoModal();
        },
        [&](HWND dialog) {
          const HWND list = Controls(dialog, {kIdDeviceList})[kIdDeviceList].first;
          // Waits until the rows and the preselection are on the screen. A click before that could
          // land on an empty list, and the later wait for row 2 would not show a change from row
          // 1.
          ASSERT_TRUE(WaitForWidget(list, [](const WidgetView& v) {
            return v.items == std::vector<std::string>{"Front desk", "Finance", "Archive"} &&
                   v.selection == 1;
          })) << "the rows or the current device do not show";
          if (c.click_row) {
            // Row numbers start at 0, so this is "Archive". A negative x is taken as no point
            // found.
            const POINT at = ScreenPointOfRow(list, 2);
            ASSERT_GE(at.x, 0);
            ASSERT_TRUE(mfd::test::ClickAt(at.x, at.y));
            // Return takes the row selected at that moment, so the click must have worked before
            // the key is sent.
            ASSERT_TRUE(WaitForWidget(list, [](const WidgetView& v) { return v.selection == 2; }));
          }
          ASSERT_TRUE(PressKeys({c.key}));
        });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(texts.device_address, c.address);
  }
}

// Typed by a person, punctuation and letters beyond ASCII stay in the
// password as typed, and the device takes it on Return.
TEST_F(DevicesOnScreen, APasswordTypedReachesTheDeviceAsTyped) {
  const struct {
    DWORD box;
    const char* device_password;  // set on the device first, when not null
    const char* typed;
  } cases[] = {
      {2, "Ab-12.x/9", "Ab-12.x/9"},
      {4, nullptr, "Gr\xc3\xbc\xc3\x9f" "e"},  // the office device's own
  };
  mfd::test::BoxDevicePeer peer{{{"127.0.0.1", "office"}}};
  ASSERT_TRUE(peer.running());
  // The port is known only once the peer runs, and the variable must be set before the connection
  // is opened.
  setenv("BOX_SERVICE_PORT", std::to_string(peer.port()).c_str(), 1);
  CSHLIBBackEndData back_end;
  CSHLIBException error;
  // One connection serves both cases; between them only the selected box changes.
  ASSERT_EQ(back_end.OpenConnection("127.0.0.1", &error), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    if (c.device_password != nullptr) {
      // The password goes into the JSON text without escaping, so a case added here must not use a
      // quote or a backslash in it.
      ASSERT_TRUE(peer.Control("127.0.0.1", "password",
                               R"({"box": )" + std::to_string(c.box) + R"(, "password": ")" +
                                   c.device_password + R"("})"));
    }
    // Set before the dialog opens, because the password is checked for the box in the selection.
    back_end.selection().box = c.box;
    const INT_PTR result = RunPasswordDialog(&back_end, [&](HWND dialog) {
      const HWND edit = Controls(dialog, {kIdPasswordEdit}).at(kIdPasswordEdit).first;
      // Typed characters go to the focused control, so the edit must have the focus first.
      ASSERT_TRUE(WaitForWidget(edit, [](const WidgetView& v) { return v.focused; }));
      ASSERT_TRUE(TypeText(c.typed));
      const auto held = [&] {
        auto text = automation::GetText(dialog, kIdPasswordEdit);
        return text.ok() ? *text : std::string("<unreadable>");
      };
      // Typed keys arrive one by one. A Return sent too early would submit only the first part of
      // the password, so the edit must hold all of it first.
      ASSERT_TRUE(Eventually([&] { return held() == c.typed; }))
          << "the edit holds \"" << held() << "\"";
      ASSERT_TRUE(PressKeys({"Return"}));
    });
    EXPECT_EQ(result, IDOK);
    // The case holds UTF-8 while the selection keeps the ANSI form, hence the conversion; for the
    // plain ASCII password both are the same bytes.
    EXPECT_EQ(back_end.selection().password, mfd::win32::ToAnsi(c.typed));
  }
}

TEST_F(DevicesOnScreen, F1InThePasswordDialogAsksForHelp) {
  // Other tests put a help file beside the language library for a moment.
  const mfd::win32::Library language(kLangLibraryName);
  // Text 348 names the help file, so the library has to be loaded first. The lock lasts to the end
  // of the test, which keeps the file from appearing between F1 and the message box.
  const mfd::test::ProgramDirFileLock help_file_lock(LoadLangText(348, language.get()));
  // Not connected to a device: F1 and Escape do not check a password.
  CSHLIBBackEndData back_end;
  // Calls recorded earlier in the same process would otherwise be counted in the size checked
  // below.
  ClearRecordedHelpCalls();
  const INT_PTR result = RunPasswordDialog(&back_end, [&](HWND dialog) {
    const HWND edit = Controls(dialog, {kIdPasswordEdit}).at(kIdPasswordEdit).first;
    ASSERT_TRUE(WaitForWidget(edit, [](const WidgetView& v) { return v.focused; }));
    ASSERT_TRUE(PressKeys({"F1"}));
    // No help file is installed here: the viewer's stand-in says so.
    auto box = automation::AnswerMessageBox(IDOK, 20s);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, kHelpMissingCaption);
    // The message box had taken the activation; Escape must wait until the dialog has it back, or
    // it would not reach the dialog.
    ASSERT_TRUE(WaitUntilActive(Shown(dialog).text));
    ASSERT_TRUE(PressKeys({"Escape"}));
  });
  EXPECT_EQ(result, IDCANCEL);
  const std::vector<HelpCall> calls = RecordedHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].command, HH_HELP_CONTEXT);
  EXPECT_EQ(calls[0].data, 0x3000u);
}

}  // namespace devices_window_test

// The box password dialog against the simulated device: what typing leaves
// in the masked edit, what reaches the device, and how each answer of the device ends the dialog or
// keeps it open, with the message its parent gets.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <vector>
#include <optional>
#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/devices/device_dialog_resources.h"
#include "boxclient/devices/password_dialog.h"
#include "boxclient/lang_text.h"
#include "platform/ui/automation.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/help.h"
#include "platform/ui/message_map.h"
#include "platform/win32/folders.h"
#include "platform/win32/module.h"
#include "platform/win32/text.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/message_boxes.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_test_support.h"

namespace password_dialog_test {

namespace automation = mfd::ui::automation;
using namespace std::chrono_literals;

// The peer is set up under this loopback host and the back end connects to it, so both sides have
// to use the same name.
constexpr char kOffice[] = "127.0.0.1";
constexpr DWORD kProtectedBox = 2;
constexpr DWORD kOpenBox = 1;

// The browser's stand-in: counts the view notices the dialog sends it.
class NoticeCounter : public CWnd {
 public:
  // OnNotice stores the wparam before it raises the count, so a reader that sees the new count
  // also sees a wparam that has arrived.
  std::atomic<int> notices{0};
  std::atomic<WPARAM> last_wparam{0};

  // Messages without an entry here go on to the map of CWnd, which is passed as the base. The
  // static map is built once, at the first call.
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<NoticeCounter>(CWnd::GetMessageMap())
                                      .OnMessage(WM_SHLIB_VIEW_NOTIFY, &NoticeCounter::OnNotice);
    return &map;
  }

 private:
  LRESULT OnNotice(WPARAM wparam, LPARAM) {
    last_wparam = wparam;
    ++notices;
    return 0;
  }
};

// What one run of the dialog left behind. The starting result of -7 equals none of the results the
// tests expect (IDOK, IDCANCEL and 3).
struct Outcome {
  INT_PTR result = -7;
  int notices = 0;
  WPARAM notice_wparam = 0;
};

// Gives each test its own simulated device and a back end already connected to it. The password
// "before" is a marker: if it is still in the selection after a run, the dialog stored nothing.
class PasswordDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterResourceTables(DeviceDialogTable(), {}, DeviceBitmapTable());
    ASSERT_NE(language_, nullptr);
    ASSERT_TRUE(peer_.running());
    // The port is taken from the running peer and has to be in the environment before the
    // connection is opened.
    setenv("BOX_SERVICE_PORT", std::to_string(peer_.port()).c_str(), 1);
    CSHLIBException error;
    ASSERT_EQ(back_end_.OpenConnection(kOffice, &error), 1) << error.GetCode();
    back_end_.selection().box = kProtectedBox;
    back_end_.selection().password = "before";
  }
  void TearDown() override { FreeLibrary(language_); }

  std::string Text(UINT id) const { return LoadLangText(id, language_); }

  // Runs the dialog under a parent window while `drive` works it.
  Outcome Run(const std::function<void(HWND)>& drive, int browser_mode = 0) {
    // The first function owns the windows and blocks in DoModal until the dialog ends; the second
    // waits for the dialog to appear and works it meanwhile. `drive` therefore has to end the
    // dialog, by a button or by an answer that closes it.
    Outcome outcome;
    outcome.result = mfd::ui::test::RunUi<INT_PTR>(
        [&] {
          NoticeCounter parent;
          EXPECT_TRUE(parent.CreateEx(0, "BrowserStandIn", "Browser", WS_OVERLAPPEDWINDOW,
                                      RECT{0, 0, 400, 300}, nullptr, 0));
          CSHLIBPasswordDialog dialog(&parent, &back_end_, browser_mode);
          const INT_PTR result = dialog.DoModal();
          // The counters are copied out here because the parent is a local of this function and is
          // gone once it returns.
          outcome.notices = parent.notices;
          outcome.notice_wparam = parent.last_wparam;
          parent.DestroyWindow();
          return result;
        },
        [&] {
          auto hwnd = automation::WaitForDialog(kPasswordDialog, 10s);
          ASSERT_OK(hwnd);
          drive(*hwnd);
        },
        30s);
    return outcome;
  }

  HMODULE language_ = LoadLibrary(kLangLibraryName);
  // Declared before back_end_ and so destroyed after it: the peer is still there while the back
  // end is torn down.
  mfd::test::BoxDevicePeer peer_{{{kOffice, "office"}}};
  CSHLIBBackEndData back_end_;
};

// A state that cannot be read counts as disabled.
bool OkEnabled(HWND hwnd) {
  auto enabled = automation::IsEnabled(hwnd, IDOK);
  return enabled.ok() && *enabled;
}

// The substitute equals no text the tests expect, so a failed read shows up as a mismatch and is
// not taken for an empty edit.
std::string EditText(HWND hwnd) {
  auto text = automation::GetText(hwnd, kIdPasswordEdit);
  return text.ok() ? *text : "<unreadable>";
}

TEST_F(PasswordDialogTest, TypingKeepsEveryCharacterAndStopsAtTen) {
  const Outcome outcome = Run([&](HWND hwnd) {
    EXPECT_OK(automation::OnWindowThread(hwnd, [](CWnd& dialog) {
      EXPECT_NE(dialog.GetDlgItem(kIdPasswordEdit)->GetStyle() & ES_PASSWORD, 0u) << "masked";
    }));
    auto title = automation::GetWindowText(hwnd);
    ASSERT_OK(title);
    EXPECT_EQ(*title, Text(107));
    EXPECT_FALSE(OkEnabled(hwnd)) << "OK starts disabled";
    // The steps build on each other within one dialog: `left` is the whole text of the edit after
    // the step, not just what the step added.
    struct Step {
      bool paste;  // the whole text at once, else typed key by key
      const char* text;
      const char* left;
    } const steps[] = {
        {true, "ab.x", "ab.x"},
        {false, "-/ ", "ab.x-/ "},
        {false, "\xc3\xbc", "ab.x-/ \xc3\xbc"},
        {false, "hijk", "ab.x-/ \xc3\xbchi"},  // ten characters at most
    };
    // The edit holds 4, 7 and 8 characters after the first three steps, so of "hijk" only h and i
    // still fit. The letter \xc3\xbc is two bytes but counts as one character: the final ten
    // characters are eleven bytes long.
    for (const Step& step : steps) {
      SCOPED_TRACE(step.text);
      if (step.paste) {
        EXPECT_OK(automation::SetText(hwnd, kIdPasswordEdit, step.text));
      } else {
        EXPECT_OK(automation::TypeText(hwnd, kIdPasswordEdit, step.text));
      }
      EXPECT_EQ(EditText(hwnd), step.left);
      EXPECT_TRUE(OkEnabled(hwnd));
    }
    EXPECT_OK(automation::Click(hwnd, IDCANCEL));
  });
  EXPECT_EQ(outcome.result, IDCANCEL);
  EXPECT_EQ(back_end_.selection().password, "before");
  EXPECT_EQ(outcome.notices, 0);
}

// The device compares the password it got with its own: each typed one
// that it accepts arrived as typed (punctuation, letters beyond ASCII in
// the process's code page, and every printable ASCII character).
TEST_F(PasswordDialogTest, PasswordsReachTheDeviceAsTyped) {
  // The second literal is split before its last letter because a hex escape takes in every hex
  // digit that follows, and "e" is one.
  std::vector<std::string> passwords = {"Ab-12.x/9", "Gr\xc3\xbc\xc3\x9f" "e", "\xc3\x84\xc3\xb6 %+&=?#"};
  std::string printable;
  for (char c = ' '; c <= '~'; ++c) printable += c;
  // The edit takes ten characters at most, so the 95 printable ones are cut into ten passwords:
  // nine of ten characters and a last one of five, where substr stops at the end of the string.
  for (std::size_t at = 0; at < printable.size(); at += 10) passwords.push_back(printable.substr(at, 10));
  for (const std::string& password : passwords) {
    SCOPED_TRACE(password);
    // The device's own password is changed before the dialog opens, so that IDOK proves a match.
    // The JSON library escapes the quote and the backslash that the printable pieces contain.
    ASSERT_TRUE(peer_.Control(kOffice, "password",
                              nlohmann::json{{"box", kProtectedBox}, {"password", password}}.dump()));
    back_end_.selection().password = "before";
    const Outcome outcome = Run([&](HWND hwnd) {
      EXPECT_OK(automation::TypeText(hwnd, kIdPasswordEdit, password));
      EXPECT_EQ(EditText(hwnd), password);
      ASSERT_TRUE(OkEnabled(hwnd));
      EXPECT_OK(automation::Click(hwnd, IDOK));
      // A refusal keeps the dialog open with its message.
      if (!automation::WaitForWindowGone(hwnd, 20s).ok()) {
        auto refused = automation::AnswerMessageBox(IDOK);
        ADD_FAILURE() << "refused: " << (refused.ok() ? refused->text : "no message");
        EXPECT_OK(automation::Click(hwnd, IDCANCEL));
      }
    });
    EXPECT_EQ(outcome.result, IDOK);
    // The test types and reads UTF-8, while the selection keeps the password in the process's code
    // page, hence the conversion.
    EXPECT_EQ(back_end_.selection().password, mfd::win32::ToAnsi(password));
  }
}

TEST_F(PasswordDialogTest, TheDevicesAnswerDecides) {
  struct Case {
    const char* reason;
    DWORD box;
    const char* password;  // typed; "" empties the edit after a letter
    std::optional<DWORD> fault;  // the device's answer to the box request
    INT_PTR result;
    std::optional<UINT> box_text;  // the message shown, by the code's text
    int notices;
    const char* selection_password;
  } const cases[] = {
      {"the right password", kProtectedBox, "secret", std::nullopt, IDOK, std::nullopt, 0,
       "secret"},
      {"an empty password on an open box is checked and taken", kOpenBox, "", std::nullopt,
       IDOK, std::nullopt, 0, ""},
      {"a wrong password keeps the dialog open and tells no one", kProtectedBox, "wrong",
       std::nullopt, IDCANCEL, 52u, 0, "before"},
      {"an empty password on a protected box is refused by the device", kProtectedBox, "",
       std::nullopt, IDCANCEL, 52u, 0, "before"},
      {"1460 ends the dialog with 3", kProtectedBox, "secret", 1460u, 3, 319u, 1, "before"},
      {"another fatal code keeps it open and tells the browser", kProtectedBox, "secret", 1225u,
       IDCANCEL, 317u, 1, "before"},
  };
  // Traces on: no password may reach them.
  setenv("TRACE", "1", 1);
  // One capture spans all the cases, so the search after the loop covers accepted, refused and
  // failed attempts alike.
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // The back end outlives each dialog, and an accepted password stays in its selection: without
    // this reset the second case would start with "secret".
    back_end_.selection().box = c.box;
    back_end_.selection().password = "before";
    if (c.fault) {
      // The fault is set before the dialog opens, so that it is in place when OK sends the box
      // request.
      ASSERT_TRUE(peer_.Control(kOffice, "fault",
                                R"({"operation": "box", "count": 1, "code": )" +
                                    std::to_string(*c.fault) + "}"));
    }
    // IDCANCEL in the table means that the device's answer did not end the dialog: the result then
    // comes from the test's own click on Cancel below. With 1460 the dialog ends by itself with 3,
    // and there is nothing left to click.
    const bool stays_open = c.result == IDCANCEL;
    const Outcome outcome = Run([&](HWND hwnd) {
      if (*c.password == '\0') {
        // Emptied again: a change without a refused character enables OK.
        EXPECT_OK(automation::TypeText(hwnd, kIdPasswordEdit, "a"));
        EXPECT_OK(automation::SetText(hwnd, kIdPasswordEdit, ""));
      } else {
        EXPECT_OK(automation::TypeText(hwnd, kIdPasswordEdit, c.password));
      }
      ASSERT_TRUE(OkEnabled(hwnd));
      EXPECT_OK(automation::Click(hwnd, IDOK));
      if (c.box_text) {
        // The message has to be answered first: the checks of the emptied edit below concern the
        // dialog after its box has closed.
        auto box = automation::AnswerMessageBox(IDOK, 20s);
        ASSERT_OK(box);
        EXPECT_EQ(box->text, Text(*c.box_text));
        EXPECT_EQ(box->caption, Text(355));
      }
      if (stays_open) {
        EXPECT_EQ(EditText(hwnd), "") << "the edit is emptied";
        EXPECT_FALSE(OkEnabled(hwnd));
        EXPECT_OK(automation::Click(hwnd, IDCANCEL));
      }
    });
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.notices, c.notices);
    // Without a notice the wparam keeps its initial 0, so it is compared only where one is
    // expected.
    if (c.notices > 0) {
      EXPECT_EQ(outcome.notice_wparam, 3u);
    }
    EXPECT_EQ(back_end_.selection().password, c.selection_password);
  }
  // Fetching the text also ends the capture, so later output reaches stderr again.
  const std::string traces = testing::internal::GetCapturedStderr();
  unsetenv("TRACE");
  // These are the two nonempty passwords that the cases type.
  for (const char* password : {"secret", "wrong"}) {
    EXPECT_EQ(traces.find(password), std::string::npos) << password << " traced:\n" << traces;
  }
}

TEST_F(PasswordDialogTest, F1OpensTheHelpOfTheBrowsersMode) {
  // Other tests put a help file beside the language library for a moment.
  const mfd::test::ProgramDirFileLock help_file_lock(Text(348));
  char windows[4096] = {};
  GetWindowsDirectory(windows, sizeof windows);
  char language_path[4096] = {};
  GetModuleFileName(language_, language_path, sizeof language_path);
  const std::string beside_language =
      std::filesystem::path(language_path).parent_path().string() + "/" + Text(348);
  // Mode 1 expects the help file under the Windows folder, mode 0 beside the language library,
  // wherever that was loaded from.
  const struct {
    int mode;
    std::string file;
  } cases[] = {
      {1, std::string(windows) + "/twain_32/qsrscan/" + Text(348)},
      {0, beside_language},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // The test expects exactly one call per run, so the calls of the case before must not be
    // counted again.
    ClearRecordedHelpCalls();
    Run(
        [&](HWND hwnd) {
          EXPECT_OK(automation::PressKey(hwnd, kIdPasswordEdit, VK_F1));
          // No help file is installed here: the dialog's own box says so.
          auto shown = automation::WaitForMessageBox(20s);
          ASSERT_OK(shown);
          // The box was only waited for, not answered, because its owner has to be checked while
          // it is still open.
          EXPECT_TRUE(mfd::test::BoxOwnedBy(shown->hwnd, hwnd));
          EXPECT_NE(shown->text.find(c.file), std::string::npos) << shown->text;
          auto box = automation::AnswerMessageBox(IDOK, 20s);
          ASSERT_OK(box);
          EXPECT_EQ(box->caption, kHelpMissingCaption);
          EXPECT_OK(automation::Click(hwnd, IDCANCEL));
        },
        c.mode);
    const std::vector<HelpCall> calls = RecordedHelpCalls();
    // An assertion rather than an expectation, because the lines below index the first call.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, c.file);
    EXPECT_EQ(calls[0].command, HH_HELP_CONTEXT);
    EXPECT_EQ(calls[0].data, 0x3000u);
  }
}

}  // namespace password_dialog_test

// _IsQuimbarellUser@20 and _IsQuimbarellUser16@20 as drivers call them,
// against the device login service of tests/peers, the dialog driven
// through the automation interface.

#include <gtest/gtest.h>

#include <string>

#include "platform/registry/registry.h"
#include "platform/ui/automation.h"
#include "platform/win32/module.h"
#include "printassist/login_dialog.h"
#include "printassist/printassist.h"
#include "printassist/tests/printers_fixture.h"
#include "tests/peers/devicelogin/device_login_server.h"
#include "tests/support/ui_test_support.h"

namespace mfd::printassist {
namespace {

namespace automation = mfd::ui::automation;
using mfd::test::DeviceLoginServer;
using Answer = DeviceLoginServer::Answer;

// One reply wraps the value in an outer element and the other does not; the login has to
// understand both forms.
constexpr char kAccepted[] = "<Reply><ReturnValue>1</ReturnValue></Reply>";
constexpr char kRefused[] = "<ReturnValue>0</ReturnValue>";
// Nothing listens on the login port there (the service's own addresses
// end in .1).
constexpr char kClosedAddress[] = "127.0.1.9";

// Starts the login service and installs one printer that leads to it and one whose device refuses
// connections. Run then calls the export while a test works the dialog, and the outputs stay in
// the fixture. They begin as "untouched", so a test can tell a buffer that was left alone from one
// that was filled.
class LoginExportsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library_) << win32::LastLoadError();
    // This comes before the printers are installed, since the first of them is given the address
    // of the running service.
    ASSERT_TRUE(server_.running());
    test::InstallTcpPrinter("Login Printer", server_.address());
    test::InstallTcpPrinter("Closed Printer", kClosedAddress);
    login_ = library_.Get<PFN_IsQuimbarellUser>("_IsQuimbarellUser@20");
    login16_ = library_.Get<PFN_IsQuimbarellUser16>("_IsQuimbarellUser16@20");
    ASSERT_NE(login_, nullptr);
    ASSERT_NE(login16_, nullptr);
  }

  // Runs the export for `printer` with `mode` while `driver` works the
  // dialog; the outputs land in user_ and password_.
  int Run(const char* printer, int mode, std::function<void(HWND)> driver) {
    // The export blocks in its dialog while the second callable drives it. The 20 seconds must
    // stay above the 15 that PressExpectingMessage may spend waiting for one message.
    return ui::test::RunUi<int>(
        [&] { return login_(user_, password_, const_cast<char*>(printer), nullptr, mode); },
        [&] {
          Result<HWND> dialog = automation::WaitForDialog(kDeviceLoginDialog);
          ASSERT_OK(dialog);
          driver(*dialog);
        },
        std::chrono::seconds(20));
  }

  // Setting the text replaces what was there, so a test can call this again on the same dialog
  // after a refused entry.
  static void Type(HWND dialog, const char* user, const char* password) {
    EXPECT_OK(automation::SetText(dialog, kIdLoginUser, user));
    EXPECT_OK(automation::SetText(dialog, kIdLoginPassword, password));
  }

  // Presses the login button and expects message `text` (then answered).
  static void PressExpectingMessage(HWND dialog, const std::string& text) {
    EXPECT_OK(automation::Click(dialog, kIdLoginButton));
    // The wait is long because a device that does not answer brings up its message only once the
    // login has given up on it.
    Result<automation::MessageBoxInfo> box = automation::WaitForMessageBox(std::chrono::seconds(15));
    ASSERT_OK(box);
    EXPECT_EQ(box->text, text);
    EXPECT_EQ(box->caption, "VANDRIX v-KORALT620-940");
    // The message has to be answered before the test goes on: while it is open, the dialog behind
    // it cannot be used.
    EXPECT_OK(automation::AnswerMessageBox(IDOK));
  }

  win32::Library library_{"printassist.dll"};
  DeviceLoginServer server_;
  PFN_IsQuimbarellUser login_ = nullptr;
  PFN_IsQuimbarellUser16 login16_ = nullptr;
  char user_[PRINTASSIST_LOGIN_TEXT_SIZE] = "untouched";
  char password_[PRINTASSIST_LOGIN_TEXT_SIZE] = "untouched";
};

TEST_F(LoginExportsTest, AcceptedLoginSendsTheExactBytesAndFillsTheOutputs) {
  // The answer is set before the dialog opens, as the service needs it by the time the button is
  // pressed.
  server_.AnswerWith(Answer::kReply, kAccepted);
  const int result = Run("Login Printer", 0, [&](HWND dialog) {
    Type(dialog, "abcdefghi", "secret");
    EXPECT_OK(automation::Click(dialog, kIdLoginButton));
  });
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(user_, "abcdefghi");
  EXPECT_STREQ(password_, "secret");
  // The count is asserted, not just expected, because the next line reads the first element.
  ASSERT_EQ(server_.exchanges().size(), 1u);
  const DeviceLoginServer::Exchange exchange = server_.exchanges()[0];
  EXPECT_TRUE(exchange.well_formed);
  EXPECT_EQ(exchange.prefix, "00000089");
  EXPECT_EQ(exchange.request,
            "<Request>ValidateUser</Request><UserName>abcdefghi</UserName>"
            "<Password>secret</Password>");
}

TEST_F(LoginExportsTest, RefusalKeepsTheDialogAndTheNextPressAsksAgain) {
  server_.AnswerWith(Answer::kReply, kRefused);
  const int result = Run("Login Printer", 2, [&](HWND dialog) {
    Type(dialog, "admin", "a<b&c");
    PressExpectingMessage(dialog, "Please log in as an 'Administrator' to access this folder.");
    // Reading the title shows that the dialog outlived the refusal.
    Result<std::string> title = automation::GetWindowText(dialog);
    ASSERT_OK(title);
    EXPECT_EQ(*title, "VantglideComposer Login");
    // Split over two segments, and "1" inside other text.
    server_.AnswerWith(Answer::kSplitReply, kAccepted);
    // Nothing is typed again: the edits keep their text after the refusal, so the second request
    // must equal the first.
    EXPECT_OK(automation::Click(dialog, kIdLoginButton));
  });
  EXPECT_EQ(result, 1);
  ASSERT_EQ(server_.exchanges().size(), 2u);
  for (const auto& exchange : server_.exchanges()) {
    EXPECT_EQ(exchange.request,
              "<Request>ValidateUserPriveledge</Request><UserName>admin</UserName>"
              "<Password>a&lt;b&amp;c</Password>");
  }
  // The escaping is only for the request: a<b&c goes out as a&lt;b&amp;c, but the output buffer
  // holds the plain text.
  EXPECT_STREQ(password_, "a<b&c") << "the caller gets what the user typed";
}

TEST_F(LoginExportsTest, UnansweredLoginsTellTheUserAndStay) {
  server_.AnswerWith(Answer::kSilent, "");
  const int result = Run("Login Printer", 0, [&](HWND dialog) {
    Type(dialog, "user", "pw");
    PressExpectingMessage(dialog, "The XJ3040 device is not responding.");
    EXPECT_OK(automation::Click(dialog, IDCANCEL));
  });
  EXPECT_EQ(result, 0);
  EXPECT_STREQ(user_, "untouched");

  // Here the connection itself fails instead of the reply staying away. The user is told the same,
  // and the dialog again stays until Cancel.
  const int closed = Run("Closed Printer", 0, [&](HWND dialog) {
    Type(dialog, "user", "pw");
    PressExpectingMessage(dialog, "The XJ3040 device is not responding.");
    EXPECT_OK(automation::Click(dialog, IDCANCEL));
  });
  EXPECT_EQ(closed, 0);
}

TEST_F(LoginExportsTest, EmptyUserAndEnterSendNothing) {
  // The service would accept any login, so a request sent by mistake would show up both as an
  // exchange and as result 1.
  server_.AnswerWith(Answer::kReply, kAccepted);
  const int result = Run("Login Printer", 0, [&](HWND dialog) {
    Type(dialog, "", "pw");
    PressExpectingMessage(dialog, "Please enter a valid username.");
    Type(dialog, "user", "pw");
    // The edits now hold a valid name and password, so it is the key that must not log in, not a
    // missing entry that stops it.
    for (int edit : {kIdLoginUser, kIdLoginPassword}) {
      EXPECT_OK(automation::PressKey(dialog, edit, VK_RETURN));
    }
    // Enter does not close the dialog.
    EXPECT_OK(automation::GetWindowText(dialog));
    EXPECT_OK(automation::Click(dialog, IDCANCEL));
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(server_.exchanges().empty());
}

// A device known only by an IPX address: no IPX socket opens here.
TEST_F(LoginExportsTest, IpxDeviceEndsAtTheSocket) {
  // This must come before the cache entry is written, because the import first removes the
  // Software key of the local machine, under which the cache lies.
  test::InstallPrinters();
  registry::Key cache = registry::Key::Create(
      HKEY_LOCAL_MACHINE,
      "Software\\Corvantis-vesk\\Corvantis-vesk Client\\QV-DocMon\\PrinterDiscovery");
  // The entry is named after the port of Host Printer. That port has an empty IP address and a
  // host name that does not resolve, which leaves this network and node number as the address.
  ASSERT_EQ(cache.SetString("MFP_Room4", "00001234:0080C7112233"), ERROR_SUCCESS);
  const int result = Run("Host Printer", 0, [&](HWND dialog) {
    Type(dialog, "user", "pw");
    EXPECT_OK(automation::Click(dialog, kIdLoginButton));
    // PressExpectingMessage cannot be used here, as this message has its own caption, ERROR,
    // instead of the one the login messages carry.
    Result<automation::MessageBoxInfo> box = automation::WaitForMessageBox();
    ASSERT_OK(box);
    EXPECT_EQ(box->text, "ERROR on socket()");
    EXPECT_EQ(box->caption, "ERROR");
    EXPECT_OK(automation::AnswerMessageBox(IDOK));
    EXPECT_OK(automation::Click(dialog, IDCANCEL));
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(server_.exchanges().empty());
}

TEST_F(LoginExportsTest, PrinterWithoutDevice) {
  char printer[] = "No Such Printer";
  // The call is made directly, without a driver, because no window may appear. Result 1 therefore
  // does not prove that the buffers were filled.
  EXPECT_EQ(login_(user_, password_, printer, nullptr, 0), 1) << "nothing shown, the driver goes on";
  EXPECT_STREQ(user_, "untouched");
  EXPECT_STREQ(password_, "untouched");
  int mode = 0;
  // The 16 variant takes the mode through a pointer and treats the same printer differently: it
  // shows a message and returns 0, so this call does need a driver.
  const int result = ui::test::RunUi<int>(
      [&] { return login16_(user_, password_, printer, nullptr, &mode); },
      [&] {
        Result<automation::MessageBoxInfo> box = automation::WaitForMessageBox();
        ASSERT_OK(box);
        EXPECT_EQ(box->text, "Could not get printer name.");
        EXPECT_EQ(box->caption, "Error");
        EXPECT_OK(automation::AnswerMessageBox(IDOK));
      });
  EXPECT_EQ(result, 0);
  EXPECT_STREQ(user_, "untouched");
}

}  // namespace
}  // namespace mfd::printassist

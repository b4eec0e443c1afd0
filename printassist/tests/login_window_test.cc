// The device login dialog in a real window, used as a person does: a user
// name and a password typed, Tab to the login button, Return; or Escape.
// The device's login service is the test peer.

#include <gtest/gtest.h>

#include <string>

#include "printassist/login_dialog.h"
#include "printassist/printassist.h"
#include "printassist/tests/printers_fixture.h"
#include "printassist/tests/window_fixture.h"
#include "tests/peers/devicelogin/device_login_server.h"

namespace mfd::printassist {
namespace {

using mfd::test::DeviceLoginServer;
using mfd::test::PressKeys;
using mfd::test::TypeText;
using test::WindowTest;

constexpr char kAccepted[] = "<Reply><ReturnValue>1</ReturnValue></Reply>";

struct LoginCase {
  const char* name;
  const char* user;
  const char* password;
  // After the password: Return (which must not log in), Tab to the login
  // button and Return; or Escape.
  bool log_in;
  int result;
  const char* user_out;  // what the caller's buffers hold
  const char* password_out;
  std::size_t exchanges;
};

TEST_F(WindowTest, LoginGivesTheCallerWhatWasTyped) {
  DeviceLoginServer server;
  ASSERT_TRUE(server.running());
  server.AnswerWith(DeviceLoginServer::Answer::kReply, kAccepted);
  test::InstallTcpPrinter("Login Printer", server.address());
  auto login = Get<PFN_IsQuimbarellUser>("_IsQuimbarellUser@20");
  ASSERT_NE(login, nullptr);

  const LoginCase cases[] = {
      {"accepted", "clerk", "s3cret!", true, 1, "clerk", "s3cret!", 1},
      {"escaped", "clerk", "abc", false, 0, "untouched", "untouched", 0},
  };
  for (const LoginCase& c : cases) {
    SCOPED_TRACE(c.name);
    char user[PRINTASSIST_LOGIN_TEXT_SIZE] = "untouched";
    char password[PRINTASSIST_LOGIN_TEXT_SIZE] = "untouched";
    char printer[] = "Login Printer";
    const std::size_t before = server.exchanges().size();
    const int result = test::RunOnScreen([&] { return login(user, password, printer, nullptr, 0); }, [&] {
      const HWND dialog = test::WaitForActiveDialog(kDeviceLoginDialog);
      ASSERT_NE(dialog, nullptr);
      const HWND user_edit = test::ControlOf(dialog, kIdLoginUser);
      const HWND password_edit = test::ControlOf(dialog, kIdLoginPassword);
      ASSERT_TRUE(test::WaitForFocus(user_edit)) << "the user name has no focus";
      ASSERT_TRUE(TypeText(c.user));
      ASSERT_TRUE(PressKeys({"Tab"}));
      ASSERT_TRUE(test::WaitForFocus(password_edit)) << "Tab did not reach the password";
      ASSERT_TRUE(TypeText(c.password));
      if (!c.log_in) {
        ASSERT_TRUE(PressKeys({"Escape"}));
        return;
      }
      ASSERT_TRUE(PressKeys({"Return", "Tab"}));
      ASSERT_TRUE(test::WaitForFocus(test::ControlOf(dialog, kIdLoginButton))) << "Tab did not reach the button";
      ASSERT_TRUE(PressKeys({"Return"}));
    });
    EXPECT_EQ(result, c.result);
    EXPECT_STREQ(user, c.user_out);
    EXPECT_STREQ(password, c.password_out);
    // Return in the password edit sent nothing: the one exchange is the
    // button's.
    EXPECT_EQ(server.exchanges().size() - before, c.exchanges);
  }
}

}  // namespace
}  // namespace mfd::printassist

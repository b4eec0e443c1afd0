// The library's state that only one thread may use: a use from a second
// thread ends the process naming what it touched (checks on: the sanitizer
// builds).

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <thread>

#include "boxclient/autodownload/ad_settings.h"
#include "boxclient/autodownload/auto_download.h"
#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/selection.h"
#include "platform/win32/thread_checker.h"

namespace thread_rules_test {
namespace {

struct Case {
  const char* name;
  std::function<void()> touch;
  const char* message;
};

TEST(ThreadRulesDeathTest, TheStateOfOneThreadIsCaughtOnAnother) {
  if (!mfd::win32::kThreadChecksOn) GTEST_SKIP() << "checks are compiled out with NDEBUG";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Case cases[] = {
      {"selection", [] { TheSelection().page_total = 1; }, "TheSelection\\(\\) belongs to sequence"},
      {"settings", [] { ADSettings().pollMinutes = 5; }, "ADSettings\\(\\) belongs to sequence"},
      {"current collection", [] { TheBackEnd().ReleaseCurrentCollection(); },
       "the back end's current collection belongs to sequence"},
      {"browser state", [] { TheBrowserState().sort_column = 1; },
       "TheBrowserState\\(\\) belongs to sequence"},
      {"device list", [] { TheDeviceList().clear(); }, "TheDeviceList\\(\\) belongs to sequence"},
      {"automatic-download engine", [] { GetAutoDownload(); },
       "TheEngine\\(\\) belongs to sequence"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    EXPECT_DEATH(
        {
          one.touch();
          std::thread(one.touch).join();
        },
        one.message);
  }
}

// What the page fetch leaves, and the back end itself, are for any thread.
// In a process of its own: the back end keeps the language library loaded,
// which a test of the error record expects absent, whatever the order.
TEST(ThreadRules, TheFetchOutcomeAndTheBackEndServeEveryThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TheFetchOutcome().connection_lost = false;
        bool lost = true;
        std::thread([&] {
          lost = TheFetchOutcome().connection_lost;
          TheBackEnd().shrink_override();
        }).join();
        std::exit(lost ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

// The pictures are drawn once and only read: any thread loads them.
TEST(ThreadRules, ThePicturesServeEveryThread) {
  const void* first = mfd::boxlib::BitmapTable().front().pixels;
  const void* seen = nullptr;
  std::thread([&] { seen = mfd::boxlib::BitmapTable().front().pixels; }).join();
  EXPECT_EQ(seen, first);
}

}  // namespace
}  // namespace thread_rules_test

// The library's state that only one thread may use: a use from a second
// thread ends the process naming what it touched (checks on: the sanitizer
// builds).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "boxclient/autodownload/ad_settings.h"
#include "boxclient/autodownload/auto_download.h"
#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_thread_scope.h"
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

// A scope opened on a second thread while the browser's scope is open on
// the first: the overlap is caught where it begins, naming the first state
// it would have taken over.
TEST(ThreadRulesDeathTest, AScopeOnAnotherThreadWhileTheBrowserRunsIsCaught) {
  if (!mfd::win32::kThreadChecksOn) GTEST_SKIP() << "checks are compiled out with NDEBUG";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        const BrowserThreadScope browser;
        std::thread([] { const BrowserThreadScope overlap; }).join();
      },
      "thread check failed: TheBrowserState\\(\\) belongs to sequence");
}

// Whether each of the six checks lets a thread that opened no scope in.
// Names `moment` on standard error and answers false unless all answer
// `valid`.
bool AThirdThreadIsLetIn(const char* moment, bool valid) {
  std::vector<bool> answers;
  std::thread([&] {
    for (mfd::win32::ThreadChecker* check :
         {&BrowserStateThread(), &SelectionThread(), &ADSettingsThread(), &DeviceListThread(),
          &EngineThread(), &TheBackEnd().browser_thread()}) {
      answers.push_back(check->CalledOnValidThread());
    }
  }).join();
  if (answers == std::vector<bool>(BrowserThreadScope::kCheckCount, valid)) return true;
  std::fprintf(stderr, "%s: a third thread was %s\n", moment, valid ? "kept out" : "let in");
  return false;
}

// With NDEBUG the overlap goes unreported, but it neither takes the checks
// over nor frees them: they stay with the browser's thread, and a scope
// nested on that thread leaves them too. In a process of its own, so that
// the checks start unbound whatever ran before.
TEST(ThreadRules, AnOverlapOrANestedScopeLeavesTheChecksWithTheBrowser) {
  if (mfd::win32::kThreadChecksOn) GTEST_SKIP() << "with checks on the overlap ends the process";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool kept = true;
        {
          const BrowserThreadScope browser;
          std::thread([] { const BrowserThreadScope overlap; }).join();
          kept &= AThirdThreadIsLetIn("after the overlap", false);
          { const BrowserThreadScope nested; }
          kept &= AThirdThreadIsLetIn("after the nested scope", false);
        }
        kept &= AThirdThreadIsLetIn("after the browser's end", true);
        std::exit(kept ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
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

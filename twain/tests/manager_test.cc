// The manager TWAIN_32 with the real source: applications and their Ids,
// opening sources from files, routing, the notification queue.

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstring>
#include <filesystem>
#include <thread>

#include "twain/tests/twain_fixture.h"

namespace manager_test {

using mfd::test::TwainHost;
using twain_fixture::SourcePath;

TEST(TwainManager, GivesEachApplicationItsOwnId) {
  TwainHost first;
  TwainHost second;
  ASSERT_TRUE(first.manager_open());
  ASSERT_TRUE(second.manager_open());
  EXPECT_NE(+first.application().Id, 0u);
  EXPECT_NE(+second.application().Id, 0u);
  EXPECT_NE(+first.application().Id, +second.application().Id);
}

TEST(TwainManager, ClosingTwiceOrWithASourceOpenIsASequenceError) {
  TwainHost host;
  ASSERT_TRUE(host.manager_open());
  ASSERT_EQ(host.OpenSource(SourcePath()), TWRC_SUCCESS);
  DSMENTRYPROC entry = mfd::win32::Library("TWAIN_32.DLL").Get<DSMENTRYPROC>("DSM_Entry");
  ASSERT_NE(entry, nullptr);
  TW_IDENTITY application = host.application();
  EXPECT_EQ(entry(&application, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr),
            TWRC_FAILURE);
  EXPECT_EQ(host.ManagerCondition(), TWCC_SEQERROR);
  // An application the manager never opened.
  TW_IDENTITY stranger{};
  stranger.Id = 0x7fffffff;
  EXPECT_EQ(entry(&stranger, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_FAILURE);
  EXPECT_EQ(host.ManagerCondition(), TWCC_SEQERROR);
}

TEST(TwainManager, RefusesFilesThatAreNoSource) {
  const std::filesystem::path folder = std::filesystem::path(SourcePath()).parent_path();
  const struct {
    const char* what;
    std::string path;
  } rows[] = {
      {"no such file", (folder / "missing.ds").string()},
      // A library without DS_Entry.
      {"language library", (folder / "QXLang.ds").string()},
      {"a folder", folder.string()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TwainHost host;
    ASSERT_TRUE(host.manager_open());
    EXPECT_EQ(host.OpenSource(row.path), TWRC_FAILURE);
    EXPECT_EQ(host.ManagerCondition(), TWCC_NODS);
    EXPECT_EQ(+host.source().Id, 0u) << "the source identity stays untouched";
  }
}

TEST(TwainManager, RoutesByDestinationAndRefusesUnknownOnes) {
  TwainHost host;
  ASSERT_EQ(host.OpenSource(SourcePath()), TWRC_SUCCESS);
  EXPECT_NE(+host.source().Id, +host.application().Id);
  TW_UINT32 group = 0;
  EXPECT_EQ(host.Call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_SUCCESS);
  EXPECT_EQ(group, DG_IMAGE);
  TW_IDENTITY nowhere = host.source();
  nowhere.Id += 1000;
  EXPECT_EQ(host.CallTo(nowhere, DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_FAILURE);
  EXPECT_EQ(host.ManagerCondition(), TWCC_BADDEST);
  // A notification from a source the manager did not open is not queued.
  DSMENTRYPROC entry = mfd::win32::Library("TWAIN_32.DLL").Get<DSMENTRYPROC>("DSM_Entry");
  TW_IDENTITY application = host.application();
  EXPECT_EQ(entry(&nowhere, &application, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr),
            TWRC_FAILURE);
  EXPECT_EQ(host.NextNotification(), std::nullopt);
  // The manager opens sources only from files.
  TW_IDENTITY wanted{};
  EXPECT_EQ(entry(&application, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &wanted),
            TWRC_FAILURE);
  EXPECT_EQ(host.ManagerCondition(), TWCC_NODS);
  EXPECT_EQ(host.CloseSource(), TWRC_SUCCESS);
  EXPECT_EQ(host.Call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_FAILURE);
  EXPECT_EQ(host.ManagerCondition(), TWCC_BADDEST);
}

// Two applications on two threads open and close the same source a
// thousand times, each round together: one of them holds it, the other is
// told it is taken, and each call into a held source reaches it.
TEST(TwainManager, TwoThreadsOpeningOneSourceTakeTurns) {
  constexpr int kRounds = 1000;
  const std::string path = SourcePath();
  std::atomic<int> holders{0};
  std::atomic<int> most_holders{0};
  std::barrier step(2);
  // Kept loaded by this thread: the source takes its one-instance mutex on
  // the thread that loads it, and only that thread can give it back.
  const mfd::win32::Library loaded(path);
  struct Counts {
    int opened = 0;
    int refused = 0;
    int wrong = 0;
  };
  auto run = [&](Counts* counts) {
    TwainHost host;
    if (!host.manager_open()) ++counts->wrong;
    for (int round = 0; round < kRounds; ++round) {
      step.arrive_and_wait();
      const bool held = host.manager_open() && host.OpenSource(path) == TWRC_SUCCESS;
      if (held) {
        ++counts->opened;
        ++holders;
      } else {
        // The manager's condition is one for all applications: the other
        // thread's answer may have replaced it already.
        ++counts->refused;
      }
      step.arrive_and_wait();  // both opens answered
      int most = most_holders.load();
      const int now = holders.load();
      while (now > most && !most_holders.compare_exchange_weak(most, now)) {
      }
      TW_UINT32 group = 0;
      if (held && host.Call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group) != TWRC_SUCCESS) {
        ++counts->wrong;
      }
      step.arrive_and_wait();  // both counted the holders
      if (held) {
        --holders;
        if (host.CloseSource() != TWRC_SUCCESS) ++counts->wrong;
      }
    }
  };
  Counts counts[2];
  std::thread other(run, &counts[1]);
  run(&counts[0]);
  other.join();
  EXPECT_EQ(most_holders.load(), 1);
  EXPECT_EQ(counts[0].wrong + counts[1].wrong, 0);
  EXPECT_EQ(counts[0].opened + counts[1].opened, kRounds);
  EXPECT_EQ(counts[0].refused + counts[1].refused, kRounds);
}

}  // namespace manager_test

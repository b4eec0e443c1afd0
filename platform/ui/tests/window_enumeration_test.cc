// Top-level windows across the user's UI processes: EnumWindows lists this
// process's and a second process's windows, a send to a process that never
// pumps gives up at its time-out, and a minimised window of another process
// is found by a probe message and restored; a message box is told apart
// from a window with its caption by its kind.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/cross_process.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/wnd.h"
#include "tests/peers/peer_process.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace window_enumeration_test {

using Clock = std::chrono::steady_clock;

std::vector<HWND> AllWindows() {
  std::vector<HWND> found;
  EnumWindows([](HWND hwnd, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Starts ui_test_peer in `mode` with a window titled `title` and waits until
// that window can be found from here.
HWND StartPeer(mfd::test::PeerProcess& peer, const std::string& mode, const std::string& title) {
  const auto program = (mfd::test::ProgramDir() / "ui_test_peer").string();
  if (!peer.Start({program, mode, title}, std::filesystem::temp_directory_path() / ("peer-" + mode + ".log"))) {
    return nullptr;
  }
  HWND found = nullptr;
  peer.WaitUntilReady([&] {
    found = FindWindow(nullptr, title.c_str());
    return found != nullptr;
  });
  return found;
}

TEST(WindowEnumeration, ListsWindowsOfThisAndAnotherProcessAndStopsWhenAsked) {
  CWnd own;
  ASSERT_TRUE(own.CreateEx(0, "Own", "Own Window", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
  mfd::test::PeerProcess peer;
  HWND remote = StartPeer(peer, "hang", "Hung Peer");
  ASSERT_NE(remote, nullptr) << "the peer's window did not appear";

  const std::vector<HWND> all = AllWindows();
  ASSERT_GE(all.size(), 2u) << "windows listed: " << all.size();
  EXPECT_EQ(all.front(), own.m_hWnd);  // this process's windows first
  EXPECT_NE(std::find(all.begin(), all.end(), remote), all.end()) << "the peer's window is not listed";

  int visited = 0;
  EXPECT_FALSE(EnumWindows([](HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return FALSE;
  }, reinterpret_cast<LPARAM>(&visited)));
  EXPECT_EQ(visited, 1);
  EXPECT_FALSE(EnumWindows(nullptr, 0));
}

TEST(WindowEnumeration, ASendToAProcessThatNeverPumpsGivesUpAtItsTimeOut) {
  mfd::test::PeerProcess peer;
  HWND remote = StartPeer(peer, "hang", "Hung Peer");
  ASSERT_NE(remote, nullptr);
  const UINT probe = RegisterWindowMessage("MFD_PEER_PROBE");
  DWORD_PTR result = 12345;
  const auto start = Clock::now();
  const LRESULT sent = SendMessageTimeout(remote, probe, 0, 0, SMTO_ABORTIFHUNG, 200, &result);
  const auto took = Clock::now() - start;
  EXPECT_FALSE(sent);
  EXPECT_EQ(result, 12345u);  // untouched
  EXPECT_GE(took, std::chrono::milliseconds(190));  // it did wait
  EXPECT_LT(took, std::chrono::milliseconds(2000));  // and gave up, loaded machine or not
}

TEST(WindowEnumeration, AMinimisedWindowOfAnotherProcessIsFoundAndRestored) {
  mfd::test::PeerProcess peer;
  HWND started = StartPeer(peer, "minimized", "Sleeping Browser");
  ASSERT_NE(started, nullptr);
  const UINT probe = RegisterWindowMessage("MFD_PEER_PROBE");
  HWND browser = nullptr;
  for (HWND hwnd : AllWindows()) {
    DWORD_PTR answer = 0;
    if (SendMessageTimeout(hwnd, probe, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer) && answer == 9998) {
      browser = hwnd;
      break;
    }
  }
  ASSERT_EQ(browser, started);
  EXPECT_TRUE(IsIconic(browser));
  EXPECT_TRUE(SetForegroundWindow(browser));
  EXPECT_TRUE(ShowWindow(browser, SW_RESTORE));  // it was visible
  EXPECT_FALSE(IsIconic(browser));
  ASSERT_TRUE(PostMessage(browser, WM_CLOSE, 0, 0));
  // Closed, its loop ends and so does the process.
  EXPECT_TRUE(mfd::test::WaitUntil([&] { return !peer.Running(); }, std::chrono::seconds(10)))
      << "the process still runs";
}

TEST(WindowEnumeration, AMessageBoxOfAnotherProcessIsFoundByKindBesideAWindowWithItsCaption) {
  mfd::test::PeerProcess peer;
  const auto log = std::filesystem::temp_directory_path() / "peer-question.log";
  ASSERT_TRUE(peer.Start({(mfd::test::ProgramDir() / "ui_test_peer").string(), "question",
                          "Shared Caption"},
                         log));
  HWND box = nullptr;
  ASSERT_TRUE(mfd::test::WaitUntil(
      [&] { return (box = FindWindowOfKind(mfd::ui::WindowKind::kMessageBox, "Shared Caption")) != nullptr; },
      std::chrono::seconds(20)))
      << "the peer's message box did not appear";
  HWND window = FindWindowOfKind(mfd::ui::WindowKind::kWindow, "Shared Caption");
  ASSERT_NE(window, nullptr);
  EXPECT_NE(window, box);
  EXPECT_EQ(FindWindowOfKind(mfd::ui::WindowKind::kDialog, "Shared Caption"), nullptr);
  EXPECT_EQ(FindWindowOfKind(mfd::ui::WindowKind::kMessageBox, "Other Caption"), nullptr);

  ASSERT_TRUE(PostMessage(box, WM_COMMAND, IDNO, 0));
  EXPECT_TRUE(mfd::test::WaitUntil([&] { return !peer.Running(); }, std::chrono::seconds(20)));
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "answer " + std::to_string(IDNO) + "\n");
}

}  // namespace window_enumeration_test

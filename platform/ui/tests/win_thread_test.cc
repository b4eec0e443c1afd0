// User-interface threads: InitInstance, a message loop of their own ended
// by WM_QUIT, ExitInstance, and an object that deletes itself at the end.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/ui/message_loop.h"
#include "platform/ui/win_thread.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "tests/support/wait.h"

namespace win_thread_test {

constexpr UINT kWork = WM_USER + 7;

struct Record {
  std::atomic<int> inits{0};
  std::atomic<int> works{0};
  std::atomic<int> exits{0};
  std::atomic<DWORD> thread{0};
  std::atomic<bool> deleted{false};
};

class WorkerThread : public CWinThread {
 public:
  WorkerThread(Record* record, BOOL start_loop) : record_(record), start_loop_(start_loop) {}
  ~WorkerThread() override { record_->deleted = true; }

  BOOL InitInstance() override {
    ++record_->inits;
    record_->thread = GetCurrentThreadId();
    return start_loop_;
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->hwnd == nullptr && msg->message == kWork) {
      record_->works += static_cast<int>(msg->wParam);
      if (record_->works >= 3) PostQuitMessage(40 + record_->works);
      return TRUE;
    }
    return CWinThread::PreTranslateMessage(msg);
  }
  int ExitInstance() override {
    ++record_->exits;
    return CWinThread::ExitInstance() + 1;
  }

 private:
  Record* record_;
  BOOL start_loop_;
};

bool WaitFor(const std::atomic<bool>& flag) {
  return mfd::test::WaitUntil([&] { return flag.load(); }, std::chrono::seconds(10));
}

TEST(WinThread, RunsItsLoopUntilQuitThenExitsAndDeletesItself) {
  Record record;
  auto* thread = AfxBeginThread<WorkerThread>(0, &record, TRUE);
  ASSERT_NE(thread, nullptr);
  const DWORD id = thread->m_nThreadID;
  // Posted at once: the thread's queue exists when CreateThread returns.
  ASSERT_TRUE(PostThreadMessage(id, kWork, 1, 0));
  ASSERT_TRUE(PostThreadMessage(id, kWork, 2, 0));
  ASSERT_TRUE(WaitFor(record.deleted));
  EXPECT_EQ(record.inits, 1);
  EXPECT_EQ(record.works, 3);
  EXPECT_EQ(record.exits, 1);
  EXPECT_EQ(record.thread, id);
}

TEST(WinThread, AKeptObjectGivesItsExitCodeAndAFailedInitSkipsTheLoop) {
  for (BOOL start_loop : {TRUE, FALSE}) {
    SCOPED_TRACE(start_loop);
    Record record;
    auto* thread = AfxBeginThread<WorkerThread>(CREATE_SUSPENDED, &record, start_loop);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    EXPECT_EQ(thread->ResumeThread(), 1u);
    if (start_loop) {
      ASSERT_TRUE(thread->PostThreadMessage(WM_QUIT, 5, 0));
    }
    ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
    // Run's exit code comes from WM_QUIT; without a loop it is 0. Either
    // way ExitInstance runs once and adds one here.
    EXPECT_EQ(code, start_loop ? 6u : 1u);
    EXPECT_EQ(record.exits, 1);
    EXPECT_FALSE(record.deleted);
    EXPECT_FALSE(thread->CreateThread());  // started before
    delete thread;
  }
}

}  // namespace win_thread_test

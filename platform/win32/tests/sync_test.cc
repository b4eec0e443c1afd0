#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>

#include "platform/win32/process.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "tests/support/test_env.h"

namespace {

using mfd::win32::ScopedHandle;
using Clock = std::chrono::steady_clock;

constexpr DWORD kDeadlineMs = 20000;  // far beyond any expected wait

std::string Helper() { return (mfd::test::ProgramDir() / "win32_test_helper").string(); }

ScopedHandle Start(const std::string& arguments, DWORD* pid = nullptr) {
  std::string line = "\"" + Helper() + ".EXE\" " + arguments;
  PROCESS_INFORMATION info{};
  STARTUPINFO startup{};
  startup.cb = sizeof startup;
  EXPECT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0,
                            nullptr, nullptr, &startup, &info))
      << GetLastError();
  CloseHandle(info.hThread);
  if (pid) *pid = info.dwProcessId;
  return ScopedHandle(info.hProcess);
}

DWORD ExitCodeAfterWait(HANDLE process) {
  EXPECT_EQ(WaitForSingleObject(process, kDeadlineMs), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(process, &code));
  return code;
}

TEST(NamedEventTest, SetInOneProcessReleasesAWaitInAnother) {
  ScopedHandle event(CreateEvent(nullptr, FALSE, FALSE, "KVDOCMON_MONITOR_DOCUMENT"));
  ASSERT_TRUE(event);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  ScopedHandle child = Start("set KVDOCMON_MONITOR_DOCUMENT");
  EXPECT_EQ(WaitForSingleObject(event.get(), kDeadlineMs), WAIT_OBJECT_0);
  EXPECT_EQ(ExitCodeAfterWait(child.get()), 0u);
  // Auto reset: the wait took the signal.
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);

  // The other way round: a child waits, this process sets.
  ScopedHandle waiter = Start("wait KVDOCMON_MONITOR_DOCUMENT 20000");
  Sleep(50);
  EXPECT_TRUE(SetEvent(event.get()));
  EXPECT_EQ(ExitCodeAfterWait(waiter.get()), 0u);

  // A child that waits for nothing times out.
  ScopedHandle idle = Start("wait KVDOCMON_MONITOR_DOCUMENT 100");
  EXPECT_EQ(ExitCodeAfterWait(idle.get()), 1u);
}

TEST(NamedEventTest, LivesWhileSomeProcessHoldsIt) {
  SetLastError(0);
  EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, TRUE, "Monitor"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  HANDLE first = CreateEvent(nullptr, TRUE, FALSE, "Monitor");
  ASSERT_NE(first, nullptr);
  HANDLE second = CreateEventW(nullptr, FALSE, TRUE, u"Monitor");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // The second create took the first's kind: manual reset, not set.
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
  EXPECT_EQ(CreateMutex(nullptr, FALSE, "Monitor"), nullptr);  // another kind
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_TRUE(CloseHandle(first));
  HANDLE opened = OpenEvent(EVENT_ALL_ACCESS, FALSE, "Monitor");
  EXPECT_NE(opened, nullptr);
  EXPECT_TRUE(CloseHandle(opened));
  EXPECT_TRUE(CloseHandle(second));
  EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, FALSE, "Monitor"), nullptr);

  // A creator that dies without closing leaves no event behind.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(CreateEvent(nullptr, TRUE, TRUE, "Crashed/..\\name") ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, FALSE, "Crashed/..\\name"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(WaitTest, TimesOutAfterTheTimeGiven) {
  ScopedHandle never(CreateEvent(nullptr, TRUE, FALSE, nullptr));
  for (DWORD ms : {0u, 30u, 200u}) {
    SCOPED_TRACE(ms);
    auto start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(never.get(), ms), WAIT_TIMEOUT);
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    EXPECT_GE(waited.count(), static_cast<long>(ms));
    EXPECT_LT(waited.count(), static_cast<long>(ms) + 1000);
  }
  HANDLE two[] = {never.get(), never.get()};
  EXPECT_EQ(WaitForMultipleObjects(2, two, FALSE, 20), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForMultipleObjects(2, two, TRUE, 20), WAIT_TIMEOUT);
}

TEST(WaitTest, SeveralObjectsAndResetRules) {
  ScopedHandle manual(CreateEvent(nullptr, TRUE, FALSE, nullptr));
  ScopedHandle automatic(CreateEvent(nullptr, FALSE, FALSE, nullptr));
  HANDLE both[] = {manual.get(), automatic.get()};
  SetEvent(automatic.get());
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);  // taken
  SetEvent(manual.get());
  SetEvent(automatic.get());
  // The lowest signalled index wins; a manual event stays set.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic.get(), 0), WAIT_TIMEOUT);  // taken by wait-all
  EXPECT_EQ(WaitForSingleObject(manual.get(), 0), WAIT_OBJECT_0);
  ResetEvent(manual.get());
  EXPECT_EQ(WaitForSingleObject(manual.get(), 0), WAIT_TIMEOUT);

  // Wait-all that cannot take everything takes nothing.
  SetEvent(automatic.get());
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(automatic.get(), 0), WAIT_OBJECT_0);

  int not_a_handle = 0;
  HANDLE bad[] = {manual.get(), &not_a_handle};
  EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForMultipleObjects(0, both, FALSE, 0), WAIT_FAILED);
  EXPECT_FALSE(CloseHandle(&not_a_handle));
  EXPECT_FALSE(SetEvent(nullptr));
}

DWORD SetAfterDelay(LPVOID event) {
  Sleep(30);
  SetEvent(static_cast<HANDLE>(event));
  return 42;
}

TEST(ThreadTest, ThreadHandlesAreWaitable) {
  ScopedHandle event(CreateEvent(nullptr, FALSE, FALSE, nullptr));
  DWORD id = 0;
  ScopedHandle thread(CreateThread(nullptr, 0, SetAfterDelay, event.get(),
                                   CREATE_SUSPENDED, &id));
  ASSERT_TRUE(thread);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread.get(), &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(event.get(), 100), WAIT_TIMEOUT);  // held back
  EXPECT_EQ(ResumeThread(thread.get()), 1u);
  HANDLE both[] = {thread.get(), event.get()};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, kDeadlineMs), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(thread.get(), &code));
  EXPECT_EQ(code, 42u);
  EXPECT_FALSE(TerminateThread(thread.get(), 0));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

DWORD TryMutex(LPVOID mutex) {
  return WaitForSingleObject(static_cast<HANDLE>(mutex), 20);
}

TEST(ThreadTest, MutexAndCriticalSection) {
  ScopedHandle mutex(CreateMutex(nullptr, TRUE, nullptr));
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);  // recursive
  ScopedHandle other(CreateThread(nullptr, 0, TryMutex, mutex.get(), 0, nullptr));
  ASSERT_EQ(WaitForSingleObject(other.get(), kDeadlineMs), WAIT_OBJECT_0);
  DWORD code;
  GetExitCodeThread(other.get(), &code);
  EXPECT_EQ(code, WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  EXPECT_FALSE(ReleaseMutex(mutex.get()));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  ScopedHandle again(CreateThread(nullptr, 0, TryMutex, mutex.get(), 0, nullptr));
  ASSERT_EQ(WaitForSingleObject(again.get(), kDeadlineMs), WAIT_OBJECT_0);
  GetExitCodeThread(again.get(), &code);
  EXPECT_EQ(code, WAIT_OBJECT_0);

  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  std::atomic<int> counter{0};
  struct Work {
    CRITICAL_SECTION* section;
    std::atomic<int>* counter;
    int plain = 0;
  } work{&section, &counter};
  auto body = [](LPVOID p) -> DWORD {
    auto* w = static_cast<Work*>(p);
    for (int i = 0; i < 10000; ++i) {
      EnterCriticalSection(w->section);
      EnterCriticalSection(w->section);  // recursive
      ++w->plain;
      LeaveCriticalSection(w->section);
      LeaveCriticalSection(w->section);
    }
    return 0;
  };
  HANDLE threads[4];
  for (HANDLE& t : threads) t = CreateThread(nullptr, 0, body, &work, 0, nullptr);
  EXPECT_EQ(WaitForMultipleObjects(4, threads, TRUE, kDeadlineMs), WAIT_OBJECT_0);
  for (HANDLE t : threads) CloseHandle(t);
  EXPECT_EQ(work.plain, 40000);
  DeleteCriticalSection(&section);
}

TEST(ProcessTest, StartsProgramsAndReportsExitCodes) {
  ScopedHandle exits = Start("exit 7");
  EXPECT_EQ(ExitCodeAfterWait(exits.get()), 7u);

  ScopedHandle sleeper = Start("sleep 20000");
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(sleeper.get(), &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_TRUE(TerminateProcess(sleeper.get(), 3));
  EXPECT_EQ(ExitCodeAfterWait(sleeper.get()), 3u);

  // Quoting by the Windows rules reaches the child's arguments unchanged.
  ScopedHandle args = Start(R"(args "a b" c\"d "e\\" "")");
  EXPECT_EQ(ExitCodeAfterWait(args.get()), 4u);

  PROCESS_INFORMATION info{};
  char missing[] = "NoSuchProgram.exe x";
  SetLastError(0);
  EXPECT_FALSE(CreateProcess(nullptr, missing, nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, nullptr, &info));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(WinExec("NoSuchProgram.exe", SW_SHOW), ERROR_FILE_NOT_FOUND);
  EXPECT_GT(WinExec((Helper() + " exit 0").c_str(), SW_SHOW), 31u);
}

TEST(ProcessTest, SplitsCommandLinesLikeWindows) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {R"(prog a b)", {"prog", "a", "b"}},
      {R"("C:\Program Files\x.exe" "a b")", {R"(C:\Program Files\x.exe)", "a b"}},
      {R"(p a\\b a\"b "a\\" "a\\\"b")", {"p", R"(a\\b)", R"(a"b)", R"(a\)", R"(a\"b)"}},
      {R"(p "" "a""b")", {"p", "", R"(a"b)"}},
      {"  p\t x  ", {"p", "x"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(mfd::win32::SplitCommandLine(c.line), c.args);
  }
}

TEST(TickTest, TickCountsMove) {
  ULONGLONG before = GetTickCount64();
  Sleep(20);
  EXPECT_GE(GetTickCount64() - before, 20u);
  // The 32-bit count is the low part of the 64-bit one; read it first so
  // the difference cannot go below zero when a millisecond passes between.
  const DWORD low = GetTickCount();
  EXPECT_LT(static_cast<DWORD>(GetTickCount64()) - low, 1000u);
}

}  // namespace

/*
 * Exercises Win32-style events, mutexes, threads, critical sections and process calls, using real
 * child processes and forks wherever an object has to cross a process boundary. Start launches a
 * helper program with a command word, and the helper's exit code, read through ExitCodeAfterWait,
 * carries the outcome back to the test. Named objects are shared by every process that uses the
 * name, so a handle left open in one test could change what another sees. The abandoned mutex
 * tests depend on order: the owner must be known to hold the mutex before it ends, and only then
 * is the wait checked.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/win32/kernel_object.h"
#include "platform/win32/process.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "tests/support/test_env.h"

namespace {

using mfd::win32::ScopedHandle;
using Clock = std::chrono::steady_clock;

constexpr DWORD kDeadlineMs = 20000;  // far beyond any expected wait

std::string Helper() { return (mfd::test::ProgramDir() / "win32_test_helper").string(); }

// Returns the process handle to the caller and closes the thread handle here, since no test uses
// it. The launch is checked with EXPECT_TRUE because gtest's ASSERT macros cannot be used in a
// function that returns a value, so a failed launch is recorded and the test runs on.
ScopedHandle Start(const std::string& arguments, DWORD* pid = nullptr) {
  // The quotes keep a program path with spaces in one piece. Helper() gives the path without an
  // extension, so this form also exercises a launch by a name ending in .EXE.
  std::string line = "\"" + Helper() + ".EXE\" " + arguments;
  PROCESS_INFORMATION info{};
  STARTUPINFO startup{};
  startup.cb = sizeof startup;
  // CreateProcess takes a writable command line, hence line.data() on a local string and not a
  // constant.
  EXPECT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0,
                            nullptr, nullptr, &startup, &info))
      << GetLastError();
  CloseHandle(info.hThread);
  if (pid) *pid = info.dwProcessId;
  return ScopedHandle(info.hProcess);
}

// The wait has to come first: a process that is still running reports STILL_ACTIVE in place of its
// own exit code.
DWORD ExitCodeAfterWait(HANDLE process) {
  EXPECT_EQ(WaitForSingleObject(process, kDeadlineMs), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(process, &code));
  return code;
}

TEST(NamedEventTest, SetInOneProcessReleasesAWaitInAnother) {
  // The two FALSE flags make the event auto reset and initially unset, so the first wait can
  // succeed only through the child's set.
  ScopedHandle event(CreateEvent(nullptr, FALSE, FALSE, "KVDOCMON_MONITOR_DOCUMENT"));
  ASSERT_TRUE(event);
  // Success here shows that the name was new. An event that already existed would report
  // ERROR_ALREADY_EXISTS and might carry a signal of its own.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  ScopedHandle child = Start("set KVDOCMON_MONITOR_DOCUMENT");
  EXPECT_EQ(WaitForSingleObject(event.get(), kDeadlineMs), WAIT_OBJECT_0);
  EXPECT_EQ(ExitCodeAfterWait(child.get()), 0u);
  // Auto reset: the wait took the signal.
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);

  // The other way round: a child waits, this process sets.
  ScopedHandle waiter = Start("wait KVDOCMON_MONITOR_DOCUMENT 20000");
  // Gives the child time to reach its wait. The result does not hang on the delay, because an
  // auto-reset event stays set until a wait takes it, so an early set is not lost.
  Sleep(50);
  EXPECT_TRUE(SetEvent(event.get()));
  EXPECT_EQ(ExitCodeAfterWait(waiter.get()), 0u);

  // A child that waits for nothing times out.
  ScopedHandle idle = Start("wait KVDOCMON_MONITOR_DOCUMENT 100");
  // The previous child's wait consumed the signal, so this one runs out its 100 ms and the helper
  // reports that as exit code 1.
  EXPECT_EQ(ExitCodeAfterWait(idle.get()), 1u);
}

TEST(NamedEventTest, LivesWhileSomeProcessHoldsIt) {
  // Clears the last error so that the code checked below must come from OpenEvent.
  SetLastError(0);
  EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, TRUE, "Monitor"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  // Manual reset and unset. The second create asks for the opposite of both, through the
  // wide-character call, so it also shows that the narrow and wide spellings of a name reach the
  // same object.
  HANDLE first = CreateEvent(nullptr, TRUE, FALSE, "Monitor");
  ASSERT_NE(first, nullptr);
  HANDLE second = CreateEventW(nullptr, FALSE, TRUE, u"Monitor");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // The second create took the first's kind: manual reset, not set.
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
  EXPECT_EQ(CreateMutex(nullptr, FALSE, "Monitor"), nullptr);  // another kind
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // Closing one handle must not remove the name while the second is still open. The event goes
  // with the last close, which the failing OpenEvent further down confirms.
  EXPECT_TRUE(CloseHandle(first));
  HANDLE opened = OpenEvent(EVENT_ALL_ACCESS, FALSE, "Monitor");
  EXPECT_NE(opened, nullptr);
  EXPECT_TRUE(CloseHandle(opened));
  EXPECT_TRUE(CloseHandle(second));
  EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, FALSE, "Monitor"), nullptr);

  // A creator that dies without closing leaves no event behind.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child leaves through _exit, which runs no destructors or exit handlers, so its handle is
  // still open when it dies. The slash, dots and backslash check that a name which looks like a
  // path works as a name.
  if (pid == 0) _exit(CreateEvent(nullptr, TRUE, TRUE, "Crashed/..\\name") ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Exit code 0 proves that the child did create the event. Without that, the failed open below
  // would prove nothing.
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
    // The lower bound is exact because a wait may not return early, while the upper one leaves a
    // second for a busy machine.
    EXPECT_GE(waited.count(), static_cast<long>(ms));
    EXPECT_LT(waited.count(), static_cast<long>(ms) + 1000);
  }
  // The same handle may be listed twice, and both wait-any and wait-all must then run to their
  // time-out.
  HANDLE two[] = {never.get(), never.get()};
  EXPECT_EQ(WaitForMultipleObjects(2, two, FALSE, 20), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForMultipleObjects(2, two, TRUE, 20), WAIT_TIMEOUT);
}

TEST(WaitTest, SeveralObjectsAndResetRules) {
  ScopedHandle manual(CreateEvent(nullptr, TRUE, FALSE, nullptr));
  ScopedHandle automatic(CreateEvent(nullptr, FALSE, FALSE, nullptr));
  HANDLE both[] = {manual.get(), automatic.get()};
  SetEvent(automatic.get());
  // A wait-any returns WAIT_OBJECT_0 plus the index of the object that ended it; the automatic
  // event sits at index 1.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);  // taken
  SetEvent(manual.get());
  SetEvent(automatic.get());
  // The lowest signalled index wins; a manual event stays set.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);
  // The wait-any before this was satisfied by index 0 and must have left the automatic event set,
  // or this wait-all could not succeed at once.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic.get(), 0), WAIT_TIMEOUT);  // taken by wait-all
  EXPECT_EQ(WaitForSingleObject(manual.get(), 0), WAIT_OBJECT_0);
  ResetEvent(manual.get());
  EXPECT_EQ(WaitForSingleObject(manual.get(), 0), WAIT_TIMEOUT);

  // Wait-all that cannot take everything takes nothing.
  SetEvent(automatic.get());
  // The manual event was reset above, so the wait-all cannot complete. The single wait that
  // follows succeeds only if the automatic event's signal was not consumed on the way.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(automatic.get(), 0), WAIT_OBJECT_0);

  // The address of a local int is non-null but was not returned by any create call, so waiting on
  // it or closing it must be refused.
  int not_a_handle = 0;
  HANDLE bad[] = {manual.get(), &not_a_handle};
  EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForMultipleObjects(0, both, FALSE, 0), WAIT_FAILED);
  EXPECT_FALSE(CloseHandle(&not_a_handle));
  EXPECT_FALSE(SetEvent(nullptr));
}

// Thread body that signals the event passed to it. The 42 it returns becomes the thread's exit
// code, which the test reads back.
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
  // A thread that has been created but not yet resumed already counts as running.
  EXPECT_EQ(code, STILL_ACTIVE);
  // The wait of 100 ms is longer than the thread's own 30 ms delay, so a thread that had ignored
  // CREATE_SUSPENDED would have set the event by now.
  EXPECT_EQ(WaitForSingleObject(event.get(), 100), WAIT_TIMEOUT);  // held back
  // ResumeThread returns the suspend count from before the call, so 1 means that this call set the
  // thread going.
  EXPECT_EQ(ResumeThread(thread.get()), 1u);
  HANDLE both[] = {thread.get(), event.get()};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, kDeadlineMs), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(thread.get(), &code));
  EXPECT_EQ(code, 42u);
  // Stopping a thread by force is refused with ERROR_NOT_SUPPORTED, even for this one, which has
  // already ended.
  EXPECT_FALSE(TerminateThread(thread.get(), 0));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

// Passes the raw wait result on as the thread's exit code, so the test can tell WAIT_TIMEOUT from
// WAIT_OBJECT_0. It does not release what it takes, so a thread that succeeds ends as the owner.
DWORD TryMutex(LPVOID mutex) {
  return WaitForSingleObject(static_cast<HANDLE>(mutex), 20);
}

TEST(ThreadTest, MutexAndCriticalSection) {
  // Created as owned, the mutex starts with one hold, and the wait below adds a second. That is
  // why exactly two releases succeed and the third fails with ERROR_NOT_OWNER.
  ScopedHandle mutex(CreateMutex(nullptr, TRUE, nullptr));
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);  // recursive
  ScopedHandle other(CreateThread(nullptr, 0, TryMutex, mutex.get(), 0, nullptr));
  // The try must come from another thread, since the owner's own wait would succeed by recursion.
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
    // A plain int on purpose: only the critical section protects it, so if two threads were ever
    // inside together, increments could be lost and the total would fall short.
    int plain = 0;
  } work{&section, &counter};
  // A lambda without captures converts to the function pointer that CreateThread takes, which is
  // why its data arrives through the void pointer.
  auto body = [](LPVOID p) -> DWORD {
    auto* w = static_cast<Work*>(p);
    for (int i = 0; i < 10000; ++i) {
      EnterCriticalSection(w->section);
      EnterCriticalSection(w->section);  // recursive
      ++w->plain;
      // Each enter needs its own leave. After this first one the thread still owns the section,
      // and the second lets the others in.
      LeaveCriticalSection(w->section);
      LeaveCriticalSection(w->section);
    }
    return 0;
  };
  HANDLE threads[4];
  for (HANDLE& t : threads) t = CreateThread(nullptr, 0, body, &work, 0, nullptr);
  // The threads use work and section on this stack frame, so all of them must end before the total
  // is read and the section deleted. Four threads of 10000 rounds give 40000.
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
  // The second argument becomes the exit code of the process that is stopped, as the 3 below
  // shows.
  EXPECT_TRUE(TerminateProcess(sleeper.get(), 3));
  EXPECT_EQ(ExitCodeAfterWait(sleeper.get()), 3u);

  // Quoting by the Windows rules reaches the child's arguments unchanged.
  ScopedHandle args = Start(R"(args "a b" c\"d "e\\" "")");
  EXPECT_EQ(ExitCodeAfterWait(args.get()), 4u);

  PROCESS_INFORMATION info{};
  // An array and not a literal pointer, because the command line parameter must be writable.
  char missing[] = "NoSuchProgram.exe x";
  SetLastError(0);
  EXPECT_FALSE(CreateProcess(nullptr, missing, nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, nullptr, &info));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // WinExec reports through its return value: above 31 the program started, otherwise the value is
  // an error code.
  EXPECT_EQ(WinExec("NoSuchProgram.exe", SW_SHOW), ERROR_FILE_NOT_FOUND);
  EXPECT_GT(WinExec((Helper() + " exit 0").c_str(), SW_SHOW), 31u);
}

TEST(ProcessTest, SplitsCommandLinesLikeWindows) {
  // Backslashes are special only in front of a quote, where each pair gives one backslash and an
  // odd one left over makes the quote literal. So a\\b keeps both, while the three in "a\\\"b"
  // give one backslash and a literal quote. Inside quotes a doubled quote stands for one, and an
  // empty line gives no arguments at all.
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

// A helper process that holds the named mutex `name` until killed.
ScopedHandle StartHolder(const std::string& name) {
  const std::string held_name = name + ".held";
  // Created before the helper starts, so that the name exists by the time the helper signals that
  // it owns the mutex. Returning without this wait would let a caller test the mutex before it was
  // taken.
  ScopedHandle held(CreateEvent(nullptr, TRUE, FALSE, held_name.c_str()));
  ScopedHandle holder = Start("hold " + name + " " + held_name);
  EXPECT_EQ(WaitForSingleObject(held.get(), kDeadlineMs), WAIT_OBJECT_0);
  return holder;
}

// The result of a wait by another process: 0 taken, 1 time-out, 3 abandoned.
DWORD TakeInChild(const std::string& name, DWORD ms) {
  // The helper ends without releasing the mutex, so a result of 0 leaves it abandoned for the next
  // owner.
  ScopedHandle taker = Start("take " + name + " " + std::to_string(ms));
  return ExitCodeAfterWait(taker.get());
}

TEST(AbandonedMutexTest, LiveOwnerKeepsItAndEndedOwnerAbandonsIt) {
  ScopedHandle mutex(CreateMutex(nullptr, FALSE, "FDMUTEX"));
  ASSERT_TRUE(mutex);
  // This event is never set. It only moves the mutex to index 1, so that the result has to carry
  // the index, as WAIT_ABANDONED + 1.
  ScopedHandle other(CreateEvent(nullptr, TRUE, FALSE, nullptr));
  ScopedHandle holder = StartHolder("FDMUTEX");
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 300), WAIT_TIMEOUT);  // alive: kept
  EXPECT_EQ(TakeInChild("FDMUTEX", 300), 1u);

  auto start = Clock::now();
  ASSERT_TRUE(TerminateProcess(holder.get(), 9));
  // Nothing signals an owner's death: the wait notices it by itself.
  HANDLE both[] = {other.get(), mutex.get()};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, kDeadlineMs), WAIT_ABANDONED + 1);
  // Ten seconds is half of kDeadlineMs, so a wait that looked at the owner only when its time ran
  // out would fail here.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  // Taken over: this thread owns it now and another process waits.
  EXPECT_EQ(TakeInChild("FDMUTEX", 200), 1u);
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  // An abandoned mutex comes with a single hold, whatever the dead owner had, so one release uses
  // it up.
  EXPECT_FALSE(ReleaseMutex(mutex.get()));
  // Released, another process takes it plainly; it ends holding it, so
  // this process finds it abandoned once more.
  EXPECT_EQ(TakeInChild("FDMUTEX", 2000), 0u);
  EXPECT_EQ(WaitForSingleObject(mutex.get(), kDeadlineMs), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
}

TEST(AbandonedMutexTest, ForkedChildThatExitsHoldingItAbandonsIt) {
  ScopedHandle mutex(CreateMutex(nullptr, TRUE, "Shared"));
  ASSERT_TRUE(mutex);
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  // The child's thread id is its own even though this thread made the mutex
  // (a cached id would make the child's hold look like this thread's).
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    HANDLE child = CreateMutex(nullptr, FALSE, "Shared");
    // Ends the child while it holds the mutex, with the outcome of its wait in the exit code.
    _exit(child != nullptr && WaitForSingleObject(child, 5000) == WAIT_OBJECT_0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  // Unless the child really took the mutex, the abandoned result below would have no cause.
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(WaitForSingleObject(mutex.get(), kDeadlineMs), WAIT_ABANDONED);
  // Reported once: the next owner takes it plainly.
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
}

// A thread that ends holding a mutex gives it up abandoned while its
// process runs on, named or not, taken by a wait or made its owner by
// CreateMutex; a single wait and a wait for all both report it, once.
TEST(AbandonedMutexTest, AThreadThatEndsHoldingItAbandonsIt) {
  const struct {
    const char* what;
    const char* name;
    bool initial_owner;
    bool wait_all;
  } rows[] = {
      {"local, taken by a wait", nullptr, false, false},
      {"local, owned from its creation", nullptr, true, false},
      {"named, taken by a wait", "EndedThread1", false, false},
      {"named, owned from its creation", "EndedThread2", true, false},
      {"local, waited for with an event", nullptr, false, true},
      {"named, waited for with an event", "EndedThread3", false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ScopedHandle mutex;
    // Manual reset and already set, so in the wait-all rows only the mutex decides when the wait
    // ends.
    ScopedHandle event(CreateEvent(nullptr, TRUE, TRUE, nullptr));
    // A std::thread, not one from CreateThread, so the end of an owner must be noticed for threads
    // started by other means too. It fills in mutex by reference, which is fine to read once join
    // has returned.
    std::thread owner([&] {
      if (row.initial_owner) {
        mutex.reset(CreateMutex(nullptr, TRUE, row.name));
      } else {
        mutex.reset(CreateMutex(nullptr, FALSE, row.name));
        EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
      }
    });
    owner.join();
    ASSERT_TRUE(mutex);
    HANDLE both[] = {event.get(), mutex.get()};
    if (row.wait_all) {
      EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, kDeadlineMs), WAIT_ABANDONED + 1);
    } else {
      EXPECT_EQ(WaitForSingleObject(mutex.get(), kDeadlineMs), WAIT_ABANDONED);
    }
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
    // Abandonment is reported to one owner only. After the release the mutex is an ordinary free
    // one again.
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
  }
}

TEST(AbandonedMutexTest, OwnerRecordTellsAReusedIdApart) {
  using mfd::win32::internal::ProcessEnded;
  using mfd::win32::internal::ProcessStamp;
  // A stamp pairs a process id with a start time, because an id alone may later belong to another
  // process.
  const ProcessStamp self = mfd::win32::internal::CurrentProcessStamp();
  ASSERT_EQ(self.pid, static_cast<std::uint32_t>(getpid()));
  ASSERT_GT(self.start, 0u);

  // A live child tells its own stamp (read afresh after the fork).
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  pid_t live = fork();
  ASSERT_GE(live, 0);
  if (live == 0) {
    const ProcessStamp own = mfd::win32::internal::CurrentProcessStamp();
    if (write(pipe_ends[1], &own, sizeof own) != sizeof own) _exit(1);
    // Keeps the child alive through the checks, until the SIGKILL at the end of the test.
    pause();
    _exit(0);
  }
  ProcessStamp live_stamp;
  // Blocks until the child has written its stamp, so the child is known to be running from here
  // on.
  ASSERT_EQ(read(pipe_ends[0], &live_stamp, sizeof live_stamp), static_cast<ssize_t>(sizeof live_stamp));
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  EXPECT_EQ(live_stamp.pid, static_cast<std::uint32_t>(live));
  // This child exits but is not reaped until the test's last line. The waitid call with WNOWAIT
  // waits for its end yet leaves it a zombie, while the next child is reaped at once and its id is
  // gone.
  pid_t zombie = fork();
  ASSERT_GE(zombie, 0);
  if (zombie == 0) _exit(0);
  pid_t reaped = fork();
  ASSERT_GE(reaped, 0);
  if (reaped == 0) _exit(0);
  ASSERT_EQ(waitpid(reaped, nullptr, 0), reaped);
  // The zombie has ended once its parent could reap it.
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(zombie), nullptr, WEXITED | WNOWAIT), 0);

  struct Case {
    const char* what;
    ProcessStamp stamp;
    bool ended;
  } cases[] = {
      {"this process", self, false},
      {"a live child", live_stamp, false},
      // The same id with another start time: the id was reused.
      {"this id, another start", {self.pid, self.start + 1}, true},
      {"a zombie", {static_cast<std::uint32_t>(zombie), self.start}, true},
      {"a reaped child", {static_cast<std::uint32_t>(reaped), self.start}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ProcessEnded(c.stamp), c.ended);
  }
  kill(live, SIGKILL);
  waitpid(live, nullptr, 0);
  waitpid(zombie, nullptr, 0);
}

TEST(TickTest, TickCountsMove) {
  ULONGLONG before = GetTickCount64();
  Sleep(20);
  EXPECT_GE(GetTickCount64() - before, 20u);
  // The 32-bit count is the low part of the 64-bit one; read it first so
  // the difference cannot go below zero when a millisecond passes between.
  const DWORD low = GetTickCount();
  // The subtraction wraps modulo 2^32, so it holds even if the 32-bit count rolls over between the
  // reads: 0 minus 0xFFFFFFFF is 1.
  EXPECT_LT(static_cast<DWORD>(GetTickCount64()) - low, 1000u);
}

}  // namespace

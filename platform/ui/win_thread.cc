// User-interface threads.

#include "platform/ui/win_thread.h"

#include "platform/ui/message_loop.h"
#include "platform/win32/thread.h"

// Starts a thread suspended, then has its creator wait on a latch until the new thread has made
// its message queue. ThreadMain counts the latch down before InitInstance, so a slow InitInstance
// does not hold the creator up. Handle, id and latch must all be set before the thread is resumed.
CWinThread::CWinThread() = default;

CWinThread::~CWinThread() {
  if (m_hThread != nullptr) CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD create_flags, UINT stack_size) {
  if (m_hThread != nullptr) return FALSE;
  started_ = std::make_shared<std::latch>(1);
  DWORD id = 0;
  // Suspended first, so the id and handle are set before the thread runs.
  HANDLE thread = ::CreateThread(nullptr, stack_size, &CWinThread::ThreadMain, this, CREATE_SUSPENDED, &id);
  if (thread == nullptr) return FALSE;
  m_hThread = thread;
  m_nThreadID = id;
  // With m_bAutoDelete the object may already be gone when this returns, so no member is touched
  // after it.
  if ((create_flags & CREATE_SUSPENDED) == 0) ResumeThread();
  return TRUE;
}

DWORD CWinThread::ResumeThread() {
  if (m_hThread == nullptr) return static_cast<DWORD>(-1);
  // Taken before the thread may run and delete this object.
  const std::shared_ptr<std::latch> started = started_;
  const DWORD previous = ::ResumeThread(m_hThread);
  // A previous suspend count of 1 means this call let the thread go; at 2 it is still suspended,
  // and waiting would block.
  if (previous == 1 && started != nullptr) started->wait();
  return previous;
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return ::PostThreadMessage(m_nThreadID, message, wparam, lparam);
}

int CWinThread::Run() {
  MSG msg{};
  for (;;) {
    const BOOL got = GetMessage(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (!PreTranslateMessage(&msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  exit_code_ = static_cast<int>(msg.wParam);
  return ExitInstance();
}

int CWinThread::ExitInstance() { return exit_code_; }

BOOL CWinThread::PreTranslateMessage(MSG* msg) { return WalkPreTranslateTree(msg); }

DWORD CWinThread::ThreadMain(LPVOID self) {
  auto* thread = static_cast<CWinThread*>(self);
  GetCurrentUiThreadId();  // makes the queue
  thread->started_->count_down();
  // The code is kept in a local because the delete below ends the object.
  const int code = thread->InitInstance() ? thread->Run() : thread->ExitInstance();
  if (thread->m_bAutoDelete) delete thread;
  return static_cast<DWORD>(code);
}

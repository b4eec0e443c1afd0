// CWinThread: a user-interface thread of the dialog framework, in place of
// the framework's CWinThread and AfxBeginThread. The thread runs
// InitInstance; when that answers TRUE it runs Run, its own message loop,
// until WM_QUIT (PostQuitMessage on the thread, or PostThreadMessage with
// WM_QUIT from another), and then ExitInstance, whose answer is the
// thread's exit code; when InitInstance answers FALSE only ExitInstance
// runs. With m_bAutoDelete (the default) the object deletes itself when the
// thread ends, so the creator keeps no pointer beyond that; a creator that
// waits for the end sets m_bAutoDelete to FALSE and waits on m_hThread.
//
// CreateThread returns once the thread's message queue exists, so messages
// posted to m_nThreadID right after it are not lost. The windows the thread
// makes belong to it (message_loop.h). The application object (app.h) is
// the same shape for the main thread only.
#pragma once

#include <latch>
#include <memory>

#include "platform/ui/ui_types.h"

class CWinThread {
 public:
  CWinThread();
  virtual ~CWinThread();
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;

  // Starts the thread (held back until ResumeThread with CREATE_SUSPENDED).
  // FALSE when it could not be started or was started before.
  BOOL CreateThread(DWORD create_flags = 0, UINT stack_size = 0);
  DWORD ResumeThread();
  BOOL PostThreadMessage(UINT message, WPARAM wparam, LPARAM lparam);

  // On the thread. InitInstance answers FALSE unless overridden.
  virtual BOOL InitInstance() { return FALSE; }
  // The message loop: each message goes through this object's
  // PreTranslateMessage, then is dispatched. Answers ExitInstance().
  virtual int Run();
  // Answers the exit code: WM_QUIT's wParam after Run, else 0.
  virtual int ExitInstance();
  // The window tree's PreTranslateMessage (WalkPreTranslateTree) unless
  // overridden; TRUE when the message was consumed.
  virtual BOOL PreTranslateMessage(MSG* msg);

  HANDLE m_hThread = nullptr;  // owned; signalled when the thread has ended
  DWORD m_nThreadID = 0;
  BOOL m_bAutoDelete = TRUE;

 private:
  static DWORD ThreadMain(LPVOID self);

  int exit_code_ = 0;
  // Counted down once the thread's queue exists; shared, since the thread
  // may delete this object before its creator has seen the count.
  std::shared_ptr<std::latch> started_;
};

// Makes a T (a CWinThread) with `args` and starts it; null when it could
// not start (the object is then deleted).
template <class T, class... Args>
T* AfxBeginThread(DWORD create_flags = 0, Args&&... args) {
  auto* thread = new T(static_cast<Args&&>(args)...);
  if (!thread->CreateThread(create_flags)) {
    delete thread;
    return nullptr;
  }
  return thread;
}

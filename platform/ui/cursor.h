// The wait cursor (BeginWaitCursor/EndWaitCursor, CWaitCursor). Headless it
// is a count that tests can read; a rendering backend shows it.
#pragma once

void BeginWaitCursor();
void EndWaitCursor();
// True while at least one wait cursor is shown on any thread.
bool IsWaitCursorShown();

class CWaitCursor {
 public:
  CWaitCursor() { BeginWaitCursor(); }
  ~CWaitCursor() { EndWaitCursor(); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  void Restore() {}
};

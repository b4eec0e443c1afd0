// The wait cursor (BeginWaitCursor/EndWaitCursor, CWaitCursor) and the
// pointer's cursor (SetCursor/GetCursor, as WM_SETCURSOR handlers set it).
// Headless they are values that tests can read; a rendering backend shows
// them.
#pragma once

#include "platform/ui/ui_types.h"

void BeginWaitCursor();
void EndWaitCursor();
// True while at least one wait cursor is shown on any thread.
bool IsWaitCursorShown();

// The cursor over the pointer's window (one for the process); SetCursor
// answers the one it replaced. Null until one was set.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

class CWaitCursor {
 public:
  CWaitCursor() { BeginWaitCursor(); }
  ~CWaitCursor() { EndWaitCursor(); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  void Restore() {}
};

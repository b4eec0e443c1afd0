// The thread that uses the library's one-thread state (the browser state,
// the selection, ADSettings, the device list, the automatic-download engine
// and the back end's current collection) is the thread of the browser or
// of the export being run, not the first thread that ever touched it: a
// host may open the browser on one thread, close it, and open it again, or
// ask for the selection, on another.
//
// A scope binds every one of those checks to the calling thread where the
// browser (or an export's call) begins, and detaches them where it ends.
// Scopes nest on one thread: only the outermost binds and detaches. A second
// thread that uses the state while a scope is open is still caught.
#pragma once

class BrowserThreadScope {
 public:
  BrowserThreadScope();
  ~BrowserThreadScope();
  BrowserThreadScope(const BrowserThreadScope&) = delete;
  BrowserThreadScope& operator=(const BrowserThreadScope&) = delete;

 private:
  bool outermost_;
};

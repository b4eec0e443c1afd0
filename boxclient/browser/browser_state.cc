#include "boxclient/browser/browser_state.h"

#include "platform/win32/thread_checker.h"

namespace {

struct CheckedBrowserState {
  SHLIBBrowserState state;
  // The browser and its parts reach the state through this accessor on the
  // browser's thread; the download engine's and the loader's threads read
  // what they need through references they were given (download_engine.h,
  // loader_session.h) and never come here.
  mfd::win32::ThreadChecker thread{"TheBrowserState()"};
};

CheckedBrowserState& TheCheckedBrowserState() {
  static CheckedBrowserState checked;
  return checked;
}

}  // namespace

SHLIBBrowserState& TheBrowserState() {
  CheckedBrowserState& checked = TheCheckedBrowserState();
  checked.thread.Check();
  return checked.state;
}

mfd::win32::ThreadChecker& BrowserStateThread() { return TheCheckedBrowserState().thread; }

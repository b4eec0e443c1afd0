#include "boxclient/browser/browser_thread_scope.h"

#include <array>
#include <functional>

#include "boxclient/autodownload/auto_download.h"
#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/selection.h"
#include "platform/win32/thread_checker.h"

namespace {

// How many scopes the calling thread has open.
thread_local int t_open_scopes = 0;

std::array<std::reference_wrapper<mfd::win32::ThreadChecker>, 6> BrowserThreadChecks() {
  return {BrowserStateThread(), SelectionThread(),          ADSettingsThread(),
          DeviceListThread(),   EngineThread(), TheBackEnd().browser_thread()};
}

}  // namespace

BrowserThreadScope::BrowserThreadScope() : outermost_(t_open_scopes++ == 0) {
  if (!outermost_) return;
  for (mfd::win32::ThreadChecker& check : BrowserThreadChecks()) check.BindToCurrentThread();
}

BrowserThreadScope::~BrowserThreadScope() {
  --t_open_scopes;
  if (!outermost_) return;
  for (mfd::win32::ThreadChecker& check : BrowserThreadChecks()) check.DetachFromThread();
}

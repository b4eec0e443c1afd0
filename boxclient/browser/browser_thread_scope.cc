/*
 * Gathers the library's thread checks in one fixed order; the constructor records by index which
 * ones it bound, and the destructor walks the same order to detach just those.
 */
#include "boxclient/browser/browser_thread_scope.h"

#include <functional>

#include "boxclient/autodownload/auto_download.h"
#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/selection.h"
#include "platform/win32/thread_checker.h"

namespace {

std::array<std::reference_wrapper<mfd::win32::ThreadChecker>, BrowserThreadScope::kCheckCount>
BrowserThreadChecks() {
  return {BrowserStateThread(), SelectionThread(),          ADSettingsThread(),
          DeviceListThread(),   EngineThread(), TheBackEnd().browser_thread()};
}

}  // namespace

BrowserThreadScope::BrowserThreadScope() {
  const auto checks = BrowserThreadChecks();
  for (std::size_t i = 0; i < checks.size(); ++i) {
    bound_[i] = checks[i].get().BindIfUnbound();
    // Runs even when nothing was bound: a false above can mean an outer scope on this thread or a
    // hold by another, and this tells them apart.
    checks[i].get().Check();
  }
}

BrowserThreadScope::~BrowserThreadScope() {
  const auto checks = BrowserThreadChecks();
  for (std::size_t i = 0; i < checks.size(); ++i) {
    if (bound_[i]) checks[i].get().DetachFromThread();
  }
}

#include "platform/fonts/fontconfig_init.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

#include "platform/base/sanitizers.h"

#if MFD_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace mfd::fonts::internal {

void EnsureFontconfig() {
  static std::once_flag once;
  std::call_once(once, [] {
#if MFD_ADDRESS_SANITIZER
    // fontconfig loses a few blocks while it parses its XML configuration,
    // once per process; they are not ours to free, so every program that
    // shows a dialog would otherwise fail its leak check.
    __lsan_disable();
#endif
    FcInit();
#if MFD_ADDRESS_SANITIZER
    __lsan_enable();
#endif
  });
}

}  // namespace mfd::fonts::internal

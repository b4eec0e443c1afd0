#include "platform/fonts/fontconfig_init.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace mfd::fonts::internal {

void EnsureFontconfig() {
  static std::once_flag once;
  std::call_once(once, [] {
#if defined(__SANITIZE_ADDRESS__)
    // fontconfig loses a few blocks while it parses its XML configuration,
    // once per process; they are not ours to free, so every program that
    // shows a dialog would otherwise fail its leak check.
    __lsan_disable();
#endif
    FcInit();
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
  });
}

}  // namespace mfd::fonts::internal

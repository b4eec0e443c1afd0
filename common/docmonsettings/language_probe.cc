// The family test on the language library.

#include "common/docmonsettings/docmon_settings.h"
#include "platform/ui/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"

namespace mfd::docmon {

bool ProbeLanguageDll(const char* library) {
  // Kept loaded: the servers read their texts from it for as long as they run.
  HMODULE module = LoadLibrary(library);
  if (module == nullptr) {
    MessageBox(nullptr, "Could not Load Language Library", "", MB_OK);
    return false;
  }
  char text[256] = {};
  return LoadStringA(module, kFamilyTestStringId, text, sizeof text) > 0;
}

}  // namespace mfd::docmon

#include "faxui/fax_ui_app.h"

#include <string>

#include "platform/win32/module.h"

namespace mfd::faxui {

// A reference of our own that is never dropped pins the library. The
// loader's GET_MODULE_HANDLE_EX_FLAG_PIN cannot serve here: while the
// library is still being loaded, no handle for it has been handed out.
CFaxUiApp::CFaxUiApp() {
  const std::string self = win32::ModulePathOf(this);
  if (!self.empty()) module_ = LoadLibrary(self.c_str());
}

}  // namespace mfd::faxui

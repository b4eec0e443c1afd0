/*
 * Reads numbered texts from a language module.
 */
#include "boxclient/lang_text.h"

#include "platform/ui/message_box.h"
#include "platform/win32/resource.h"

std::string LoadLangText(UINT id, HMODULE module) {
  char buffer[256] = {};
  // A count of 0 also comes back for an empty text, which therefore raises the box too.
  if (LoadString(module, id, buffer, sizeof buffer) == 0) {
    MessageBox(nullptr, "Error In Loading String", "Error", MB_ICONERROR);
    return {};
  }
  return buffer;
}

void ReportMissingLangLibrary() {
  mfd::qxlang::ShowMissing(nullptr, mfd::qxlang::kErrorNotice);
}

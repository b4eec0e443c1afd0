// Makes a dialog and prints "<backend> <gtk>": the backend the process got
// and whether a GTK library is mapped into it (1) or not (0).

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/ui/controls/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ui_backend.h"

namespace {

bool GtkLoaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libgtk-") != std::string::npos || line.find("libgdk-") != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

int main() {
  DialogTemplateBuilder builder(1, "Probe", 100, 40, WS_POPUP | WS_CAPTION);
  builder.Add(IDOK, "Button", "OK", 25, 20, 50, 14, WS_VISIBLE | BS_DEFPUSHBUTTON);
  CDialog dialog(builder.get());
  if (!dialog.CreateIndirect(builder.get())) return 2;
  std::printf("%s %d\n", std::string(mfd::ui::Backend().Name()).c_str(), GtkLoaded() ? 1 : 0);
  dialog.DestroyWindow();
  return 0;
}

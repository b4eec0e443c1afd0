#include "platform/ui/wx/toolkit_style.h"

#include <dlfcn.h>

#include "platform/win32/trace.h"

namespace mfd::ui::wx {
namespace {

// A combo box's button and entry are widgets of their own inside it, out of
// reach of a style given to the combo box; only a style for the whole
// screen reaches them. A notebook's row is as tall as its tallest tab or
// scroll arrow, the arrows counted even while hidden. A combo box opens
// its items as a list below the box, not as a menu: a menu keeps a widget
// per item and revisits every one at each item added or taken away, so a
// box of a thousand items took most of a second to fill and as long again
// to tear down.
constexpr char kTemplateFit[] =
    "combobox button, combobox entry { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
    "notebook > header > tabs > tab, notebook > header > tabs > arrow "
    "{ min-height: 0; padding-top: 1px; padding-bottom: 1px; }\n"
    "notebook > header.top { padding-top: 0; padding-bottom: 0; }\n"
    "combobox { -GtkComboBox-appears-as-list: true; }\n";

// GTK_STYLE_PROVIDER_PRIORITY_APPLICATION: above the theme's.
constexpr unsigned kApplicationPriority = 600;

using NewProvider = void* (*)();
using LoadProvider = int (*)(void* provider, const char* data, long length, void** error);
using DefaultScreen = void* (*)();
using AddForScreen = void (*)(void* screen, void* provider, unsigned priority);

}  // namespace

// wxWidgets offers styles per widget only; the screen's style is GTK's own
// call, reached in the toolkit library wxWidgets has already loaded.
void FitThemeToTemplates() {
  void* gtk = ::dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (gtk == nullptr) {
    Trace("wx: no GTK 3 loaded, the theme keeps its sizes");
    return;
  }
  auto new_provider = reinterpret_cast<NewProvider>(::dlsym(gtk, "gtk_css_provider_new"));
  auto load = reinterpret_cast<LoadProvider>(::dlsym(gtk, "gtk_css_provider_load_from_data"));
  auto screen = reinterpret_cast<DefaultScreen>(::dlsym(gtk, "gdk_screen_get_default"));
  auto add = reinterpret_cast<AddForScreen>(::dlsym(gtk, "gtk_style_context_add_provider_for_screen"));
  void* provider = new_provider != nullptr ? new_provider() : nullptr;
  void* on = screen != nullptr ? screen() : nullptr;
  if (provider != nullptr && on != nullptr && add != nullptr && load != nullptr &&
      load(provider, kTemplateFit, -1, nullptr) != 0) {
    add(on, provider, kApplicationPriority);  // the screen keeps the provider
  } else {
    Trace("wx: the theme keeps its sizes (no GTK style calls)");
  }
  ::dlclose(gtk);
}

}  // namespace mfd::ui::wx

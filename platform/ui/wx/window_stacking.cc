#include "platform/ui/wx/window_stacking.h"

#include <dlfcn.h>
#include <wx/window.h>

#include "platform/win32/trace.h"

namespace mfd::ui::wx {
namespace {

using SetTransientFor = void (*)(void* window, void* parent);

// wxWidgets sets the hint only for a window made with its owner as parent,
// which would also destroy it with the owner, behind the model's back; the
// hint alone is GTK's own call, reached in the toolkit library wxWidgets
// has already loaded.
SetTransientFor TransientCall() {
  static const SetTransientFor call = [] {
    void* gtk = ::dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    auto found = gtk != nullptr ? reinterpret_cast<SetTransientFor>(::dlsym(gtk, "gtk_window_set_transient_for"))
                                : nullptr;
    if (gtk != nullptr) ::dlclose(gtk);  // the toolkit keeps the library loaded
    if (found == nullptr) Trace("wx: no GTK 3 loaded, owned windows are not kept above their owners");
    return found;
  }();
  return call;
}

}  // namespace

void KeepAboveOwner(wxWindow* window, wxWindow* owner) {
  SetTransientFor call = TransientCall();
  if (call == nullptr || window == nullptr) return;
  call(window->GetHandle(), owner != nullptr ? owner->GetHandle() : nullptr);
}

}  // namespace mfd::ui::wx

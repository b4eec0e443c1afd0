/*
 * Looks GTK and GLib functions up by name among the libraries loaded in the process, afresh on
 * each call, to walk top-level windows and name object types.
 */
#include "platform/ui/wx/gtk_toplevels.h"

#include <dlfcn.h>

namespace mfd::ui::wx {

void* GtkSymbol(const char* name) { return ::dlsym(RTLD_DEFAULT, name); }

void ForEachGtkToplevel(const std::function<bool(void* window)>& visit) {
  const auto toplevels = GtkFunction<GtkList* (*)()>("gtk_window_list_toplevels");
  const auto free_list = GtkFunction<void (*)(GtkList*)>("g_list_free");
  if (toplevels == nullptr || free_list == nullptr) return;
  GtkList* windows = toplevels();
  for (GtkList* at = windows; at != nullptr; at = at->next) {
    if (visit(at->data)) break;
  }
  // An early stop breaks out of the loop to reach this: the list's nodes are the caller's to free,
  // its windows are not.
  free_list(windows);
}

std::string_view GtkTypeName(void* object) {
  const auto type_name = GtkFunction<const char* (*)(unsigned long)>("g_type_name");
  if (type_name == nullptr || object == nullptr) return {};
  // A GObject's type is the first field of the class its first field points to.
  const char* name = type_name(**static_cast<unsigned long**>(object));
  // GLib returns null for an unregistered type, and a string_view must not be built from null.
  return name != nullptr ? std::string_view(name) : std::string_view();
}

}  // namespace mfd::ui::wx

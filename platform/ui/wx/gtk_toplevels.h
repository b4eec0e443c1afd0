#ifndef PLATFORM_UI_WX_GTK_TOPLEVELS_H_
#define PLATFORM_UI_WX_GTK_TOPLEVELS_H_

// GTK's own top-level windows (tool tips, file choosers) lie outside the
// toolkit's list of windows. GTK's calls are found at run time, since its
// headers are not part of the build. GUI thread only.

#include <functional>
#include <string_view>

namespace mfd::ui::wx {

// GLib's doubly linked list, as GTK hands its window and child lists out.
struct GtkList {
  void* data;
  GtkList* next;
  GtkList* prev;
};

// The GTK or GLib function of that name, or null where it is not found.
void* GtkSymbol(const char* name);
template <typename F>
F GtkFunction(const char* name) {
  return reinterpret_cast<F>(GtkSymbol(name));
}

// Calls `visit` with each of GTK's top-level windows until it returns true;
// visits none where GTK's calls are not found.
void ForEachGtkToplevel(const std::function<bool(void* window)>& visit);

// The type name of a GTK object ("GtkTooltipWindow"); empty when unknown.
std::string_view GtkTypeName(void* object);

}  // namespace mfd::ui::wx

#endif  // PLATFORM_UI_WX_GTK_TOPLEVELS_H_

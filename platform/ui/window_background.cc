// Window backgrounds.

#include "platform/ui/internal/window_background.h"

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/internal/gdi_table.h"
#include "platform/ui/window_class.h"
#include "platform/ui/wnd.h"
#include "platform/win32/ascii.h"

namespace mfd::ui::internal {
namespace {

// Kinds drawn on the window colour, as their WM_CTLCOLOR answers on Windows.
constexpr std::string_view kOnWindowColor[] = {"Edit",          "ListBox",           "ComboBox",
                                               "SysListView32", "SysTreeView32",     "SysIPAddress32",
                                               "SysDateTimePick32"};

// Reads the colour under the GDI lock. An unknown handle or a null brush gives nothing, which lets
// WindowBackground go on to its defaults.
std::optional<COLORREF> BrushColor(HBRUSH brush) {
  auto lock = LockGdi();
  const auto* object = Find<BrushObject>(brush);
  if (object == nullptr || object->null) return std::nullopt;
  return object->color;
}

}  // namespace

// The order decides: a registered class's own brush comes first, then the kinds on the window
// colour, then tooltips, and the button face colour for the rest. GetClassInfo has released the
// class table's lock before BrushColor takes the GDI lock, so the two are not held together here.
COLORREF WindowBackground(const CWnd& window) {
  const std::string class_name = window.GetClassName();
  WNDCLASS registered;
  if (GetClassInfo(nullptr, class_name.c_str(), &registered) && registered.hbrBackground != nullptr) {
    if (auto color = BrushColor(registered.hbrBackground)) return *color;
  }
  for (std::string_view kind : kOnWindowColor) {
    if (mfd::win32::EqualsNoCase(class_name, kind)) return GetSysColor(COLOR_WINDOW);
  }
  if (mfd::win32::EqualsNoCase(class_name, "tooltips_class32")) return GetSysColor(COLOR_INFOBK);
  return GetSysColor(COLOR_BTNFACE);
}

}  // namespace mfd::ui::internal

#include "platform/ui/wx/menus.h"

#include <dlfcn.h>
#include <wx/menu.h>
#include <wx/window.h>

#include "platform/ui/menu.h"
#include "platform/ui/wx/mirror.h"

#include <memory>
#include <vector>

namespace mfd::ui::wx {
namespace {

// Adds the entries from `at` that lie at `depth` (with their submenus) to
// `menu`; answers the index of the first entry not taken.
std::size_t Fill(wxMenu* menu, const std::vector<MenuEntry>& entries, std::size_t at, int depth,
                 std::vector<UINT>* commands) {
  while (at < entries.size() && entries[at].depth == depth) {
    const MenuEntry& e = entries[at++];
    if ((e.flags & MF_SEPARATOR) != 0) {
      menu->AppendSeparator();
      continue;
    }
    if ((e.flags & MF_POPUP) != 0) {
      auto* sub = new wxMenu;
      at = Fill(sub, entries, at, depth + 1, commands);
      menu->AppendSubMenu(sub, ToWx(e.text));
      continue;
    }
    const int id = kMenuIdBase + static_cast<int>(commands->size());
    commands->push_back(e.id);
    wxMenuItem* item = (e.flags & MF_CHECKED) != 0 ? menu->AppendCheckItem(id, ToWx(e.text))
                                                   : menu->Append(id, ToWx(e.text));
    if ((e.flags & MF_CHECKED) != 0) item->Check(true);
    if ((e.flags & (MF_GRAYED | MF_DISABLED)) != 0) item->Enable(false);
  }
  return at;
}

}  // namespace

wxMenuBar* MakeMenuBar(const std::vector<MenuEntry>& entries, std::vector<UINT>* commands) {
  commands->clear();
  auto* bar = new wxMenuBar;
  std::size_t at = 0;
  while (at < entries.size()) {
    const MenuEntry& e = entries[at++];
    if (e.depth != 0 || (e.flags & MF_POPUP) == 0) continue;  // a bar holds popups
    auto* menu = new wxMenu;
    at = Fill(menu, entries, at, 1, commands);
    bar->Append(menu, ToWx(e.text));
  }
  return bar;
}

std::unique_ptr<wxMenu> MakeContextMenu(const std::vector<MenuEntry>& entries, std::vector<UINT>* commands) {
  commands->clear();
  auto menu = std::make_unique<wxMenu>();
  Fill(menu.get(), entries, 0, 0, commands);
  return menu;
}

UINT ChooseFromContextMenu(wxWindow* owner, wxMenu& menu, const std::vector<UINT>& commands) {
  const int chosen = owner->GetPopupMenuSelectionFromUser(menu) - kMenuIdBase;
  return chosen >= 0 && static_cast<std::size_t>(chosen) < commands.size()
             ? commands[static_cast<std::size_t>(chosen)]
             : 0;
}

// The toolkit has no call that closes a popup menu; its GTK menu is taken
// down as a click outside would (gtk_menu_popdown), found at run time since
// GTK's headers are not part of the build. The toolkit's loop ends once the
// menu is hidden.
void CloseContextMenu(wxMenu& menu) {
  using Popdown = void (*)(void*);
  static const auto popdown = reinterpret_cast<Popdown>(::dlsym(RTLD_DEFAULT, "gtk_menu_popdown"));
  if (popdown != nullptr && menu.m_menu != nullptr) popdown(menu.m_menu);
}

}  // namespace mfd::ui::wx

#include "platform/ui/wx/menus.h"

#include <wx/menu.h>
#include <wx/window.h>

#include "platform/ui/menu.h"
#include "platform/ui/wx/mirror.h"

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

UINT ChooseFromContextMenu(wxWindow* owner, const std::vector<MenuEntry>& entries) {
  wxMenu menu;
  std::vector<UINT> commands;
  Fill(&menu, entries, 0, 0, &commands);
  const int chosen = owner->GetPopupMenuSelectionFromUser(menu) - kMenuIdBase;
  return chosen >= 0 && static_cast<std::size_t>(chosen) < commands.size()
             ? commands[static_cast<std::size_t>(chosen)]
             : 0;
}

}  // namespace mfd::ui::wx

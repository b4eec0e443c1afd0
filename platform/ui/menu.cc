// Menus; context menus run a nested loop until automation (or a backend)
// picks a command.

#include "platform/ui/menu.h"

#include "platform/ui/internal/window_table.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/message_map.h"
#include "platform/ui/resources.h"
#include "platform/ui/wnd.h"

// Builds menus as trees of items, where a popup item owns its submenu, and shows one as a context
// menu. LoadMenu and the append calls fill the tree; calls such as ModifyMenu and DeleteMenu reach
// an item through Find, by position in one menu or by command id through the submenus. Before a
// context menu shows, InitMenuPopup tells the owner and then lets its update handlers set the
// items. TrackPopupMenu then waits in a nested message loop until a property of its helper window
// holds a choice. A menu's handle is the object's own address, set by CreateMenu.
BOOL CMenu::CreateMenu() {
  items_.clear();
  m_hMenu = reinterpret_cast<HMENU>(this);
  return TRUE;
}

BOOL CMenu::CreatePopupMenu() { return CreateMenu(); }

BOOL CMenu::LoadMenu(UINT id) {
  const MenuResource* res = FindMenuResource(id);
  if (res == nullptr) return FALSE;
  CreateMenu();
  // Items come in pre-order with their depth; keep the open popup at each level.
  std::vector<CMenu*> open{this};
  for (std::size_t i = 0; i < res->item_count; ++i) {
    const MenuItemResource& item = res->items[i];
    // An item deeper than the open popups has no holder and is skipped. For depths 0 (a popup), 1,
    // 0 the list grows from this menu to menu and popup, and the last item cuts it back to this
    // menu.
    if (item.depth < 0 || static_cast<std::size_t>(item.depth) >= open.size()) continue;
    open.resize(static_cast<std::size_t>(item.depth) + 1);
    CMenu* holder = open.back();
    if ((item.flags & MF_POPUP) != 0) {
      auto sub = std::make_unique<CMenu>();
      sub->CreatePopupMenu();
      // The raw pointer stays good after the move below, since only ownership passes to the holder
      // and the submenu stays where it is in memory.
      CMenu* raw = sub.get();
      holder->AppendPopup(std::move(sub), item.text != nullptr ? item.text : "",
                          item.flags & ~MF_POPUP);
      open.push_back(raw);
    } else {
      holder->AppendMenu(item.text == nullptr ? MF_SEPARATOR : item.flags, item.id,
                         item.text != nullptr ? item.text : "");
    }
  }
  return TRUE;
}

BOOL CMenu::DestroyMenu() {
  items_.clear();
  m_hMenu = nullptr;
  return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, std::string_view text) {
  if (m_hMenu == nullptr) CreateMenu();
  Item item;
  item.id = (flags & MF_SEPARATOR) != 0 ? 0 : static_cast<UINT>(id);
  item.text = std::string(text);
  // MF_POPUP is dropped here, because an item with that flag needs a submenu, which AppendPopup
  // supplies.
  item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR);
  items_.push_back(std::move(item));
  return TRUE;
}

BOOL CMenu::AppendPopup(std::unique_ptr<CMenu> submenu, std::string_view text, UINT flags) {
  if (submenu == nullptr) return FALSE;
  if (m_hMenu == nullptr) CreateMenu();
  Item item;
  item.text = std::string(text);
  item.flags = (flags & (MF_GRAYED | MF_DISABLED)) | MF_POPUP;
  item.submenu = std::move(submenu);
  items_.push_back(std::move(item));
  return TRUE;
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, std::string_view text) {
  // The end of the list is the default, so a position past the last item appends: with three
  // items, position 7 becomes index 3.
  std::size_t index = items_.size();
  if ((flags & MF_BYPOSITION) != 0) {
    if (position < items_.size()) index = position;
  } else {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (items_[i].id == position && (items_[i].flags & MF_POPUP) == 0) index = i;
    }
  }
  Item item;
  item.id = (flags & MF_SEPARATOR) != 0 ? 0 : static_cast<UINT>(id);
  item.text = std::string(text);
  item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR);
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
  return TRUE;
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR id, std::string_view text) {
  Item* item = Find(position, flags);
  if (item == nullptr) return FALSE;
  // A popup keeps its id and its MF_POPUP bit. The other state bits are replaced, so a caller that
  // wants to keep a check mark must pass it again.
  if ((item->flags & MF_POPUP) == 0) {
    item->id = (flags & MF_SEPARATOR) != 0 ? 0 : static_cast<UINT>(id);
  }
  item->text = std::string(text);
  item->flags = (item->flags & MF_POPUP) |
                (flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR));
  return TRUE;
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags) {
  CMenu* holder = nullptr;
  Item* item = Find(position, flags, &holder);
  if (item == nullptr) return FALSE;
  auto& list = holder->items_;
  // The item lies inside the holder's vector, so the pointer difference is its index. Erasing a
  // popup item destroys its submenu too, and pointers got from GetSubMenu then dangle.
  list.erase(list.begin() + (item - list.data()));
  return TRUE;
}

UINT CMenu::EnableMenuItem(UINT position, UINT flags) {
  Item* item = Find(position, flags);
  if (item == nullptr) return kMenuStateInvalid;
  UINT previous = item->flags & (MF_GRAYED | MF_DISABLED);
  // MF_ENABLED is 0, so passing it clears both bits; the check mark and the popup bit stay.
  item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return previous;
}

DWORD CMenu::CheckMenuItem(UINT position, UINT flags) {
  Item* item = Find(position, flags);
  if (item == nullptr) return kMenuStateInvalid;
  DWORD previous = item->flags & MF_CHECKED;
  item->flags = (item->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

UINT CMenu::GetMenuState(UINT position, UINT flags) const {
  const Item* item = Find(position, flags);
  if (item == nullptr) return kMenuStateInvalid;
  // A popup reports its item count above the low byte: a grayed popup with three items gives
  // 0x0311, that is 0x0300 with MF_POPUP (0x10) and MF_GRAYED (0x01).
  if (item->submenu != nullptr) {
    return (static_cast<UINT>(item->submenu->GetMenuItemCount()) << 8) |
           (item->flags & 0xFF);
  }
  return item->flags;
}

UINT CMenu::GetMenuItemID(int position) const {
  if (position < 0 || static_cast<std::size_t>(position) >= items_.size()) return 0xFFFFFFFF;
  const Item& item = items_[static_cast<std::size_t>(position)];
  if (item.submenu != nullptr) return static_cast<UINT>(-1);
  return item.id;
}

std::string CMenu::GetMenuString(UINT position, UINT flags) const {
  const Item* item = Find(position, flags);
  return item == nullptr ? std::string() : item->text;
}

CMenu* CMenu::GetSubMenu(int position) const {
  if (position < 0 || static_cast<std::size_t>(position) >= items_.size()) return nullptr;
  return items_[static_cast<std::size_t>(position)].submenu.get();
}

const CMenu::Item* CMenu::FindCommand(UINT id) const { return Find(id, MF_BYCOMMAND); }

// By command id the search goes depth first and the first match wins; popup items and separators
// do not match, whatever their id. The returned pointer is good only until the item's list
// changes.
CMenu::Item* CMenu::Find(UINT position, UINT flags, CMenu** holder) {
  if ((flags & MF_BYPOSITION) != 0) {
    if (position >= items_.size()) return nullptr;
    if (holder != nullptr) *holder = this;
    return &items_[position];
  }
  for (Item& item : items_) {
    if (item.submenu != nullptr) {
      if (Item* found = item.submenu->Find(position, flags, holder)) return found;
    } else if (item.id == position && (item.flags & MF_SEPARATOR) == 0) {
      if (holder != nullptr) *holder = this;
      return &item;
    }
  }
  return nullptr;
}

const CMenu::Item* CMenu::Find(UINT position, UINT flags) const {
  return const_cast<CMenu*>(this)->Find(position, flags, nullptr);
}

// Sends the owner a CCmdUI for each command; an answer of 0 leaves the item as it was. A handler
// must not add or remove items of a menu being walked, because the loop holds references into its
// list.
void UpdateMenuCommands(CWnd& owner, CMenu& menu) {
  for (const CMenu::Item& item : menu.items()) {
    if (item.submenu != nullptr) {
      UpdateMenuCommands(owner, *item.submenu);
      continue;
    }
    if ((item.flags & MF_SEPARATOR) != 0) continue;
    CCmdUI ui(item.id);
    if (owner.SendMessage(kMsgUpdateCommandUI, 0, reinterpret_cast<LPARAM>(&ui)) == 0) continue;
    menu.EnableMenuItem(item.id, MF_BYCOMMAND | (ui.enabled() ? MF_ENABLED : MF_GRAYED));
    if (ui.checked() >= 0) menu.CheckMenuItem(item.id, MF_BYCOMMAND | (ui.checked() ? MF_CHECKED : 0));
    if (ui.has_text()) {
      // ModifyMenu replaces the state bits, so those just set are read back and passed along with
      // the new text.
      menu.ModifyMenu(item.id, MF_BYCOMMAND | (menu.GetMenuState(item.id, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED)),
                      item.id, ui.text());
    }
  }
}

void InitMenuPopup(CWnd& owner, CMenu& popup, UINT position) {
  // The message goes first, so that items the owner adds in answer are covered by the update that
  // follows.
  owner.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.GetSafeHmenu()), MAKELPARAM(static_cast<WORD>(position), 0));
  UpdateMenuCommands(owner, popup);
}

namespace {

// The window that stands for an open context menu while it waits for a
// choice. Its "chosen" property holds the command id, or -1 when dismissed.
class PopupMenuWindow final : public CWnd {};

}  // namespace

BOOL CMenu::TrackPopupMenu(UINT flags, int, int, CWnd* owner, const RECT*) {
  if (owner == nullptr || owner->m_hWnd == nullptr) return FALSE;
  if ((flags & TPM_NONOTIFY) == 0) InitMenuPopup(*owner, *this, 0);
  PopupMenuWindow popup;
  RECT rect{};
  if (!popup.CreateEx(WS_EX_TOPMOST, "#32768", "", WS_POPUP | WS_VISIBLE, rect, owner, 0)) {
    return FALSE;
  }
  popup.SetProp("menu", reinterpret_cast<LPARAM>(this));
  popup.SetProp("owner", reinterpret_cast<LPARAM>(owner->m_hWnd));
  auto kind = mfd::ui::internal::WindowKind::kPopupMenu;
  mfd::ui::internal::UpdateTopLevel(popup.m_hWnd, nullptr, nullptr, nullptr, &kind);

  LPARAM chosen = 0;
  MSG msg{};
  while ((chosen = popup.GetProp("chosen")) == 0) {
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      // GetMessage has taken the WM_QUIT off the queue, so it is posted again for the outer loop,
      // and the menu counts as dismissed.
      PostQuitMessage(static_cast<int>(msg.wParam));
      chosen = -1;
      break;
    }
    if (!WalkPreTranslateTree(&msg)) DispatchMessage(&msg);
  }
  // The command is queued before the menu goes, so that whoever waits for
  // the menu to close finds it ahead of anything posted later.
  UINT command = chosen > 0 ? static_cast<UINT>(chosen) : 0;
  if (command != 0 && (flags & TPM_RETURNCMD) == 0) {
    owner->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
  }
  popup.DestroyWindow();
  if (command == 0) return 0;
  return (flags & TPM_RETURNCMD) != 0 ? static_cast<BOOL>(command) : TRUE;
}

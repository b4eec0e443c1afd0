// CMenu: menus, submenus and context menus, in place of the framework's CMenu
// and the Windows menu functions (AppendMenu, EnableMenuItem, CheckMenuItem,
// TrackPopupMenu, ...). Items are addressed by command id (MF_BYCOMMAND,
// searched through submenus) or by position (MF_BYPOSITION).
//
// A menu owns its submenus. A window's menu bar (CWnd::SetMenu) is not owned
// by the window. A context menu (TrackPopupMenu) runs a nested message loop
// until a command is chosen (automation::ChooseMenuItem) or it is dismissed;
// the chosen command then reaches the window as WM_COMMAND, or is returned
// with TPM_RETURNCMD. Before a menu shows, its owner hears
// WM_INITMENUPOPUP and its update handlers set the items (InitMenuPopup),
// so a menu shows the state of the moment it opens. Differences: no bitmaps or owner-drawn items; the
// states that exist are enabled, grayed/disabled and checked.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui_types.h"

class CWnd;

inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_HILITE = 0x0080;       // WM_MENUSELECT: the item is highlighted
inline constexpr UINT MF_MOUSESELECT = 0x8000;  // WM_MENUSELECT: chosen with the mouse
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_RETURNCMD = 0x0100;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT kMenuStateInvalid = 0xFFFFFFFF;

class CMenu {
 public:
  struct Item {
    UINT id = 0;
    std::string text;
    UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
    std::unique_ptr<CMenu> submenu;
  };

  CMenu() = default;
  ~CMenu() = default;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;  // this object's handle while it exists
  HMENU GetSafeHmenu() const { return m_hMenu; }
  static CMenu* FromHandle(HMENU menu) { return reinterpret_cast<CMenu*>(menu); }

  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  // Fills the menu from menu resource `id` (resources.h); FALSE when there
  // is none.
  BOOL LoadMenu(UINT id);
  BOOL DestroyMenu();

  // A popup item takes ownership of `submenu`.
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, std::string_view text = {});
  BOOL AppendPopup(std::unique_ptr<CMenu> submenu, std::string_view text, UINT flags = 0);
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, std::string_view text = {});
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, std::string_view text = {});
  BOOL DeleteMenu(UINT position, UINT flags);
  BOOL RemoveMenu(UINT position, UINT flags) { return DeleteMenu(position, flags); }

  // Return the previous state (MF_GRAYED/MF_DISABLED or MF_CHECKED bits), or
  // kMenuStateInvalid when the item does not exist.
  UINT EnableMenuItem(UINT item, UINT flags);
  DWORD CheckMenuItem(UINT item, UINT flags);
  UINT GetMenuState(UINT item, UINT flags) const;
  int GetMenuItemCount() const { return static_cast<int>(items_.size()); }
  // Command id at a position; -1 for a popup, 0 for a separator, and
  // 0xFFFFFFFF (as UINT) when out of range.
  UINT GetMenuItemID(int position) const;
  std::string GetMenuString(UINT item, UINT flags) const;
  CMenu* GetSubMenu(int position) const;

  // Shows the menu as a context menu for `owner` (see the header comment).
  // Returns the chosen command with TPM_RETURNCMD, else TRUE when a command
  // was chosen; 0 when dismissed.
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr);

  const std::vector<Item>& items() const { return items_; }
  // The item with this command id anywhere below this menu, or null.
  const Item* FindCommand(UINT id) const;

 private:
  Item* Find(UINT item, UINT flags, CMenu** holder = nullptr);
  const Item* Find(UINT item, UINT flags) const;

  std::vector<Item> items_;
};

// The owner's update handlers (OnUpdateCommandUI) set the enabled and
// checked states and the texts of the items of `menu` and its submenus.
void UpdateMenuCommands(CWnd& owner, CMenu& menu);

// `popup` is about to show (at `position` of the bar or menu holding it):
// WM_INITMENUPOPUP to `owner` (wParam the menu, lParam the position), then
// UpdateMenuCommands for it.
void InitMenuPopup(CWnd& owner, CMenu& popup, UINT position);

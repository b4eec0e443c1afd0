// Menus of the model as toolkit menus (GUI thread): a top-level window's
// menu bar and the context menus of TrackPopupMenu. A command a person
// picks goes back as automation's ClickMenuItem (menu bar) or as the choice
// of the open context menu, both on the window's thread, where the model's
// update handlers and enabled states decide.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/wx/window_details.h"

class wxMenu;
class wxMenuBar;
class wxWindow;

namespace mfd::ui::wx {

// The toolkit's menu ids are numbered from kMenuIdBase (past its own ids,
// below its limit); `commands` gives the model's command of each.
inline constexpr int kMenuIdBase = 10000;

wxMenuBar* MakeMenuBar(const std::vector<MenuEntry>& entries, std::vector<UINT>* commands);

// Shows `entries` on `bar` in place when they keep its shape (the same
// popups, separators and items in the same order; texts, commands, enabled
// and checked states may differ) and answers true; answers false, leaving
// `bar` and `commands` as they were, when a new bar is needed. A menu of the
// bar may be open meanwhile.
bool RefreshMenuBar(wxMenuBar* bar, const std::vector<MenuEntry>& entries, std::vector<UINT>* commands);

// Shows `entries` on `bar` with the same menus on the bar, their items made
// again (the bar the toolkit holds stays, as a person's menu command that
// changed the items may leave it still in use); false, leaving `bar` as
// it was, when the bar's menus differ.
bool RefillMenuBar(wxMenuBar* bar, const std::vector<MenuEntry>& entries, std::vector<UINT>* commands);

// Whether a menu title of `bar` has `letter` (a letter or digit, either
// case) as its "&" mnemonic.
bool BarHasMnemonic(const wxMenuBar& bar, int letter);

// Where `menu` lies in `bar`: its position on the bar, then a submenu's
// position in each menu down to it; empty when it is no menu of the bar.
std::vector<int> PathOfMenu(const wxMenuBar& bar, const wxMenu* menu);

// The position of the menu of `bar` on the screen (a person is in the
// bar), -1 when none is.
int ShownMenuOfBar(const wxMenuBar& bar);
// Closes the bar's menu on the screen, as Escape does in a menu that has
// the keyboard; false when none is shown.
bool CloseShownMenuOfBar(const wxMenuBar& bar);

// A context menu of the model's entries; `commands` as for MakeMenuBar.
std::unique_ptr<wxMenu> MakeContextMenu(const std::vector<MenuEntry>& entries, std::vector<UINT>* commands);

// Shows `menu` over `owner` at the mouse and answers the command picked, 0
// when it was dismissed. Runs the toolkit's menu loop, in which the GUI
// thread's tasks go on running.
UINT ChooseFromContextMenu(wxWindow* owner, wxMenu& menu, const std::vector<UINT>& commands);

// Takes `menu` off the screen while ChooseFromContextMenu shows it, which
// then answers 0 (the model closed its menu).
void CloseContextMenu(wxMenu& menu);

// Reported by ViewMenuBar for an item the toolkit draws with a check box,
// ticked or empty.
inline constexpr UINT kShownWithCheckBox = 0x00000200;

// What the menu bar of the toolkit's window of `top` shows, for tests: its
// menus and items depth first as MenuEntry (the toolkit's texts; MF_POPUP,
// MF_SEPARATOR, MF_GRAYED when disabled, MF_CHECKED when checked,
// kShownWithCheckBox; no ids).
// nullopt when it has no bar or the GUI thread did not answer within
// `timeout`. Not on the GUI thread.
std::optional<std::vector<MenuEntry>> ViewMenuBar(HWND top,
                                                  std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace mfd::ui::wx

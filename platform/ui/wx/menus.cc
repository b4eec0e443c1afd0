#include "platform/ui/wx/menus.h"

#include <dlfcn.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/menu.h"
#include "platform/ui/wx/mirror.h"
#include "platform/ui/wx/window_mirrors.h"
#include "platform/ui/wx/wx_backend.h"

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
      wxMenuItem* item = menu->AppendSubMenu(sub, ToWx(e.text));
      if ((e.flags & (MF_GRAYED | MF_DISABLED)) != 0) item->Enable(false);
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

// An entry of the model's menu and the toolkit item that shows it.
struct ShownEntry {
  const MenuEntry* entry;
  wxMenuItem* item;
};

// Pairs the entries from `at` that lie at `depth` with the items of `menu`
// (and their submenus' alike); answers the index of the first entry not
// taken, or nullopt when the entries no longer fit the items.
std::optional<std::size_t> Pair(wxMenu* menu, const std::vector<MenuEntry>& entries, std::size_t at, int depth,
                                std::vector<ShownEntry>* pairs) {
  const wxMenuItemList& items = menu->GetMenuItems();
  auto shown = items.begin();
  while (at < entries.size() && entries[at].depth == depth) {
    const MenuEntry& e = entries[at++];
    if (shown == items.end()) return std::nullopt;
    wxMenuItem* item = *shown++;
    if ((e.flags & MF_SEPARATOR) != 0) {
      if (!item->IsSeparator()) return std::nullopt;
      continue;
    }
    if ((e.flags & MF_POPUP) != 0) {
      if (!item->IsSubMenu()) return std::nullopt;
      pairs->push_back({&e, item});
      const std::optional<std::size_t> next = Pair(item->GetSubMenu(), entries, at, depth + 1, pairs);
      if (!next) return std::nullopt;
      at = *next;
      continue;
    }
    // A plain item that takes a check mark becomes a check item in place,
    // and back (ShowEntry).
    if (item->IsSeparator() || item->IsSubMenu()) return std::nullopt;
    pairs->push_back({&e, item});
  }
  if (shown != items.end()) return std::nullopt;
  return at;
}

// `item` remade at its place in its menu as an item of `kind`; the same item
// when it is of that kind.
wxMenuItem* Remade(wxMenuItem* item, wxItemKind kind) {
  if (item->GetKind() == kind || item->IsSubMenu()) return item;
  wxMenu* menu = item->GetMenu();
  const wxMenuItemList& items = menu->GetMenuItems();
  std::size_t position = 0;
  for (auto at = items.begin(); at != items.end() && *at != item; ++at) ++position;
  const int id = item->GetId();
  const wxString label = item->GetItemLabel();
  menu->Destroy(item);
  return menu->Insert(position, id, label, wxString(), kind);
}

// The toolkit's plain items take no check mark, and its check items draw an
// empty box when not ticked: an item is a check item while it is ticked.
wxMenuItem* ShownKind(wxMenuItem* item, bool checked) {
  return Remade(item, checked ? wxITEM_CHECK : wxITEM_NORMAL);
}

void ShowEntry(const ShownEntry& pair, std::vector<UINT>* commands) {
  const MenuEntry& e = *pair.entry;
  wxMenuItem* item = ShownKind(pair.item, (e.flags & MF_CHECKED) != 0);
  const wxString text = ToWx(e.text);
  if (item->GetItemLabel() != text) item->SetItemLabel(text);
  const bool enabled = (e.flags & (MF_GRAYED | MF_DISABLED)) == 0;
  if (item->IsEnabled() != enabled) item->Enable(enabled);
  if (item->IsSubMenu()) return;
  if (item->IsCheckable() && item->IsChecked() != ((e.flags & MF_CHECKED) != 0)) {
    item->Check((e.flags & MF_CHECKED) != 0);
  }
  const int index = item->GetId() - kMenuIdBase;
  if (index >= 0 && static_cast<std::size_t>(index) < commands->size()) {
    (*commands)[static_cast<std::size_t>(index)] = e.id;
  }
}

// GTK's own visibility of a menu's popup, found at run time as in
// CloseContextMenu.
bool PopupShown(const wxMenu& menu) {
  using IsVisible = int (*)(void*);
  static const auto visible = reinterpret_cast<IsVisible>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
  return visible != nullptr && menu.m_menu != nullptr && visible(menu.m_menu) != 0;
}

}  // namespace

bool RefreshMenuBar(wxMenuBar* bar, const std::vector<MenuEntry>& entries, std::vector<UINT>* commands) {
  std::vector<std::pair<std::size_t, const MenuEntry*>> tops;
  std::vector<ShownEntry> pairs;
  std::size_t at = 0;
  while (at < entries.size()) {
    const MenuEntry& e = entries[at++];
    if (e.depth != 0 || (e.flags & MF_POPUP) == 0) continue;  // as MakeMenuBar
    if (tops.size() >= bar->GetMenuCount()) return false;
    tops.emplace_back(tops.size(), &e);
    const std::optional<std::size_t> next = Pair(bar->GetMenu(tops.size() - 1), entries, at, 1, &pairs);
    if (!next) return false;
    at = *next;
  }
  if (tops.size() != bar->GetMenuCount()) return false;
  for (const auto& [position, e] : tops) {
    const wxString text = ToWx(e->text);
    if (bar->GetMenuLabel(position) != text) bar->SetMenuLabel(position, text);
  }
  for (const ShownEntry& pair : pairs) ShowEntry(pair, commands);
  return true;
}

bool BarHasMnemonic(const wxMenuBar& bar, int letter) {
  const wxUniChar wanted = wxToupper(letter);
  for (std::size_t i = 0; i < bar.GetMenuCount(); ++i) {
    const wxString label = bar.GetMenuLabel(i);
    for (std::size_t at = 0; at + 1 < label.length(); ++at) {
      if (label[at] != '&') continue;
      if (label[at + 1] == '&') {  // "&&" is a plain ampersand
        ++at;
        continue;
      }
      if (wxToupper(label[at + 1]) == wanted) return true;
      break;
    }
  }
  return false;
}

namespace {

// The positions from `menu` down to `wanted` (empty when it is not below).
bool PathIn(const wxMenu& menu, const wxMenu* wanted, std::vector<int>* path) {
  int position = 0;
  for (const wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSubMenu()) {
      path->push_back(position);
      if (item->GetSubMenu() == wanted || PathIn(*item->GetSubMenu(), wanted, path)) return true;
      path->pop_back();
    }
    ++position;
  }
  return false;
}

}  // namespace

std::vector<int> PathOfMenu(const wxMenuBar& bar, const wxMenu* menu) {
  std::vector<int> path;
  for (std::size_t i = 0; i < bar.GetMenuCount(); ++i) {
    path.assign(1, static_cast<int>(i));
    if (bar.GetMenu(i) == menu || PathIn(*bar.GetMenu(i), menu, &path)) return path;
  }
  return {};
}

int ShownMenuOfBar(const wxMenuBar& bar) {
  for (std::size_t i = 0; i < bar.GetMenuCount(); ++i) {
    if (PopupShown(*bar.GetMenu(i))) return static_cast<int>(i);
  }
  return -1;
}

bool RefillMenuBar(wxMenuBar* bar, const std::vector<MenuEntry>& entries, std::vector<UINT>* commands) {
  std::vector<std::size_t> tops;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].depth == 0 && (entries[i].flags & MF_POPUP) != 0) tops.push_back(i);
  }
  if (tops.size() != bar->GetMenuCount()) return false;
  commands->clear();
  for (std::size_t i = 0; i < tops.size(); ++i) {
    wxMenu* menu = bar->GetMenu(i);
    while (menu->GetMenuItemCount() > 0) menu->Destroy(menu->FindItemByPosition(0));
    Fill(menu, entries, tops[i] + 1, 1, commands);
    bar->SetMenuLabel(i, ToWx(entries[tops[i]].text));
  }
  return true;
}

bool CloseShownMenuOfBar(const wxMenuBar& bar) {
  using DeactivateFn = void (*)(void*);
  static const auto deactivate = reinterpret_cast<DeactivateFn>(::dlsym(RTLD_DEFAULT, "gtk_menu_shell_deactivate"));
  const int shown = ShownMenuOfBar(bar);
  if (shown < 0 || deactivate == nullptr) return false;
  deactivate(bar.GetMenu(static_cast<std::size_t>(shown))->m_menu);
  return true;
}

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

namespace {

void ViewItems(const wxMenu& menu, int depth, std::vector<MenuEntry>* out) {
  for (const wxMenuItem* item : menu.GetMenuItems()) {
    UINT flags = item->IsSeparator() ? MF_SEPARATOR : 0;
    if (item->IsSubMenu()) flags |= MF_POPUP;
    if (!item->IsSeparator() && !item->IsEnabled()) flags |= MF_GRAYED;
    if (item->IsCheckable() && item->IsChecked()) flags |= MF_CHECKED;
    if (item->IsCheckable()) flags |= kShownWithCheckBox;
    out->push_back({depth, 0, FromWx(item->GetItemLabel()), flags});
    if (item->IsSubMenu()) ViewItems(*item->GetSubMenu(), depth + 1, out);
  }
}

}  // namespace

std::optional<std::vector<MenuEntry>> ViewMenuBar(HWND top, std::chrono::milliseconds timeout) {
  WxBackend* backend = InstalledWxBackend();
  if (backend == nullptr) return std::nullopt;
  using Answer = std::optional<std::vector<MenuEntry>>;
  auto answer = std::make_shared<std::promise<Answer>>();
  std::future<Answer> shown = answer->get_future();
  backend->RunOnGuiThread([backend, top, answer] {
    const Mirror* mirror = backend->mirrors().Find(top);
    const auto* frame = mirror != nullptr ? dynamic_cast<const wxFrame*>(mirror->widget()) : nullptr;
    const wxMenuBar* bar = frame != nullptr ? frame->GetMenuBar() : nullptr;
    if (bar == nullptr) {
      answer->set_value(std::nullopt);
      return;
    }
    std::vector<MenuEntry> entries;
    for (std::size_t i = 0; i < bar->GetMenuCount(); ++i) {
      entries.push_back({0, 0, FromWx(bar->GetMenuLabel(i)), MF_POPUP});
      ViewItems(*bar->GetMenu(i), 1, &entries);
    }
    answer->set_value(std::move(entries));
  });
  if (shown.wait_for(timeout) != std::future_status::ready) return std::nullopt;
  return shown.get();
}

}  // namespace mfd::ui::wx

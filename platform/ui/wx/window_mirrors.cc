/*
 * Keeps a toolkit mirror for framework windows in a map by window handle, and follows their
 * creation, changes and end. A parent has to be mirrored before its children, since a child's
 * widget is made inside the parent's client widget. Update passes new state to the mirror, or has
 * Replace build another widget when the mirror has outgrown its own. A context menu runs a nested
 * loop inside OpenContextMenu, so the other methods can be entered meanwhile; open_menu_ and
 * deferred_ carry what they need to know about it.
 */
#include "platform/ui/wx/window_mirrors.h"

#include <utility>
#include <vector>

#include <wx/menu.h>
#include <wx/window.h>

#include "platform/ui/automation.h"
#include "platform/ui/controls/tool_tip_ctrl.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wx/menus.h"

namespace mfd::ui::wx {

WindowMirrors::~WindowMirrors() {
  while (!mirrors_.empty()) {
    // Top-level windows first: the toolkit takes their children with them.
    HWND top = nullptr;
    // The search starts afresh each round because Destroy erases entries, which a running loop
    // over the map would not survive.
    for (const auto& [hwnd, mirror] : mirrors_) {
      if (mirror->parent() == nullptr) top = hwnd;
    }
    if (top == nullptr) top = mirrors_.begin()->first;
    Destroy(top);
  }
}

void WindowMirrors::Create(const WindowInfo& info) {
  wxWindow* parent = nullptr;
  Mirror* parent_mirror = nullptr;
  if (info.parent != nullptr) {
    parent_mirror = Find(info.parent);
    if (parent_mirror == nullptr) return;
    parent = parent_mirror->client();
  }
  std::unique_ptr<Mirror> mirror = MakeMirror(info, parent);
  if (mirror == nullptr) return;
  if (parent_mirror != nullptr) {
    mirror->SetOrigin(parent_mirror->ChildOrigin());
    parent_mirror->OrderChild(mirror->widget());
  }
  // Input number 0 says that none of the person's input has been handled yet.
  mirror->Update(WindowUpdate{info.hwnd, info.shown, info.details, 0});
  mirrors_[info.hwnd] = std::move(mirror);
}

// Works for child windows only: without a mirrored parent, or when no new mirror can be made, the
// old one stays as it is.
void WindowMirrors::Replace(const WindowInfo& info) {
  Mirror* old = Find(info.hwnd);
  Mirror* parent = info.parent != nullptr ? Find(info.parent) : nullptr;
  if (old == nullptr || parent == nullptr) return;
  std::unique_ptr<Mirror> mirror = MakeMirror(info, parent->client());
  if (mirror == nullptr) return;
  mirror->SetOrigin(parent->ChildOrigin());
  // The old widget must still exist here, as the new one takes its place in the tab order from it.
  // Only then is it destroyed.
  mirror->widget()->MoveAfterInTabOrder(old->widget());
  old->DestroyWidget();
  mirror->Update(WindowUpdate{info.hwnd, info.shown, info.details, 0});
  // The assignment frees the old Mirror, so `old` must not be used after it.
  mirrors_[info.hwnd] = std::move(mirror);
}

void WindowMirrors::Update(const WindowUpdate& update) {
  Mirror* mirror = Find(update.hwnd);
  if (mirror == nullptr) return;
  if (mirror->Outgrown(update.shown)) {
    WindowInfo info;
    info.hwnd = update.hwnd;
    info.parent = mirror->parent();
    info.top = mirror->top();
    info.class_name = mirror->class_name();
    info.id = mirror->id();
    info.shown = update.shown;
    info.details = update.details;
    Replace(info);
    return;
  }
  // Compared before mirror->Update, while details() still gives the earlier tips. Tips are then
  // set again only when some text or control has changed.
  const bool tips_changed = mirror->details().tool_tips != update.details.tool_tips;
  mirror->Update(update);
  if (!tips_changed) return;
  for (const auto& [control, text] : update.details.tool_tips) {
    if (Mirror* target = Find(control)) target->widget()->SetToolTip(ToWx(ToolTipText(text)));
  }
}

void WindowMirrors::Destroy(HWND hwnd) {
  if (open_menu_.menu != nullptr && (hwnd == open_menu_.popup || Holds(hwnd, open_menu_.owner))) {
    CloseContextMenu(*open_menu_.menu);
    // The menu's loop still runs over the owner's widget: it goes once the
    // loop has ended.
    if (hwnd != open_menu_.popup) {
      deferred_.push_back(hwnd);
      return;
    }
  }
  auto it = mirrors_.find(hwnd);
  if (it == mirrors_.end()) return;
  // Children the framework has not destroyed yet go first, so no mirror is
  // left holding a widget its parent's widget took with it.
  std::vector<HWND> children;
  // The handles are collected first because each recursive Destroy erases from the map being
  // walked.
  for (const auto& [child, mirror] : mirrors_) {
    if (mirror->parent() == hwnd) children.push_back(child);
  }
  for (HWND child : children) Destroy(child);
  it = mirrors_.find(hwnd);
  it->second->DestroyWidget();
  mirrors_.erase(it);
}

// Only one menu can be open: a second request is dropped while the first still runs.
void WindowMirrors::OpenContextMenu(HWND popup, HWND owner, const std::vector<MenuEntry>& entries) {
  Mirror* over = Find(owner);
  if (over == nullptr || open_menu_.menu != nullptr) return;
  std::vector<UINT> commands;
  const std::unique_ptr<wxMenu> menu = MakeContextMenu(entries, &commands);
  // open_menu_ points at a menu this function owns, so it is cleared as soon as the choice is
  // made, before the menu goes.
  open_menu_ = OpenMenu{popup, owner, menu.get()};
  const UINT command = ChooseFromContextMenu(over->widget(), *menu, commands);
  open_menu_ = OpenMenu{};
  // With open_menu_ cleared, these calls no longer defer. The exchange empties the list before the
  // first of them runs.
  for (HWND gone : std::exchange(deferred_, {})) Destroy(gone);
  if (exiting_) return;
  PostInput(ControlRef{popup, popup, 0}, [command](const ControlRef& r) {
    (void)automation::OnWindowThread(r.top, [command](CWnd& w) {
      // A menu closed without a choice gives -1, which tells it apart from a property not yet set.
      // The WM_NULL does nothing itself but wakes a loop waiting for messages on that thread.
      w.SetProp("chosen", command != 0 ? static_cast<LPARAM>(command) : -1);
      w.PostMessage(WM_NULL);
    });
  });
}

void WindowMirrors::CloseContextMenuAtExit() {
  exiting_ = true;
  if (open_menu_.menu != nullptr) CloseContextMenu(*open_menu_.menu);
}

// Climbs from `inner` through the mirrored parents and counts a window as holding itself. A null
// `inner` gives false, and a window without a mirror ends the climb.
bool WindowMirrors::Holds(HWND outer, HWND inner) const {
  for (HWND at = inner; at != nullptr;) {
    if (at == outer) return true;
    const Mirror* mirror = Find(at);
    at = mirror != nullptr ? mirror->parent() : nullptr;
  }
  return false;
}

Mirror* WindowMirrors::Find(HWND hwnd) const {
  auto it = mirrors_.find(hwnd);
  return it == mirrors_.end() ? nullptr : it->second.get();
}

// Climbs until a widget belongs to a mirror, so an inner part of a compound widget leads to the
// nearest mirror around it.
Mirror* WindowMirrors::Owning(const wxWindow* widget) const {
  for (const wxWindow* at = widget; at != nullptr; at = at->GetParent()) {
    for (const auto& [hwnd, mirror] : mirrors_) {
      if (mirror->widget() == at) return mirror.get();
    }
  }
  return nullptr;
}

// Unlike Owning, this compares only each mirror's own widget and does not climb.
Mirror* WindowMirrors::WithHandle(const void* handle) const {
  for (const auto& [hwnd, mirror] : mirrors_) {
    if (mirror->widget()->GetHandle() == handle) return mirror.get();
  }
  return nullptr;
}

}  // namespace mfd::ui::wx

#include "platform/ui/wx/window_mirrors.h"

#include <vector>

#include <wx/window.h>

#include "platform/ui/automation.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wx/menus.h"

namespace mfd::ui::wx {

WindowMirrors::~WindowMirrors() {
  while (!mirrors_.empty()) {
    // Top-level windows first: the toolkit takes their children with them.
    HWND top = nullptr;
    for (const auto& [hwnd, mirror] : mirrors_) {
      if (mirror->parent() == nullptr) top = hwnd;
    }
    if (top == nullptr) top = mirrors_.begin()->first;
    Destroy(top);
  }
}

void WindowMirrors::Create(const WindowInfo& info) {
  wxWindow* parent = nullptr;
  if (info.parent != nullptr) {
    Mirror* parent_mirror = Find(info.parent);
    if (parent_mirror == nullptr) return;
    parent = parent_mirror->client();
  }
  std::unique_ptr<Mirror> mirror = MakeMirror(info, parent);
  if (mirror == nullptr) return;
  mirror->Update(WindowUpdate{info.hwnd, info.shown, info.details, 0});
  mirrors_[info.hwnd] = std::move(mirror);
}

void WindowMirrors::Update(const WindowUpdate& update) {
  Mirror* mirror = Find(update.hwnd);
  if (mirror == nullptr) return;
  const bool tips_changed = mirror->details().tool_tips != update.details.tool_tips;
  mirror->Update(update);
  if (!tips_changed) return;
  for (const auto& [control, text] : update.details.tool_tips) {
    if (Mirror* target = Find(control)) target->widget()->SetToolTip(ToWx(text));
  }
}

void WindowMirrors::Destroy(HWND hwnd) {
  auto it = mirrors_.find(hwnd);
  if (it == mirrors_.end()) return;
  // Children the framework has not destroyed yet go first, so no mirror is
  // left holding a widget its parent's widget took with it.
  std::vector<HWND> children;
  for (const auto& [child, mirror] : mirrors_) {
    if (mirror->parent() == hwnd) children.push_back(child);
  }
  for (HWND child : children) Destroy(child);
  it = mirrors_.find(hwnd);
  it->second->DestroyWidget();
  mirrors_.erase(it);
}

void WindowMirrors::OpenContextMenu(HWND popup, HWND owner, const std::vector<MenuEntry>& entries) {
  Mirror* over = Find(owner);
  if (over == nullptr) return;
  const UINT command = ChooseFromContextMenu(over->widget(), entries);
  PostInput(ControlRef{popup, popup, 0}, [command](const ControlRef& r) {
    (void)automation::OnWindowThread(r.top, [command](CWnd& w) {
      w.SetProp("chosen", command != 0 ? static_cast<LPARAM>(command) : -1);
      w.PostMessage(WM_NULL);
    });
  });
}

Mirror* WindowMirrors::Find(HWND hwnd) const {
  auto it = mirrors_.find(hwnd);
  return it == mirrors_.end() ? nullptr : it->second.get();
}

}  // namespace mfd::ui::wx

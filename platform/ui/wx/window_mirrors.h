// The mirrors of every window this process shows, by handle (GUI thread
// only): made when a window is made, updated from its changes, destroyed
// with it (children before their parent, as the framework destroys them).
#pragma once

#include <memory>
#include <unordered_map>

#include "platform/ui/wx/mirror.h"

class wxMenu;
class wxWindow;

namespace mfd::ui::wx {

class WindowMirrors {
 public:
  WindowMirrors() = default;
  ~WindowMirrors();
  WindowMirrors(const WindowMirrors&) = delete;
  WindowMirrors& operator=(const WindowMirrors&) = delete;

  // A child whose parent has no mirror gets none either.
  void Create(const WindowInfo& info);
  void Update(const WindowUpdate& update);
  // Shows the window by a new mirror (a control taken over by an object
  // that draws it), in the old one's place in the tab order.
  void Replace(const WindowInfo& info);
  void Destroy(HWND hwnd);
  Mirror* Find(HWND hwnd) const;
  // The mirror whose widget is `widget` or, nearest, holds it; null when
  // none does.
  Mirror* Owning(const wxWindow* widget) const;
  // The mirror whose widget's native handle is `handle`; null when none.
  Mirror* WithHandle(const void* handle) const;

  // Shows a context menu of TrackPopupMenu (window `popup`) over its
  // owner's widget and hands the command picked (or the dismissal) to the
  // popup's thread, as automation's ChooseContextMenuItem does. The menu
  // closes when the model's popup window goes first (the model dismissed
  // it) or its owner does.
  void OpenContextMenu(HWND popup, HWND owner, const std::vector<MenuEntry>& entries);
  bool context_menu_open() const { return open_menu_.menu != nullptr; }
  // The process is ending: takes the context menu shown now (if any) down,
  // so its loop ends, without telling the model, whose thread stays as it
  // is.
  void CloseContextMenuAtExit();

 private:
  // The context menu shown now (its loop runs inside OpenContextMenu).
  struct OpenMenu {
    HWND popup = nullptr;
    HWND owner = nullptr;
    wxMenu* menu = nullptr;
  };

  // True when `inner` is `outer` or lies in it.
  bool Holds(HWND outer, HWND inner) const;

  std::unordered_map<HWND, std::unique_ptr<Mirror>> mirrors_;
  OpenMenu open_menu_;
  std::vector<HWND> deferred_;  // destroyed while the menu's loop ran
  bool exiting_ = false;
};

}  // namespace mfd::ui::wx

// Tool bars, in place of "ToolbarWindow32" and the framework's CToolBarCtrl
// and CToolBar: buttons with a command id, an image index, a state (enabled,
// checked, hidden) and a style (button, separator, check). A user's click on
// an enabled, visible button (automation::ClickToolButton) toggles a check
// button and sends WM_COMMAND with the button's id to the tool bar's owner
// (its parent). A tool bar resource gives buttons, image size and images at
// once (CToolBar::LoadToolBar). Tool tips come from the owner through TTN_NEEDTEXT. The
// bitmaps added hold the buttons' images side by side, each of the bar's
// bitmap size (16 by 15 unless set); headless they are only recorded.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/wnd.h"

namespace mfd::ui::internal {
class ControlState;
}

inline constexpr BYTE TBSTATE_CHECKED = 0x01;
inline constexpr BYTE TBSTATE_PRESSED = 0x02;
inline constexpr BYTE TBSTATE_ENABLED = 0x04;
inline constexpr BYTE TBSTATE_HIDDEN = 0x08;
inline constexpr BYTE TBSTYLE_BUTTON = 0x00;
inline constexpr BYTE TBSTYLE_SEP = 0x01;
inline constexpr BYTE TBSTYLE_CHECK = 0x02;
inline constexpr BYTE TBSTYLE_GROUP = 0x04;
// CToolBar button styles: the state in bits 16..23, TBBS_DISABLED when the
// enabled bit is clear.
inline constexpr UINT TBBS_BUTTON = 0x0000;
inline constexpr UINT TBBS_SEPARATOR = 0x0001;
inline constexpr UINT TBBS_CHECKBOX = 0x0002;
inline constexpr UINT TBBS_CHECKED = 0x0100;
inline constexpr UINT TBBS_DISABLED = 0x40000;

struct TBBUTTON {
  int iBitmap = 0;
  int idCommand = 0;
  BYTE fsState = TBSTATE_ENABLED;
  BYTE fsStyle = TBSTYLE_BUTTON;
  DWORD_PTR dwData = 0;
  INT_PTR iString = 0;
};

class CToolBarCtrl : public CWnd {
 public:
  BOOL AddButtons(int count, const TBBUTTON* buttons);
  BOOL InsertButton(int index, const TBBUTTON* button);
  BOOL DeleteButton(int index);
  int GetButtonCount() const;
  BOOL GetButton(int index, TBBUTTON* button) const;
  // -1 when no button has the command.
  int CommandToIndex(UINT command) const;
  BOOL EnableButton(int command, BOOL enable = TRUE);
  BOOL CheckButton(int command, BOOL check = TRUE);
  BOOL HideButton(int command, BOOL hide = TRUE);
  BOOL IsButtonEnabled(int command) const;
  BOOL IsButtonChecked(int command) const;
  BOOL IsButtonHidden(int command) const;
  BOOL SetState(int command, UINT state);
  int GetState(int command) const;
  BOOL SetButtonSize(SIZE) { return TRUE; }
  BOOL SetBitmapSize(SIZE size);
  SIZE GetBitmapSize() const;
  // Adds `count` images from bitmap resource `bitmap_id`; answers the index
  // of the first.
  int AddBitmap(int count, UINT bitmap_id);
  // The bitmap resources added, in order, with their image counts.
  struct AddedBitmap {
    UINT bitmap_id = 0;
    int count = 0;
  };
  std::vector<AddedBitmap> GetAddedBitmaps() const;
  // A user's click; FALSE when the button is missing, disabled or hidden.
  BOOL UserClick(UINT command);
  // The user's pointer rests on button `command`: its tip is asked of the
  // owner (TTN_NEEDTEXT with the command as idFrom, as the bar's tool tip
  // control asks), kept for GetToolTips and answered; empty for a missing
  // button or an owner that gives none.
  std::string HoverButton(UINT command);
  // The user's pointer left the buttons: the owner is asked for the tip of
  // no button (TTN_NEEDTEXT with idFrom 0, as for a separator), where it
  // puts its idle text in place of the button's help.
  void LeaveButtons();
  // The tips asked so far, by command.
  std::vector<std::pair<int, std::string>> GetToolTips() const;

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};

// The framework's tool bar, by index.
class CToolBar : public CToolBarCtrl {
 public:
  // The tool bar resource `id` (resources.h): its buttons (SetButtons), its
  // image size (SetBitmapSize) and its images, the bitmap resource of the
  // same id. FALSE, the bar unchanged, when there is no such tool bar
  // resource or its bitmap is missing or holds fewer images than buttons.
  BOOL LoadToolBar(UINT id);
  // One button per id; ID_SEPARATOR (0) makes a separator.
  BOOL SetButtons(const UINT* ids, int count);
  UINT GetItemID(int index) const;
  UINT GetButtonStyle(int index) const;
  void SetButtonStyle(int index, UINT style);
  CToolBarCtrl& GetToolBarCtrl() { return *this; }
};

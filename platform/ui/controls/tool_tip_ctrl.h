// Tool tips, in place of "tooltips_class32" and the framework's CToolTipCtrl:
// a text per tool (a window, or an id within one). A text of
// LPSTR_TEXTCALLBACK is asked from the tool's owner with TTN_NEEDTEXT when
// read. Headless nothing pops up; automation::GetToolTip reads the text.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/wnd.h"

namespace mfd::ui::internal {
class ControlState;
}

inline constexpr UINT TTN_FIRST = 0u - 520u;
inline constexpr UINT TTN_NEEDTEXT = TTN_FIRST - 0;
inline constexpr UINT TTN_GETDISPINFO = TTN_FIRST - 0;

struct NMTTDISPINFO {
  NMHDR hdr;
  char* lpszText = nullptr;
  char szText[80] = {};
  HINSTANCE hinst = nullptr;
  UINT uFlags = 0;
  LPARAM lParam = 0;
};

// What a tip shows of its text `text` (for a rendering backend): the "&"
// that marks a menu text's Alt key is dropped and "&&" shows one "&", as a
// tip draws the menu texts it is given. Its text itself stays as given.
std::string ToolTipText(std::string_view text);

class CToolTipCtrl : public CWnd {
 public:
  BOOL Create(CWnd* parent, DWORD style = 0);
  // `tool_id` 0 names the window `tool` itself.
  BOOL AddTool(CWnd* tool, std::string_view text, const RECT* rect = nullptr, UINT tool_id = 0);
  BOOL AddCallbackTool(CWnd* tool, UINT tool_id = 0);
  void DelTool(CWnd* tool, UINT tool_id = 0);
  void UpdateTipText(std::string_view text, CWnd* tool, UINT tool_id = 0);
  // The text of a tool, asking its owner for callback texts; empty when none.
  std::string GetText(CWnd* tool, UINT tool_id = 0) const;
  std::string GetTextById(UINT tool_id) const;
  void Activate(BOOL active);
  BOOL IsActive() const;
  void SetDelayTime(UINT) {}
  void RelayEvent(MSG*) {}
  int GetToolCount() const;

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};

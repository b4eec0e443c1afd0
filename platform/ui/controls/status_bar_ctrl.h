// Status bars, in place of "msctls_statusbar32" and the framework's
// CStatusBarCtrl: panes given by their right edges (-1: to the end), a text
// per pane, and a simple mode with one text. A pane's extended information
// adds a style (SBPS_*) and a bitmap shown beside its text; a progress bar
// (a child progress control) can be shown over one pane and removed again.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/wnd.h"

class CProgressCtrl;
namespace mfd::ui::internal {
class ControlState;
}

inline constexpr UINT SBPS_NORMAL = 0x0000;
inline constexpr UINT SBPS_NOBORDERS = 0x0100;
inline constexpr UINT SBPS_POPOUT = 0x0200;
inline constexpr UINT SBPS_DISABLED = 0x04000000;
inline constexpr UINT SBPS_STRETCH = 0x08000000;

// Answers TRUE and fills int[3] at lparam: horizontal border, vertical
// border and the spacing between panes, in pixels.
inline constexpr UINT SB_GETBORDERS = WM_USER + 7;

// A pane's text, bitmap (not owned; null: none), width in pixels (-1: to the
// end of the bar) and style.
struct StatusPaneInfo {
  std::string text;
  HBITMAP bitmap = nullptr;
  int width = 0;
  UINT style = SBPS_NORMAL;
};

class CStatusBarCtrl : public CWnd {
 public:
  // At most 256 panes; texts of panes that remain are kept.
  BOOL SetParts(int count, const int* right_edges);
  int GetParts(int count, int* right_edges) const;
  BOOL SetText(std::string_view text, int pane, int type = 0);
  std::string GetText(int pane, int* type = nullptr) const;
  void SetSimple(BOOL simple = TRUE);
  BOOL IsSimple() const;
  void SetMinHeight(int) {}
  // The borders and pane spacing (SB_GETBORDERS): {0, 2, 2}, the common
  // controls' values.
  BOOL GetBorders(int* borders) const;
  // The pane's rectangle in the bar's client area (the last pane of edge -1
  // reaches the bar's right edge). FALSE for a pane out of range.
  BOOL GetRect(int pane, RECT* rect) const;

  // FALSE (info untouched) for a pane out of range.
  BOOL GetPaneInfoEx(int pane, StatusPaneInfo* info) const;
  // Sets the pane's text, bitmap, style and width; a new width moves the
  // right edges of the panes after it by the difference. FALSE for a pane
  // out of range or a width below -1.
  BOOL SetPaneInfoEx(int pane, const StatusPaneInfo& info);

  // Shows a progress bar with control id `id` over `pane` (replacing one
  // shown before) and answers it; null for a pane out of range. The bar
  // belongs to the status bar until RemovePaneProgress or the end of the bar.
  CProgressCtrl* ShowPaneProgress(int pane, UINT id);
  CProgressCtrl* GetPaneProgress() const;
  void RemovePaneProgress();

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};

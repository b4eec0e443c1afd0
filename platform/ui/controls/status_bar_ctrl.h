// Status bars, in place of "msctls_statusbar32" and the framework's
// CStatusBarCtrl: panes given by their right edges (-1: to the end), a text
// per pane, and a simple mode with one text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/wnd.h"

namespace mfd::ui::internal {
class ControlState;
}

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

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};

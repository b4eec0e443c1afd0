// How wide a recipient list's lines are drawn, for tests of its
// horizontal extent: measured in the list box's own font.
#pragma once

#include <algorithm>
#include <string>

#include "platform/ui/controls/list_box.h"
#include "platform/ui/gdi.h"
#include "platform/ui/text_metrics.h"

namespace list_lines {

// The width of `line` in pixels; -1 when it cannot be measured.
inline int LineWidth(CListBox& list, const std::string& line) {
  HDC dc = GetDC(list.m_hWnd);
  if (dc == nullptr) return -1;
  HGDIOBJ old_font = SelectObject(dc, mfd::ui::GetWindowFont(list.m_hWnd));
  SIZE size{};
  const BOOL measured = GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &size);
  SelectObject(dc, old_font);
  ReleaseDC(list.m_hWnd, dc);
  return measured ? static_cast<int>(size.cx) : -1;
}

// The widest of the list's lines.
inline int WidestLine(CListBox& list) {
  int widest = 0;
  for (int i = 0; i < list.GetCount(); ++i) widest = std::max(widest, LineWidth(list, list.GetText(i)));
  return widest;
}

}  // namespace list_lines

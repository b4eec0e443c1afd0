/*
 * Tracks the widest text added and applies it only when the list is about to be drawn. Both ways
 * of adding pass through one measuring step, which updates the maximum and the count that the
 * widening reads later.
 */
#include "faxui/wide_drop_combo.h"

#include <algorithm>
#include <string>

#include "platform/ui/gdi.h"
#include "platform/ui/text_metrics.h"

namespace mfd::faxui {
namespace {

constexpr DWORD kTabbedStyle = 0x0080;
constexpr int kTabbedMargin = 2;
constexpr int kTextMargin = 3;
constexpr int kListMargin = 3;
constexpr int kScrollBarWidth = 17;
constexpr int kItemsWithoutScrollBar = 4;

}  // namespace

int CWideDropCombo::AddString(std::string_view text) {
  return Measured(CComboBox::AddString(text), text);
}

int CWideDropCombo::InsertString(int index, std::string_view text) {
  return Measured(CComboBox::InsertString(index, text), text);
}

int CWideDropCombo::Measured(int result, std::string_view text) {
  // Counts the attempt even when the insertion failed; only the measuring is skipped then.
  ++items_added_;
  if (result == CB_ERR) return result;
  HDC dc = GetDC(m_hWnd);
  if (dc == nullptr) return result;
  // A fresh DC does not carry the combo's font, so measuring without this would give the wrong
  // width.
  HGDIOBJ old_font = SelectObject(dc, ui::GetWindowFont(m_hWnd));
  const std::string copy(text);
  int width = 0;
  if ((GetStyle() & kTabbedStyle) != 0) {
    width = LOWORD(GetTabbedTextExtentA(dc, copy.c_str(), static_cast<int>(copy.size()), 0,
                                        nullptr)) + kTabbedMargin;
  } else {
    SIZE size{};
    GetTextExtentPoint32A(dc, copy.c_str(), static_cast<int>(copy.size()), &size);
    width = static_cast<int>(size.cx) + kTextMargin;
  }
  if (old_font != nullptr) SelectObject(dc, old_font);
  ReleaseDC(m_hWnd, dc);
  // Only grows: emptying the combo does not reset it.
  widest_item_ = std::max(widest_item_, width);
  return result;
}

void CWideDropCombo::WidenList() {
  // Zero means nothing was measured. The margins are not part of the comparison: with a widest
  // item of 300, a list already 300 wide stays as it is.
  if (widest_item_ == 0 || GetDroppedWidth() >= widest_item_) return;
  const int extra = items_added_ > kItemsWithoutScrollBar ? kScrollBarWidth : 0;
  SetDroppedWidth(static_cast<UINT>(widest_item_ + kListMargin + extra));
}

LRESULT CWideDropCombo::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // Widens first, then lets the base class handle the message as usual.
  if (message == WM_CTLCOLOR && lparam == CTLCOLOR_LISTBOX) WidenList();
  return CComboBox::WindowProc(message, wparam, lparam);
}

}  // namespace mfd::faxui

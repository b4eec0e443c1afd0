// CWideDropCombo: a combo box whose drop-down list grows to its widest
// item, so that long paper, cover and font names show whole. Items added
// through it are measured in the combo's font; when the list is about to
// show (WM_CTLCOLOR, CTLCOLOR_LISTBOX) and is narrower than the widest
// item, it becomes that width + 3, and 17 more for the scroll bar once
// more than four items were added. The count of items added is never
// lowered, not even by ResetContent.
#pragma once

#include <string_view>

#include "platform/ui/controls/combo_box.h"

namespace mfd::faxui {

class CWideDropCombo : public CComboBox {
 public:
  int AddString(std::string_view text);
  int InsertString(int index, std::string_view text);
  int widest_item() const { return widest_item_; }
  int items_added() const { return items_added_; }

  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  int Measured(int result, std::string_view text);
  void WidenList();

  int widest_item_ = 0;
  int items_added_ = 0;
};

}  // namespace mfd::faxui

// What list boxes and combo boxes share: a list of strings, each with its
// data, one current item, case-insensitive search. Indexes out of range
// answer -1 (LB_ERR, CB_ERR).
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/wnd.h"

class CStringListWnd : public CWnd {
 public:
  // Appends, or inserts at its sorted place when the control sorts.
  int AddString(std::string_view text);
  // -1 appends.
  int InsertString(int index, std::string_view text);
  // Answers the items left.
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetItemData(int index, DWORD_PTR data);
  DWORD_PTR GetItemData(int index) const;
  // Prefix search (case-insensitive) after `start` (-1: from the top),
  // wrapping around.
  int FindString(int start, std::string_view prefix) const;
  int FindStringExact(int start, std::string_view text) const;

 protected:
  // Leaves `text` alone when the index is out of range.
  int ItemText(int index, std::string& text) const;
  int ItemTextLength(int index) const;
};

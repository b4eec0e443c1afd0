// The Destinations dialog (template 3033) of the picker-mode window: lists
// every valid pick of TempSel.dat with its details, lets the user remove
// some (the selection files follow at once), and on OK writes the
// destination list file for the caller, then deletes both selection files.
// When the list file cannot be written the dialog stays and the picks stay.
#pragma once

#include <memory>
#include <vector>

#include "addressbook/viewer/destination_lines.h"
#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/dialog.h"

namespace mfd::bookview {

class PickPass;

class CDestinationsDlg : public CDialog {
 public:
  // `parent` owns the dialog; the pick counters and section counters of
  // `picks` are read, and lowered by Remove.
  CDestinationsDlg(CWnd& parent, PickPass& picks);
  ~CDestinationsDlg() override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  const MessageMap* GetMessageMap() const override;

  void OnRemove();
  void OnHelp();
  void OnListSelectionChanged(NMHDR* header, LRESULT* result);

 private:
  void SetTexts(HMODULE language);
  void FillList();
  // Remove is usable while a line is selected.
  void EnableRemove();
  // Removes the line of entry `section` from the lines, the counters and
  // the selection files (in memory).
  void RemovePick(abfiles::SelectionFile& picks, abfiles::SelectionFile& groups, int section);

  PickPass& picks_;
  CListCtrl list_;
  std::unique_ptr<CImageList> images_;
  std::vector<DestinationLine> lines_;  // in entry order
};

}  // namespace mfd::bookview

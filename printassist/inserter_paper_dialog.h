// The inserter paper-size dialog (4040): the size of the paper loaded in
// the paper inserter unit, as icons, and whether it is inserted face
// against the printed page.
#pragma once

#include "platform/ui/controls/image_list.h"
#include "platform/ui/dialog.h"

namespace mfd::printassist {

class CInserterPaperDlg : public CDialog {
 public:
  explicit CInserterPaperDlg(CWnd* parent = nullptr);

  // The size shown selected at the start, and the answer until the user
  // picks another.
  void SetPaperSize(int size);
  int GetPaperSize() const { return paper_size_; }
  int GetInsertInverted() const { return insert_inverted_; }

 protected:
  BOOL OnInitDialog() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnSelectionChange(NMHDR* header, LRESULT* result);
  void OnInvertedClick();

  int paper_size_ = 0;
  int insert_inverted_ = 0;
  int preselected_ = 0;
  CImageList images_;
};

}  // namespace mfd::printassist

// The viewer's About dialog (template 3024): texts from the language
// library, two pictures drawn with pure red transparent.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"

namespace mfd::bookview {

class CViewerAboutDlg : public CDialog {
 public:
  explicit CViewerAboutDlg(CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  const MessageMap* GetMessageMap() const override;
  void OnPaint();
  void DrawPictures(HDC dc);
};

}  // namespace mfd::bookview

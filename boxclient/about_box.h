// The browser's About box (template 4053): texts of QXLang.dll, which it
// loads itself, and two pictures drawn with pure red left out: the device
// of the browser's mode in the group box, the banner above it.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/win32/module.h"

class CSHLIBAboutBox : public CDialog {
 public:
  // `mode`: 1 when the browser runs in a TWAIN application, else 0.
  explicit CSHLIBAboutBox(int mode, CWnd* parent = nullptr);
  ~CSHLIBAboutBox() override;
  CSHLIBAboutBox(const CSHLIBAboutBox&) = delete;
  CSHLIBAboutBox& operator=(const CSHLIBAboutBox&) = delete;

 protected:
  BOOL OnInitDialog() override;
  // Releases the language library once the window is gone.
  void PostNcDestroy() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnPaint();
  void DrawPictures(HDC dc);
  void ReleaseLanguage();

  int mode_;
  mfd::win32::Library language_module_;
};

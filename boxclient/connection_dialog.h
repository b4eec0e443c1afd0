// The connecting box (template 4373): one line of text, shown modeless
// with no parent while the browser opens a connection, then destroyed.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/win32/module.h"

class CConnectionDialog : public CDialog {
 public:
  // Loads QXLang.dll for its text (NULL when that fails).
  explicit CConnectionDialog(CWnd* parent = nullptr);
  ~CConnectionDialog() override;
  CConnectionDialog(const CConnectionDialog&) = delete;
  CConnectionDialog& operator=(const CConnectionDialog&) = delete;

  // Makes the (hidden) window from template 4373.
  BOOL Create();
  // Releases the language library, then destroys the window.
  BOOL DestroyWindow() override;

 protected:
  const MessageMap* GetMessageMap() const override;

 private:
  // Each show or hide puts the text in again and centres the box.
  LRESULT OnShowWindow(WPARAM shown, LPARAM status);
  void ReleaseLanguage();

  mfd::win32::Library language_module_;
};

// BrowserFeedback: how the browser's parts speak to the user through the
// browser's window: its language texts, its message boxes and error
// pattern, its status bar and its menu and button states.
#pragma once

#include <string>

#include "boxclient/shlib_exception.h"
#include "platform/win32/types.h"

class BrowserFeedback {
 public:
  // Whether the language library is there (its absence told).
  virtual bool HasLanguage() const = 0;
  virtual std::string Text(UINT id) const = 0;
  // A message box of the browser, during which the focus its close gives
  // back to the tree is no click on it.
  virtual int BrowserMessageBox(const std::string& text, UINT caption_text, UINT type) = 0;
  // A failed operation told in the browser's one pattern.
  virtual void ReportError(UINT operation_text, CSHLIBException* error) = 0;
  // Status icon `bitmap_id` in pane 0.
  virtual void SetStatusMessage(UINT bitmap_id) = 0;
  virtual void SetStatusPaneText(const std::string& text, int pane) = 0;
  // The menu items, tool-bar buttons and buttons of `mask` (menu_state.h).
  virtual int UpdateMenus(bool enable, unsigned mask, bool date_caption) = 0;

 protected:
  ~BrowserFeedback() = default;
};

// A device dialog whose texts come from the language library: loaded when
// the dialog initialises and freed with the dialog.
#pragma once

#include <string>

#include "boxclient/lang_text.h"
#include "platform/ui/dialog.h"
#include "platform/win32/module.h"

class CLangDialog : public CDialog {
 protected:
  using CDialog::CDialog;

  // Loads the language library; false, after the box that says so, when it
  // is missing.
  bool LoadLanguage() {
    language_ = mfd::win32::Library(kLangLibraryName);
    if (!language_) ReportMissingLangLibrary();
    return static_cast<bool>(language_);
  }
  // Text `id` of the language library.
  std::string LangText(UINT id) const { return LoadLangText(id, language_.get()); }
  HMODULE language() const { return language_.get(); }

 private:
  mfd::win32::Library language_;
};

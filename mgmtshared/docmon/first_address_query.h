// CMvxFirstAddressQuery: the modeless "Locating printer address. Please
// wait." window a document-monitor class shows while it builds a printers
// table for a printer whose address is not cached yet. Each server has its
// own template 15009 (layout and text control); the window sets the
// server's language texts on creation, or keeps the template's texts when
// none are given.
#pragma once

#include <optional>
#include <string>

#include "mgmtshared/printerconfig/conversions.h"
#include "platform/ui/dialog.h"

namespace mfd::docmon {

struct WaitTemplate {
  const DialogResource* dialog;
  int text_control;
  bool sets_caption;  // the caption takes language text 55 too
};

class CMvxFirstAddressQuery : public CDialog {
 public:
  CMvxFirstAddressQuery(const WaitTemplate& wait, mfd::mgmt::TextSource texts);

  // Creates the window without owner, shows it and brings it to the
  // foreground; false when it cannot be created.
  bool Show();
  BOOL OnInitDialog() override;

 private:
  const WaitTemplate& wait_;
  mfd::mgmt::TextSource texts_;
};

}  // namespace mfd::docmon

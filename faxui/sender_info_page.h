// The Sender information page of the document sheet (template 109): a free
// text of up to 500 characters, printed by the cover renderer as the first
// text of "docsticky.bin". It only matters with a cover sheet whose
// sender-information option (17060) is on, so the edit is enabled only then.
#pragma once

#include "faxui/sheet_context.h"

namespace mfd::faxui {

inline constexpr int kSenderTextLimit = 500;  // characters

class CFaxSenderInfoPage : public CFaxPageObject {
 public:
  // FALSE without a context. The edit follows the stored cover settings.
  BOOL OnInitDialog() override;
  // PSN_SETACTIVE: once the Cover sheet page was shown, the edit follows
  // that page's live cover type and option 17060; before, the stored ones.
  void UpdateControlStates();
  // PSN_APPLY: the edit's text into the settings, then the commit for the
  // page's slot.
  void OnApply() override;
  // EN_UPDATE of the edit: pending changes once the user edited it.
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

 private:
  void EnableText(bool enable);
};

}  // namespace mfd::faxui

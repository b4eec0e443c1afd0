// The Send page of the fax printer's document sheet (template 107): the
// recipient list (from SenderInfo, the address book and direct dial), the
// resolution, paper, orientation, send time with its schedule picker, the
// department code and the fax file with its format. On apply the list goes
// to SenderInfo (a sheet of the printer folder) or SenderInfo_appl (a
// sheet of an application), paper and orientation into the DEVMODE, the
// rest into the sheet's settings, and the sheet commits for slot 0.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "faxui/recipient_files.h"
#include "faxui/sheet_context.h"
#include "faxui/wide_drop_combo.h"

class CListBox;
class CWnd;

namespace mfd::faxui {

// A recipient's line in the list. `sub_address_label` and
// `sender_id_label` are strings 1532 and 1533; lines built when the page
// opens end in a blank after the sender identification.
std::u16string RecipientLine(const Recipient& recipient, std::u16string_view sub_address_label,
                             std::u16string_view sender_id_label, bool opening_line);

// Strings 1532 and 1533, at most 41 characters each.
struct LineLabels {
  std::u16string sub_address;
  std::u16string sender_id;
};
LineLabels LoadLineLabels(const FAXUICONTEXT& context);

// Sets the list box's horizontal extent to its widest line in its font, so
// a long line can be scrolled to; after every addition.
void FitExtentToWidestLine(CListBox* list);

// Empty, or five digits other than "00000".
bool IsAcceptableDeptCode(std::u16string_view code);

class CFaxSendPage : public CFaxPageObject {
 public:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void OnApply() override;
  // 1 when the department code may be sent; 0 after message 1506, with the
  // context's department-code state 0 so the next activation refocuses it.
  int ValidateDeptCode();

 private:
  FAXUICONTEXT* context() const { return GetPageContext(page_window()); }
  CWnd* page() const;
  void SetTexts();
  void FillCombos();
  void FillRecipientList();
  void AppendLines(std::size_t first, bool opening_lines);
  void SettleListButtons();
  void MarkChanged();
  void PutCurrentTime();
  void PutOpeningTime();

  void OnSendTimeChanged();
  void OnPickSchedule();
  void OnDirectDial();
  void OnRemove();
  void OnFaxFileClicked();
  void OnAddressBook();
  void OnDeptCodeUpdate();

  CWideDropCombo file_format_;
  std::u16string schedule_time_;  // "%Y%m%d %H%M"
};

}  // namespace mfd::faxui

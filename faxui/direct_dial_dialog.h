// The direct-dial dialog (template 17075), opened by the Send page's button
// 17005: one recipient typed in, a fax number (with an optional sub-address
// and sender identification) or an e-mail address, by what the device
// allows. On OK the recipient goes to the end of the sheet's working list
// and its line to the Send page's list box; a refused field keeps the
// dialog open with that field selected and nothing added.
#pragma once

#include <string>
#include <string_view>

#include "faxui/recipient_files.h"
#include "faxui/sheet_context.h"

namespace mfd::faxui {

// The field rules, on texts already trimmed. Fax number: digits, blanks
// and "#*+,-". Sub-address and sender identification: digits, blanks and
// "#*". E-mail address: none of ()<>,;:\"[] and exactly one '@', neither
// first nor last.
bool IsValidFaxNumber(std::u16string_view number);
bool IsValidFaxSubField(std::u16string_view field);
bool IsValidEmailAddress(std::u16string_view address);
// White space off both ends.
std::u16string TrimField(std::u16string_view text);

class CDirectDialDlg : public CFaxPageObject {
 public:
  // The recipient lines go to this Send page's list box (17072).
  void set_send_page(HWND page) { send_page_ = page; }
  // Asks the device first while its capability is pending; a device that
  // allows neither fax nor e-mail gets warning 1614 and the dialog ends
  // with 0 (FALSE then). Otherwise the focus goes to the fax number, or to
  // the e-mail address when the device takes e-mail alone (FALSE: the
  // focus is placed).
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

 protected:
  // Appends the recipient's node to `list`; false when it cannot be had.
  virtual bool AppendRecipient(RecipientList* list, Recipient recipient);

 private:
  void OnEmailChosen();
  void OnFaxChosen();
  void OnOK();
  bool TakeFaxRecipient(FAXUICONTEXT* context, Recipient* recipient);
  bool TakeEmailRecipient(Recipient* recipient);
  void Refuse(FAXUICONTEXT* context, UINT message, int field);
  // Node first, then the line, so that list box and list never disagree.
  bool AddRecipient(FAXUICONTEXT* context, Recipient recipient, const std::u16string& line);
  std::u16string Trimmed(int field);

  HWND send_page_ = nullptr;
  std::u16string fax_number_;
  std::u16string sub_address_;
  std::u16string sender_id_;
  std::u16string email_address_;
};

// The dialog procedure of template 17075 (lParam of WM_INITDIALOG: the
// context). The context's dialog object is made at first use and reused.
INT_PTR DirectDialDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Runs the dialog modally over `send_page`: IDOK once a recipient was
// added, IDCANCEL, 0 when the device allows neither fax nor e-mail, -1
// without the template.
INT_PTR OpenDirectDialDialog(FAXUICONTEXT* context, HWND send_page);

}  // namespace mfd::faxui

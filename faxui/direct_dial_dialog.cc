/*
 * Lets the user type one fax number or e-mail address and adds it to the recipients of the send
 * page. The opener makes sure the context holds a dialog object and gives it the send page's
 * window before the modal dialog starts; the dialog procedure then attaches that object to the
 * window. On OK the fields of the chosen kind are trimmed and checked, and the recipient goes into
 * the context's list and the page's list box. A refused entry keeps the dialog open with the field
 * at fault selected.
 */
#include "faxui/direct_dial_dialog.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "faxui/address_book.h"
#include "faxui/kvqffxrc/resource_ids.h"
#include "faxui/send_page.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/message_box.h"
#include "platform/win32/text.h"

namespace mfd::faxui {
namespace {

constexpr std::u16string_view kDialDigits = u"0123456789";
constexpr std::u16string_view kFaxNumberSigns = u" #*+,-";
constexpr std::u16string_view kSubFieldSigns = u" #*";
constexpr std::u16string_view kMailForbidden = u"()<>,;:\\\"[]";
constexpr std::u16string_view kFieldSpace = u" \t\r\n\v\f";

// Each limit is used twice: for the edit control's input and again when the recipient is filled.
constexpr std::size_t kDialNumberLimit = 128;
constexpr std::size_t kDialSubFieldLimit = 20;
constexpr std::size_t kDialMailLimit = 192;

constexpr UINT kDialCaption = 1400;
constexpr UINT kBadFaxNumber = 1507;
constexpr UINT kBadSenderId = 1508;
constexpr UINT kBadSubAddress = 1509;
constexpr UINT kBadMailAddress = 1510;
constexpr UINT kNothingAllowed = 1614;

struct DialText {
  int control;
  UINT text;
};
constexpr DialText kDialTexts[] = {{res::kEmailRadio, 1401},       {res::kFaxRadio, 1402},
                                   {res::kFaxNumberLabel, 1403},   {res::kSubAddressLabel, 1406},
                                   {IDOK, 1613},                   {IDCANCEL, 1408}};
// The labels belong to the group so that they grey out together with their fields.
constexpr int kFaxGroup[] = {res::kFaxNumberEdit, res::kSubAddressEdit, res::kSenderIdEdit,
                             res::kFaxNumberLabel, res::kSubAddressLabel};

// Empty text passes, since no character breaks the rule. Callers that need content must test for
// it themselves.
bool OnlyOf(std::u16string_view text, std::u16string_view signs) {
  return std::all_of(text.begin(), text.end(), [signs](char16_t c) {
    return kDialDigits.find(c) != std::u16string_view::npos ||
           signs.find(c) != std::u16string_view::npos;
  });
}

std::u16string LimitedTo(std::u16string_view text, std::size_t limit) {
  return std::u16string(win32::CutUtf16(text, limit));
}

void EnableItem(CWnd* dialog, int id, bool enable) {
  // A control the dialog lacks is passed over silently.
  if (CWnd* item = dialog->GetDlgItem(id)) item->EnableWindow(enable ? TRUE : FALSE);
}

}  // namespace

bool IsValidFaxNumber(std::u16string_view number) { return OnlyOf(number, kFaxNumberSigns); }

bool IsValidFaxSubField(std::u16string_view field) { return OnlyOf(field, kSubFieldSigns); }

bool IsValidEmailAddress(std::u16string_view address) {
  if (address.find_first_of(kMailForbidden) != std::u16string_view::npos) return false;
  // Exactly one @ with something on both sides: "a@b" passes, while "@b", "a@" and "a@b@c" are
  // refused. Empty text has no @ and is refused too.
  const std::size_t at = address.find(u'@');
  return at != std::u16string_view::npos && at != 0 && at + 1 != address.size() &&
         address.find(u'@', at + 1) == std::u16string_view::npos;
}

std::u16string TrimField(std::u16string_view text) {
  const std::size_t first = text.find_first_not_of(kFieldSpace);
  // Text of nothing but space ends here, so the search for the last character below always finds
  // one. "  12 3 " has first 2 and last 5, giving the four characters "12 3"; inner space stays.
  if (first == std::u16string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kFieldSpace);
  return std::u16string(text.substr(first, last - first + 1));
}

BOOL CDirectDialDlg::OnInitDialog() {
  FAXUICONTEXT* context = GetPageContext(m_hWnd);
  if (context == nullptr) return FALSE;
  HMODULE texts = context->resources.get();
  SetWindowString(texts, m_hWnd, kDialCaption);
  for (const DialText& text : kDialTexts) SetDlgItemString(texts, m_hWnd, text.text, text.control);
  // The wait shows on the sheet: this dialog is not shown yet.
  SettleCapabilities(context, send_page_ != nullptr ? send_page_ : m_hWnd);
  // Read only after SettleCapabilities has returned, because the answers may not be settled before
  // it.
  const bool fax = context->faxAllowed != 0;
  const bool mail = context->mailAllowed != 0;
  if (!fax && !mail) {
    MessageBox(m_hWnd, win32::Utf16ToUtf8(LoadContextString(context, kNothingAllowed)),
               win32::Utf16ToUtf8(LoadContextString(context, res::kProductName)).c_str(),
               MB_OK | MB_ICONWARNING);
    // Ending with 0 tells the opener that no recipient was added. As this happens during
    // initialisation, the dialog is never shown.
    EndDialog(m_hWnd, 0);
    return FALSE;
  }
  // Fax is the preset whenever it is allowed; e-mail only when it is the sole choice.
  CheckDlgButton(res::kFaxRadio, fax ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(res::kEmailRadio, fax ? BST_UNCHECKED : BST_CHECKED);
  if (fax && mail) {
    for (int id : {res::kEmailRadio, res::kFaxRadio, res::kSubAddressEdit, res::kSenderIdEdit,
                   res::kFaxNumberLabel, res::kSubAddressLabel}) {
      EnableItem(this, id, true);
    }
  } else if (mail) {
    // With one kind allowed, the other radio button is disabled and the shared handler sets the
    // fields, so the user cannot switch to the forbidden kind.
    EnableItem(this, res::kFaxRadio, false);
    OnEmailChosen();
  } else {
    EnableItem(this, res::kEmailRadio, false);
    OnFaxChosen();
  }
  SendDlgItemMessage(res::kEmailEdit, EM_LIMITTEXT, kDialMailLimit);
  SendDlgItemMessage(res::kFaxNumberEdit, EM_LIMITTEXT, kDialNumberLimit);
  SendDlgItemMessage(res::kSubAddressEdit, EM_LIMITTEXT, kDialSubFieldLimit);
  SendDlgItemMessage(res::kSenderIdEdit, EM_LIMITTEXT, kDialSubFieldLimit);
  // The object stays in the context between openings, so the members still hold the previous
  // entry.
  fax_number_.clear();
  sub_address_.clear();
  sender_id_.clear();
  email_address_.clear();
  for (int id : {res::kEmailEdit, res::kFaxNumberEdit, res::kSubAddressEdit, res::kSenderIdEdit}) {
    SetDlgItemText(id, "");
  }
  // The person types at once: the number, or the address alone.
  if (CWnd* first = GetDlgItem(fax ? res::kFaxNumberEdit : res::kEmailEdit)) {
    first->SetFocus();
    // FALSE keeps Windows from moving the focus to its own default control.
    return FALSE;
  }
  return TRUE;
}

BOOL CDirectDialDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam);
  const UINT code = HIWORD(wparam);
  // The notification code is compared as well, so the radio buttons' other notifications go on to
  // the base class.
  if (id == res::kEmailRadio && code == BN_CLICKED) {
    OnEmailChosen();
    return TRUE;
  }
  if (id == res::kFaxRadio && code == BN_CLICKED) {
    OnFaxChosen();
    return TRUE;
  }
  // The Enter key can arrive here too. The dialog does not close by itself: OnOK ends it only once
  // the recipient has been added.
  if (id == IDOK) {
    OnOK();
    return TRUE;
  }
  return CFaxPageObject::OnCommand(wparam, lparam);  // Cancel: the dialog's own
}

void CDirectDialDlg::OnEmailChosen() {
  EnableItem(this, res::kEmailEdit, true);
  for (int id : kFaxGroup) EnableItem(this, id, false);
}

void CDirectDialDlg::OnFaxChosen() {
  EnableItem(this, res::kEmailEdit, false);
  for (int id : kFaxGroup) EnableItem(this, id, true);
}

void CDirectDialDlg::OnOK() {
  FAXUICONTEXT* context = GetPageContext(m_hWnd);
  if (context == nullptr) return;
  const LineLabels labels = LoadLineLabels(*context);
  Recipient recipient;
  if (IsDlgButtonChecked(res::kFaxRadio) == BST_CHECKED) {
    if (!TakeFaxRecipient(context, &recipient)) return;
  } else if (IsDlgButtonChecked(res::kEmailRadio) == BST_CHECKED) {
    if (!TakeEmailRecipient(&recipient)) return;
  } else {
    return;
  }
  // The display line must be made before the recipient is moved into AddRecipient, which leaves
  // this one without its texts.
  const std::u16string line = RecipientLine(recipient, labels.sub_address, labels.sender_id, false);
  if (!AddRecipient(context, std::move(recipient), line)) return;
  EndDialog(m_hWnd, IDOK);
}

// The trimmed fields; false, with the first refused field's message and
// selection, when one breaks its rule or the number is empty.
bool CDirectDialDlg::TakeFaxRecipient(FAXUICONTEXT* context, Recipient* recipient) {
  // All three fields are trimmed before the first check, so each shows its trimmed text even when
  // another one is refused.
  fax_number_ = Trimmed(res::kFaxNumberEdit);
  sub_address_ = Trimmed(res::kSubAddressEdit);
  sender_id_ = Trimmed(res::kSenderIdEdit);
  // Both sub-fields are optional: an empty one is accepted, and only the number is required.
  const bool sub_refused = !sub_address_.empty() && !IsValidFaxSubField(sub_address_);
  const bool sender_refused = !sender_id_.empty() && !IsValidFaxSubField(sender_id_);
  // Without a number, a bad sub-field is still reported first: "12a" as sub-address brings its
  // message. If both are in order, the focus just moves to the number, with no message.
  if (fax_number_.empty()) {
    if (sub_refused) {
      Refuse(context, kBadSubAddress, res::kSubAddressEdit);
    } else if (sender_refused) {
      Refuse(context, kBadSenderId, res::kSenderIdEdit);
    } else if (CWnd* number = GetDlgItem(res::kFaxNumberEdit)) {
      number->SetFocus();
    }
    return false;
  }
  if (!IsValidFaxNumber(fax_number_)) {
    Refuse(context, kBadFaxNumber, res::kFaxNumberEdit);
    return false;
  }
  if (sub_refused) {
    Refuse(context, kBadSubAddress, res::kSubAddressEdit);
    return false;
  }
  if (sender_refused) {
    Refuse(context, kBadSenderId, res::kSenderIdEdit);
    return false;
  }
  recipient->kind = RecipientKind::kFax;
  // Cut once more to the edit controls' limits, so the recipient keeps to them whatever the
  // control returned.
  recipient->number = LimitedTo(fax_number_, kDialNumberLimit);
  recipient->sub_address = LimitedTo(sub_address_, kDialSubFieldLimit);
  recipient->sender_id = LimitedTo(sender_id_, kDialSubFieldLimit);
  return true;
}

bool CDirectDialDlg::TakeEmailRecipient(Recipient* recipient) {
  email_address_ = Trimmed(res::kEmailEdit);
  // An empty address only gets the focus; the message is for one that breaks the rule.
  if (email_address_.empty()) {
    if (CWnd* address = GetDlgItem(res::kEmailEdit)) address->SetFocus();
    return false;
  }
  if (!IsValidEmailAddress(email_address_)) {
    Refuse(GetPageContext(m_hWnd), kBadMailAddress, res::kEmailEdit);
    return false;
  }
  recipient->kind = RecipientKind::kMail;
  // The address travels in the same member as a fax number, so readers must look at `kind` first.
  recipient->number = LimitedTo(email_address_, kDialMailLimit);
  return true;
}

// The field's message (caption 1505), then the field focused and selected.
void CDirectDialDlg::Refuse(FAXUICONTEXT* context, UINT message, int field) {
  MessageBox(m_hWnd, win32::Utf16ToUtf8(LoadContextString(context, message)),
             win32::Utf16ToUtf8(LoadContextString(context, res::kInputErrorCaption)).c_str(),
             MB_OK | MB_ICONWARNING);
  if (CWnd* edit = GetDlgItem(field)) {
    edit->SetFocus();
    // 0 to -1 selects the whole text, so the next key typed replaces it.
    edit->SendMessage(EM_SETSEL, 0, -1);
  }
}

bool CDirectDialDlg::AddRecipient(FAXUICONTEXT* context, Recipient recipient,
                                  const std::u16string& line) {
  CWnd* page = CWnd::FromHandle(send_page_);
  auto* list = page != nullptr ? dynamic_cast<CListBox*>(page->GetDlgItem(res::kRecipientList)) : nullptr;
  // The list box is looked up before anything is stored, so a missing one cannot leave a recipient
  // in the context with no row on the page.
  if (list == nullptr) return false;
  // The context's list comes first because it is the step that can report failure. The row is
  // added after it, which keeps both lists in the same order.
  if (!AppendRecipient(&context->recipients, std::move(recipient))) return false;
  list->AddString(win32::Utf16ToUtf8(line));
  FitExtentToWidestLine(list);
  // At the limit both ways of adding on the send page are disabled, so this dialog cannot be
  // opened from there for one recipient more.
  if (static_cast<std::size_t>(list->GetCount()) >= kRecipientLimit) {
    EnableItem(page, res::kDirectDialButton, false);
    EnableItem(page, res::kAddressBookButton, false);
  }
  return true;
}

bool CDirectDialDlg::AppendRecipient(RecipientList* list, Recipient recipient) {
  try {
    // push_back leaves the list as it was when memory runs out, so false means nothing was added.
    list->push_back(std::move(recipient));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The field's text trimmed, and shown trimmed.
std::u16string CDirectDialDlg::Trimmed(int field) {
  std::u16string text = TrimField(win32::Utf8ToUtf16(GetDlgItemText(field)));
  SetDlgItemText(field, win32::Utf16ToUtf8(text));
  return text;
}

INT_PTR DirectDialDlgProc(HWND dialog, UINT message, WPARAM, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* context = reinterpret_cast<FAXUICONTEXT*>(lparam);
      if (context == nullptr) return FALSE;
      // A reference to the context's slot: an object made here is owned by the context and
      // outlives the window.
      std::unique_ptr<CFaxPageObject>& object = context->pageObjects[kDirectDialObject];
      if (object == nullptr) object = std::make_unique<CDirectDialDlg>();
      // Stored before OnInitDialog runs, which asks for the context by window handle.
      SetWindowLongPtr(dialog, DWL_USER, lparam);
      if (!object->SubclassPage(dialog)) return FALSE;
      return object->OnInitDialog();  // FALSE once it placed the focus itself
    }
    case WM_DESTROY:
    case WM_NOTIFY:
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR OpenDirectDialDialog(FAXUICONTEXT* context, HWND send_page) {
  std::unique_ptr<CFaxPageObject>& object = context->pageObjects[kDirectDialObject];
  if (object == nullptr) object = std::make_unique<CDirectDialDlg>();
  // Must come before the modal call below, which returns only when the dialog has ended. The
  // object needs the page for showing the wait and for adding the row.
  if (auto* dialog = dynamic_cast<CDirectDialDlg*>(object.get())) dialog->set_send_page(send_page);
  // The answer is the value given to EndDialog: IDOK after a recipient was added, 0 when neither
  // kind is allowed.
  return DialogBoxParamW(context->resources.get(), MAKEINTRESOURCEW(res::kDirectDialDialog),
                         send_page, DirectDialDlgProc, reinterpret_cast<LPARAM>(context));
}

}  // namespace mfd::faxui

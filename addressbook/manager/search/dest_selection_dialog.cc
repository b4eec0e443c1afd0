// The destination-kind dialog: the last choice read from the viewer's
// settings key, and OK refused until a kind is checked.

#include "addressbook/manager/search/dest_selection_dialog.h"

#include "addressbook/manager/dialog_kit/page_texts.h"
#include "addressbook/manager/language.h"
#include "addressbook/manager/resources/settings_ids.h"
#include "addressbook/manager/settings/protocol_settings.h"
#include "platform/registry/registry.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_map.h"

namespace mfd::bookmgr {
namespace {

// Offers two check boxes whose starting state comes from a per-user registry value and whose final
// state is exchanged with two integer members. OnInitDialog labels the controls, enables only the
// kinds the caller allowed, and passes the stored value to PreCheck. Clicks on either box reach
// OnKindClicked through the message map and switch the OK button, while OnOK tests the boxes once
// more. The allowed flags must be set before the dialog opens, because they are read while it
// initialises.
constexpr char kDestinationSelection[] = "DestinationSelection";
constexpr DWORD kDefaultSelection = 1;
constexpr UINT kCaptionText = 451;
constexpr UINT kMsgNoKindChosen = 459;
constexpr Label kTexts[] = {
    {kIdDestKindGroup, 452}, {kIdDestEmail, 453}, {kIdDestFax, 454},
    {IDOK, 356},             {IDCANCEL, 357},
};

}  // namespace

DWORD ReadDestinationSelection() {
  // Write access is requested along with read access because a missing value is filled in below.
  const registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, kViewerSettingsKey,
                                                KEY_QUERY_VALUE | KEY_SET_VALUE);
  if (!key) return kDefaultSelection;
  const std::optional<DWORD> value = key.GetDword(kDestinationSelection);
  if (!value) {
    key.SetDword(kDestinationSelection, kDefaultSelection);
    return kDefaultSelection;
  }
  // The value is unsigned, so one comparison covers the range: 3 is returned as it is, 4 gives 1.
  // The stored value is left unchanged here.
  return *value <= 3 ? *value : kDefaultSelection;
}

CMNGRDestSelectionDlg::CMNGRDestSelectionDlg(CWnd* parent)
    : CDialog(kDestSelectionTemplate, parent) {}

BOOL CMNGRDestSelectionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const Language language;
  if (!language) return TRUE;
  SetWindowText(language.Text(kCaptionText));
  SetLabels(*this, language, kTexts);
  if (CWnd* mail = GetDlgItem(kIdDestEmail)) mail->EnableWindow(m_mailAllowed == 1);
  if (CWnd* fax = GetDlgItem(kIdDestFax)) fax->EnableWindow(m_faxAllowed == 1);
  PreCheck(ReadDestinationSelection());
  return TRUE;
}

void CMNGRDestSelectionDlg::PreCheck(DWORD selection) {
  const bool mail = m_mailAllowed == 1;
  const bool fax = m_faxAllowed == 1;
  int check = 0;
  switch (selection) {
    case 1:
      // A stored kind that is not allowed now gives way to the other: with 1 stored and only fax
      // allowed, the fax box is checked.
      check = mail ? kIdDestEmail : kIdDestFax;
      break;
    case 2:
      check = fax ? kIdDestFax : kIdDestEmail;
      break;
    case 3:
      // Each box depends on its own flag, so `check` stays 0 and the shared call below is skipped.
      if (mail) CheckDlgButton(kIdDestEmail, BST_CHECKED);
      if (fax) CheckDlgButton(kIdDestFax, BST_CHECKED);
      break;
    default:
      break;
  }
  if (check != 0) CheckDlgButton(check, BST_CHECKED);
}

void CMNGRDestSelectionDlg::OnKindClicked() {
  const bool any = IsDlgButtonChecked(kIdDestEmail) == BST_CHECKED ||
                   IsDlgButtonChecked(kIdDestFax) == BST_CHECKED;
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(any ? TRUE : FALSE);
}

void CMNGRDestSelectionDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  int mail = m_mailChosen;
  int fax = m_faxChosen;
  DDX_Check(dx, kIdDestEmail, mail);
  DDX_Check(dx, kIdDestFax, fax);
  m_mailChosen = mail;
  m_faxChosen = fax;
}

void CMNGRDestSelectionDlg::OnOK() {
  // A stored 0 checks no box, and OnInitDialog does not disable OK, so OK can arrive before any
  // click has run OnKindClicked. Returning without the base call keeps the dialog open.
  if (IsDlgButtonChecked(kIdDestEmail) != BST_CHECKED &&
      IsDlgButtonChecked(kIdDestFax) != BST_CHECKED) {
    const Language language;
    if (language) language.ShowError(kMsgNoKindChosen);
    return;
  }
  CDialog::OnOK();
}

const MessageMap* CMNGRDestSelectionDlg::GetMessageMap() const {
  static const MessageMap map =
      MessageMapBuilder<CMNGRDestSelectionDlg>(CDialog::GetMessageMap())
          .OnCommand(kIdDestEmail, &CMNGRDestSelectionDlg::OnKindClicked)
          .OnCommand(kIdDestFax, &CMNGRDestSelectionDlg::OnKindClicked);
  return &map;
}

}  // namespace mfd::bookmgr

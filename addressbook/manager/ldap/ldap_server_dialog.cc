// The LDAP server list dialog's handlers: the list read from the registry,
// the pages filled for the selected server, Add, Return (changing the loaded
// one), Delete.

#include "addressbook/manager/ldap/ldap_server_dialog.h"

#include "addressbook/manager/dialog_kit/page_keys.h"
#include "addressbook/manager/dialog_kit/sheet_help.h"
#include "addressbook/manager/dialog_kit/tab_pages.h"
#include "addressbook/manager/dialog_kit/tabbed_list_dialog.h"
#include "addressbook/manager/ldap/ldap_server_checks.h"
#include "addressbook/manager/message_ids.h"
#include "addressbook/manager/resources/ldap_ids.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/tab_ctrl.h"
#include "platform/win32/text.h"

namespace mfd::bookmgr {
namespace {

// Lets a person keep a numbered list of directory servers in the registry, editing one at a time
// on two tab pages. Selecting a row loads that server's settings into the pages; Add and Return
// both go through StorePages, which checks the texts, writes the registry and lists the servers
// again. Server numbers start at 1 and travel as item data, so 0 stands for no server throughout.
// Filling the list raises selection notices of its own, which deletingForEdit silences, so the
// code that relists must itself reset the pages and the Delete button.
constexpr UINT kTitleText = 232;
constexpr UINT kServerTabText = 303;
constexpr UINT kOptionsTabText = 304;
constexpr UINT kHeaderText = 364;
constexpr UINT kMsgServersFull = 236;
constexpr DWORD kHelpContext = 1005;
constexpr double kPageHeight = 0.89;
constexpr std::size_t kNameLimit = 64;

// The texts with a command (164, 165, 127, 359) appear again in kCommands of PreTranslateMessage;
// the two tables must agree, or a button's underlined letter and its Alt key part ways.
constexpr Label kLabels[] = {{kIdLdapAdd, 164}, {kIdLdapListLabel, 163}, {kIdLdapDelete, 165},
                             {kIdLdapClose, 127}, {IDHELP, 359}};

}  // namespace

CMNGRLDAPServerListDlg::CMNGRLDAPServerListDlg() : CDialog(kLdapServerListTemplate) {}

CMNGRLDAPServerListDlg::~CMNGRLDAPServerListDlg() = default;

// Null when the control is absent or of another class, which is why callers test the result before
// using it.
CListCtrl* CMNGRLDAPServerListDlg::List() const {
  return dynamic_cast<CListCtrl*>(GetDlgItem(kIdLdapList));
}

CTabCtrl* CMNGRLDAPServerListDlg::Tab() const {
  return dynamic_cast<CTabCtrl*>(GetDlgItem(kIdLdapTab));
}

BOOL CMNGRLDAPServerListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const Language language;
  // The early returns here and below leave the dialog open but partly set up, before or after the
  // pages exist, so the other handlers test the page pointers for null.
  if (!language) return TRUE;
  CTabCtrl* tab = Tab();
  CListCtrl* list = List();
  if (tab == nullptr || list == nullptr) return TRUE;

  serverPage_ = std::make_unique<CMNGRLDAPServerPage>();
  optionsPage_ = std::make_unique<CMNGRLDAPOptionsPage>();
  images_ = std::make_unique<CImageList>();
  const TabbedListParts parts{{kServerTabText, serverPage_.get()}, {kOptionsTabText, optionsPage_.get()},
                              kPageHeight, kTitleText, kLabels};
  if (!OpenTabbedListDialog(*this, *tab, *list, *images_, language, parts)) return TRUE;
  list->InsertColumn(0, language.Text(kHeaderText), LVCFMT_LEFT, 297);
  // For the last column this width also takes up the rest of the control, so the single column
  // replaces its initial 297 with the list's full width.
  list->SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
  if (CWnd* remove = GetDlgItem(kIdLdapDelete)) remove->EnableWindow(FALSE);
  if (!ListServers(language)) return TRUE;
  // A person starts by typing the server's name.
  CWnd* server = serverPage_->GetDlgItem(kIdLdapServer);
  (server != nullptr ? server : static_cast<CWnd*>(tab))->SetFocus();
  // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the focus
  // to its default control.
  return FALSE;
}

bool CMNGRLDAPServerListDlg::ListServers(const Language& language) {
  CListCtrl* list = List();
  if (list == nullptr) return false;
  // Emptying and filling the list can send LVN_ITEMCHANGED while these calls run. With the flag
  // set, LoadSelectedServer ignores them and does not touch the pages or read settings for a
  // half-built list.
  deletingForEdit = 1;
  loadedServer_ = 0;
  list->DeleteAllItems();
  const std::optional<int> count = ReadLdapServerCount(true);
  bool read = count.has_value();
  // Stops at the first name that cannot be read, leaving the names already inserted in the list;
  // with no count at all the list stays empty.
  for (int n = 1; read && n <= *count; ++n) {
    const std::optional<std::string> name = ReadLdapServerName(n, kNameLimit);
    read = name.has_value();
    if (read) {
      // Inserting at row 0 puts later servers on top: servers 1, 2 and 3 show as 3, 2, 1. The row
      // therefore does not give the server's number, and the item data set next has to carry it.
      list->InsertItem(0, *name);
      list->SetItemData(0, static_cast<DWORD_PTR>(n));
    }
  }
  // Reset on the failure path too; left at 1, it would stop each later selection from loading.
  deletingForEdit = 0;
  if (!read) language.ShowError(kMsgSettingsNotWritten);
  return read;
}

int CMNGRLDAPServerListDlg::SelectedServer() const {
  CListCtrl* list = List();
  if (list == nullptr) return 0;
  const int row = list->GetNextItem(-1, LVNI_SELECTED);
  // Gives the registry number kept as item data, not the row. Numbering from 1 leaves 0 free to
  // mean that nothing is selected.
  return row < 0 ? 0 : static_cast<int>(list->GetItemData(row));
}

void CMNGRLDAPServerListDlg::ShowPage(int index) {
  if (index == 0) {
    SwitchTabPage(serverPage_.get(), optionsPage_.get());
  } else {
    SwitchTabPage(optionsPage_.get(), serverPage_.get());
  }
  // SetCurSel sends no TCN_SELCHANGE, so the pages are switched by hand above, and calling this
  // from OnSelchangeTab does not loop.
  if (CTabCtrl* tab = Tab()) tab->SetCurSel(index);
}

void CMNGRLDAPServerListDlg::ResetPages() {
  if (serverPage_ == nullptr || optionsPage_ == nullptr) return;
  serverPage_->Reset();
  optionsPage_->Reset();
}

void CMNGRLDAPServerListDlg::LoadSelectedServer() {
  if (deletingForEdit == 1) return;
  CWnd* remove = GetDlgItem(kIdLdapDelete);
  const int n = SelectedServer();
  // Recorded before the registry is read, so that after a failed read the click on the same row
  // does not try again and show the message twice.
  loadedServer_ = n;
  if (n == 0) {
    if (remove != nullptr) remove->EnableWindow(FALSE);
    // With no row selected, the pages are emptied so that they do not keep showing a server that
    // is no longer chosen.
    ResetPages();
    return;
  }
  if (remove != nullptr) remove->EnableWindow(TRUE);
  editFlag = 1;
  const std::optional<LdapServerSettings> settings = ReadLdapServer(n);
  if (!settings) {
    const Language language;
    if (language) language.ShowError(kMsgSettingsNotWritten);
    return;
  }
  if (serverPage_ == nullptr || optionsPage_ == nullptr) return;
  serverPage_->Fill(*settings);
  optionsPage_->Fill(*settings);
}

// A click on the row the item change has just loaded loads nothing more.
void CMNGRLDAPServerListDlg::OnClickList(NMHDR*, LRESULT*) {
  if (SelectedServer() != loadedServer_) LoadSelectedServer();
}

void CMNGRLDAPServerListDlg::OnItemchangedList(NMHDR*, LRESULT*) { LoadSelectedServer(); }

void CMNGRLDAPServerListDlg::OnSelchangeTab(NMHDR*, LRESULT*) {
  if (CTabCtrl* tab = Tab()) ShowPage(tab->GetCurSel());
}

void CMNGRLDAPServerListDlg::OnAddServer() { StorePages(0); }

void CMNGRLDAPServerListDlg::OnOK() {
  // Return changes a server only while one is loaded and its row is still selected; otherwise it
  // does nothing. The base OnOK is not called, so Return never closes the dialog.
  const int loaded = editFlag == 1 ? SelectedServer() : 0;
  if (loaded != 0) StorePages(loaded);
}

void CMNGRLDAPServerListDlg::StorePages(int replaced) {
  if (serverPage_ == nullptr || optionsPage_ == nullptr) return;
  const Language language;
  if (!language) return;
  LdapServerSettings settings;
  serverPage_->Read(&settings);
  optionsPage_->Read(&settings);
  // The checks work on ANSI bytes, so the texts are converted into a separate structure, while the
  // settings that get stored stay as the pages delivered them. Account and password are filled in
  // regardless, but the checks look at them only when logon is ticked.
  LdapServerFields fields;
  fields.server = win32::ToAnsi(settings.server);
  fields.logon = serverPage_->IsDlgButtonChecked(kIdLdapLogon) == BST_CHECKED;
  fields.account = win32::ToAnsi(serverPage_->GetDlgItemText(kIdLdapAccount));
  fields.password = win32::ToAnsi(serverPage_->GetDlgItemText(kIdLdapPassword));
  fields.search_base = win32::ToAnsi(settings.search_base);
  fields.port = win32::ToAnsi(settings.port);
  fields.matches = win32::ToAnsi(optionsPage_->GetDlgItemText(kIdLdapMatches));
  if (std::optional<LdapFieldFailure> failure = CheckLdapServerFields(win32::AnsiCodePage(), fields)) {
    language.ShowWarning(failure->message);
    CDialog* page = failure->options_page ? static_cast<CDialog*>(optionsPage_.get())
                                          : static_cast<CDialog*>(serverPage_.get());
    // The page is brought forward before its control gets the focus, since the control may be on
    // the hidden one. A port of "70000" gives message 310, opens the options page and keeps the
    // text; a server name of spaces gives 220 and is emptied.
    ShowPage(failure->options_page ? 1 : 0);
    if (CWnd* control = page->GetDlgItem(failure->control)) {
      if (failure->clear) control->SetWindowText("");
      control->SetFocus();
    }
    // Leaves before editFlag is cleared, so after correcting the field another Return still
    // changes the same server.
    return;
  }

  editFlag = 0;
  const StoreResult result = replaced != 0 ? ReplaceLdapServer(replaced, settings) : AppendLdapServer(settings);
  if (result == StoreResult::kFull) {
    language.ShowWarning(kMsgServersFull);
    return;
  }
  if (result == StoreResult::kRegistryError) language.ShowError(kMsgSettingsNotWritten);
  ListServers(language);
  // After a registry error the list is read again, but the pages keep what was typed. They are
  // reset only once the store has succeeded.
  if (result != StoreResult::kDone) return;
  if (CWnd* remove = GetDlgItem(kIdLdapDelete)) remove->EnableWindow(FALSE);
  ResetPages();
  ShowPage(0);
  if (CWnd* server = serverPage_->GetDlgItem(kIdLdapServer)) server->SetFocus();
}

void CMNGRLDAPServerListDlg::OnDeleteServer() {
  const int n = SelectedServer();
  if (n == 0) return;
  const Language language;
  if (!language) return;
  // A failed delete is reported but does not end the handler: the list is read again either way,
  // so rows and their numbers reflect what the registry now holds.
  if (DeleteLdapServer(n) != StoreResult::kDone) language.ShowError(kMsgSettingsNotWritten);
  editFlag = 0;
  ListServers(language);
  ResetPages();
  ShowPage(0);
  if (serverPage_ != nullptr) {
    if (CWnd* server = serverPage_->GetDlgItem(kIdLdapServer)) server->SetFocus();
  }
  // Disabled only after the focus has moved to the server field; a focused button that is disabled
  // keeps the focus and the keyboard goes dead.
  if (CWnd* remove = GetDlgItem(kIdLdapDelete)) remove->EnableWindow(FALSE);
}

void CMNGRLDAPServerListDlg::OnCloseButton() {
  // The handle tests cover a dialog whose setup stopped early, where a page object may be missing
  // or have no window.
  if (serverPage_ != nullptr && serverPage_->m_hWnd != nullptr) serverPage_->DestroyWindow();
  if (optionsPage_ != nullptr && optionsPage_->m_hWnd != nullptr) optionsPage_->DestroyWindow();
  EndDialog(0);
}

void CMNGRLDAPServerListDlg::OnCancel() { OnCloseButton(); }

void CMNGRLDAPServerListDlg::OnHelp() { ShowSheetHelp(m_hWnd, kHelpContext); }

BOOL CMNGRLDAPServerListDlg::PreTranslateMessage(MSG* msg) {
  if (msg->hwnd != m_hWnd && !IsChild(CWnd::FromHandle(msg->hwnd))) return CDialog::PreTranslateMessage(msg);
  const CTabCtrl* tab = Tab();
  // Only the page in front takes part in the Tab order; without a tab control, the server page is
  // assumed.
  CWnd* page = tab != nullptr && tab->GetCurSel() == 1 ? static_cast<CWnd*>(optionsPage_.get())
                                                       : static_cast<CWnd*>(serverPage_.get());
  if (HandDialogTab(*msg, {GetDlgItem(kIdLdapTab), GetDlgItem(kIdLdapAdd), page})) return TRUE;
  if (msg->message == WM_SYSKEYDOWN) {
    // Loaded quietly because this runs for each Alt key press: a missing library then shows no
    // box, no command matches, and the key goes on to the base class.
    const Language language(true);
    const auto key = static_cast<UINT>(msg->wParam);
    using Self = CMNGRLDAPServerListDlg;
    struct Command {
      UINT text;
      void (Self::*run)();
    };
    // The Alt letters are taken from the language texts at run time, so they follow the language.
    // When two texts share a letter, the earlier entry wins.
    static constexpr Command kCommands[] = {
        {164, &Self::OnAddServer}, {127, &Self::OnCloseButton}, {359, &Self::OnHelp}, {165, &Self::OnDeleteServer}};
    for (const Command& c : kCommands) {
      if (!language || GetLanguageMnemonic(language, c.text) != key) continue;
      const CWnd* remove = GetDlgItem(kIdLdapDelete);
      // Calling the handler directly bypasses the button's disabled state, so Delete checks it
      // here. With the button disabled the key is still consumed, but nothing is deleted.
      if (c.text != 165 || (remove != nullptr && remove->IsWindowEnabled())) (this->*c.run)();
      return TRUE;
    }
  }
  return CDialog::PreTranslateMessage(msg);
}

const MessageMap* CMNGRLDAPServerListDlg::GetMessageMap() const {
  using Self = CMNGRLDAPServerListDlg;
  // Built once, at the first call, and shared by all instances of the dialog. Return and Cancel
  // have no entry because they arrive through the virtual OnOK and OnCancel.
  static const MessageMap map = MessageMapBuilder<Self>(CDialog::GetMessageMap())
                                    .OnCommand(kIdLdapAdd, &Self::OnAddServer)
                                    .OnCommand(kIdLdapDelete, &Self::OnDeleteServer)
                                    .OnCommand(kIdLdapClose, &Self::OnCloseButton)
                                    .OnCommand(IDHELP, &Self::OnHelp)
                                    .OnNotify(NM_CLICK, kIdLdapList, &Self::OnClickList)
                                    .OnNotify(LVN_ITEMCHANGED, kIdLdapList, &Self::OnItemchangedList)
                                    .OnNotify(TCN_SELCHANGE, kIdLdapTab, &Self::OnSelchangeTab);
  return &map;
}

}  // namespace mfd::bookmgr

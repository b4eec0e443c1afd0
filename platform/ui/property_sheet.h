// Property sheets and wizards, in place of the framework's CPropertySheet and
// CPropertyPage.
//
// A sheet is a modal dialog (kind "property sheet" for automation) with a tab
// control (id 12320) and the buttons OK, Cancel, Apply (id 12321) and Help,
// or, in wizard mode (SetWizardMode), Back (12323), Next (12324), Finish
// (12325) and Cancel. Each page is a child dialog made from its own template
// when first shown; its controls are found through the sheet's handle too.
//
// Switching pages asks the old page OnKillActive (FALSE keeps it) and sends
// the new one PSN_SETACTIVE as WM_NOTIFY (-1 skips it; the page's default
// answer asks OnSetActive). OK runs the active page's OnKillActive, then
// sends PSN_APPLY to every page made so far, in order; a page answers
// PSNRET_NOERROR, PSNRET_INVALID (the sheet stays open and that page is
// activated again, PSN_SETACTIVE included, even when it is the active one)
// or PSNRET_INVALID_NOCHANGEPAGE (the sheet stays open on the page it
// shows). The page's default answer runs OnApply when the page is
// modified. Then OnOK runs on every page made so far. Apply does the same
// without closing and disables itself until SetModified. In a
// wizard, Next asks OnWizardNext (0: the next page; -1: stay; a template id:
// that page) and Back OnWizardBack likewise; Finish runs the active page's
// OnKillActive (its data exchange: the last page's fields are kept; FALSE
// stays), then asks OnWizardFinish (FALSE stays). Return presses the default
// button: Next, or Finish while SetWizardButtons shows it. DoModal answers
// IDOK, IDCANCEL, or ID_WIZFINISH.
//
// Keys of a (non-wizard) sheet: Ctrl+Tab and Ctrl+Page Down go to the next
// page, Ctrl+Shift+Tab and Ctrl+Page Up to the previous one, round the ends,
// as a click on that tab does (the page shown may refuse to be left).
//
// A page tells the sheet of its changes with PSM_CHANGED and PSM_UNCHANGED
// (wParam the page's window): its SetModified(TRUE) or SetModified(FALSE).
// A page's template comes from its dialog's resource module (CDialog::
// SetResourceModule) when one is set.
//
// Sheet flags (SetSheetFlags, before DoModal): PSH_NOAPPLYNOW leaves the
// Apply button out, PSH_HASHELP shows the Help button (IDHELP), which sends
// the sheet WM_COMMAND IDHELP.
//
// Help: the Help button's command and WM_HELP (F1 anywhere in the sheet,
// passed up from the focused control and its page) go to the sheet first;
// a sheet whose message map handles them keeps them. Otherwise the active
// page gets PSN_HELP (WM_NOTIFY), and WM_HELP goes no further: the sheet's
// owner never shows its own help for F1 in the sheet.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dialog.h"

class CTabCtrl;
class CPropertySheet;

inline constexpr int kSheetTabId = 12320;
inline constexpr int ID_APPLY_NOW = 12321;
inline constexpr int ID_WIZBACK = 12323;
inline constexpr int ID_WIZNEXT = 12324;
inline constexpr int ID_WIZFINISH = 12325;
inline constexpr DWORD PSWIZB_BACK = 0x1;
inline constexpr DWORD PSWIZB_NEXT = 0x2;
inline constexpr DWORD PSWIZB_FINISH = 0x4;
inline constexpr DWORD PSWIZB_DISABLEDFINISH = 0x8;
inline constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;
inline constexpr DWORD PSH_HASHELP = 0x00000200;
inline constexpr UINT PSM_CHANGED = WM_USER + 104;
inline constexpr UINT PSM_UNCHANGED = WM_USER + 109;

// Notifications a sheet sends its pages (WM_NOTIFY, idFrom 0, hwndFrom the
// sheet) and their answers.
inline constexpr UINT PSN_FIRST = 0u - 200u;
inline constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
inline constexpr UINT PSN_APPLY = PSN_FIRST - 2;
inline constexpr UINT PSN_HELP = PSN_FIRST - 5;
inline constexpr LRESULT PSNRET_NOERROR = 0;
inline constexpr LRESULT PSNRET_INVALID = 1;
inline constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;

struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam = 0;
};

class CPropertyPage : public CDialog {
 public:
  explicit CPropertyPage(UINT template_id, UINT caption_id = 0);

  virtual BOOL OnSetActive() { return TRUE; }
  virtual BOOL OnKillActive() { return UpdateData(TRUE); }
  virtual BOOL OnApply() {
    SetModified(FALSE);
    return TRUE;
  }
  void OnOK() override {}
  void OnCancel() override {}
  virtual BOOL OnQueryCancel() { return TRUE; }
  virtual LRESULT OnWizardNext() { return 0; }
  virtual LRESULT OnWizardBack() { return 0; }
  virtual BOOL OnWizardFinish() { return TRUE; }

  void SetModified(BOOL changed = TRUE);
  bool modified() const { return modified_; }
  // The tab's text; empty (the default): the template's caption. Set it
  // before the sheet's window exists.
  void SetTitle(std::string title) { title_ = std::move(title); }
  std::string TabText() const;
  CPropertySheet* GetSheet() const { return sheet_; }

 protected:
  // Answers PSN_SETACTIVE and PSN_APPLY from the sheet (see the top of this
  // file); other notifications go to the message map.
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;

 private:
  friend class CPropertySheet;
  CPropertySheet* sheet_ = nullptr;
  bool modified_ = false;
  std::string title_;
};

class CPropertySheet : public CDialog {
 public:
  explicit CPropertySheet(std::string caption, CWnd* parent = nullptr, UINT select_page = 0);

  // Pages are not owned; they must outlive the sheet's window.
  void AddPage(CPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  CPropertyPage* GetPage(int index) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const { return active_; }
  BOOL SetActivePage(int index);
  void SetWizardMode() { wizard_ = true; }
  bool IsWizard() const { return wizard_; }
  void SetWizardButtons(DWORD flags);
  void SetFinishText(std::string_view text);
  void SetSheetFlags(DWORD flags) { sheet_flags_ = flags; }
  DWORD sheet_flags() const { return sheet_flags_; }

  INT_PTR DoModal() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 protected:
  // WM_HELP the sheet's map left unhandled: PSN_HELP to the active page.
  LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  friend class CPropertyPage;
  // Where the tab control (dialog units) and the buttons go, and the
  // sheet's size: as large as the largest page needs.
  struct Layout {
    int width = 0, height = 0;
    int tab_cx = 0, tab_cy = 0;
    int buttons_y = 0;
  };
  Layout PlanLayout() const;
  bool ShowPage(int index);
  // The page `step` pages on (round the ends), chosen as its tab is clicked.
  void TurnPage(int step);
  bool ApplyAll();
  LRESULT NotifyPage(CPropertyPage* page, UINT code);
  void HelpActivePage();
  void PageModified();

  std::string caption_;
  std::vector<CPropertyPage*> pages_;
  int start_page_ = 0;
  int active_ = -1;
  bool wizard_ = false;
  DWORD sheet_flags_ = 0;
  DialogTemplateBuilder builder_;
};

// Property sheets and wizards.

#include "platform/ui/property_sheet.h"

#include <algorithm>

#include "platform/ui/controls/button.h"
#include "platform/ui/internal/dialog_keys.h"
#include "platform/ui/internal/window_table.h"
#include "platform/ui/controls/tab_ctrl.h"
#include "platform/ui/keyboard.h"

namespace {

// A sheet's pages lie inside its tab control, below the row of tabs (dialog
// units), not over the tabs.
constexpr int kPageLeft = 7;
constexpr int kPageTop = 18;
// The tab control's left and top, the gap above and below the buttons, and
// the least size of a sheet (dialog units).
constexpr int kTabLeft = 4;
constexpr int kButtonGap = 6;
constexpr int kButtonHeight = 14;
constexpr int kLeastWidth = 260;
constexpr int kLeastButtonsY = 180;

// The high bit of the key state means the key is held; the low bit is its toggle state and must
// not count.
bool Down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The pages a key with Control turns (1 on, -1 back); 0 for other keys.
int PageStep(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || !Down(VK_CONTROL)) return 0;
  switch (msg.wParam) {
    case VK_TAB: return Down(VK_SHIFT) ? -1 : 1;
    case VK_NEXT: return 1;
    case VK_PRIOR: return -1;
    default: return 0;
  }
}

}  // namespace

CPropertyPage::CPropertyPage(UINT template_id, UINT) : CDialog(template_id) {}

// A notification is the sheet's only if idFrom is 0 and hwndFrom is the sheet's window, as
// NotifyPage fills them in. What goes into *result is the answer NotifyPage hands back to ShowPage
// and ApplyAll.
BOOL CPropertyPage::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
  const bool from_sheet = hdr != nullptr && hdr->idFrom == 0 && sheet_ != nullptr &&
                          hdr->hwndFrom == sheet_->m_hWnd;
  if (from_sheet && hdr->code == PSN_SETACTIVE) {
    *result = OnSetActive() ? 0 : -1;
    return TRUE;
  }
  // An unmodified page agrees without OnApply being asked. A FALSE from OnApply leaves the sheet
  // on the page it shows; PSNRET_INVALID is not given here.
  if (from_sheet && hdr->code == PSN_APPLY) {
    *result = !modified() || OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
    return TRUE;
  }
  return CDialog::OnNotify(wparam, lparam, result);
}

std::string CPropertyPage::TabText() const {
  if (!title_.empty()) return title_;
  const DialogResource* res = ResolveTemplate();
  return res != nullptr && res->caption != nullptr ? res->caption : "";
}

// Only a change to modified reaches the sheet. Clearing one page's flag leaves Apply enabled,
// since other pages may still hold changes; ApplyAll disables it.
void CPropertyPage::SetModified(BOOL changed) {
  modified_ = changed != FALSE;
  if (sheet_ != nullptr && modified_) sheet_->PageModified();
}

// The null template and the size given to builder_ are provisional, as no pages are known yet:
// DoModal plans the real layout and sets the template. The start page is checked against the page
// count in OnInitDialog.
CPropertySheet::CPropertySheet(std::string caption, CWnd* parent, UINT select_page)
    : CDialog(static_cast<const DialogResource*>(nullptr), parent),
      caption_(std::move(caption)),
      start_page_(static_cast<int>(select_page)),
      builder_(0, caption_, 260, 200) {
  set_window_kind(mfd::ui::WindowKind::kPropertySheet);
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (page == nullptr) return;
  page->sheet_ = this;
  pages_.push_back(page);
  // In a sheet already open the page gets its tab at once, at the end, so tab and page indexes
  // stay equal. Its window is still made by ShowPage.
  if (m_hWnd != nullptr) {
    if (auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(kSheetTabId))) {
      tabs->InsertItem(tabs->GetItemCount(), page->TabText());
    }
  }
}

// An index outside the pages answers null. GetActivePage relies on this: active_ is -1 while no
// page is active.
CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(active_); }

// The largest width and the largest height are taken separately, so they may come from different
// pages. A page whose template is not found adds nothing.
CPropertySheet::Layout CPropertySheet::PlanLayout() const {
  int page_cx = 0, page_cy = 0;
  for (const CPropertyPage* page : pages_) {
    if (const DialogResource* res = page->ResolveTemplate()) {
      page_cx = std::max<int>(page_cx, res->cx);
      page_cy = std::max<int>(page_cy, res->cy);
    }
  }
  Layout plan;
  if (wizard_) {
    // A wizard's pages lie at its top left, above its buttons.
    plan.width = std::max(kLeastWidth, page_cx);
    plan.buttons_y = std::max(kLeastButtonsY, page_cy + kButtonGap);
  } else {
    // The tab control holds the pages (kPageLeft, kPageTop) with a margin
    // on their right and below.
    plan.tab_cx = std::max(kLeastWidth - 2 * kTabLeft, page_cx + 2 * (kPageLeft - kTabLeft));
    // For a page 200 high this is 200 + 18 + 3 - 4 = 217: the page ends at 218 and the tab control
    // at 4 + 217 = 221, a margin of 3. The least value, 170, puts the buttons at 4 + 170 + 6 =
    // 180, which is kLeastButtonsY.
    plan.tab_cy = std::max(kLeastButtonsY - kButtonGap - kTabLeft, page_cy + kPageTop + (kPageLeft - kTabLeft) - kTabLeft);
    plan.width = plan.tab_cx + 2 * kTabLeft;
    plan.buttons_y = kTabLeft + plan.tab_cy + kButtonGap;
  }
  plan.height = plan.buttons_y + kButtonHeight + kButtonGap;
  return plan;
}

INT_PTR CPropertySheet::DoModal() {
  // As large as its largest page needs, and never smaller than before.
  const Layout plan = PlanLayout();
  // The buttons, from the right: each 46 wide, 2 apart, the last 4.
  const auto button_x = [&plan](int from_right) {
    // In a sheet 260 wide, places 0 to 3 start at 206, 156, 108 and 60.
    return plan.width - 2 * kTabLeft - 46 - (from_right == 0 ? 0 : 50 + 48 * (from_right - 1));
  };
  const int y = plan.buttons_y;
  // Built anew at each call, so that pages, flags and wizard mode set since the constructor count.
  builder_ = DialogTemplateBuilder(0, caption_, plan.width, plan.height);
  if (wizard_) {
    // Finish is made without WS_VISIBLE; SetWizardButtons shows it and hides Next.
    builder_.Add(ID_WIZBACK, "Button", "< &Back", button_x(3), y, 46, 14, WS_VISIBLE | WS_TABSTOP)
        .Add(ID_WIZNEXT, "Button", "&Next >", button_x(2), y, 46, 14, WS_VISIBLE | WS_TABSTOP)
        .Add(ID_WIZFINISH, "Button", "Finish", button_x(1), y, 46, 14, WS_TABSTOP)
        .Add(IDCANCEL, "Button", "Cancel", button_x(0), y, 46, 14, WS_VISIBLE | WS_TABSTOP);
  } else {
    builder_.Add(kSheetTabId, "SysTabControl32", "", kTabLeft, kTabLeft, plan.tab_cx, plan.tab_cy, WS_VISIBLE)
        .Add(IDOK, "Button", "OK", button_x(3), y, 46, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON)
        .Add(IDCANCEL, "Button", "Cancel", button_x(2), y, 46, 14, WS_VISIBLE | WS_TABSTOP)
        .Add(IDHELP, "Button", "Help", button_x(0), y, 46, 14,
             WS_TABSTOP | ((sheet_flags_ & PSH_HASHELP) != 0 ? WS_VISIBLE : 0));
    // Apply starts disabled until PageModified enables it. With PSH_NOAPPLYNOW the button does not
    // exist and its place stays empty, so code that looks it up must accept null.
    if ((sheet_flags_ & PSH_NOAPPLYNOW) == 0) {
      builder_.Add(ID_APPLY_NOW, "Button", "&Apply", button_x(1), y, 46, 14,
                   WS_VISIBLE | WS_TABSTOP | WS_DISABLED);
    }
  }
  SetTemplate(builder_.get());
  SetDefID(wizard_ ? ID_WIZNEXT : IDOK);
  INT_PTR result = CDialog::DoModal();
  // Without this, the next DoModal would begin by asking the page of the last run for
  // OnKillActive.
  active_ = -1;
  return result;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg) {
  const bool ours = msg->hwnd == m_hWnd || IsChild(CWnd::FromHandle(msg->hwnd));
  // The key is used up even when TurnPage finds nothing to turn to. In a wizard, or for a window
  // outside the sheet, it goes on to CDialog.
  if (const int step = PageStep(*msg); ours && step != 0 && !wizard_) {
    TurnPage(step);
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

void CPropertySheet::TurnPage(int step) {
  auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(kSheetTabId));
  const int count = GetPageCount();
  if (tabs == nullptr || count < 2 || active_ < 0) return;
  // The second remainder keeps the index from going negative: back from page 0 of 3, -1 % 3 is -1,
  // plus 3 is 2. Going through the tab control lets the page shown refuse, as OnNotify asks it.
  tabs->UserSelect(((active_ + step) % count + count) % count);
}

BOOL CPropertySheet::OnInitDialog() {
  CDialog::OnInitDialog();
  // A wizard's template has no tab control, so this is null there. The tabs follow the order of
  // pages_, and ShowPage and OnNotify use one index for both.
  if (auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(kSheetTabId))) {
    for (CPropertyPage* page : pages_) {
      tabs->InsertItem(tabs->GetItemCount(), page->TabText());
    }
  }
  // A start page past the end falls back to the first.
  if (!pages_.empty()) ShowPage(start_page_ < GetPageCount() ? start_page_ : 0);
  return TRUE;
}

// The notice lives on this stack frame, which is enough because SendMessage returns after the page
// has handled it. The page's window must exist.
LRESULT CPropertySheet::NotifyPage(CPropertyPage* page, UINT code) {
  PSHNOTIFY notice;
  notice.hdr.hwndFrom = m_hWnd;
  notice.hdr.idFrom = 0;
  notice.hdr.code = code;
  return page->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
}

void CPropertySheet::HelpActivePage() {
  if (CPropertyPage* page = GetActivePage(); page != nullptr && page->m_hWnd != nullptr) {
    NotifyPage(page, PSN_HELP);
  }
}

LRESULT CPropertySheet::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_HELP) {
    HelpActivePage();
    return TRUE;
  }
  return CDialog::DefWindowProc(message, wparam, lparam);
}

// Asks the old page to leave, makes the new page's window if needed, and asks the new page to
// accept; the switch itself comes after that. A refusal therefore leaves the old page shown and
// active_ unchanged, though its OnKillActive has already run. A new page that refused keeps its
// window, so ApplyAll will include it.
bool CPropertySheet::ShowPage(int index) {
  CPropertyPage* next = GetPage(index);
  if (next == nullptr) return false;
  // Showing the active page again does not ask it to leave, but it still gets PSN_SETACTIVE.
  if (CPropertyPage* current = GetActivePage(); current != nullptr && current != next) {
    if (!current->OnKillActive()) return false;
  }
  if (next->m_hWnd == nullptr) {
    const DialogResource* res = next->ResolveTemplate();
    if (res == nullptr) return false;
    // Work on a copy, so that the resource itself keeps its style.
    DialogResource child = *res;
    // The page must sit inside the sheet without a frame of its own. WS_VISIBLE is dropped so that
    // it does not appear before it has accepted PSN_SETACTIVE.
    child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE)) | WS_CHILD;
    if (!next->CreateIndirect(&child, this)) return false;
    if (!wizard_) {
      RECT at{kPageLeft, kPageTop, kPageLeft, kPageTop};
      // The constants are dialog units, while SetWindowPos takes pixels. Only the top left corner
      // is used, as SWP_NOSIZE keeps the page's size.
      MapDialogRect(&at);
      next->SetWindowPos(nullptr, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
  }
  if (NotifyPage(next, PSN_SETACTIVE) == -1) return false;
  if (CPropertyPage* current = GetActivePage(); current != nullptr && current != next) {
    current->ShowWindow(SW_HIDE);
  }
  active_ = index;
  next->ShowWindow(SW_SHOW);
  if (auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(kSheetTabId))) tabs->SetCurSel(index);
  // Focus left on the page now hidden goes to the new page.
  if (IsWindowVisible()) mfd::ui::internal::RestoreFocus(*this, nullptr, next);
  return true;
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == PSM_CHANGED || message == PSM_UNCHANGED) {
    for (CPropertyPage* page : pages_) {
      // The null test keeps a wParam of 0 from matching pages that have no window yet.
      if (page->m_hWnd != nullptr && reinterpret_cast<WPARAM>(page->m_hWnd) == wparam) {
        page->SetModified(message == PSM_CHANGED);
      }
    }
    return 0;
  }
  return CDialog::WindowProc(message, wparam, lparam);
}

BOOL CPropertySheet::SetActivePage(int index) { return ShowPage(index) ? TRUE : FALSE; }

// Each call sets the state of all three buttons, so a flag left out disables its button.
// PSWIZB_DISABLEDFINISH alone shows Finish in grey; PSWIZB_FINISH shows and enables it.
void CPropertySheet::SetWizardButtons(DWORD flags) {
  if (CWnd* back = GetDlgItem(ID_WIZBACK)) back->EnableWindow((flags & PSWIZB_BACK) != 0);
  CWnd* next = GetDlgItem(ID_WIZNEXT);
  CWnd* finish = GetDlgItem(ID_WIZFINISH);
  bool show_finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  // Return presses the button shown in Next's place.
  SetDefID(show_finish ? ID_WIZFINISH : ID_WIZNEXT);
  if (next != nullptr) {
    next->ShowWindow(show_finish ? SW_HIDE : SW_SHOW);
    next->EnableWindow((flags & PSWIZB_NEXT) != 0);
  }
  if (finish != nullptr) {
    finish->ShowWindow(show_finish ? SW_SHOW : SW_HIDE);
    finish->EnableWindow((flags & PSWIZB_FINISH) != 0);
  }
}

// Changes more than the text: Finish replaces Next, and Back is enabled whatever its state was.
void CPropertySheet::SetFinishText(std::string_view text) {
  SetDlgItemText(ID_WIZFINISH, text);
  SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
}

void CPropertySheet::PageModified() {
  if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) apply->EnableWindow(TRUE);
}

// The active page's OnKillActive comes first because by default it moves the controls' contents
// into the page's fields, which OnApply may then read. The first refusal stops the loop, and pages
// before it stay applied.
bool CPropertySheet::ApplyAll() {
  if (CPropertyPage* current = GetActivePage(); current != nullptr && !current->OnKillActive()) {
    return false;
  }
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* page = pages_[static_cast<std::size_t>(i)];
    // A page without a window has not been shown and has nothing to apply.
    if (page->m_hWnd == nullptr) continue;
    const LRESULT answer = NotifyPage(page, PSN_APPLY);
    if (answer == PSNRET_INVALID) {
      ShowPage(i);
      return false;
    }
    if (answer == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) {
    // Apply pressed from the keyboard leaves the focus on OK, the sheet's
    // default button, rather than on the page the next tab stop is.
    CWnd* ok = GetDlgItem(IDOK);
    if (CWnd::GetFocus() == apply && ok != nullptr && ok->IsWindowVisible() && ok->IsWindowEnabled()) {
      GotoDlgCtrl(ok);
    }
    // Comes after the focus test above, which needs Apply to be still holding the focus.
    apply->EnableWindow(FALSE);
  }
  return true;
}

BOOL CPropertySheet::OnCommand(WPARAM wparam, LPARAM lparam) {
  int id = LOWORD(wparam);
  // The high word is 0 for a button click and 1 for an accelerator; larger codes are other control
  // notifications, which must not press the sheet's buttons.
  if (HIWORD(wparam) > 1) return CDialog::OnCommand(wparam, lparam);
  CPropertyPage* page = GetActivePage();
  switch (id) {
    case ID_APPLY_NOW:
      ApplyAll();
      return TRUE;
    case IDHELP:
      if (!CDialog::OnCommand(wparam, lparam)) HelpActivePage();
      return TRUE;
    case ID_WIZNEXT:
    case ID_WIZBACK: {
      if (page == nullptr) return TRUE;
      LRESULT answer = id == ID_WIZNEXT ? page->OnWizardNext() : page->OnWizardBack();
      if (answer == -1) return TRUE;
      int target = active_ + (id == ID_WIZNEXT ? 1 : -1);
      // Any other answer is a template id. If no page has it, target stays the neighbouring page;
      // if several do, the last one is taken.
      if (answer != 0) {
        for (int i = 0; i < GetPageCount(); ++i) {
          if (static_cast<LRESULT>(pages_[static_cast<std::size_t>(i)]->template_id()) == answer) target = i;
        }
      }
      // Pages whose OnSetActive refuses are skipped in the direction of travel.
      int step = target > active_ ? 1 : -1;
      // With four pages and Next pressed on page 1, a refusal by page 2 leads to page 3. When the
      // loop runs past either end, the page shown stays.
      for (int i = target; i >= 0 && i < GetPageCount(); i += step) {
        if (ShowPage(i)) break;
      }
      return TRUE;
    }
    case ID_WIZFINISH:
      // The page's fields are taken (and checked) as when it is left.
      if (page != nullptr && (!page->OnKillActive() || !page->OnWizardFinish())) return TRUE;
      // Finish closes without ApplyAll, so the pages get no PSN_APPLY; OnWizardFinish is where a
      // wizard's work is done.
      EndDialog(ID_WIZFINISH);
      return TRUE;
    default:
      return CDialog::OnCommand(wparam, lparam);
  }
}

BOOL CPropertySheet::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lparam);
  if (hdr != nullptr && hdr->idFrom == static_cast<UINT_PTR>(kSheetTabId)) {
    auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(kSheetTabId));
    // TRUE in *result stops the tab change, so the old page is asked while it is still the active
    // one.
    if (hdr->code == TCN_SELCHANGING) {
      CPropertyPage* current = GetActivePage();
      *result = current != nullptr && !current->OnKillActive() ? TRUE : FALSE;
      return TRUE;
    }
    if (hdr->code == TCN_SELCHANGE && tabs != nullptr) {
      int wanted = tabs->GetCurSel();
      // The old page already agreed to leave; show the new one directly.
      CPropertyPage* next = GetPage(wanted);
      if (next != nullptr) {
        int previous = active_;
        // With active_ at -1 ShowPage sees no current page and does not call OnKillActive a second
        // time. For the same reason it does not hide the old page, which is done below. If the new
        // page refuses, both active_ and the selected tab must be put back.
        active_ = -1;
        if (!ShowPage(wanted)) {
          active_ = previous;
          tabs->SetCurSel(previous);
        } else if (CPropertyPage* old = GetPage(previous); old != nullptr && old != next) {
          old->ShowWindow(SW_HIDE);
        }
      }
      *result = 0;
      return TRUE;
    }
  }
  return CDialog::OnNotify(wparam, lparam, result);
}

void CPropertySheet::OnOK() {
  // OnOK runs on the pages after all of them have accepted, so a refusal keeps the sheet open with
  // no page's OnOK called.
  if (!ApplyAll()) return;
  for (CPropertyPage* page : pages_) {
    if (page->m_hWnd != nullptr) page->OnOK();
  }
  EndDialog(IDOK);
}

void CPropertySheet::OnCancel() {
  // The active page alone can refuse the cancel; after that OnCancel runs on each page that has a
  // window.
  if (CPropertyPage* page = GetActivePage(); page != nullptr && !page->OnQueryCancel()) return;
  for (CPropertyPage* page : pages_) {
    if (page->m_hWnd != nullptr) page->OnCancel();
  }
  EndDialog(IDCANCEL);
}

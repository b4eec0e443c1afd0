/*
 * Keeps one free text between the sheet's settings and an edit control, and enables that edit
 * according to the cover choices. On opening, the stored cover settings decide; later calls of
 * UpdateControlStates read the Cover page's live controls instead. User edits set this page's
 * pending flag, and applying stores the text and goes through the shared commit.
 */
#include "faxui/sender_info_page.h"

#include "faxui/kvqffxrc/resource_ids.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/win32/text.h"

namespace mfd::faxui {
namespace {

constexpr UINT kSenderInfoLabelText = 1201;
constexpr WORD kNoCoverSheetRow = 1101;  // the cover type row "no cover sheet"
constexpr std::size_t kSenderOption = 1;  // 17060 in the cover options

}  // namespace

BOOL CFaxSenderInfoPage::OnInitDialog() {
  FAXUICONTEXT* context = GetPageContext(m_hWnd);
  if (context == nullptr) return FALSE;
  SetDlgItemString(context->resources.get(), m_hWnd, kSenderInfoLabelText, res::kSenderInfoLabel);
  SetDlgItemText(res::kSenderInfoEdit, win32::Utf16ToUtf8(context->settings->senderText));
  const SHEETSETTINGS& settings = *context->settings;
  // The stored cover type is tested against 0, whereas UpdateControlStates compares the string id
  // of the selected row; the two scales must not be mixed.
  EnableText(settings.cover.coverOptions[kSenderOption] == 1 && settings.coverType != 0);
  SendDlgItemMessage(res::kSenderInfoEdit, EM_LIMITTEXT, kSenderTextLimit);
  return TRUE;
}

void CFaxSenderInfoPage::UpdateControlStates() {
  FAXUICONTEXT* context = GetPageContext(m_hWnd);
  if (context == nullptr) return;
  const CFaxPageObject* cover = context->pageObjects[kCoverSlot].get();
  CWnd* cover_page = cover != nullptr ? CWnd::FromHandle(cover->page_window()) : nullptr;
  // Until the Cover page has a window there are no live choices to read, so the state set by
  // OnInitDialog stands.
  if (cover_page == nullptr) return;
  const auto& table = context->valueTables[static_cast<std::size_t>(ValueTableKind::kCoverType)];
  const auto* combo = dynamic_cast<const CComboBox*>(cover_page->GetDlgItem(res::kCoverTypeCombo));
  // Without a combo or table the type becomes 0, which differs from kNoCoverSheetRow, so the
  // option alone decides.
  const WORD type =
      combo != nullptr && table != nullptr ? StringIdFromComboIndex(combo->GetCurSel(), *table) : 0;
  const bool option = cover_page->IsDlgButtonChecked(res::kFirstCoverOption) == BST_CHECKED;
  EnableText(option && type != kNoCoverSheetRow);
}

void CFaxSenderInfoPage::OnApply() {
  FAXUICONTEXT* context = GetPageContext(m_hWnd);
  if (context == nullptr) return;
  std::u16string text = win32::Utf8ToUtf16(GetDlgItemText(res::kSenderInfoEdit));
  // EM_LIMITTEXT restrains typing but not text set by the program, so the length is cut again
  // here.
  if (text.size() > kSenderTextLimit) text.resize(kSenderTextLimit);
  context->settings->senderText = std::move(text);
  CommitPageSettings(context, kSenderInfoSlot);
}

BOOL CFaxSenderInfoPage::OnCommand(WPARAM wparam, LPARAM lparam) {
  // Notices of other controls go to the base class untouched.
  if (LOWORD(wparam) != res::kSenderInfoEdit) return CFaxPageObject::OnCommand(wparam, lparam);
  const UINT code = HIWORD(wparam);
  // A text the page sets itself is no change; only the user's edits are.
  if (code == EN_UPDATE && SendDlgItemMessage(res::kSenderInfoEdit, EM_GETMODIFY) != 0) {
    if (FAXUICONTEXT* context = GetPageContext(m_hWnd)) {
      context->applyPending[kSenderInfoSlot] = 1;
      CWnd* sheet = GetParent();
      NotifySheetChanged(sheet != nullptr ? sheet->m_hWnd : nullptr, m_hWnd);
    }
  }
  // The edit's notices end here: the page procedure would count every
  // change, set texts included.
  return code == EN_UPDATE || code == EN_CHANGE ? TRUE : CFaxPageObject::OnCommand(wparam, lparam);
}

// Label and edit change together, so the label never looks active beside a disabled edit.
void CFaxSenderInfoPage::EnableText(bool enable) {
  for (int id : {res::kSenderInfoEdit, res::kSenderInfoLabel}) {
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable ? TRUE : FALSE);
  }
}

}  // namespace mfd::faxui

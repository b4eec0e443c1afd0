/*
 * Runs the page between the sheet's settings and its controls. OnInitDialog fills the two lists
 * and the fields from the settings, then calls the click and change handlers itself to settle what
 * is greyed. After that OnCommand routes notifications to the same handlers, which raise the
 * slot's pending flag and tell the sheet. Nothing typed or chosen reaches the settings until
 * OnApply reads the controls back and commits. The cover-type table is a copy kept in the sheet's
 * context, shared by the list and by both translations between row and value.
 */
#include "faxui/cover_page.h"

#include <string>

#include "faxui/kvqffxrc/resource_ids.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/gdi.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/wnd.h"
#include "platform/win32/text.h"

namespace mfd::faxui {
namespace {

constexpr int kDetailsOption = 17061;    // enables 17062 to 17065
constexpr int kShortTextOption = 17066;  // enables 17067
constexpr int kFirstDetail = 17062;
constexpr int kLastDetail = 17065;
constexpr UINT kNoCoverSheet = 1101;  // the cover-type row without a cover sheet
constexpr std::size_t kCoverTextLimit = 40;
constexpr std::size_t kCoverNoteLimit = 500;
constexpr std::size_t kShortTextLimit = 20;
constexpr std::size_t kFontNameLimit = 255;

struct TextRow {
  int control;
  UINT text;
};
// The option boxes run in step with their strings: 17060 takes 1111, and so on up to 17066 with
// 1117.
constexpr TextRow kTexts[] = {{res::kCoverTypeLabel, 1118},
                              {res::kCoverFontLabel, 1121},
                              {res::kCoverTextLabel, 1119},
                              {res::kCoverNoteLabel, 1120},
                              {17060, 1111},
                              {17061, 1112},
                              {17062, 1113},
                              {17063, 1114},
                              {17064, 1115},
                              {17065, 1116},
                              {17066, 1117}};

// What a cover sheet needs; greyed without one.
constexpr int kCoverControls[] = {res::kCoverTextEdit,  res::kCoverNoteEdit,  17060,
                                  kDetailsOption,       kShortTextOption,     res::kCoverFontCombo,
                                  res::kCoverFontLabel, res::kCoverTextLabel, res::kCoverNoteLabel};

// Only TrueType faces can be drawn on the cover; raster and device faces
// are left out.
int AddTrueTypeFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM combo) {
  // `combo` is the address of the page's font list, passed through EnumFonts; the enumeration runs
  // inside that call, so the pointer stays good.
  if ((type & TRUETYPE_FONTTYPE) != 0) {
    reinterpret_cast<CWideDropCombo*>(combo)->AddString(font->lfFaceName);
  }
  // A non-zero return keeps the enumeration going; 0 would end it at this face.
  return 1;
}

// Applied when the values are read back, so the stored length holds whatever way the text got into
// the control.
std::u16string Cut(std::u16string text, std::size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// Copies the table on first use and hands out that same copy afterwards. Filling the list, finding
// the stored row and reading the chosen row must use one table, or a row index would stand for
// different cover types.
ValueTable& CoverTypes(FAXUICONTEXT* context) {
  std::unique_ptr<ValueTable>& table =
      context->valueTables[static_cast<std::size_t>(ValueTableKind::kCoverType)];
  if (table == nullptr) {
    table = std::make_unique<ValueTable>(CopyValueTable(ValueTableKind::kCoverType));
  }
  return *table;
}

}  // namespace

CWnd* CFaxCoverPage::page() const { return CWnd::FromHandle(page_window()); }

// Gives up without a context or page window, since the steps below dereference both. The stored
// values must be loaded before the handlers run, because those read the check boxes.
BOOL CFaxCoverPage::OnInitDialog() {
  FAXUICONTEXT* sheet = context();
  if (sheet == nullptr || page() == nullptr) return FALSE;
  SetTexts();
  cover_type_.SubclassDlgItem(res::kCoverTypeCombo, page());
  font_.SubclassDlgItem(res::kCoverFontCombo, page());
  FillComboFromTable(page_window(), sheet->resources.get(), res::kCoverTypeCombo,
                     &CoverTypes(sheet), kAlwaysShown);
  FillFonts();
  cover_type_.SetCurSel(ComboIndexFromValue(sheet->settings->coverType, CoverTypes(sheet)));
  LoadValues();
  // Settles the enabled states; marks the page changed as well.
  OnDetailsClicked();
  OnShortTextClicked();
  // Runs after the two option handlers because it has the last word: without a cover sheet it
  // greys the detail boxes and the short text, which those handlers may just have enabled.
  OnCoverTypeChanged();
  SelectFont();
  const std::pair<int, std::size_t> limits[] = {{res::kCoverTextEdit, kCoverTextLimit},
                                                {res::kCoverNoteEdit, kCoverNoteLimit},
                                                {res::kShortTextEdit, kShortTextLimit}};
  for (const auto& [control, limit] : limits) {
    if (auto* edit = dynamic_cast<CEdit*>(page()->GetDlgItem(control))) {
      edit->LimitText(static_cast<int>(limit));
    }
  }
  return TRUE;
}

void CFaxCoverPage::SetTexts() {
  const HMODULE resources = context()->resources.get();
  for (const TextRow& row : kTexts)
    SetDlgItemString(resources, page_window(), row.text, row.control);
}

void CFaxCoverPage::FillFonts() {
  HDC dc = GetDC(page_window());
  if (dc == nullptr) return;
  EnumFonts(dc, nullptr, AddTrueTypeFace, reinterpret_cast<LPARAM>(&font_));
  ReleaseDC(page_window(), dc);
}

void CFaxCoverPage::LoadValues() {
  const COVERSETTINGS& cover = context()->settings->cover;
  page()->SetDlgItemText(res::kCoverTextEdit, win32::Utf16ToUtf8(cover.coverText));
  page()->SetDlgItemText(res::kCoverNoteEdit, win32::Utf16ToUtf8(cover.coverNote));
  // The array follows the stored options, not the control ids: option 0 is box 17061, option 1 is
  // 17060 and option 2 is 17066.
  for (std::size_t i = 0; i < kCoverOptionControls.size(); ++i) {
    page()->CheckDlgButton(kCoverOptionControls[i], cover.coverOptions[i] == BST_CHECKED ? 1 : 0);
  }
  page()->SetDlgItemText(res::kShortTextEdit, win32::Utf16ToUtf8(cover.shortCoverText));
}

// The stored face, else the default cover font (string 1601), else the
// first face.
void CFaxCoverPage::SelectFont() {
  FAXUICONTEXT* sheet = context();
  int index = font_.FindStringExact(-1, win32::Utf16ToUtf8(sheet->settings->cover.coverFont));
  if (index == CB_ERR) {
    index = font_.FindStringExact(
        -1, win32::Utf16ToUtf8(LoadContextString(sheet, res::kDefaultCoverFont)));
  }
  // An empty list has no row 0 to select; OnApply then finds no selection and stores an empty font
  // name.
  font_.SetCurSel(index == CB_ERR ? 0 : index);
}

// Raises the pending flag of this page's slot and tells the parent sheet which page changed.
void CFaxCoverPage::MarkChanged() {
  context()->applyPending[kCoverSlot] = 1;
  CWnd* sheet = page()->GetParent();
  NotifySheetChanged(sheet != nullptr ? sheet->m_hWnd : nullptr, page_window());
}

void CFaxCoverPage::Enable(int control, bool enable) {
  if (CWnd* window = page()->GetDlgItem(control)) window->EnableWindow(enable ? TRUE : FALSE);
}

BOOL CFaxCoverPage::OnCommand(WPARAM wparam, LPARAM lparam) {
  // Notifications from controls carry the control's window in `lparam`; menu and accelerator
  // commands carry 0 and are not handled here.
  if (lparam == 0 || context() == nullptr) return FALSE;
  const UINT code = HIWORD(wparam);
  const int id = LOWORD(wparam);
  switch (id) {
    case res::kCoverTypeCombo:
      if (code == CBN_SELCHANGE) OnCoverTypeChanged();
      break;
    case kDetailsOption:
      if (code == BN_CLICKED) OnDetailsClicked();
      break;
    case kShortTextOption:
      if (code == BN_CLICKED) OnShortTextClicked();
      break;
    case 17060:
    case 17062:
    case 17063:
    case 17064:
    case 17065:
      if (code == BN_CLICKED) MarkChanged();
      break;
    case res::kCoverFontCombo:
      if (code == CBN_SELCHANGE) MarkChanged();
      break;
    case res::kCoverTextEdit:
    case res::kCoverNoteEdit:
    case res::kShortTextEdit:
      if (code == EN_UPDATE) OnTextUpdate(id);
      break;
    default:
      return FALSE;
  }
  // A control listed above counts as handled even when its notification code called for no action.
  return TRUE;
}

void CFaxCoverPage::OnCoverTypeChanged() {
  const bool none =
      StringIdFromComboIndex(cover_type_.GetCurSel(), CoverTypes(context())) == kNoCoverSheet;
  // The detail boxes and the short text edit are not in this list, because each also depends on
  // its own option box and is settled below.
  for (int control : kCoverControls) Enable(control, !none);
  if (none) {
    for (int control = kFirstDetail; control <= kLastDetail; ++control) Enable(control, false);
    Enable(res::kShortTextEdit, false);
  } else {
    // Coming back from no cover sheet, the details return only if their option is ticked. If it is
    // not, they stay as OnDetailsClicked left them, greyed.
    if (page()->IsDlgButtonChecked(kDetailsOption) == BST_CHECKED) {
      for (int control = kFirstDetail; control <= kLastDetail; ++control) Enable(control, true);
    }
    if (page()->IsDlgButtonChecked(kShortTextOption) == BST_CHECKED)
      Enable(res::kShortTextEdit, true);
  }
  MarkChanged();
}

void CFaxCoverPage::OnDetailsClicked() {
  const bool checked = page()->IsDlgButtonChecked(kDetailsOption) == BST_CHECKED;
  for (int control = kFirstDetail; control <= kLastDetail; ++control) Enable(control, checked);
  MarkChanged();
}

void CFaxCoverPage::OnShortTextClicked() {
  Enable(res::kShortTextEdit, page()->IsDlgButtonChecked(kShortTextOption) == BST_CHECKED);
  MarkChanged();
}

void CFaxCoverPage::OnTextUpdate(int control) {
  // Raised for any update of the text, while the sheet is told only once the edit reports a
  // modification.
  context()->applyPending[kCoverSlot] = 1;
  auto* edit = dynamic_cast<CEdit*>(page()->GetDlgItem(control));
  if (edit != nullptr && edit->GetModify()) MarkChanged();
}

void CFaxCoverPage::OnApply() {
  FAXUICONTEXT* sheet = context();
  if (sheet == nullptr) return;
  SHEETSETTINGS& settings = *sheet->settings;
  COVERSETTINGS& cover = settings.cover;
  // The setting holds the table's value for the chosen row, not the row index, so it does not
  // depend on the order of the list.
  settings.coverType =
      static_cast<WORD>(ValueFromComboIndex(cover_type_.GetCurSel(), CoverTypes(sheet)));
  // Controls hold UTF-8 and the settings UTF-16; the cut comes after the conversion, so the limits
  // count UTF-16 units, not bytes.
  const auto text_of = [&](int control, std::size_t limit) {
    return Cut(win32::Utf8ToUtf16(page()->GetDlgItemText(control)), limit);
  };
  cover.coverText = text_of(res::kCoverTextEdit, kCoverTextLimit);
  cover.coverNote = text_of(res::kCoverNoteEdit, kCoverNoteLimit);
  for (std::size_t i = 0; i < kCoverOptionControls.size(); ++i) {
    cover.coverOptions[i] =
        page()->IsDlgButtonChecked(kCoverOptionControls[i]) == BST_CHECKED ? 1 : 0;
  }
  cover.shortCoverText = text_of(res::kShortTextEdit, kShortTextLimit);
  const int font = font_.GetCurSel();
  cover.coverFont = font == CB_ERR ? std::u16string()
                                   : Cut(win32::Utf8ToUtf16(font_.GetLBText(font)), kFontNameLimit);
  // Comes last, so that the commit sees the new values of the whole page.
  CommitPageSettings(sheet, kCoverSlot);
}

}  // namespace mfd::faxui

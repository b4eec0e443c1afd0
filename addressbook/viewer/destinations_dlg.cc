// The Destinations dialog: the lines of the picks, Remove, Help, OK and
// Cancel.

#include "addressbook/viewer/destinations_dlg.h"

#include <algorithm>
#include <filesystem>

#include "addressbook/viewer/pick_pass.h"
#include "addressbook/viewer/run_parameters.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "common/abfiles/destination_list_file.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"
#include "platform/win32/folders.h"
#include "platform/win32/text.h"

namespace mfd::bookview {
namespace {

constexpr DWORD kHelpContext = 1006;

// `heading` is a language text id. The order of kColumns fixes the subitem numbers, so FillList
// must set its texts in the same order: name, one-touch id, group, fax, e-mail.
struct Column {
  UINT heading;
  int width;
};
// Wide enough for the toolkit's header margins ("One-Touch") and a full
// fax number.
constexpr Column kColumns[] = {{119, 182}, {237, 76}, {122, 80}, {68, 110}, {69, 141}};

}  // namespace

CDestinationsDlg::CDestinationsDlg(CWnd& parent, PickPass& picks)
    : CDialog(kDestinationsTemplate, &parent), picks_(picks) {}

CDestinationsDlg::~CDestinationsDlg() = default;

BOOL CDestinationsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Attached first, because SetTexts and FillList both work through list_. Without the language
  // library the box still opens, with an empty list.
  list_.SubclassDlgItem(kIdDestinationsList, this);
  kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return TRUE;
  SetTexts(language.get());
  FillList();
  return TRUE;
}

void CDestinationsDlg::SetTexts(HMODULE language) {
  SetDlgItemText(kIdDestinationsText, LanguageText(language, 244));
  SetWindowText(LanguageText(language, 351));
  SetDlgItemText(kIdDestinationsRemove, LanguageText(language, 165));
  SetDlgItemText(IDOK, LanguageText(language, 356));
  SetDlgItemText(IDCANCEL, LanguageText(language, 357));
  SetDlgItemText(kIdDestinationsHelp, LanguageText(language, 359));
  int index = 0;
  for (const Column& column : kColumns) {
    list_.InsertColumn(index++, LanguageText(language, static_cast<int>(column.heading)), LVCFMT_LEFT, column.width);
  }
  // Held by the dialog because the control is given only a pointer to it. The line's picture (2, 3
  // or 7) is the index into these images.
  images_ = std::make_unique<CImageList>();
  if (images_->Create(kSmallListBitmap, 32, 10, RGB(255, 0, 255))) list_.SetImageList(images_.get(), LVSIL_SMALL);
  list_.SetBkImage(win32::SystemFolder() + "/blue_whi.bmp");
  // No text background, so that the bitmap shows behind the rows.
  list_.SetTextBkColor(CLR_NONE);
  list_.SetTextColor(RGB(0, 0, 0));
  // Nothing is selected yet; EnableRemove takes over once the selection changes.
  if (CWnd* remove = GetDlgItem(kIdDestinationsRemove)) remove->EnableWindow(FALSE);
}

// Checks library, profile folder and selection file in turn, each with its own message. A failed
// check leaves the dialog open with no lines.
void CDestinationsDlg::FillList() {
  contactdb::ContactDbBinding db;
  if (!db.loaded()) {
    ShowLanguageError(this, kTextNoContactDb);
    return;
  }
  if (win32::ProfileFolder().empty()) {
    ShowLanguageError(this, kTextNoProfile);
    return;
  }
  // With an error code the check does not throw, and a path that cannot be examined counts as a
  // missing file.
  std::error_code error;
  if (!std::filesystem::is_regular_file(abfiles::SelectionFilePath(abfiles::SelectionFileKind::kContactPicks), error)) {
    ShowLanguageError(this, kTextSelectionFile);
    return;
  }
  kvlang::LanguageLibrary language;
  auto picks = abfiles::SelectionFile::Load(abfiles::SelectionFileKind::kContactPicks,
                                            LanguageText(language.get(), kTextSectionFormat));
  if (!picks.ok()) {
    ShowLanguageError(this, kTextSelectionFile);
    return;
  }
  const UINT code_page = win32::AnsiCodePage();
  const int failure = ReadDestinationLines(*picks, picks_.m_nSelSections, db, code_page, &lines_);
  // Each line goes on top: the list shows the entries last first.
  for (const DestinationLine& line : lines_) {
    // Row 0 is the one just inserted, so the texts below belong to it. Sections 0, 1 and 2 end up
    // displayed as 2, 1, 0, while lines_ keeps entry order.
    list_.InsertItem(0, win32::FromAnsi(line.shown_name), line.picture());
    list_.SetItemText(0, 1, win32::FromAnsi(line.one_touch_id));
    list_.SetItemText(0, 2, win32::FromAnsi(line.group_name));
    list_.SetItemText(0, 3, win32::FromAnsi(line.fax_number));
    list_.SetItemText(0, 4, win32::FromAnsi(line.mail_address));
    // Ties the row to its entry, since row numbers run the other way and shift on removal.
    // OnRemove reads it back.
    list_.SetItemData(0, static_cast<DWORD_PTR>(line.section));
  }
  // Reported after the loop, so lines read before the failure are still listed.
  if (failure != 0) ShowLanguageError(this, failure);
}

void CDestinationsDlg::OnListSelectionChanged(NMHDR*, LRESULT* result) {
  *result = 0;
  EnableRemove();
}

void CDestinationsDlg::EnableRemove() {
  CWnd* remove = GetDlgItem(kIdDestinationsRemove);
  if (remove == nullptr) return;
  const bool selected = list_.GetSelectedCount() > 0;
  // A disabled button would take the focus with it (to no window, so Return
  // pressed nothing): it moves on to the next tab stop first, OK.
  if (!selected && GetFocus() == remove) NextDlgCtrl();
  remove->EnableWindow(selected);
}

// Changes memory only; OnRemove saves. The entry is marked as removed before the group's state is
// worked out from `picks`, so that the state no longer counts it.
void CDestinationsDlg::RemovePick(abfiles::SelectionFile& picks, abfiles::SelectionFile& groups, int section) {
  namespace key = abfiles::selection_key;
  auto line = std::find_if(lines_.begin(), lines_.end(), [&](const auto& l) { return l.section == section; });
  if (line == lines_.end()) return;
  // A line with both records lowers both kind counters but, further down, the contact counter only
  // once.
  if (line->fax) --picks_.m_nFaxSelections;
  if (line->mail) --picks_.m_nMailSelections;
  lines_.erase(line);
  (void)picks.SetNumber(section, key::kRemovalStatus, 1);
  (void)picks.SetNumber(section, key::kImage, RemovedPickCode(picks.ReadContact(section).image));
  (void)picks.SetText(section, key::kGroupName, "");
  // Read while the entry still exists: its book and group key are needed to find the group to
  // correct.
  const abfiles::ContactPick pick = picks.ReadContact(section);
  SelectionBookkeeping& keeping = picks_.Keeping();
  auto state = keeping.GetGroupSelectionState(picks, groups, pick.book, pick.group_key);
  if (state.ok() && *state != kGroupNothingToCorrect) {
    (void)keeping.UpdateGroupSelection(groups, pick.book, pick.group_key, *state);
  }
  // Last, as the steps above still read the entry. The remaining rows keep their stored section
  // numbers, so deleting must not renumber other entries.
  picks.DeleteEntry(section);
  --picks_.m_nSelectedContacts;
}

void CDestinationsDlg::OnRemove() {
  kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return;
  const std::string format = LanguageText(language.get(), kTextSectionFormat);
  auto picks = abfiles::SelectionFile::Load(abfiles::SelectionFileKind::kContactPicks, format);
  auto groups = abfiles::SelectionFile::Load(abfiles::SelectionFileKind::kGroupStates, format);
  // Both files must load before anything is changed, since each removal touches picks and group
  // states together.
  if (!picks.ok() || !groups.ok()) {
    ShowLanguageError(this, kTextSelectionFile);
    return;
  }
  // Rows are collected first, because the sections are read from them before any row is deleted.
  std::vector<int> rows;
  for (int row = list_.GetNextItem(-1, LVNI_SELECTED); row != -1; row = list_.GetNextItem(row, LVNI_SELECTED)) {
    rows.push_back(row);
  }
  for (int row : rows) RemovePick(*picks, *groups, static_cast<int>(list_.GetItemData(row)));
  // Both are written whatever the first one's outcome.
  const bool picks_saved = picks->Save().ok();
  const bool groups_saved = groups->Save().ok();
  const bool saved = picks_saved && groups_saved;
  // From the bottom up, so the indexes still to come stay valid: with rows 1 and 3, deleting 1
  // first would move the other to 2.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) list_.DeleteItem(*row);
  // The deleted rows were the selected ones, so the button has to be brought up to date.
  EnableRemove();
  if (!saved) ShowLanguageError(this, kTextSelectionWrite);
}

void CDestinationsDlg::OnHelp() {
  kvlang::LanguageLibrary language(m_hWnd, {kHelpLanguageMissing, kFallbackCaption, MB_OK | MB_ICONERROR});
  if (!language) return;
  const std::string name = LanguageText(language.get(), kTextHelpFile);
  const std::filesystem::path file = std::filesystem::path(win32::SystemFolder()) / name;
  std::error_code error;
  if (name.empty() || !std::filesystem::is_regular_file(file, error)) {
    ShowLanguageError(this, kTextHelpMissing);
    return;
  }
  HtmlHelp(m_hWnd, file.string(), HH_HELP_CONTEXT, kHelpContext);
}

void CDestinationsDlg::OnOK() {
  // The caller reads the file at once and it holds fax passwords: it is
  // written whole, private to the user. Without it the picks must stay.
  if (!abfiles::WriteDestinationListFile(g_szDestinationFile, DestinationListOf(lines_)).ok()) {
    ShowLanguageError(this, kTextDestinationListFailed);
    return;
  }
  lines_.clear();
  // Only after the list file has been written; deleting earlier would lose the picks if the write
  // failed.
  abfiles::DeleteSelectionFiles();
  EndDialog(IDOK);
}

// Leaves the selection files in place, but does not bring back picks already taken out with
// Remove.
void CDestinationsDlg::OnCancel() {
  lines_.clear();
  EndDialog(IDCANCEL);
}

const MessageMap* CDestinationsDlg::GetMessageMap() const {
  using Self = CDestinationsDlg;
  // Built once, at the first call, and shared by all instances; messages not listed here go on to
  // the base dialog's map. Item changes and clicks share one handler, so Remove is re-evaluated on
  // both.
  static const MessageMap map = MessageMapBuilder<Self>(CDialog::GetMessageMap())
                                    .OnCommand(kIdDestinationsRemove, &Self::OnRemove)
                                    .OnCommand(kIdDestinationsHelp, &Self::OnHelp)
                                    .OnNotify(LVN_ITEMCHANGED, kIdDestinationsList, &Self::OnListSelectionChanged)
                                    .OnNotify(NM_CLICK, kIdDestinationsList, &Self::OnListSelectionChanged);
  return &map;
}

}  // namespace mfd::bookview

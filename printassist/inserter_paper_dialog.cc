/*
 * Shows the paper sizes as icons and keeps the user's choice in members, so that it can still be
 * read once the dialog has closed. One table ties everything together: its row number is both the
 * list index and the icon index, and each row leads to the value given to callers and to the texts
 * shown. The preselected size has to be set before the dialog runs; initialisation then marks it,
 * and later list and check-box notifications update the answer.
 */
#include "printassist/inserter_paper_dialog.h"

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_map.h"
#include "platform/win32/module.h"
#include "printassist/code_dialogs.h"
#include "printassist/strings.h"
#include "printassist/tab_dialogs_ids.h"

namespace mfd::printassist {
namespace {

struct PaperSize {
  int value;
  UINT list_text;
  UINT size_label;
};

// In the order of the icons of bitmap 4041; values 3 and 7 do not exist.
constexpr PaperSize kPaperSizes[] = {
    {0, 5027, 5016}, {1, 5028, 5017}, {2, 5029, 5018}, {4, 5030, 5020}, {5, 5031, 5021},
    {6, 5032, 5022}, {8, 5033, 5024}, {9, 5034, 5025}, {10, 5035, 5026},
};

constexpr UINT kIdsSizeCaption = 12007;
constexpr UINT kIdsInserterPrompt = 12008;
constexpr UINT kIdsFaceInserted = 12009;
constexpr UINT kIdsImageListFailed = 12011;
constexpr UINT kIdsFailure = 12012;
// Pixels of this green in the bitmap become the transparent part of each icon.
constexpr COLORREF kMaskColour = RGB(0, 128, 0);
constexpr int kIconSize = 32;

// This library, whose resource tables hold bitmap 4041.
HMODULE OwnModule() {
  HMODULE module = nullptr;
  // Looking the module up by an address inside it finds this library, not the program that loaded
  // it. The reference count is left unchanged, so the handle must not be freed.
  GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                        GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                    reinterpret_cast<LPCSTR>(&OwnModule), &module);
  return module;
}

}  // namespace

CInserterPaperDlg::CInserterPaperDlg(CWnd* parent)
    : CDialog(FindTemplate(kInserterPaperDialog), parent) {}

// Starting from the preselected size, OK without touching the list keeps
// the size the user saw selected.
void CInserterPaperDlg::SetPaperSize(int size) {
  preselected_ = size;
  paper_size_ = size;
}

BOOL CInserterPaperDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto* list = static_cast<CListCtrl*>(GetDlgItem(kIdPaperList));
  CBitmap strip;
  // Each step needs the one before, and the chain stops at the first failure. Add gives -1 on
  // failure, otherwise the index of the first new image. It copies the pixels, so `strip` may be
  // local, while the list control refers to `images_`, which is therefore a member.
  const bool added = images_.Create(kIconSize, kIconSize, ILC_COLOR | ILC_MASK, 4, 4) &&
                     strip.LoadBitmap(kInserterBitmap, OwnModule()) &&
                     images_.Add(&strip, kMaskColour) >= 0;
  // Without icons the list stays empty, but the dialog still opens and OK returns the preselected
  // size.
  if (!added) {
    MessageBox(GetSafeHwnd(), LoadText(kIdsImageListFailed), LoadText(kIdsFailure).c_str(), MB_OK);
  } else if (list != nullptr) {
    list->SetImageList(&images_, LVSIL_NORMAL);
    int index = 0;
    for (const PaperSize& size : kPaperSizes) {
      list->InsertItem(index, LoadText(size.list_text), index);
      ++index;
    }
    for (int i = 0; i < static_cast<int>(std::size(kPaperSizes)); ++i) {
      // The match is on the value, not the row: value 4 selects row 3 and shows label 5020. A
      // value missing from the table, such as 3, selects nothing and sets no label, yet remains
      // the answer.
      if (kPaperSizes[i].value != preselected_) continue;
      list->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
      list->EnsureVisible(i, FALSE);
      SetDlgItemText(kIdSizeLabel, LoadText(kPaperSizes[i].size_label));
    }
  }
  SetDlgItemText(kIdSizeCaption, LoadText(kIdsSizeCaption));
  SetDlgItemText(kIdInserterPrompt, LoadText(kIdsInserterPrompt));
  SetDlgItemText(kIdInsertInverted, LoadText(kIdsFaceInserted));
  paper_size_ = preselected_;
  return TRUE;
}

// The notification also arrives when an item loses its selection. For a moment nothing may be
// selected then; GetNextItem gives -1 and the last size is kept. Selecting row 6 stores value 8
// and shows label 5024.
void CInserterPaperDlg::OnSelectionChange(NMHDR*, LRESULT*) {
  auto* list = static_cast<CListCtrl*>(GetDlgItem(kIdPaperList));
  if (list == nullptr) return;
  const int selected = list->GetNextItem(-1, LVNI_SELECTED);
  if (selected < 0 || selected >= static_cast<int>(std::size(kPaperSizes))) return;
  paper_size_ = kPaperSizes[selected].value;
  SetDlgItemText(kIdSizeLabel, LoadText(kPaperSizes[selected].size_label));
}

void CInserterPaperDlg::OnInvertedClick() {
  auto* box = static_cast<CButton*>(GetDlgItem(kIdInsertInverted));
  insert_inverted_ = box != nullptr && box->GetCheck() == BST_CHECKED ? 1 : 0;
}

const MessageMap* CInserterPaperDlg::GetMessageMap() const {
  // Built on the first call and shared by all instances; messages without an entry here go on to
  // the map of CDialog.
  static const MessageMap map =
      MessageMapBuilder<CInserterPaperDlg>(CDialog::GetMessageMap())
          .OnNotify(LVN_ITEMCHANGED, kIdPaperList, &CInserterPaperDlg::OnSelectionChange)
          .OnCommand(kIdInsertInverted, &CInserterPaperDlg::OnInvertedClick);
  return &map;
}

}  // namespace mfd::printassist

// The status bar's texts: the panes written by text, the selection's
// counts, the help texts of highlighted menu items and tool-bar buttons,
// and the last download's outcome at each repaint.

#include "boxclient/browser/status_texts.h"

#include <algorithm>
#include <string>

#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/shared_library_dialog.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/ui/controls/tool_tip_ctrl.h"
#include "platform/ui/resources.h"
#include "platform/ui/text_output.h"
#include "platform/win32/text.h"

using namespace mfd::boxlib;     // NOLINT: the browser's ids
using namespace browser_texts;  // NOLINT: the browser's texts

namespace {

// Turns browser events into text for the status bar. A highlighted menu item or a hovered tool-bar
// button is looked up by command id in one of two constant tables, which give text ids that Text()
// turns into strings. Selection changes instead build their string from counts held by the list,
// the tree items and the selected box. These paths meet in SetStatusPaneText, with help and
// download outcomes going to pane 0 and selection counts to pane 1. The message handlers do
// nothing with texts until HasLanguage() holds.
constexpr UINT kDownloadStoppedText = 350;
constexpr UINT kDownloadCompletedText = 351;
// Values of download_state in the browser state; 0 means there is no outcome to show.
constexpr int kDownloadCompleted = 1;
constexpr int kDownloadStopped = 2;

// Commands of the document and page context menus.
constexpr UINT kCmdDocumentTransfer = 32882;
constexpr UINT kCmdDocumentDelete = 32883;
constexpr UINT kCmdDocumentProperties = 32884;
constexpr UINT kCmdPageDelete = 32843;
constexpr UINT kCmdPageProperties = 32844;

struct HighlightText {
  UINT id;
  UINT text;
  UINT twain_text;  // 0: as stand-alone
};

// Searched from the top, so the first row with an id wins. Sorting by date has no row because its
// text also depends on the browser level.
constexpr HighlightText kHighlightTexts[] = {
    {kCmdTransfer, 253, 254},
    {kCmdDocumentTransfer, 253, 254},
    {kCmdDelete, 251, 0},
    {kCmdDocumentDelete, 251, 0},
    {kCmdProperties, 252, 0},
    {kCmdDocumentProperties, 252, 0},
    {kCmdBoxProperties, 252, 0},
    {kCmdFolderProperties, 252, 0},
    {kCmdSelectAllPages, 250, 0},
    {kCmdSelectAll, 250, 0},
    {kCmdShrinkToHalf, 177, 0},
    {kCmdClose, 176, 0},
    {kCmdDetailsView, 244, 0},
    {kCmdListView, 168, 0},
    {kCmdThumbnailSize1, 232, 0},
    {kCmdThumbnailSize2, 233, 0},
    {kCmdThumbnailSize3, 234, 0},
    {kCmdSortByName, 245, 0},
    {kCmdSortByType, 246, 0},
    {kCmdSortBySize, 247, 0},
    {kCmdThumbnailsView, 169, 0},
    {kCmdDeviceDiscovery, 173, 0},
    {kCmdDeviceSelection, 174, 0},
    {kCmdAbout, 121, 122},
    {kCmdRefresh, 249, 0},
    {kCmdPageDelete, 268, 0},
    {kCmdPageProperties, 269, 0},
    {kCmdAutoDownloadStart, 412, 0},
    {kCmdAutoDownloadStop, 413, 0},
    {kCmdAutoDownloadSummary, 414, 0},
    {kCmdHelp, 170, 171},
};
// Sorting by date reads "by stored time" in the pages view.
constexpr UINT kSortByDateText = 248;
constexpr UINT kSortByStoredText = 369;

struct ButtonTexts {
  UINT command;
  ToolTipTexts texts;
};

// The second number of each pair repeats the command's text in kHighlightTexts; change both
// together, or the button and its menu item will show different help.
constexpr ButtonTexts kButtonTexts[] = {
    {kCmdProperties, {20, 252}},   {kCmdDelete, {19, 251}},
    {kCmdDetailsView, {238, 244}}, {kCmdListView, {16, 168}},
    {kCmdThumbnailsView, {17, 169}}, {kCmdDeviceDiscovery, {32, 173}},
    {kCmdDeviceSelection, {111, 174}}, {kCmdRefresh, {102, 249}},
};

}  // namespace

UINT MenuHighlightText(UINT id, int mode, int browser_level) {
  if (id == kCmdSortByDate) return browser_level == kLevelPages ? kSortByStoredText : kSortByDateText;
  for (const HighlightText& entry : kHighlightTexts) {
    if (entry.id != id) continue;
    // With mode 1, kCmdTransfer gives 254 and in other modes 253; kCmdDelete has 0 in the last
    // column and gives 251 in both.
    return mode == 1 && entry.twain_text != 0 ? entry.twain_text : entry.text;
  }
  return kReadyText;
}

std::optional<ToolTipTexts> ToolTipTextsOf(UINT command) {
  for (const ButtonTexts& entry : kButtonTexts) {
    if (entry.command == command) return entry.texts;
  }
  return std::nullopt;
}

void CopyCutAtCharacter(std::string_view text, char* buffer, std::size_t size) {
  // Without this check, size - 1 would wrap round to a huge limit.
  if (size == 0) return;
  // One byte is kept back for the zero, which copy() doesn't write: an 80-byte buffer takes at
  // most 79 bytes of text.
  const std::size_t length = mfd::win32::CutUtf8(text, size - 1).copy(buffer, size - 1);
  buffer[length] = '\0';
}

void CSHLIBSharedLibrary::SetStatusPaneText(const std::string& text, int pane) {
  // A text that arrives while the window is minimized is dropped, not kept for later.
  if (m_wndStatusBar.GetSafeHwnd() == nullptr || IsIconic()) return;
  StatusPaneInfo info;
  // The pane's present settings are read first so that writing them back changes just the text.
  if (!m_wndStatusBar.GetPaneInfoEx(pane, &info)) return;
  info.text = text;
  m_wndStatusBar.SetPaneInfoEx(pane, info);
}

// `kind` 0 counts a box, 1 a folder, 3 the pages view, and other values a document's pages. For
// kind 3 `index` is itself the number of chosen pages: 2 with 7 rows shows 2 and 7. For folders
// and documents it is a list row.
void CSHLIBSharedLibrary::UpdateSelectionStatus(int index, int kind) {
  if (kind == 0) {
    const int count = GetCollectionCount(static_cast<int>(TheBackEnd().selection().box), 0);
    SetStatusPaneText(Text(kBoxItemsText) + " " + std::to_string(count), 1);
    return;
  }
  if (kind == 3) {
    SetStatusPaneText(std::to_string(index) + " " + Text(kPagesChosenText) + " " +
                          std::to_string(m_wndList.GetItemCount()) + " " + Text(kPagesShownText),
                      1);
  } else {
    const SHLIB_TREE_ITEM* item = SelectionStatusItem(index);
    // With no item to describe, pane 1 keeps its previous text.
    if (item == nullptr || item->record == nullptr) return;
    if (kind == 1) {
      // A folder without loaded contents can't be counted here, so the number in its record is
      // used.
      const int count = item->contents != nullptr ? GetCollectionCount(item->box, item->folder)
                                                  : static_cast<int>(item->record->documents);
      SetStatusPaneText(Text(kFolderItemsText) + " " + std::to_string(count), 1);
    } else {
      const int pages = static_cast<int>(item->record->pages);
      // Zero pages empties the pane instead of showing a 0.
      SetStatusPaneText(pages == 0 ? "" : Text(kDocumentPagesText) + " " + std::to_string(pages),
                        1);
    }
  }
  m_wndStatusBar.RefreshPanes(TRUE, TRUE);
}

// The list's row `index` while the list has the selection, else the
// tree's selected item.
const SHLIB_TREE_ITEM* CSHLIBSharedLibrary::SelectionStatusItem(int index) const {
  // The flag alone isn't enough: with no row selected in the list, the tree's item is used.
  if (TheBrowserState().list_selection_active && m_wndList.GetSelectedCount() > 0) {
    if (index < 0 || index >= m_wndList.GetItemCount()) return nullptr;
    return RecordOf(m_wndList.GetItemData(index));
  }
  return RecordOf(SelectedTreeData());
}

LRESULT CSHLIBSharedLibrary::OnMenuSelect(WPARAM item, LPARAM) {
  if (!HasLanguage()) return 0;
  // Just the low word carries the item; the flags in the high word are ignored.
  const UINT text = MenuHighlightText(LOWORD(item), s_mode, TheBrowserState().browser_level);
  SetStatusPaneText(Text(text), 0);
  m_wndStatusBar.RefreshPanes(TRUE, TRUE);
  return 0;
}

// The tip goes into the notification's own 80-byte buffer, cut at a
// character when longer.
void CSHLIBSharedLibrary::OnToolTipText(NMHDR* header, LRESULT* result) {
  *result = FALSE;
  if (!HasLanguage()) return;
  auto* info = reinterpret_cast<NMTTDISPINFO*>(header);
  const std::optional<ToolTipTexts> texts = ToolTipTextsOf(static_cast<UINT>(header->idFrom));
  if (!texts) {
    SetStatusPaneText(Text(kReadyText), 0);
    return;
  }
  CopyCutAtCharacter(Text(texts->tip), info->szText, sizeof info->szText);
  // The pointer must outlive this call, so it names the notification's buffer, not a local string.
  info->lpszText = info->szText;
  info->hinst = AfxGetResourceHandle();
  SetStatusPaneText(Text(texts->pane), 0);
  *result = TRUE;
}

// The last download's outcome comes back at every repaint until a
// selection change or the next download resets it.
void CSHLIBSharedLibrary::OnPaint() {
  PAINTSTRUCT paint;
  // This pair marks the window as painted and must come before the early return; otherwise Windows
  // would keep sending WM_PAINT.
  if (BeginPaint(m_hWnd, &paint) != nullptr) EndPaint(m_hWnd, &paint);
  const int outcome = TheBrowserState().download_state;
  if (outcome == 0 || !HasLanguage()) return;
  switch (outcome) {
    case kDownloadStopped:
      SetStatusPaneText(Text(kDownloadStoppedText), 0);
      break;
    case kDownloadCompleted:
      SetStatusPaneText(Text(kDownloadCompletedText), 0);
      if (TheBrowserState().list_selection_active) m_wndList.SetFocus();
      break;
    default:
      break;
  }
}

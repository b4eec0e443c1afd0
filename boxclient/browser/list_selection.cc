// List 4005's selection, by the list controller: the menus and status
// texts for what is selected, the running count while the loader inserts
// rows, Select All, and opening a row (a box with its password, a folder or
// document in the tree, a single page's properties).

#include "boxclient/browser/list_selection.h"

#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/list_controller.h"
#include "boxclient/browser/menu_state.h"
#include "boxclient/browser/tree_navigation.h"
#include "boxclient/devices/password_dialog.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "boxclient/selection.h"
#include "platform/ui/cursor.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"

using namespace mfd::boxlib;     // NOLINT: the browser's ids
using namespace browser_texts;  // NOLINT: the browser's texts
using namespace menu_bits;      // NOLINT: UpdateMenus's bits

// Named rather than anonymous: the library builds in unity units.
namespace list_selection {

// Turns list notices and open commands into menu states, status texts and marks that the rest of
// the browser reads. The item-changed handler has two paths: with state_.list_item_inserted set it
// updates the running count, otherwise the tree's item or the notice's row decides what is shown.
// Opening a row branches on state_.browser_level, and back_end_.selection() is filled before the
// page check queries the device or the password dialog runs. Several menu calls in a row touch the
// same bits and the last one stands, so their order matters.
constexpr UINT kRowsLoadedText = 266;
constexpr UINT kPropertyFailedText = 442;
constexpr UINT kDocumentChangedText = 448;
constexpr UINT kListAgainText = 449;

constexpr unsigned kRowCommands = kTransfer | kDelete;
constexpr unsigned kRowCommandsAndSelectAll = kTransfer | kDelete | kSelectAll;
constexpr unsigned kPropertiesAndRefresh = kProperties | kRefresh;
// Select All is left out because it differs by case: ShowTreeSelection passes it as true for a
// document in the tree, ShowRowSelection as false for a document row.
constexpr unsigned kDocumentCommands = kTransfer | kDelete | kProperties | kRefresh;

}  // namespace list_selection

using namespace list_selection;  // NOLINT: the selection's texts and commands

// The list sends no change notice when the new row gets its data (the
// notice that would count it), so the row is counted here at once.
void ListController::OnInsertitemList(NMHDR*, LRESULT* result) {
  // Set before the language test, so that without a language the flag stays up and a later change
  // notice still takes the counting path.
  state_.list_item_inserted = true;
  if (language_ != nullptr) CountInsertedRows();
  *result = 0;
}

// Handles both inserted rows and real selection changes. The page mark is dropped first, even when
// there is no language yet, and ShowRowSelection sets it again if the changed row is a page.
void ListController::OnItemchangedList(NMHDR* header, LRESULT*) {
  marks_.page_selection = false;
  if (!feedback_.HasLanguage()) return;
  if (state_.list_item_inserted) {
    CountInsertedRows();
  } else {
    state_.download_state = 0;
    feedback_.SetStatusMessage(CSHLIBException::LastClassification() != 0 ? kStatusConnectedBitmap
                                                                          : kStatusErrorBitmap);
    // Without a selected tree item or without rows there is nothing to describe, so the menus and
    // list_selection_active keep their previous state.
    if (tree_.GetSelectedItem() != nullptr && list_.GetItemCount() > 0) {
      state_.list_selection_active = true;
      // Deselecting a row also sends this notice, so once no row is left selected the commands go
      // back to those of the tree's item.
      if (list_.GetSelectedCount() == 0) {
        ShowTreeSelection();
      } else {
        ShowRowSelection(*reinterpret_cast<const NMLISTVIEW*>(header));
      }
    }
  }
  status_bar_.RefreshPanes(TRUE, TRUE);
}

// While the loader fills the list: the rows so far of the level's total.
void ListController::CountInsertedRows() {
  // This return and the one for a missing record leave list_item_inserted set, so the next change
  // notice tries to count again.
  if (tree_.GetSelectedItem() == nullptr) return;
  const ItemData data = host_.SelectedTreeData();
  const int rows = list_.GetItemCount();
  if (KindOf(data) == ItemKind::kBox) {
    // A box's top level is counted as folder 0 of the box in the back end's selection; a folder
    // below uses the box and folder of its own tree item.
    const int total = loader_.CollectionCount(static_cast<int>(back_end_.selection().box), 0);
    feedback_.UpdateMenus(false, kRowCommandsAndSelectAll, true);
    feedback_.SetStatusPaneText(
        LoadingCountText(Text(kBoxItemsText), rows, Text(kRowsLoadedText), total), 1);
  } else if (const SHLIB_TREE_ITEM* item = RecordOf(data)) {
    if (item->record == nullptr) return;
    if (CSHLIBBackEndData::IsFolder(item->record)) {
      const int total = loader_.CollectionCount(item->box, item->folder);
      feedback_.SetStatusPaneText(
          LoadingCountText(Text(kFolderItemsText), rows, Text(kRowsLoadedText), total), 1);
    }
  }
  // UpdateWindow paints what is pending at once instead of waiting for the message queue to run
  // empty, so the rows appear while loading goes on.
  window_.UpdateWindow();
  status_bar_.RefreshPanes(TRUE, TRUE);
  // Cleared last: from here on a change notice counts as a selection until the next row is
  // inserted.
  state_.list_item_inserted = false;
}

// No row selected: the commands and counts of the tree's item.
void ListController::ShowTreeSelection() {
  const ItemData data = host_.SelectedTreeData();
  const SHLIB_TREE_ITEM* item = RecordOf(data);
  const bool document =
      item != nullptr && item->record != nullptr && !CSHLIBBackEndData::IsFolder(item->record);
  if (marks_.document_level) {
    if (document) {
      feedback_.UpdateMenus(true, kDocumentCommands, true);
      feedback_.UpdateMenus(true, kSelectAll, true);
      marks_.page_selection = false;
    } else {
      feedback_.UpdateMenus(false, kRowCommandsAndSelectAll, true);
      feedback_.UpdateMenus(true, kPropertiesAndRefresh, true);
    }
  } else {
    UpdateRowCommands(true);
    // Must follow UpdateRowCommands, which passes Properties as true whatever its argument; the
    // root takes it back.
    if (KindOf(data) == ItemKind::kRoot) feedback_.UpdateMenus(false, kProperties, true);
  }
  // The second argument of UpdateSelectionStatus names the kind of item: 0 a box, 1 a folder, 2 a
  // document, 3 pages. The first is 0 for the tree's item, the row index for a folder or document
  // row, and the number of selected rows for pages.
  switch (KindOf(data)) {
    case ItemKind::kRoot:
      feedback_.SetStatusPaneText(state_.device.device_address, 1);
      break;
    case ItemKind::kBox:
      host_.UpdateSelectionStatus(0, 0);
      break;
    case ItemKind::kRecord:
      if (item->record != nullptr) host_.UpdateSelectionStatus(0, document ? 2 : 1);
      break;
    default:
      break;
  }
}

// The notification's row decides, by what the list shows.
void ListController::ShowRowSelection(const NMLISTVIEW& change) {
  const int row = change.iItem;
  // A notice that applies to all items carries -1 as its row, and item data may only be read for a
  // row that exists.
  if (row < 0 || row >= list_.GetItemCount()) return;
  const ItemData data = list_.GetItemData(row);
  switch (state_.browser_level) {
    case kLevelBoxTop:
    case kLevelFolder: {
      const SHLIB_TREE_ITEM* item = RecordOf(data);
      if (item == nullptr || item->record == nullptr) return;
      if (state_.browser_level == kLevelBoxTop && CSHLIBBackEndData::IsFolder(item->record)) {
        UpdateRowCommands(true);
        host_.UpdateSelectionStatus(row, 1);
        feedback_.UpdateMenus(false, kRowCommandsAndSelectAll, true);
        feedback_.UpdateMenus(true, kPropertiesAndRefresh, true);
        return;
      }
      UpdateRowCommands(false);
      host_.UpdateSelectionStatus(row, 2);
      // Only the document branch stores the name; selecting a folder at a box's top level returns
      // earlier and leaves the previous one.
      selection_.document_name = CSHLIBBackEndData::FieldText(item->record->name);
      feedback_.UpdateMenus(true, kDocumentCommands, true);
      feedback_.UpdateMenus(false, kSelectAll, true);
      return;
    }
    case kLevelPages: {
      marks_.page_selection = true;
      const int chosen = static_cast<int>(list_.GetSelectedCount());
      host_.UpdateSelectionStatus(chosen, 3);
      feedback_.UpdateMenus(true, kRowCommandsAndSelectAll, true);
      feedback_.UpdateMenus(false, kRefresh, true);
      // One selected page gives false and keeps Properties on; three give true and turn it off,
      // since the page sheet opens for a single page only.
      marks_.multi_page_selection = chosen > 1;
      feedback_.UpdateMenus(chosen <= 1, kProperties, true);
      return;
    }
    default: {
      feedback_.UpdateMenus(false, kRowCommandsAndSelectAll, true);
      feedback_.UpdateMenus(true, kPropertiesAndRefresh, true);
      const int box = BoxIndexOf(data);
      const BOX_RECORD* record = BoxAt(box);
      if (record == nullptr) return;
      // Two different values: the index is the position in host_.BoxList(), while the back end is
      // given the number stored in the record.
      state_.current_box_index = box;
      back_end_.selection().box = record->number;
      return;
    }
  }
}

// Sets Transfer and Delete by the kind of row and turns Properties on in both cases. Callers that
// need something else for these bits must call UpdateMenus afterwards. The status bitmap is
// touched only for a row that is not a folder.
void ListController::UpdateRowCommands(bool folder_row) {
  if (!feedback_.HasLanguage()) return;
  if (folder_row) {
    feedback_.UpdateMenus(false, kRowCommands, true);
  } else {
    if (CSHLIBException::LastClassification() == 0) feedback_.SetStatusMessage(kStatusErrorBitmap);
    feedback_.UpdateMenus(true, kRowCommands, true);
  }
  feedback_.UpdateMenus(true, kProperties, true);
}

// True only for selected boxes, folders or documents: the active flag is not cleared in these
// methods, so the list is also asked whether a row is still selected.
bool ListController::SelectionInPlay() const {
  return state_.list_selection_active && !marks_.page_selection &&
         list_.GetNextItem(-1, LVNI_SELECTED) >= 0;
}

void ListController::SetSingleSelection(bool single) {
  if (single) {
    // ModifyStyle takes the styles to remove first and those to add second.
    list_.ModifyStyle(0, LVS_SINGLESEL);
  } else {
    list_.ModifyStyle(LVS_SINGLESEL, 0);
  }
}

void ListController::OnSelectAll() {
  marks_.multi_page_selection = true;
  const int rows = list_.GetItemCount();
  for (int row = 0; row < rows; ++row) {
    // The mask names the focus bit but the state does not, so each row is selected and loses the
    // focus mark in one call. Newly selected rows send change notices during the loop, which run
    // OnItemchangedList; the menus and status are therefore set after it.
    list_.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  state_.list_selection_active = true;
  list_.EnsureVisible(0, FALSE);
  if (CMenu* menu = window_.GetMenu()) {
    menu->CheckMenuItem(kCmdSelectAll, MF_BYCOMMAND | MF_CHECKED);
  }
  if (feedback_.HasLanguage()) {
    feedback_.UpdateMenus(true, kRowCommands, true);
    // A single row still allows Properties; with two or more it is turned off.
    feedback_.UpdateMenus(rows < 2, kProperties, true);
    feedback_.UpdateMenus(false, kRefresh, true);
    host_.UpdateSelectionStatus(rows, 3);
  }
  status_bar_.RefreshPanes(TRUE, TRUE);
}

void ListController::OnEnter() {
  ShowPageProperties();
  // Opening may have run a sheet, a message box or the password dialog, so the focus is handed
  // back to the list afterwards.
  list_.SetFocus();
}

// Opens the first selected row in the way its level calls for; only at the page level does that
// mean a property sheet. The other levels move the tree's selection instead.
void ListController::ShowPageProperties() {
  CWaitCursor wait;
  if (!feedback_.HasLanguage()) return;
  const int row = list_.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return;
  switch (state_.browser_level) {
    case kLevelPages:
      if (list_.GetSelectedCount() == 1 && PageSheetAllowed(row)) {
        host_.RunPropertySheet(BrowserSheet::kPage);
      }
      return;
    case kLevelFolder:
      marks_.password_retry = true;
      OpenTreeChild(row, false);
      return;
    case kLevelBoxTop:
      // The mark would drop the tree's next expansion, so it is cleared before OpenTreeChild
      // selects the item.
      marks_.cancel_expand = false;
      tree_.UpdateWindow();
      OpenTreeChild(row, true);
      return;
    default:
      OpenBoxRow(row);
      return;
  }
}

// The page sheet shows the document as listed: a document changed on the
// device since then is listed again first. The page of `row` is the
// sheet's first.
bool ListController::PageSheetAllowed(int row) {
  const SHLIB_TREE_ITEM* document = RecordOf(host_.SelectedTreeData());
  if (document == nullptr || document->record == nullptr) return false;
  BoxSelection& selection = back_end_.selection();
  // GetDocumentProperty is given no ids, so the selection must name the document before the call.
  selection.box = static_cast<DWORD>(document->box);
  selection.folder = static_cast<DWORD>(document->folder);
  selection.document = static_cast<DWORD>(document->document);
  BOX_COLLECTION_ENTRY fresh{};
  CSHLIBException error;
  if (back_end_.GetDocumentProperty(&error, &fresh) == 0) {
    const std::string error_text = error.GetErrorText();
    std::string message = Text(kPropertyFailedText) + "\n" + error_text + "\n";
    if (!error.IsNonFatal()) message += Text(kCheckDeviceText);
    feedback_.BrowserMessageBox(message, kErrorCaption, MB_ICONERROR);
    return false;
  }
  if (!tree_navigation::SameSystemTime(document->record->modified, fresh.modified)) {
    feedback_.BrowserMessageBox(Text(kDocumentChangedText) + "\n" + Text(kListAgainText),
                                kErrorCaption, MB_ICONERROR);
    return false;
  }
  const BOX_PAGE_RECORD* page = PageOf(list_.GetItemData(row));
  if (page == nullptr) return false;
  // Page numbers start at 1 and the sheet's index at 0, so page 7 gives 6. It is written only
  // after the other checks pass; a refusal leaves the old index.
  state_.property_page_index = static_cast<int>(page->number) - 1;
  return true;
}

// The tree item under the selected one that row `row` stands for (by
// document, and at a box's top level or for a folder inside a folder also
// by folder) becomes selected.
void ListController::OpenTreeChild(int row, bool match_folder) {
  const SHLIB_TREE_ITEM* wanted = RecordOf(list_.GetItemData(row));
  if (wanted == nullptr) return;
  // A document row compares by folder at a box's top level but not inside a folder; a folder row
  // does so at both.
  const bool by_folder = match_folder || CSHLIBBackEndData::IsFolder(wanted->record) != 0;
  host_.ShowRowInTree(*wanted, by_folder, match_folder);
}

// A box row: its password, then its item under the device root.
void ListController::OpenBoxRow(int row) {
  tree_.UpdateWindow();
  // Asked before the tree is touched, so cancelling the dialog leaves the tree's selection where
  // it was.
  if (!AskBoxPassword(row)) return;
  host_.ShowBoxRowInTree(list_.GetItemData(row));
}

bool ListController::AskBoxPassword(int row) {
  CWaitCursor wait;
  if (!feedback_.HasLanguage()) return true;
  const BOX_RECORD* box = BoxAt(BoxIndexOf(list_.GetItemData(row)));
  if (box == nullptr) return false;
  BoxSelection& selection = back_end_.selection();
  // Set before the dialog is built, since the dialog works on the back end that holds this
  // selection.
  selection.box = box->number;
  // Only protection 1 asks for a password; any other value goes straight on, with the password
  // text of the selection reset.
  if (box->protection != 1) {
    ZeroText(&selection.password);
    marks_.password_retry = true;
    return true;
  }
  CSHLIBPasswordDialog dialog(nullptr, &back_end_, mode_);
  marks_.password_retry = dialog.DoModal() != IDCANCEL;
  return marks_.password_retry;
}

// Null for an index outside the box list, which callers must test. The pointer refers into the
// host's own list, so use it before that list is loaded again.
const BOX_RECORD* ListController::BoxAt(int index) const {
  const std::span<const BOX_RECORD> boxes = host_.BoxList();
  if (index < 0 || index >= static_cast<int>(boxes.size())) return nullptr;
  return &boxes[static_cast<std::size_t>(index)];
}

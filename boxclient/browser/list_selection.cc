// List 4005's selection: the menus and status texts for what is selected,
// the running count while the loader inserts rows, Select All, and opening
// a row (a box with its password, a folder or document in the tree, a
// single page's properties).

#include "boxclient/browser/list_selection.h"

#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/collection_cache.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/menu_state.h"
#include "boxclient/browser/property_pages.h"
#include "boxclient/browser/property_sheet.h"
#include "boxclient/browser/shared_library_dialog.h"
#include "boxclient/devices/password_dialog.h"
#include "boxclient/lang_text.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "boxclient/selection.h"
#include "platform/ui/cursor.h"
#include "platform/ui/message_box.h"

using namespace mfd::boxlib;     // NOLINT: the browser's ids
using namespace browser_texts;  // NOLINT: the browser's texts
using namespace menu_bits;      // NOLINT: UpdateMenus's bits
using namespace mfd::boxlib;    // NOLINT: the browser's ids

namespace {

constexpr UINT kRowsLoadedText = 266;
constexpr UINT kPropertyFailedText = 442;
constexpr UINT kDocumentChangedText = 448;
constexpr UINT kListAgainText = 449;
constexpr UINT kBoxSheetCaption = 296;
constexpr UINT kFolderSheetCaption = 336;
constexpr UINT kPageSheetCaption = 113;
constexpr UINT kDocumentSheetCaption = 29;

constexpr UINT kExpandedOnce = 0x0040;  // TVIS_EXPANDEDONCE
constexpr UINT kAllStates = 0xFF;
// A tree item already open and selected is not toggled shut.
constexpr UINT kOpenSelected = TVIS_SELECTED | TVIS_EXPANDED | kExpandedOnce;
// The device root opened before and collapsed since.
constexpr UINT kCollapsedSelected = TVIS_SELECTED | kExpandedOnce;

constexpr unsigned kRowCommands = kTransfer | kDelete;
constexpr unsigned kRowCommandsAndSelectAll = kTransfer | kDelete | kSelectAll;
constexpr unsigned kPropertiesAndRefresh = kProperties | kRefresh;
constexpr unsigned kDocumentCommands = kTransfer | kDelete | kProperties | kRefresh;

std::string CountText(int rows, const std::string& loaded, int total, const std::string& kind) {
  return std::to_string(rows) + " " + loaded + " " + std::to_string(total) + " " + kind;
}

}  // namespace

// One page in a sheet of the current mode, run modally.
INT_PTR CSHLIBSharedLibrary::RunPropertySheet(BrowserSheet sheet_kind) {
  switch (sheet_kind) {
    case BrowserSheet::kBox: {
      CSHLIBPropertySheet sheet(Text(kBoxSheetCaption), s_mode, this);
      CBoxProperty page(this);
      sheet.AddPage(&page);
      return sheet.DoModal();
    }
    case BrowserSheet::kFolder: {
      CSHLIBPropertySheet sheet(Text(kFolderSheetCaption), s_mode, this);
      CSHLIBFolderProperty page(this);
      sheet.AddPage(&page);
      return sheet.DoModal();
    }
    case BrowserSheet::kPage: {
      CSHLIBPropertySheet sheet(Text(kPageSheetCaption), s_mode, this);
      CSHLIBPageProperty page;
      sheet.AddPage(&page);
      return sheet.DoModal();
    }
    case BrowserSheet::kDocument: {
      CSHLIBPropertySheet sheet(Text(kDocumentSheetCaption), s_mode, this);
      CDocumentProperty document(this);
      CSHLIBPageProperty page;
      sheet.AddPage(&document);
      sheet.AddPage(&page);
      return sheet.DoModal();
    }
  }
  return 0;
}

// The list sends no change notice when the new row gets its data (the
// notice that would count it), so the row is counted here at once.
void CSHLIBSharedLibrary::OnInsertitemList(NMHDR*, LRESULT* result) {
  TheBrowserState().list_item_inserted = true;
  if (m_hLangModule != nullptr) CountInsertedRows();
  *result = 0;
}

void CSHLIBSharedLibrary::OnItemchangedList(NMHDR* header, LRESULT*) {
  selection_marks_.page_selection = false;
  if (!HasLanguage()) return;
  SHLIBBrowserState& state = TheBrowserState();
  if (state.list_item_inserted) {
    CountInsertedRows();
  } else {
    state.download_state = 0;
    SetStatusMessage(CSHLIBException::LastClassification() != 0 ? kStatusConnectedBitmap
                                                                : kStatusErrorBitmap);
    if (m_wndTree.GetSelectedItem() != nullptr && m_wndList.GetItemCount() > 0) {
      state.list_selection_active = true;
      if (m_wndList.GetSelectedCount() == 0) {
        ShowTreeSelection();
      } else {
        ShowRowSelection(*reinterpret_cast<const NMLISTVIEW*>(header));
      }
    }
  }
  m_wndStatusBar.RefreshPanes(TRUE, TRUE);
}

// While the loader fills the list: the rows so far of the level's total.
void CSHLIBSharedLibrary::CountInsertedRows() {
  if (m_wndTree.GetSelectedItem() == nullptr) return;
  const ItemData data = SelectedTreeData();
  const int rows = m_wndList.GetItemCount();
  if (KindOf(data) == ItemKind::kBox) {
    const int total = GetCollectionCount(static_cast<int>(TheBackEnd().selection().box), 0);
    UpdateMenus(false, kRowCommandsAndSelectAll, true);
    SetStatusPaneText(CountText(rows, Text(kRowsLoadedText), total, Text(kBoxItemsText)), 1);
  } else if (const SHLIB_TREE_ITEM* item = RecordOf(data)) {
    if (item->record == nullptr) return;
    if (CSHLIBBackEndData::IsFolder(item->record)) {
      const int total = GetCollectionCount(item->box, item->folder);
      SetStatusPaneText(CountText(rows, Text(kRowsLoadedText), total, Text(kFolderItemsText)), 1);
    }
  }
  UpdateWindow();
  m_wndStatusBar.RefreshPanes(TRUE, TRUE);
  TheBrowserState().list_item_inserted = false;
}

// No row selected: the commands and counts of the tree's item.
void CSHLIBSharedLibrary::ShowTreeSelection() {
  const ItemData data = SelectedTreeData();
  const SHLIB_TREE_ITEM* item = RecordOf(data);
  const bool document =
      item != nullptr && item->record != nullptr && !CSHLIBBackEndData::IsFolder(item->record);
  if (selection_marks_.document_level) {
    if (document) {
      UpdateMenus(true, kDocumentCommands, true);
      UpdateMenus(true, kSelectAll, true);
      selection_marks_.page_selection = false;
    } else {
      UpdateMenus(false, kRowCommandsAndSelectAll, true);
      UpdateMenus(true, kPropertiesAndRefresh, true);
    }
  } else {
    UpdateRowCommands(true);
    if (KindOf(data) == ItemKind::kRoot) UpdateMenus(false, kProperties, true);
  }
  switch (KindOf(data)) {
    case ItemKind::kRoot:
      SetStatusPaneText(TheBrowserState().device.device_address, 1);
      break;
    case ItemKind::kBox:
      UpdateSelectionStatus(0, 0);
      break;
    case ItemKind::kRecord:
      if (item->record != nullptr) UpdateSelectionStatus(0, document ? 2 : 1);
      break;
    default:
      break;
  }
}

// The notification's row decides, by what the list shows.
void CSHLIBSharedLibrary::ShowRowSelection(const NMLISTVIEW& change) {
  const int row = change.iItem;
  if (row < 0 || row >= m_wndList.GetItemCount()) return;
  const ItemData data = m_wndList.GetItemData(row);
  SHLIBBrowserState& state = TheBrowserState();
  switch (state.browser_level) {
    case kLevelBoxTop:
    case kLevelFolder: {
      const SHLIB_TREE_ITEM* item = RecordOf(data);
      if (item == nullptr || item->record == nullptr) return;
      if (state.browser_level == kLevelBoxTop && CSHLIBBackEndData::IsFolder(item->record)) {
        UpdateRowCommands(true);
        UpdateSelectionStatus(row, 1);
        UpdateMenus(false, kRowCommandsAndSelectAll, true);
        UpdateMenus(true, kPropertiesAndRefresh, true);
        return;
      }
      UpdateRowCommands(false);
      UpdateSelectionStatus(row, 2);
      TheSelection().document_name = CSHLIBBackEndData::FieldText(item->record->name);
      UpdateMenus(true, kDocumentCommands, true);
      UpdateMenus(false, kSelectAll, true);
      return;
    }
    case kLevelPages: {
      selection_marks_.page_selection = true;
      const int chosen = static_cast<int>(m_wndList.GetSelectedCount());
      UpdateSelectionStatus(chosen, 3);
      UpdateMenus(true, kRowCommandsAndSelectAll, true);
      UpdateMenus(false, kRefresh, true);
      selection_marks_.multi_page_selection = chosen > 1;
      UpdateMenus(chosen <= 1, kProperties, true);
      return;
    }
    default: {
      UpdateMenus(false, kRowCommandsAndSelectAll, true);
      UpdateMenus(true, kPropertiesAndRefresh, true);
      const int box = BoxIndexOf(data);
      if (box < 0 || box >= m_nBoxCount) return;
      state.current_box_index = box;
      TheBackEnd().selection().box = box_array_[box].number;
      return;
    }
  }
}

void CSHLIBSharedLibrary::UpdateRowCommands(bool folder_row) {
  if (!HasLanguage()) return;
  if (folder_row) {
    UpdateMenus(false, kRowCommands, true);
  } else {
    if (CSHLIBException::LastClassification() == 0) SetStatusMessage(kStatusErrorBitmap);
    UpdateMenus(true, kRowCommands, true);
  }
  UpdateMenus(true, kProperties, true);
}

void CSHLIBSharedLibrary::OnSelectAll() {
  selection_marks_.multi_page_selection = true;
  const int rows = m_wndList.GetItemCount();
  for (int row = 0; row < rows; ++row) {
    m_wndList.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  TheBrowserState().list_selection_active = true;
  m_wndList.EnsureVisible(0, FALSE);
  if (CMenu* menu = GetMenu()) menu->CheckMenuItem(kCmdSelectAll, MF_BYCOMMAND | MF_CHECKED);
  if (HasLanguage()) {
    UpdateMenus(true, kRowCommands, true);
    UpdateMenus(rows < 2, kProperties, true);
    UpdateMenus(false, kRefresh, true);
    UpdateSelectionStatus(rows, 3);
  }
  m_wndStatusBar.RefreshPanes(TRUE, TRUE);
}

void CSHLIBSharedLibrary::OnEnter() {
  ShowPageProperties();
  m_wndList.SetFocus();
}

void CSHLIBSharedLibrary::ShowPageProperties() {
  CWaitCursor wait;
  if (!HasLanguage()) return;
  const int row = m_wndList.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return;
  switch (TheBrowserState().browser_level) {
    case kLevelPages:
      if (m_wndList.GetSelectedCount() == 1 && PageSheetAllowed(row)) {
        RunPropertySheet(BrowserSheet::kPage);
      }
      return;
    case kLevelFolder:
      selection_marks_.password_retry = true;
      OpenTreeChild(row, false);
      return;
    case kLevelBoxTop:
      selection_marks_.cancel_expand = false;
      m_wndTree.UpdateWindow();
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
bool CSHLIBSharedLibrary::PageSheetAllowed(int row) {
  const SHLIB_TREE_ITEM* document = RecordOf(SelectedTreeData());
  if (document == nullptr || document->record == nullptr) return false;
  BoxSelection& selection = TheBackEnd().selection();
  selection.box = static_cast<DWORD>(document->box);
  selection.folder = static_cast<DWORD>(document->folder);
  selection.document = static_cast<DWORD>(document->document);
  BOX_COLLECTION_ENTRY fresh{};
  CSHLIBException error;
  if (TheBackEnd().GetDocumentProperty(&error, &fresh) == 0) {
    const std::string error_text = error.GetErrorText();
    std::string message = Text(kPropertyFailedText) + "\n" + error_text + "\n";
    if (!error.IsNonFatal()) message += Text(kCheckDeviceText);
    BrowserMessageBox(message, kErrorCaption, MB_ICONERROR);
    return false;
  }
  if (!tree_navigation::SameSystemTime(document->record->modified, fresh.modified)) {
    BrowserMessageBox(Text(kDocumentChangedText) + "\n" + Text(kListAgainText), kErrorCaption,
                      MB_ICONERROR);
    return false;
  }
  const BOX_PAGE_RECORD* page = PageOf(m_wndList.GetItemData(row));
  if (page == nullptr) return false;
  TheBrowserState().property_page_index = static_cast<int>(page->number) - 1;
  return true;
}

// The tree item under the selected one that row `row` stands for (by
// document, and at a box's top level or for a folder inside a folder also
// by folder) becomes selected.
void CSHLIBSharedLibrary::OpenTreeChild(int row, bool match_folder) {
  const SHLIB_TREE_ITEM* wanted = RecordOf(m_wndList.GetItemData(row));
  HTREEITEM parent = m_wndTree.GetSelectedItem();
  if (wanted == nullptr || parent == nullptr) return;
  const bool by_folder = match_folder || CSHLIBBackEndData::IsFolder(wanted->record) != 0;
  HTREEITEM child = m_wndTree.GetChildItem(parent);
  for (; child != nullptr; child = m_wndTree.GetNextSiblingItem(child)) {
    const SHLIB_TREE_ITEM* item = RecordOf(m_wndTree.GetItemData(child));
    if (item != nullptr && item->document == wanted->document &&
        (!by_folder || item->folder == wanted->folder)) {
      break;
    }
  }
  if (child == nullptr) return;
  if (m_wndTree.GetItemState(parent, kAllStates) != kOpenSelected) {
    m_wndTree.Expand(parent, TVE_TOGGLE);
  }
  if (match_folder) selection_marks_.password_retry = true;
  m_wndTree.SelectItem(child);
}

// A box row: its password, then its item under the device root.
void CSHLIBSharedLibrary::OpenBoxRow(int row) {
  m_wndTree.UpdateWindow();
  if (!AskBoxPassword(row)) return;
  HTREEITEM root = m_wndTree.GetRootItem();
  if (root == nullptr) return;
  if (m_wndTree.GetItemState(root, kAllStates) == kCollapsedSelected) {
    m_wndTree.Expand(root, TVE_EXPAND);
  }
  const ItemData box = m_wndList.GetItemData(row);
  for (HTREEITEM child = m_wndTree.GetChildItem(root); child != nullptr;
       child = m_wndTree.GetNextSiblingItem(child)) {
    if (m_wndTree.GetItemData(child) == box) {
      m_wndTree.SelectItem(child);
      return;
    }
  }
}

bool CSHLIBSharedLibrary::AskBoxPassword(int row) {
  CWaitCursor wait;
  if (!HasLanguage()) return true;
  const int box = BoxIndexOf(m_wndList.GetItemData(row));
  if (box < 0 || box >= m_nBoxCount) return false;
  BoxSelection& selection = TheBackEnd().selection();
  selection.box = box_array_[box].number;
  if (box_array_[box].protection != 1) {
    ZeroText(&selection.password);
    selection_marks_.password_retry = true;
    return true;
  }
  CSHLIBPasswordDialog dialog(nullptr, &TheBackEnd(), s_mode);
  selection_marks_.password_retry = dialog.DoModal() != IDCANCEL;
  return selection_marks_.password_retry;
}

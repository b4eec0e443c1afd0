// Tree 4004's navigation: the device's boxes under the root, a box's
// folders and documents under the box, what selecting, expanding and
// clicking an item does, and when a protected box asks for its password.

#include "boxclient/browser/tree_navigation.h"

#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/collection_cache.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/menu_state.h"
#include "boxclient/browser/shared_library_dialog.h"
#include "boxclient/browser/tree_images.h"
#include "boxclient/devices/password_dialog.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "boxclient/selection.h"
#include "platform/ui/cursor.h"
#include "platform/ui/message_box.h"

using namespace browser_texts;    // NOLINT: the browser's texts
using namespace menu_bits;        // NOLINT: UpdateMenus's bits
using namespace tree_navigation;  // NOLINT: the rules of this file
using namespace mfd::boxlib;      // NOLINT: the browser's ids

namespace tree_navigation {

bool AsksBoxPassword(const PasswordCase& c) {
  if (c.new_state == kOpenSelected) return false;
  const bool from_this_box = c.lost_box == c.box;
  if (c.last_item == c.box) return !c.skip_prompt && !from_this_box;
  if (c.password_retry) return false;
  if (c.new_state != kCollapsedSelected) return true;
  return !c.skip_prompt && !from_this_box;
}

bool SameSystemTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond &&
         a.wMilliseconds == b.wMilliseconds;
}

}  // namespace tree_navigation

namespace {

using namespace tree_images;  // NOLINT: the tree's image numbers

constexpr UINT kBoxListFailedText = 51;
constexpr UINT kBoxLoadFailedText = 53;
constexpr UINT kFolderLoadFailedText = 334;
constexpr UINT kPropertyFailedText = 442;

// The commands and View menu items each kind of item offers or greys.
constexpr unsigned kRowCommands = kTransfer | kDelete;
constexpr unsigned kRootCommands = kTransfer | kDelete | kProperties;
constexpr unsigned kItemViewCommands = kSortByDate | kThumbnailSize3 | kThumbnailSize1;
constexpr unsigned kBoxViewCommands = kItemViewCommands | kSortBySize;
constexpr unsigned kRootGreyed = kThumbnailSize3 | kThumbnailSize1 | kSelectAll;
constexpr unsigned kPageViewCommands = kTransfer | kDelete | kSelectAll;

}  // namespace

bool CSHLIBSharedLibrary::AddTreeImages(UINT bitmap_id, int first_image) {
  if (tree_images_ == nullptr) return false;
  if (tree_images_->GetImageCount() > first_image) return true;
  CBitmap strip;
  return tree_images_->GetImageCount() == first_image && strip.LoadBitmap(bitmap_id) &&
         tree_images_->Add(&strip, kImageMask) >= 0;
}

int CSHLIBSharedLibrary::LoadBoxesIntoTree(HTREEITEM root, CSHLIBException& error) {
  CWaitCursor wait;
  m_hBoxList.reset();
  box_array_ = nullptr;
  m_nBoxCount = 0;
  if (!AddTreeImages(kBoxTreeBitmap, kFirstBoxImage)) return 0;
  if (LoadBoxList(&error) != 1) {
    ReportError(kBoxListFailedText, &error);
    return 0;
  }
  for (int i = 0; i < m_nBoxCount; ++i) {
    const BOX_RECORD& box = box_array_[i];
    const bool locked = box.protection == 1;
    HTREEITEM item = m_wndTree.InsertItem(NumberedBoxName(box.number, ShownName(box.name)),
                                          locked ? kProtectedBoxImage : kOpenBoxImage,
                                          locked ? kProtectedBoxOpenImage : kOpenBoxOpenImage,
                                          root, TVI_LAST);
    if (item == nullptr) continue;
    m_wndTree.SetItemData(item, BoxItemData(i));
    // The button before the contents are read: reading them waits for a
    // selection.
    AnnounceChildren(item, true);
  }
  return 1;
}

int CSHLIBSharedLibrary::AddCollectionToTree(HTREEITEM box_item) {
  CWaitCursor wait;
  if (!HasLanguage()) return 0;
  AddTreeImages(kItemSmallBitmap, kFirstItemImage);
  const int box = static_cast<int>(TheBackEnd().selection().box);
  BOX_COLLECTION_ENTRY* collection = FindCollection(box, 0);
  const int count = collection != nullptr ? GetCollectionCount(box, 0) : 0;
  for (int i = 0; i < count; ++i) {
    m_wndTree.UpdateWindow();
    BOX_COLLECTION_ENTRY* entry = CSHLIBBackEndData::GetCollectionItem(
        collection, static_cast<DWORD>(count), static_cast<DWORD>(i));
    if (entry == nullptr) continue;
    SHLIB_TREE_ITEM* record = NewEntryRecord(box, 0, entry);
    if (record == nullptr) {
      BrowserMessageBox(Text(kOutOfMemoryText), kErrorCaption, MB_ICONERROR);
      return 0;
    }
    InsertEntryItem(record, box_item);
  }
  if (count > 0) AnnounceChildren(box_item, true);
  return 1;
}

// The box of the item that lost the selection: its own data for the root
// or a box, else its nearest box ancestor's.
ItemData CSHLIBSharedLibrary::BoxOfTreeItem(HTREEITEM item) const {
  for (; item != nullptr; item = m_wndTree.GetParentItem(item)) {
    const ItemData data = m_wndTree.GetItemData(item);
    if (KindOf(data) == ItemKind::kRoot || KindOf(data) == ItemKind::kBox) return data;
  }
  return 0;
}

void CSHLIBSharedLibrary::OnSelchangedTree(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (m_bTreeRebuilding) return;
  CWaitCursor wait;
  const auto& change = *reinterpret_cast<const NMTREEVIEW*>(header);
  m_wndList.ModifyStyle(0, LVS_SINGLESEL);
  if (HasLanguage()) {
    UpdateMenus(true, kRefresh, true);
    if (change.itemNew.hItem != nullptr) ShowNewTreeSelection(change);
  }
  tree_nav_.skip_password_prompt = false;
}

void CSHLIBSharedLibrary::ShowNewTreeSelection(const NMTREEVIEW& change) {
  HTREEITEM item = change.itemNew.hItem;
  const ItemData data = m_wndTree.GetItemData(item);
  SHLIBBrowserState& state = TheBrowserState();
  if (KindOf(data) == ItemKind::kRoot) {
    SetStatusPaneText(state.device.device_address, 1);
  }
  selection_marks_.document_level = false;
  selection_marks_.multi_page_selection = false;
  state.list_selection_active = false;
  switch (KindOf(data)) {
    case ItemKind::kBox:
      SelectBoxItem(change);
      TheSelection().folder_name.clear();
      break;
    case ItemKind::kRecord: {
      const SHLIB_TREE_ITEM* record = RecordOf(data);
      BoxSelection& selection = TheBackEnd().selection();
      selection.box = static_cast<DWORD>(record->box);
      selection.folder = static_cast<DWORD>(record->folder);
      selection.document = static_cast<DWORD>(record->document);
      ShowTreeItemContents();
      break;
    }
    case ItemKind::kRoot:
      ShowDeviceRoot(item);
      break;
    default:
      return;
  }
  selection_marks_.password_retry = false;
}

void CSHLIBSharedLibrary::SelectBoxItem(const NMTREEVIEW& change) {
  HTREEITEM item = change.itemNew.hItem;
  const ItemData data = m_wndTree.GetItemData(item);
  const int index = BoxIndexOf(data);
  if (index < 0 || index >= m_nBoxCount) return;
  if (CMenu* menu = GetMenu()) menu->CheckMenuItem(kCmdThumbnailSize2, MF_BYCOMMAND | MF_UNCHECKED);
  UpdateMenus(false, kRowCommands, true);
  TheBrowserState().current_box_index = index;
  BoxSelection& selection = TheBackEnd().selection();
  selection.box = box_array_[index].number;
  if (box_array_[index].protection != 1) {
    ZeroText(&selection.password);
  } else {
    PasswordCase asked;
    asked.new_state = change.itemNew.state;
    asked.box = data;
    asked.last_item = tree_nav_.last_tree_item != nullptr
                          ? m_wndTree.GetItemData(tree_nav_.last_tree_item)
                          : 0;
    asked.lost_box = BoxOfTreeItem(change.itemOld.hItem);
    asked.password_retry = selection_marks_.password_retry;
    asked.skip_prompt = tree_nav_.skip_password_prompt;
    if (AsksBoxPassword(asked)) {
      CSHLIBPasswordDialog dialog(nullptr, &TheBackEnd(), s_mode);
      if (dialog.DoModal() == IDCANCEL) {
        UndoRefusedPassword(change, asked.last_item);
        return;
      }
    }
  }
  OpenBoxItem(item, change.itemNew.state);
}

// The expansion that follows is refused, and the selection goes back to
// where the user came from.
void CSHLIBSharedLibrary::UndoRefusedPassword(const NMTREEVIEW& change, ItemData last_item) {
  selection_marks_.cancel_expand = true;
  HTREEITEM previous = tree_nav_.last_tree_item;
  if (KindOf(last_item) == ItemKind::kBox) {
    if (m_wndTree.GetItemState(previous, TVIS_SELECTED) != TVIS_SELECTED &&
        last_item != m_wndTree.GetItemData(change.itemNew.hItem)) {
      m_wndTree.SelectItem(previous);
      return;
    }
    HTREEITEM lost = change.itemOld.hItem;
    if (RecordOf(m_wndTree.GetItemData(lost)) != nullptr) {
      HTREEITEM box = lost;
      while (box != nullptr && KindOf(m_wndTree.GetItemData(box)) != ItemKind::kBox) {
        box = m_wndTree.GetParentItem(box);
      }
      if (box != nullptr) {
        m_wndTree.SelectItem(box);
        return;
      }
    }
  }
  HTREEITEM root = m_wndTree.GetRootItem();
  for (HTREEITEM box = m_wndTree.GetChildItem(root); box != nullptr;
       box = m_wndTree.GetNextSiblingItem(box)) {
    if (m_wndTree.GetItemState(box, TVIS_EXPANDED) == (TVIS_EXPANDED | TVIS_EXPANDEDONCE)) {
      m_wndTree.Expand(box, TVE_COLLAPSE);
    }
  }
  m_wndTree.SelectItem(root);
}

// The box's subtree read again from the device and its top level shown.
void CSHLIBSharedLibrary::OpenBoxItem(HTREEITEM item, UINT new_state) {
  tree_nav_.last_tree_item = item;
  DeleteDummyBitmaps(false);
  m_wndList.DeleteAllItems();
  UpdateMenus(true, kProperties, true);
  UpdateMenus(false, kSelectAll, true);
  UpdateMenus(true, kBoxViewCommands, true);
  DeleteTreeChildren(item);
  const int box = static_cast<int>(TheBackEnd().selection().box);
  CSHLIBException error;
  bool added = false;
  if (LoadCollection(box, 0, &error)) {
    added = AddCollectionToTree(item) == 1;
  } else {
    ReportError(kBoxLoadFailedText, &error);
  }
  if (m_wndTree.GetChildItem(item) == nullptr) {
    AnnounceChildren(item, false);
    TheBrowserState().browser_level = kLevelBoxTop;
  }
  if (new_state == kOpenSelected) m_wndTree.Expand(item, TVE_COLLAPSE);
  if (added) {
    LoadBoxContents(false);
    UpdateSelectionStatus(0, 0);
  } else {
    SetStatusMessage(kStatusErrorBitmap);
    SetStatusPaneText(TheBrowserState().device.device_address, 1);
  }
}

void CSHLIBSharedLibrary::ShowDeviceRoot(HTREEITEM root) {
  SHLIBBrowserState& state = TheBrowserState();
  SetStatusPaneText(state.device.device_address, 1);
  UpdateMenus(false, kRootCommands, true);
  UpdateMenus(false, kRootGreyed, true);
  UpdateMenus(false, kSortBySize, true);
  UpdateMenus(true, kSortByDate, true);
  state.browser_level = kLevelBoxes;
  FillBoxList();
  SortAgain(false);
  if (tree_nav_.last_box_item != nullptr && tree_nav_.last_box_item != root) {
    m_wndTree.Expand(tree_nav_.last_box_item, TVE_COLLAPSE);
  }
  tree_nav_.last_tree_item = root;
}

void CSHLIBSharedLibrary::ShowTreeItemContents() {
  HTREEITEM item = m_wndTree.GetSelectedItem();
  if (item == nullptr) return;
  SHLIB_TREE_ITEM* record = RecordOf(m_wndTree.GetItemData(item));
  if (record == nullptr || record->record == nullptr) return;
  if (!HasLanguage()) return;
  DeleteDummyBitmaps(false);
  m_wndList.DeleteAllItems();
  if (CSHLIBBackEndData::IsFolder(record->record)) {
    ShowFolderItem(item, record);
  } else if (!ShowDocumentItem(item, record)) {
    return;
  }
  UpdateMenus(true, kRefresh | kProperties, true);
}

void CSHLIBSharedLibrary::ShowFolderItem(HTREEITEM item, SHLIB_TREE_ITEM* folder) {
  SHLIBBrowserState& state = TheBrowserState();
  UpdateMenus(true, kItemViewCommands, true);
  TheSelection().folder_name = CSHLIBBackEndData::FieldText(folder->record->name);
  UpdateMenus(false, kPageViewCommands, true);
  state.browser_level = kLevelFolder;
  const int parent_box = BoxIndexOf(m_wndTree.GetItemData(m_wndTree.GetParentItem(item)));
  if (parent_box >= 0) state.current_box_index = parent_box;
  DeleteTreeChildren(item);
  TheBackEnd().selection().box = static_cast<DWORD>(folder->box);
  RestoreBoxPassword(folder->box, 0);
  // The borrowed collection may go with the cache entry the load replaces.
  folder->contents = nullptr;
  CSHLIBException error;
  if (LoadCollection(folder->box, folder->folder, &error)) {
    AddDocumentsToTree(folder, item);
    LoadFolderContents(folder, false);
  } else {
    ReportError(kFolderLoadFailedText, &error);
  }
  UpdateSelectionStatus(0, 1);
}

// False when the document's record could not be fetched again: then no
// pages are shown.
bool CSHLIBSharedLibrary::ShowDocumentItem(HTREEITEM item, SHLIB_TREE_ITEM* document) {
  m_wndTree.UpdateWindow();
  m_wndList.UpdateWindow();
  m_wndList.ModifyStyle(LVS_SINGLESEL, 0);
  UpdateMenus(true, kItemViewCommands, false);
  UpdateMenus(true, kPageViewCommands, true);
  TheBrowserState().browser_level = kLevelPages;
  selection_marks_.document_level = true;
  BoxSelection& selection = TheBackEnd().selection();
  selection.document = static_cast<DWORD>(document->document);
  selection.folder = static_cast<DWORD>(document->folder);
  document_ready_ = document->record->ready != 0;
  if (!document_ready_ && CSHLIBException::LastClassification() == 0) {
    SetStatusMessage(kStatusErrorBitmap);
  }
  const SHLIB_TREE_ITEM* parent = RecordOf(m_wndTree.GetItemData(m_wndTree.GetParentItem(item)));
  TheSelection().folder_name =
      parent != nullptr && parent->record != nullptr
          ? CSHLIBBackEndData::FieldText(parent->record->name)
          : std::string();
  BOX_COLLECTION_ENTRY fresh{};
  CSHLIBException error;
  if (TheBackEnd().GetDocumentProperty(&error, &fresh) == 0) {
    SetStatusPaneText("", 0);
    const std::string error_text = error.GetErrorText();
    std::string message = Text(kPropertyFailedText) + "\n" + error_text + "\n";
    if (!error.IsNonFatal()) message += Text(kCheckDeviceText);
    BrowserMessageBox(message, kErrorCaption, MB_ICONERROR);
    return false;
  }
  // Compared as values: two formatted texts can agree (the same minute, a
  // date the locale cannot write) while the document changed.
  const bool changed = !SameSystemTime(document->record->modified, fresh.modified);
  LoadDocumentPages(document, false, changed);
  TheSelection().document_name = CSHLIBBackEndData::FieldText(document->record->name);
  UpdateSelectionStatus(0, 2);
  return true;
}

void CSHLIBSharedLibrary::OnItemexpandingTree(NMHDR* header, LRESULT* result) {
  const auto& change = *reinterpret_cast<const NMTREEVIEW*>(header);
  HTREEITEM item = change.itemNew.hItem;
  if ((change.action == TVE_COLLAPSE || change.action == TVE_EXPAND) &&
      item != m_wndTree.GetSelectedItem()) {
    m_wndTree.SelectItem(item);
  }
  *result = 0;
  if (selection_marks_.cancel_expand) {
    selection_marks_.cancel_expand = false;
    *result = 4;
  }
}

void CSHLIBSharedLibrary::OnItemexpandedTree(NMHDR* header, LRESULT* result) {
  *result = 0;
  m_wndTree.UpdateWindow();
  HTREEITEM item = reinterpret_cast<const NMTREEVIEW*>(header)->itemNew.hItem;
  const UINT state = m_wndTree.GetItemState(item, TVIS_EXPANDED);
  // Collapsed while another item is selected: the next selection change
  // is the collapse's, not a new visit to the box.
  if (state == TVIS_EXPANDEDONCE) tree_nav_.skip_password_prompt = true;
  const ItemData data = m_wndTree.GetItemData(item);
  UpdateFolderImage(state, data, item);
  if (KindOf(data) != ItemKind::kBox) return;
  if (tree_nav_.last_box_item != nullptr) {
    tree_nav_.last_box_item = item;
    m_wndTree.SelectItem(item);
  } else {
    tree_nav_.last_box_item = m_wndTree.GetSelectedItem();
  }
}

bool CSHLIBSharedLibrary::ShowDeviceBoxes(HTREEITEM root, CSHLIBException& error) {
  if (LoadBoxesIntoTree(root, error) != 1) return false;
  ShowDeviceRoot(root);
  m_wndTree.Expand(root, TVE_TOGGLE);
  return true;
}

void CSHLIBSharedLibrary::OnClickTree(NMHDR*, LRESULT* result) {
  *result = 0;
  SHLIBBrowserState& state = TheBrowserState();
  state.download_state = 0;
  if (m_wndTree.GetSelectedItem() != nullptr) ShowTreeSelection();
  selection_marks_.page_selection = false;
  state.list_selection_active = false;
  if (CWnd::GetFocus() != &m_wndTree) m_wndTree.SetFocus();
  m_wndList.SetItemState(-1, 0, LVIS_SELECTED);
  m_wndStatusBar.RefreshPanes(TRUE, TRUE);
}

// The transfer question takes the focus away and gives it back: that is
// no click on the tree.
void CSHLIBSharedLibrary::OnSetfocusTree(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (!m_bMessageBoxUp) OnClickTree(header, result);
}

int CSHLIBSharedLibrary::BrowserMessageBox(const std::string& text, UINT caption_text, UINT type) {
  // A box shown while another is up keeps the outer one's mark.
  const bool outer = m_bMessageBoxUp;
  m_bMessageBoxUp = true;
  const int answer = MessageBox(m_hWnd, text, Text(caption_text).c_str(), type);
  m_bMessageBoxUp = outer;
  return answer;
}

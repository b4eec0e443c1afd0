// Tree 4004's navigation: the device's boxes under the root, a box's
// folders and documents under the box, what selecting, expanding and
// clicking an item does, and when a protected box asks for its password.

#include "boxclient/browser/tree_navigation.h"

#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/browser/box_tree.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/menu_state.h"
#include "boxclient/browser/tree_images.h"
#include "boxclient/devices/password_dialog.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "boxclient/selection.h"
#include "platform/ui/cursor.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"

using namespace browser_texts;    // NOLINT: the browser's texts
using namespace menu_bits;        // NOLINT: UpdateMenus's bits
using namespace tree_navigation;  // NOLINT: the rules of this file
using namespace mfd::boxlib;      // NOLINT: the browser's ids

namespace tree_navigation {

// Answers the tree's notifications by reading the chosen level from the device and handing it to
// the list. LoadBoxesIntoTree fills the root with boxes only; the contents of a box or folder are
// read when its item is selected. OnSelchanged leads to ShowNewTreeSelection, which branches on
// the kind of item data, and the numbers of the chosen item go into the back end's selection
// before its contents are requested. Expanding an item selects it first and so takes the same
// path. The flags in marks_ and selection_marks_ carry over from one notification to the next, and
// AsksBoxPassword decides from them.
bool AsksBoxPassword(const PasswordCase& c) {
  if (c.new_state == kOpenSelected) return false;
  const bool from_this_box = c.lost_box == c.box;
  // Box A was loaded last and box B then refused: going back from B to a closed A asks again
  // unless a collapse came between, while going from a folder inside A up to A does not. This test
  // comes before the retry test, so a pending retry does not suppress it.
  if (c.last_item == c.box) return !c.skip_prompt && !from_this_box;
  if (c.password_retry) return false;
  // Another box in any state but collapsed and selected asks even when the selection comes from
  // inside it.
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

bool BoxTree::AddTreeImages(UINT bitmap_id, int first_image) {
  if (images_ == nullptr) return false;
  // Image numbers are positions, so a strip may only be added when the list holds exactly
  // first_image images. The box strip goes in at count 1 and, with its four images, brings it to
  // 5, where the item strip belongs; a repeated call for the box strip finds 5 > 1 and adds
  // nothing.
  if (images_->GetImageCount() > first_image) return true;
  CBitmap strip;
  return images_->GetImageCount() == first_image && strip.LoadBitmap(bitmap_id) &&
         images_->Add(&strip, kImageMask) >= 0;
}

int BoxTree::LoadBoxesIntoTree(HTREEITEM root, CSHLIBException& error) {
  CWaitCursor wait;
  ForgetBoxList();
  if (!AddTreeImages(kBoxTreeBitmap, kFirstBoxImage)) return 0;
  if (LoadBoxList(&error) != 1) {
    context_.feedback.ReportError(kBoxListFailedText, &error);
    return 0;
  }
  for (int i = 0; i < box_count_; ++i) {
    const BOX_RECORD& box = boxes_[i];
    const bool locked = box.protection == 1;
    HTREEITEM item =
        tree_.InsertItem(NumberedBoxName(box.number, ShownName(box.name)),
                         locked ? kProtectedBoxImage : kOpenBoxImage,
                         locked ? kProtectedBoxOpenImage : kOpenBoxOpenImage, root, TVI_LAST);
    if (item == nullptr) continue;
    // The item keeps the index in boxes_, not the box's number; SelectBoxItem looks the record up
    // by it, so the items hold only as long as this list does.
    tree_.SetItemData(item, BoxItemData(i));
    // The button before the contents are read: reading them waits for a
    // selection.
    AnnounceChildren(item, true);
  }
  return 1;
}

int BoxTree::AddCollectionToTree(HTREEITEM box_item) {
  CWaitCursor wait;
  if (!context_.feedback.HasLanguage()) return 0;
  AddTreeImages(kItemSmallBitmap, kFirstItemImage);
  const int box = static_cast<int>(context_.back_end.selection().box);
  BOX_COLLECTION_ENTRY* collection = loader_.FindCollection(box, 0);
  // A missing collection counts as no entries, so the method still returns 1 and OpenBoxItem
  // treats the box as empty.
  const int count = collection != nullptr ? loader_.CollectionCount(box, 0) : 0;
  for (int i = 0; i < count; ++i) {
    tree_.UpdateWindow();
    BOX_COLLECTION_ENTRY* entry = CSHLIBBackEndData::GetCollectionItem(
        collection, static_cast<DWORD>(count), static_cast<DWORD>(i));
    if (entry == nullptr) continue;
    SHLIB_TREE_ITEM* record = NewEntryRecord(box, 0, entry);
    if (record == nullptr) {
      context_.feedback.BrowserMessageBox(Text(kOutOfMemoryText), kErrorCaption, MB_ICONERROR);
      return 0;
    }
    InsertEntryItem(record, box_item);
  }
  if (count > 0) AnnounceChildren(box_item, true);
  return 1;
}

ItemData BoxTree::BoxOfTreeItem(HTREEITEM item) const {
  // The walk starts at the item itself, so a box yields its own data. A null item, as when nothing
  // was selected before, yields 0, and the root stops the walk with data that matches no box.
  for (; item != nullptr; item = tree_.GetParentItem(item)) {
    const ItemData data = tree_.GetItemData(item);
    if (KindOf(data) == ItemKind::kRoot || KindOf(data) == ItemKind::kBox) return data;
  }
  return 0;
}

void BoxTree::OnSelchanged(const NMTREEVIEW& change) {
  // Deleting items can move the selection; acting on that would read levels from the device in the
  // middle of a rebuild.
  if (rebuilding_) return;
  CWaitCursor wait;
  host_.SetListSingleSelection(true);
  if (context_.feedback.HasLanguage()) {
    context_.feedback.UpdateMenus(true, kRefresh, true);
    if (change.itemNew.hItem != nullptr) ShowNewTreeSelection(change);
  }
  // The mark serves one selection change only, so it is dropped whether or not it was used.
  marks_.skip_password_prompt = false;
}

void BoxTree::ShowNewTreeSelection(const NMTREEVIEW& change) {
  HTREEITEM item = change.itemNew.hItem;
  const ItemData data = tree_.GetItemData(item);
  if (KindOf(data) == ItemKind::kRoot) {
    context_.feedback.SetStatusPaneText(context_.state.device.device_address, 1);
  }
  selection_marks_.document_level = false;
  selection_marks_.multi_page_selection = false;
  context_.state.list_selection_active = false;
  switch (KindOf(data)) {
    case ItemKind::kBox:
      SelectBoxItem(change);
      context_.selection.folder_name.clear();
      break;
    case ItemKind::kRecord: {
      const SHLIB_TREE_ITEM* record = RecordOf(data);
      BoxSelection& selection = context_.back_end.selection();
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

void BoxTree::SelectBoxItem(const NMTREEVIEW& change) {
  HTREEITEM item = change.itemNew.hItem;
  const ItemData data = tree_.GetItemData(item);
  const int index = BoxIndexOf(data);
  const BOX_RECORD* box = box_record(index);
  if (box == nullptr) return;
  if (CMenu* menu = window_.GetMenu()) {
    menu->CheckMenuItem(kCmdThumbnailSize2, MF_BYCOMMAND | MF_UNCHECKED);
  }
  context_.feedback.UpdateMenus(false, kRowCommands, true);
  context_.state.current_box_index = index;
  BoxSelection& selection = context_.back_end.selection();
  // Set before the dialog, which is given the same back end, and before OpenBoxItem, which reads
  // the box number from here.
  selection.box = box->number;
  if (box->protection != 1) {
    // A password left from a protected box must not go along with requests for an unprotected one.
    ZeroText(&selection.password);
  } else {
    PasswordCase asked;
    asked.new_state = change.itemNew.state;
    asked.box = data;
    asked.last_item =
        marks_.last_tree_item != nullptr ? tree_.GetItemData(marks_.last_tree_item) : 0;
    // Folders and documents count as their box: a move from a document in this box gives this
    // box's data, which AsksBoxPassword takes as staying inside.
    asked.lost_box = BoxOfTreeItem(change.itemOld.hItem);
    asked.password_retry = selection_marks_.password_retry;
    asked.skip_prompt = marks_.skip_password_prompt;
    if (AsksBoxPassword(asked)) {
      CSHLIBPasswordDialog dialog(nullptr, &context_.back_end, context_.mode);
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
void BoxTree::UndoRefusedPassword(const NMTREEVIEW& change, ItemData last_item) {
  selection_marks_.cancel_expand = true;
  HTREEITEM previous = marks_.last_tree_item;
  if (KindOf(last_item) == ItemKind::kBox) {
    // If box A was loaded last and B refused, A is no longer selected and differs from B, so the
    // selection returns to A. Refusing A itself falls through to the box of the item that lost the
    // selection.
    if (tree_.GetItemState(previous, TVIS_SELECTED) != TVIS_SELECTED &&
        last_item != tree_.GetItemData(change.itemNew.hItem)) {
      tree_.SelectItem(previous);
      return;
    }
    HTREEITEM lost = change.itemOld.hItem;
    if (RecordOf(tree_.GetItemData(lost)) != nullptr) {
      HTREEITEM box = lost;
      while (box != nullptr && KindOf(tree_.GetItemData(box)) != ItemKind::kBox) {
        box = tree_.GetParentItem(box);
      }
      if (box != nullptr) {
        tree_.SelectItem(box);
        return;
      }
    }
  }
  // Last resort, also taken when the root was loaded last or nothing was: expanded boxes are
  // closed and the root is selected.
  HTREEITEM root = tree_.GetRootItem();
  for (HTREEITEM box = tree_.GetChildItem(root); box != nullptr;
       box = tree_.GetNextSiblingItem(box)) {
    if (tree_.GetItemState(box, TVIS_EXPANDED) == (TVIS_EXPANDED | TVIS_EXPANDEDONCE)) {
      tree_.Expand(box, TVE_COLLAPSE);
    }
  }
  tree_.SelectItem(root);
}

// The box's subtree read again from the device and its top level shown.
void BoxTree::OpenBoxItem(HTREEITEM item, UINT new_state) {
  // Stored before the load, so a box whose load fails still counts as the last one loaded when
  // AsksBoxPassword is asked next.
  marks_.last_tree_item = item;
  host_.ClearListLevel();
  context_.feedback.UpdateMenus(true, kProperties, true);
  context_.feedback.UpdateMenus(false, kSelectAll, true);
  context_.feedback.UpdateMenus(true, kBoxViewCommands, true);
  // The old items go before the load, since their records point at entries of the collection being
  // read again. A failed load therefore leaves the box without children.
  DeleteTreeChildren(item);
  const int box = static_cast<int>(context_.back_end.selection().box);
  CSHLIBException error;
  bool added = false;
  if (loader_.LoadCollection(box, 0, &error)) {
    added = AddCollectionToTree(item) == 1;
  } else {
    context_.feedback.ReportError(kBoxLoadFailedText, &error);
  }
  if (tree_.GetChildItem(item) == nullptr) {
    // LoadBoxesIntoTree announced children without knowing; the button goes once the box proves
    // empty or unreadable.
    AnnounceChildren(item, false);
    context_.state.browser_level = kLevelBoxTop;
  }
  if (new_state == kOpenSelected) tree_.Expand(item, TVE_COLLAPSE);
  if (added) {
    host_.LoadBoxContents(false);
    host_.UpdateSelectionStatus(0, 0);
  } else {
    context_.feedback.SetStatusMessage(kStatusErrorBitmap);
    context_.feedback.SetStatusPaneText(context_.state.device.device_address, 1);
  }
}

void BoxTree::ShowDeviceRoot(HTREEITEM root) {
  context_.feedback.SetStatusPaneText(context_.state.device.device_address, 1);
  context_.feedback.UpdateMenus(false, kRootCommands, true);
  context_.feedback.UpdateMenus(false, kRootGreyed, true);
  context_.feedback.UpdateMenus(false, kSortBySize, true);
  context_.feedback.UpdateMenus(true, kSortByDate, true);
  context_.state.browser_level = kLevelBoxes;
  host_.ShowBoxList();
  // OnItemexpanded can store the root here when it is the selected item, and the root must stay
  // open to show the boxes.
  if (marks_.last_box_item != nullptr && marks_.last_box_item != root) {
    tree_.Expand(marks_.last_box_item, TVE_COLLAPSE);
  }
  // From now on no box is the last one loaded, so a protected box selected from the root goes by
  // the rules for another box.
  marks_.last_tree_item = root;
}

void BoxTree::ShowTreeItemContents() {
  HTREEITEM item = tree_.GetSelectedItem();
  if (item == nullptr) return;
  SHLIB_TREE_ITEM* record = RecordOf(tree_.GetItemData(item));
  if (record == nullptr || record->record == nullptr) return;
  if (!context_.feedback.HasLanguage()) return;
  host_.ClearListLevel();
  if (CSHLIBBackEndData::IsFolder(record->record)) {
    ShowFolderItem(item, record);
  } else if (!ShowDocumentItem(item, record)) {
    return;
  }
  context_.feedback.UpdateMenus(true, kRefresh | kProperties, true);
}

void BoxTree::ShowFolderItem(HTREEITEM item, SHLIB_TREE_ITEM* folder) {
  context_.feedback.UpdateMenus(true, kItemViewCommands, true);
  context_.selection.folder_name = CSHLIBBackEndData::FieldText(folder->record->name);
  context_.feedback.UpdateMenus(false, kPageViewCommands, true);
  context_.state.browser_level = kLevelFolder;
  // Only the direct parent is looked at; for a folder inside a folder, a negative index leaves the
  // current box as it is.
  const int parent_box = BoxIndexOf(tree_.GetItemData(tree_.GetParentItem(item)));
  if (parent_box >= 0) context_.state.current_box_index = parent_box;
  DeleteTreeChildren(item);
  context_.back_end.selection().box = static_cast<DWORD>(folder->box);
  // The selection may still hold another box's password after a jump across the tree; the one kept
  // for this box's top level is put back before the load.
  loader_.RestoreBoxPassword(folder->box, 0);
  // The borrowed collection may go with the cache entry the load replaces.
  folder->contents = nullptr;
  CSHLIBException error;
  if (loader_.LoadCollection(folder->box, folder->folder, &error)) {
    AddDocumentsToTree(folder, item);
    host_.LoadFolderContents(folder, false);
  } else {
    context_.feedback.ReportError(kFolderLoadFailedText, &error);
  }
  host_.UpdateSelectionStatus(0, 1);
}

// False when the document's record could not be fetched again: then no
// pages are shown.
bool BoxTree::ShowDocumentItem(HTREEITEM item, SHLIB_TREE_ITEM* document) {
  tree_.UpdateWindow();
  host_.PaintList();
  host_.SetListSingleSelection(false);
  context_.feedback.UpdateMenus(true, kItemViewCommands, false);
  context_.feedback.UpdateMenus(true, kPageViewCommands, true);
  context_.state.browser_level = kLevelPages;
  selection_marks_.document_level = true;
  BoxSelection& selection = context_.back_end.selection();
  // Reached from another box's item: the document's box and the password
  // it was opened with, not the other box's.
  selection.box = static_cast<DWORD>(document->box);
  // The password kept for the document's folder is tried first, then the one for the box's top
  // level.
  if (!loader_.RestoreBoxPassword(document->box, document->folder)) {
    loader_.RestoreBoxPassword(document->box, 0);
  }
  selection.document = static_cast<DWORD>(document->document);
  selection.folder = static_cast<DWORD>(document->folder);
  const bool ready = document->record->ready != 0;
  host_.NoteDocumentReady(ready);
  if (!ready && CSHLIBException::LastClassification() == 0) {
    context_.feedback.SetStatusMessage(kStatusErrorBitmap);
  }
  const SHLIB_TREE_ITEM* parent = RecordOf(tree_.GetItemData(tree_.GetParentItem(item)));
  context_.selection.folder_name = parent != nullptr && parent->record != nullptr
                                       ? CSHLIBBackEndData::FieldText(parent->record->name)
                                       : std::string();
  BOX_COLLECTION_ENTRY fresh{};
  CSHLIBException error;
  // The call is given no numbers, so the selection must already name the document. Failing ends
  // the method before any pages are loaded, and the caller then skips its menu update.
  if (context_.back_end.GetDocumentProperty(&error, &fresh) == 0) {
    context_.feedback.SetStatusPaneText("", 0);
    const std::string error_text = error.GetErrorText();
    std::string message = Text(kPropertyFailedText) + "\n" + error_text + "\n";
    if (!error.IsNonFatal()) message += Text(kCheckDeviceText);
    context_.feedback.BrowserMessageBox(message, kErrorCaption, MB_ICONERROR);
    return false;
  }
  // Compared as values: two formatted texts can agree (the same minute, a
  // date the locale cannot write) while the document changed.
  const bool changed = !SameSystemTime(document->record->modified, fresh.modified);
  host_.LoadDocumentPages(document, false, changed);
  context_.selection.document_name = CSHLIBBackEndData::FieldText(document->record->name);
  host_.UpdateSelectionStatus(0, 2);
  return true;
}

LRESULT BoxTree::OnItemexpanding(const NMTREEVIEW& change) {
  HTREEITEM item = change.itemNew.hItem;
  if ((change.action == TVE_COLLAPSE || change.action == TVE_EXPAND) &&
      item != tree_.GetSelectedItem()) {
    // SelectItem runs OnSelchanged before it returns, so the contents are read and a refused
    // password has set cancel_expand by the time it is tested below.
    tree_.SelectItem(item);
  }
  if (!selection_marks_.cancel_expand) return 0;
  selection_marks_.cancel_expand = false;
  return 4;
}

void BoxTree::OnItemexpanded(const NMTREEVIEW& change) {
  tree_.UpdateWindow();
  HTREEITEM item = change.itemNew.hItem;
  const UINT state = tree_.GetItemState(item, TVIS_EXPANDED);
  // Collapsed while another item is selected: the next selection change
  // is the collapse's, not a new visit to the box.
  if (state == TVIS_EXPANDEDONCE) marks_.skip_password_prompt = true;
  const ItemData data = tree_.GetItemData(item);
  UpdateFolderImage(state, data, item);
  if (KindOf(data) != ItemKind::kBox) return;
  // The first box expanded or collapsed only records the selected item; later ones are recorded
  // themselves and also selected, which changes nothing when they already are.
  if (marks_.last_box_item != nullptr) {
    marks_.last_box_item = item;
    tree_.SelectItem(item);
  } else {
    marks_.last_box_item = tree_.GetSelectedItem();
  }
}

bool BoxTree::ShowDeviceBoxes(HTREEITEM root, CSHLIBException& error) {
  if (LoadBoxesIntoTree(root, error) != 1) return false;
  ShowDeviceRoot(root);
  // The boxes must be in place first, since an item without children does not expand. A toggle
  // would close a root that is already open.
  tree_.Expand(root, TVE_TOGGLE);
  return true;
}

void BoxTree::OnClick() {
  context_.state.download_state = 0;
  if (tree_.GetSelectedItem() != nullptr) host_.ShowTreeSelection();
  selection_marks_.page_selection = false;
  context_.state.list_selection_active = false;
  // Setting the focus brings OnSetfocus and with it OnClick once more; that inner run finds the
  // focus on the tree and goes no deeper.
  if (CWnd::GetFocus() != &tree_) tree_.SetFocus();
  host_.DeselectListRows();
  host_.RefreshStatusPanes();
}

// The transfer question takes the focus away and gives it back: that is
// no click on the tree.
void BoxTree::OnSetfocus() {
  if (!host_.MessageBoxUp()) OnClick();
}

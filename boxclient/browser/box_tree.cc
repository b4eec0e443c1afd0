// The tree side's root with its pictures, the items a list row opens, and
// the device's box list: read from the back end, forgotten with the
// device, and whether a protected box still takes its password.

#include "boxclient/browser/box_tree.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/resources/boxlib_resources.h"
#include "platform/ui/gdi.h"

using namespace mfd::boxlib;  // NOLINT: the browser's ids

namespace {

constexpr UINT kReopenFailedText = 334;
constexpr int kTreeImageSide = 16;
// All eight low state bits are read because the callers compare the whole value for equality; one
// additional bit set makes the comparison fail.
constexpr UINT kAllTreeStates = 0xFF;

}  // namespace

BoxTree::BoxTree(CWnd& window, CTreeCtrl& tree, const BrowserContext& context, BoxTreeHost& host,
                 LoaderSession& loader, ListSelectionMarks& marks)
    : window_(window),
      tree_(tree),
      context_(context),
      host_(host),
      loader_(loader),
      selection_marks_(marks) {}

HTREEITEM BoxTree::CreateRoot() {
  // The tree lets go of the old list first, since the next assignment destroys it while the
  // control would still hold its handle.
  tree_.SetImageList(nullptr, TVSIL_NORMAL);
  images_ = std::make_unique<CImageList>();
  CBitmap device;
  // Add answers the index of the new picture, or -1 on failure. In this fresh list the device gets
  // index 0, the one InsertItem names below for both the plain and the selected image.
  if (!images_->Create(kTreeImageSide, kTreeImageSide, ILC_COLOR32 | ILC_MASK, 1, 1) ||
      !device.LoadBitmap(kDeviceTreeBitmap) || images_->Add(&device, kImageMask) < 0) {
    images_.reset();
    return nullptr;
  }
  tree_.SetImageList(images_.get(), TVSIL_NORMAL);
  const DeviceListTexts& device_texts = context_.state.device;
  const std::string& text =
      device_texts.device_name.empty() ? device_texts.device_address : device_texts.device_name;
  HTREEITEM root = tree_.InsertItem(text, 0, 0, TVI_ROOT);
  if (root == nullptr) return nullptr;
  // The data is set before the selection, because selecting notifies at once and a handler may
  // read it.
  tree_.SetItemData(root, RootItemData());
  tree_.SelectItem(root);
  return root;
}

void BoxTree::FreeImageList() {
  tree_.SetImageList(nullptr, TVSIL_NORMAL);
  images_.reset();
}

ItemData BoxTree::SelectedData() const {
  HTREEITEM item = tree_.GetSelectedItem();
  return item != nullptr ? tree_.GetItemData(item) : 0;
}

// The selected item is opened first; the mark is set after, since the
// opening may change the selection and clear it.
void BoxTree::SelectChildRecord(const SHLIB_TREE_ITEM& wanted, bool by_folder,
                                bool retry_password) {
  HTREEITEM parent = tree_.GetSelectedItem();
  if (parent == nullptr) return;
  HTREEITEM child = tree_.GetChildItem(parent);
  for (; child != nullptr; child = tree_.GetNextSiblingItem(child)) {
    const SHLIB_TREE_ITEM* item = RecordOf(tree_.GetItemData(child));
    // Example: children with document 0 in folders 2 and 3, wanted document 0 in folder 3. With
    // by_folder the second matches; without it the first one ends the search.
    if (item != nullptr && item->document == wanted.document &&
        (!by_folder || item->folder == wanted.folder)) {
      break;
    }
  }
  // No match leaves the tree unexpanded and the password mark unset.
  if (child == nullptr) return;
  // An item already open and selected is not toggled shut.
  if (tree_.GetItemState(parent, kAllTreeStates) != tree_navigation::kOpenSelected) {
    tree_.Expand(parent, TVE_TOGGLE);
  }
  if (retry_password) selection_marks_.password_retry = true;
  tree_.SelectItem(child);
}

void BoxTree::SelectBoxUnderRoot(ItemData box) {
  HTREEITEM root = tree_.GetRootItem();
  if (root == nullptr) return;
  if (tree_.GetItemState(root, kAllTreeStates) == tree_navigation::kCollapsedSelected) {
    tree_.Expand(root, TVE_EXPAND);
  }
  for (HTREEITEM child = tree_.GetChildItem(root); child != nullptr;
       child = tree_.GetNextSiblingItem(child)) {
    if (tree_.GetItemData(child) == box) {
      tree_.SelectItem(child);
      return;
    }
  }
}

int BoxTree::LoadBoxList(CSHLIBException* error) {
  DWORD count = 0;
  BoxBlock<BOX_RECORD> records;
  // The answer goes into locals first, so a failed read leaves the members as they were; a caller
  // that must not see the earlier list has to forget it beforehand.
  BOX_RECORD* boxes = context_.back_end.GetBoxList(&count, &records, error);
  if (boxes == nullptr) return 0;
  // Block, pointer and count change together, as boxes_ points into the block. Pointers from
  // box_record and spans from BoxList end with the old block.
  box_block_ = std::move(records);
  boxes_ = boxes;
  box_count_ = static_cast<int>(count);
  return 1;
}

void BoxTree::ForgetBoxList() {
  box_block_.reset();
  boxes_ = nullptr;
  box_count_ = 0;
}

std::span<const BOX_RECORD> BoxTree::BoxList() const {
  return {boxes_, boxes_ != nullptr ? static_cast<std::size_t>(box_count_) : 0};
}

void BoxTree::DeleteAllItems() {
  // Deleting the selected item makes the control move its selection and notify during the call;
  // the flag marks those changes as the rebuild's.
  rebuilding_ = true;
  // The children go through DeleteTreeChildren because the control's own deletion would not free
  // their records.
  if (HTREEITEM root = tree_.GetRootItem()) DeleteTreeChildren(root);
  tree_.DeleteAllItems();
  rebuilding_ = false;
}

void BoxTree::ForgetBoxes() {
  ForgetBoxList();
  // Both marks go with the list, as an item handle kept past its item could match a later one by
  // chance.
  marks_.last_box_item = nullptr;
  marks_.last_tree_item = nullptr;
}

// The device may have changed a protected box's password since the user
// gave it.
bool BoxTree::BoxStillOpens(HTREEITEM item, const SHLIB_TREE_ITEM* record) {
  if (record == nullptr || record->record == nullptr ||
      CSHLIBBackEndData::IsFolder(record->record)) {
    return true;
  }
  const BOX_RECORD* box = box_record(BoxIndexOf(BoxOfTreeItem(item)));
  if (box == nullptr || box->protection != 1) return true;
  CSHLIBException error;
  const BoxSelection& selection = context_.back_end.selection();
  // The device itself judges the password, through a property request for the box. Any answer but
  // 1 counts as a refusal and is reported, whatever its cause.
  if (context_.back_end.GetBoxProperty(box->number, selection.password.c_str(), &error) == 1)
    return true;
  context_.feedback.ReportError(kReopenFailedText, &error);
  return false;
}

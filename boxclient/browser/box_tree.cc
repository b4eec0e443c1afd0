// The tree side's device box list: read from the back end, forgotten with
// the device, and whether a protected box still takes its password.

#include "boxclient/browser/box_tree.h"

#include <cstddef>
#include <utility>

#include "boxclient/browser/item_data.h"

namespace {

constexpr UINT kReopenFailedText = 334;

}  // namespace

BoxTree::BoxTree(CWnd& window, CTreeCtrl& tree, int mode, BrowserFeedback& feedback,
                 BoxTreeHost& host, LoaderSession& loader, ListSelectionMarks& marks,
                 CSHLIBBackEndData& back_end, SHLIBBrowserState& state,
                 SHLIBSelectionState& selection)
    : window_(window),
      tree_(tree),
      mode_(mode),
      feedback_(feedback),
      host_(host),
      loader_(loader),
      selection_marks_(marks),
      back_end_(back_end),
      state_(state),
      selection_(selection) {}

int BoxTree::LoadBoxList(CSHLIBException* error) {
  DWORD count = 0;
  BoxBlock<BOX_RECORD> records;
  BOX_RECORD* boxes = back_end_.GetBoxList(&count, &records, error);
  if (boxes == nullptr) return 0;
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
  rebuilding_ = true;
  if (HTREEITEM root = tree_.GetRootItem()) DeleteTreeChildren(root);
  tree_.DeleteAllItems();
  rebuilding_ = false;
}

void BoxTree::ForgetBoxes() {
  ForgetBoxList();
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
  const BoxSelection& selection = back_end_.selection();
  if (back_end_.GetBoxProperty(box->number, selection.password.c_str(), &error) == 1) return true;
  feedback_.ReportError(kReopenFailedText, &error);
  return false;
}

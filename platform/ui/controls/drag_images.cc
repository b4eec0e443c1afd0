// Drag pictures: the image lists a drag shows (list and tree views make
// them of a row) and the one drag under way in the process.

#include <algorithm>
#include <mutex>

#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"

namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr int kIconSize = 16;

// The mutex guards the picture; an empty optional means that no drag is under way.
struct DragSlot {
  std::mutex mutex;
  std::optional<mfd::ui::DragPicture> picture;
};

DragSlot& Slot() {
  static DragSlot slot;
  return slot;
}

// Runs `change` on the drag under way; FALSE when there is none.
template <typename Change>
BOOL ChangeDrag(Change change) {
  // `change` runs with the lock held, so it must not call anything that locks the slot again:
  // std::mutex is not recursive.
  DragSlot& slot = Slot();
  std::lock_guard lock(slot.mutex);
  if (!slot.picture) return FALSE;
  change(*slot.picture);
  return TRUE;
}

// A one-picture list of `width` x kIconSize white pixels with image `icon`
// of `icons` (when there is one) at its left edge.
CImageList* RowPicture(int width, const CImageList* icons, int icon) {
  // An empty or inverted row still gives a picture one pixel wide.
  width = std::max(width, 1);
  Bitmap picture{width, kIconSize,
                 std::vector<std::uint32_t>(static_cast<std::size_t>(width) * kIconSize, kWhite)};
  if (icons != nullptr && icon >= 0 && icon < icons->GetImageCount()) {
    int cx = 0, cy = 0;
    icons->GetSize(&cx, &cy);
    const auto& pixels = icons->images()[static_cast<std::size_t>(icon)];
    for (int y = 0; y < std::min(cy, kIconSize); ++y) {
      for (int x = 0; x < std::min(cx, width); ++x) {
        // The source row is cx pixels long and the target row `width`, so each index uses its own.
        // Parts of an icon beyond the picture are cut off.
        const std::uint32_t p = pixels[static_cast<std::size_t>(y * cx + x)];
        // Pixels in the mask colour are skipped, leaving white there.
        if (p != icons->mask()) picture.pixels[static_cast<std::size_t>(y * width + x)] = p;
      }
    }
  }
  // The caller owns the returned list. The image count is set before Replace so that index 0
  // exists.
  auto* list = new CImageList;
  list->Create(width, kIconSize, ILC_COLOR32 | ILC_MASK, 1, 0);
  list->SetImageCount(1);
  list->Replace(0, picture);
  return list;
}

}  // namespace

// A bad index leaves a drag already under way as it was; a good one replaces it. The picture is
// filled in before locking, so the lock covers only the move.
BOOL CImageList::BeginDrag(int image, POINT hot_spot) {
  if (image < 0 || image >= GetImageCount()) return FALSE;
  mfd::ui::DragPicture picture;
  picture.width = cx_;
  picture.height = cy_;
  picture.pixels = images_[static_cast<std::size_t>(image)];
  picture.mask = mask_;
  picture.hot_spot = hot_spot;
  DragSlot& slot = Slot();
  std::lock_guard lock(slot.mutex);
  slot.picture = std::move(picture);
  return TRUE;
}

BOOL CImageList::DragEnter(CWnd* lock, POINT point) {
  return ChangeDrag([&](mfd::ui::DragPicture& p) {
    p.lock = lock == nullptr ? nullptr : lock->m_hWnd;
    p.position = point;
    p.entered = true;
    p.shown = true;
  });
}

BOOL CImageList::DragMove(POINT point) {
  return ChangeDrag([&](mfd::ui::DragPicture& p) { p.position = point; });
}

// Keeps the picture and its position, so a later DragEnter can show it again; only EndDrag drops
// it.
BOOL CImageList::DragLeave(CWnd*) {
  return ChangeDrag([](mfd::ui::DragPicture& p) {
    p.entered = false;
    p.shown = false;
  });
}

BOOL CImageList::DragShowNolock(BOOL show) {
  // Showing takes effect only between DragEnter and DragLeave; hiding works at any time.
  return ChangeDrag([&](mfd::ui::DragPicture& p) { p.shown = p.entered && show != FALSE; });
}

void CImageList::EndDrag() {
  DragSlot& slot = Slot();
  std::lock_guard lock(slot.mutex);
  slot.picture.reset();
}

namespace mfd::ui {

// Returns a copy made under the lock, so the reader needs no lock of its own.
std::optional<DragPicture> CurrentDragPicture() {
  DragSlot& slot = Slot();
  std::lock_guard lock(slot.mutex);
  return slot.picture;
}

}  // namespace mfd::ui

// Gives null when the row has no rectangle. `up_left` receives the row's corner in the coordinates
// of GetItemRect.
CImageList* CListCtrl::CreateDragImage(int index, POINT* up_left) {
  RECT row{};
  if (!GetItemRect(index, &row, LVIR_BOUNDS)) return nullptr;
  LVITEM item;
  item.mask = LVIF_IMAGE;
  item.iItem = index;
  GetItem(&item);
  if (up_left != nullptr) *up_left = POINT{row.left, row.top};
  return RowPicture(static_cast<int>(row.right - row.left), GetImageList(LVSIL_SMALL), item.iImage);
}

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM item) {
  RECT label{};
  if (!GetItemRect(item, &label, TRUE)) return nullptr;
  const CImageList* icons = GetImageList(TVSIL_NORMAL);
  int image = -1, selected_image = -1;
  GetItemImage(item, image, selected_image);
  // The icon is taken to sit just left of the label: a label from 40 to 100 gives a picture from
  // 24, 76 pixels wide. Without icons the picture covers the label's width only.
  const LONG left = icons != nullptr ? std::max<LONG>(0, label.left - kIconSize) : label.left;
  return RowPicture(static_cast<int>(label.right - left), icons, icons != nullptr ? image : -1);
}

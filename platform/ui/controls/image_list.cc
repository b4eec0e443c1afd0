// Image lists and bitmaps.

#include "platform/ui/controls/image_list.h"

#include "platform/ui/internal/gdi_table.h"

// Keeps bitmaps and image lists as plain pixel arrays and copies pixels between them. A bitmap
// makes its GDI handle only when asked, and the steps that replace its pixels drop that handle
// first, so it cannot show old ones. Image lists cut strips, icons and single bitmaps into arrays
// of cx_ by cy_ pixels, stored row by row, and Draw copies one onto a device context's surface. A
// list has to be created before images are added, since Add refuses one whose m_hImageList is
// null.
CBitmap::~CBitmap() { ForgetHandle(); }

CBitmap& CBitmap::operator=(const CBitmap& other) {
  // Without this test, assigning a bitmap to itself would delete a handle that may still be in
  // use.
  if (this != &other) {
    ForgetHandle();
    bitmap_ = other.bitmap_;
  }
  return *this;
}

CBitmap::operator HBITMAP() const {
  if (!loaded()) return nullptr;
  // Cached, so repeated conversions answer the same handle. This object deletes it; callers must
  // not.
  if (handle_ == nullptr) handle_ = mfd::ui::CreateBitmapFromPixels(bitmap_);
  return handle_;
}

void CBitmap::ForgetHandle() {
  // The `::` matters: the member DeleteObject calls this method, so an unqualified call would not
  // reach the GDI function.
  if (handle_ != nullptr) ::DeleteObject(handle_);
  handle_ = nullptr;
}

BOOL CBitmap::LoadBitmap(UINT id, HMODULE module) {
  // Loaded into a local first, so a missing resource leaves the present pixels and handle as they
  // were.
  auto loaded_bitmap = LoadBitmapResource(id, module);
  if (!loaded_bitmap) return FALSE;
  ForgetHandle();
  bitmap_ = std::move(*loaded_bitmap);
  return TRUE;
}

BOOL CBitmap::CreateBitmap(int width, int height) {
  if (width <= 0 || height <= 0) return FALSE;
  ForgetHandle();
  bitmap_.width = width;
  bitmap_.height = height;
  // Widened before multiplying, as 50000 by 50000 would not fit an int. The zero pixels are black.
  bitmap_.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  return TRUE;
}

BOOL CBitmap::DeleteObject() {
  ForgetHandle();
  bitmap_ = Bitmap{};
  return TRUE;
}

BOOL CImageList::Create(int cx, int cy, UINT, int, int) {
  if (cx <= 0 || cy <= 0) return FALSE;
  cx_ = cx;
  cy_ = cy;
  images_.clear();
  // The list's own address serves as a non-null mark that it has been created.
  m_hImageList = this;
  return TRUE;
}

BOOL CImageList::Create(UINT bitmap_id, int cx, int grow, COLORREF mask) {
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(bitmap_id) || bitmap.width() < cx) return FALSE;
  if (!Create(cx, bitmap.height(), ILC_MASK, 0, grow)) return FALSE;
  return Add(&bitmap, mask) >= 0 ? TRUE : FALSE;
}

BOOL CImageList::DeleteImageList() {
  images_.clear();
  m_hImageList = nullptr;
  return TRUE;
}

int CImageList::Add(const CBitmap* bitmap, COLORREF mask) {
  if (m_hImageList == nullptr || bitmap == nullptr || !bitmap->loaded() ||
      bitmap->height() != cy_ || bitmap->width() < cx_) {
    return -1;
  }
  mask_ = mask;
  int first = GetImageCount();
  const Bitmap& b = bitmap->bitmap();
  // Only whole images are taken: a strip 70 wide with cx_ 16 gives images at 0, 16, 32 and 48, and
  // the last 6 columns are left out.
  for (int x0 = 0; x0 + cx_ <= b.width; x0 += cx_) {
    std::vector<std::uint32_t> image;
    image.reserve(static_cast<std::size_t>(cx_) * static_cast<std::size_t>(cy_));
    for (int y = 0; y < cy_; ++y) {
      for (int x = x0; x < x0 + cx_; ++x) {
        image.push_back(b.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width) +
                                 static_cast<std::size_t>(x)]);
      }
    }
    images_.push_back(std::move(image));
  }
  return first;
}

int CImageList::Add(const CBitmap* bitmap, const CBitmap*) { return Add(bitmap, CLR_NONE); }

int CImageList::Add(HICON icon) {
  if (m_hImageList == nullptr) return -1;
  std::vector<std::uint32_t> image = mfd::ui::internal::IconImage(icon, cx_, cy_);
  if (image.empty()) return -1;
  images_.push_back(std::move(image));
  return GetImageCount() - 1;
}

BOOL CImageList::Remove(int index) {
  // Index -1 empties the list. Any other removal moves the later images down by one, so indexes
  // held elsewhere shift.
  if (index == -1) {
    images_.clear();
    return TRUE;
  }
  if (index < 0 || index >= GetImageCount()) return FALSE;
  images_.erase(images_.begin() + index);
  return TRUE;
}

BOOL CImageList::SetImageCount(UINT count) {
  images_.resize(count, std::vector<std::uint32_t>(static_cast<std::size_t>(cx_) * static_cast<std::size_t>(cy_), 0));
  return TRUE;
}

BOOL CImageList::Replace(int index, const CBitmap* bitmap, const CBitmap*) {
  if (bitmap == nullptr || !bitmap->loaded()) return FALSE;
  return Replace(index, bitmap->bitmap());
}

BOOL CImageList::Replace(int index, const Bitmap& b) {
  // The pixel count is checked against the bitmap's stated size, so the row copies below stay
  // inside `b.pixels`.
  if (index < 0 || index >= GetImageCount() || b.width < cx_ || b.height < cy_ ||
      b.pixels.size() < static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height)) {
    return FALSE;
  }
  std::vector<std::uint32_t> image;
  image.reserve(static_cast<std::size_t>(cx_) * static_cast<std::size_t>(cy_));
  for (int y = 0; y < cy_; ++y) {
    // Rows are stepped by the bitmap's width, not the list's: with width 20 and cx_ 16, row 2
    // copies pixels 40 to 55.
    const auto row = static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width);
    image.insert(image.end(), b.pixels.begin() + static_cast<std::ptrdiff_t>(row),
                 b.pixels.begin() + static_cast<std::ptrdiff_t>(row + static_cast<std::size_t>(cx_)));
  }
  images_[static_cast<std::size_t>(index)] = std::move(image);
  return TRUE;
}

BOOL CImageList::Draw(HDC dc, int index, POINT point, UINT) const {
  if (index < 0 || index >= GetImageCount()) return FALSE;
  // Held until return, because `target` and `surface` point at objects of the GDI table.
  auto lock = mfd::ui::internal::LockGdi();
  auto* target = mfd::ui::internal::Find<mfd::ui::internal::DcObject>(dc);
  if (target == nullptr) return FALSE;
  mfd::ui::internal::PixelSurface* surface = target->surface.get();
  // A known DC without a surface has nothing to draw on, which counts as success.
  if (surface == nullptr) return TRUE;
  const std::vector<std::uint32_t>& image = images_[static_cast<std::size_t>(index)];
  const bool masked = mask_ != CLR_NONE;
  const std::uint32_t transparent = mfd::ui::internal::ToRgb(mask_);
  for (int row = 0; row < cy_; ++row) {
    for (int column = 0; column < cx_; ++column) {
      const std::uint32_t stored =
          image[static_cast<std::size_t>(row) * static_cast<std::size_t>(cx_) + static_cast<std::size_t>(column)];
      // The mask colour is compared without the top byte, the icon mark with it. That keeps opaque
      // black, 0x000000, apart from kTransparentImagePixel.
      const std::uint32_t pixel = stored & 0xFFFFFF;
      // Added in 64 bits, so a point near the int limit is clipped below rather than overflowing.
      const std::int64_t x = std::int64_t{point.x} + column, y = std::int64_t{point.y} + row;
      if ((masked && pixel == transparent) || stored == kTransparentImagePixel || x < 0 || y < 0 || x >= surface->width() || y >= surface->height()) {
        continue;
      }
      surface->Set(static_cast<int>(x), static_cast<int>(y), pixel);
    }
  }
  return TRUE;
}

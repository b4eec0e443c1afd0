// Image lists and bitmaps, in place of the framework's CImageList and
// CBitmap. Images are kept as pixels (0x00RRGGBB) from bitmap resources, so
// a list can be counted and compared; Draw puts one onto a device context,
// and views showing a list leave its drawing to the rendering backend.
// A strip bitmap added to a list of width W gives bitmap width / W images.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_types.h"

inline constexpr UINT ILC_MASK = 0x0001;
inline constexpr UINT ILC_COLOR = 0x0000;
inline constexpr UINT ILC_COLOR4 = 0x0004;
inline constexpr UINT ILC_COLOR8 = 0x0008;
inline constexpr UINT ILC_COLOR24 = 0x0018;
inline constexpr UINT ILC_COLOR32 = 0x0020;
inline constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
// An image's pixel that shows what lies behind (an icon's transparent part).
inline constexpr std::uint32_t kTransparentImagePixel = 0xFF000000;

// Draw styles.
inline constexpr UINT ILD_NORMAL = 0x0000;
inline constexpr UINT ILD_TRANSPARENT = 0x0001;

class CWnd;

// A bitmap's pixels, and as a GDI bitmap (gdi.h) whose handle goes
// wherever an HBITMAP is taken (a static's or a status pane's picture,
// SelectObject): made of the pixels on first use, it lives until the object
// loads or makes other pixels, is deleted, or goes. A copy has the pixels
// and a handle of its own.
class CBitmap {
 public:
  CBitmap() = default;
  ~CBitmap();
  CBitmap(const CBitmap& other) : bitmap_(other.bitmap_) {}
  CBitmap& operator=(const CBitmap& other);

  // FALSE when there is no such bitmap resource.
  BOOL LoadBitmap(UINT id, HMODULE module = nullptr);
  BOOL CreateBitmap(int width, int height);
  BOOL DeleteObject();
  int width() const { return bitmap_.width; }
  int height() const { return bitmap_.height; }
  const Bitmap& bitmap() const { return bitmap_; }
  bool loaded() const { return bitmap_.width > 0; }
  // Null while nothing is loaded.
  operator HBITMAP() const;  // NOLINT: as the framework's CBitmap converts

 private:
  void ForgetHandle();

  Bitmap bitmap_;
  mutable HBITMAP handle_ = nullptr;
};

class CImageList {
 public:
  CImageList() = default;
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  // From a strip bitmap resource; `cx` is one image's width. FALSE when the
  // bitmap is missing or narrower than one image.
  BOOL Create(UINT bitmap_id, int cx, int grow, COLORREF mask);
  BOOL DeleteImageList();
  // Answers the index of the first image added, or -1 when the bitmap is
  // missing or its height differs from the list's.
  int Add(const CBitmap* bitmap, COLORREF mask);
  int Add(const CBitmap* bitmap, const CBitmap* mask_bitmap);
  // The icon fitted to the list's size, its transparent part kept.
  int Add(HICON icon);
  BOOL Remove(int index);
  // Replaces image `index` with the top-left image-sized part of `bitmap`;
  // FALSE (the list unchanged) for an index out of range or a bitmap smaller
  // than one image. The mask bitmap is not used (the list's mask colour is).
  // A view showing the list shows the new image when it next shows the row
  // (SetItem, RedrawItems).
  BOOL Replace(int index, const CBitmap* bitmap, const CBitmap* mask);
  BOOL Replace(int index, const Bitmap& pixels);
  int GetImageCount() const { return static_cast<int>(images_.size()); }
  BOOL SetImageCount(UINT count);
  void GetSize(int* cx, int* cy) const { *cx = cx_; *cy = cy_; }
  // Draws image `index` with its top left at `point` of `dc`, clipped to
  // the DC's surface. A list added with a mask colour has no background
  // colour of its own, so both styles leave the DC's pixels where the image
  // has the mask colour; a list without one draws every pixel but an
  // icon's transparent ones. FALSE for an
  // index out of range or an unknown DC.
  BOOL Draw(HDC dc, int index, POINT point, UINT style) const;
  COLORREF mask() const { return mask_; }
  // The images' pixels (for a rendering backend), in index order.
  const std::vector<std::vector<std::uint32_t>>& images() const { return images_; }
  HANDLE m_hImageList = nullptr;

  // Drag pictures (ImageList_BeginDrag and its kin), one drag at a time in
  // the process as on one screen. BeginDrag copies image `image` with its
  // hot spot (the point of the image that follows the pointer) and replaces
  // any drag under way; FALSE for an image out of range. DragEnter shows it
  // at a point of `lock`'s client area (null: of the screen), DragMove moves
  // it, DragShowNolock hides or shows it, DragLeave hides it, EndDrag ends
  // the drag. Without a drag under way they answer FALSE. The model keeps
  // the picture and where it is (mfd::ui::CurrentDragPicture); the
  // rendering backend does not draw it.
  BOOL BeginDrag(int image, POINT hot_spot);
  static BOOL DragEnter(CWnd* lock, POINT point);
  static BOOL DragMove(POINT point);
  static BOOL DragLeave(CWnd* lock);
  static BOOL DragShowNolock(BOOL show);
  static void EndDrag();

 private:
  int cx_ = 0;
  int cy_ = 0;
  COLORREF mask_ = CLR_NONE;
  std::vector<std::vector<std::uint32_t>> images_;
};

namespace mfd::ui {

// The drag picture under way (CImageList::BeginDrag), as a backend or a
// test reads it.
struct DragPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row
  COLORREF mask = CLR_NONE;
  POINT hot_spot{};
  HWND lock = nullptr;  // DragEnter's window; null: the screen
  POINT position{};     // the last DragEnter or DragMove point
  bool entered = false;  // between DragEnter and DragLeave
  bool shown = false;    // entered and not hidden by DragShowNolock
};
std::optional<DragPicture> CurrentDragPicture();

}  // namespace mfd::ui

// The transparent draw of bitmaps with one key colour, on the GDI calls of
// gdi.h, so that its colour rules are the ones every other blit follows.

#include "platform/ui/gdi.h"

namespace mfd::ui {
namespace {

// A memory DC compatible with `like` holding `bitmap` while it lives.
class SelectedBitmap {
 public:
  SelectedBitmap(HDC like, HBITMAP bitmap) : dc_(CreateCompatibleDC(like)) {
    if (dc_ != nullptr) old_ = SelectObject(dc_, bitmap);
  }
  ~SelectedBitmap() {
    if (dc_ == nullptr) return;
    if (old_ != nullptr) SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  SelectedBitmap(const SelectedBitmap&) = delete;
  SelectedBitmap& operator=(const SelectedBitmap&) = delete;

  bool ok() const { return dc_ != nullptr && old_ != nullptr; }
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

// A bitmap deleted with its owner.
struct OwnedBitmap {
  explicit OwnedBitmap(HBITMAP b) : bitmap(b) {}
  ~OwnedBitmap() {
    if (bitmap != nullptr) DeleteObject(bitmap);
  }
  OwnedBitmap(const OwnedBitmap&) = delete;
  OwnedBitmap& operator=(const OwnedBitmap&) = delete;
  HBITMAP bitmap;
};

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

}  // namespace

BOOL DrawTransparentBitmap(HDC dest, int x, int y, HBITMAP bitmap, COLORREF key) {
  BITMAP info{};
  if (dest == nullptr || GetObject(bitmap, sizeof info, &info) == 0) return FALSE;
  const int w = info.bmWidth;
  const int h = info.bmHeight;
  SelectedBitmap image(dest, bitmap);
  if (!image.ok()) return FALSE;
  // The mask: 1 where the image has the key, 0 elsewhere.
  OwnedBitmap mask(CreateBitmap(w, h, 1, 1, nullptr));
  SelectedBitmap mask_dc(dest, mask.bitmap);
  // The copy of the image with the key blacked out; the caller's bitmap
  // stays as it is.
  OwnedBitmap cut(CreateBitmap(w, h, 1, 32, nullptr));
  SelectedBitmap cut_dc(dest, cut.bitmap);
  if (!mask_dc.ok() || !cut_dc.ok()) return FALSE;

  const COLORREF image_back = SetBkColor(image.dc(), key);
  BitBlt(mask_dc.dc(), 0, 0, w, h, image.dc(), 0, 0, SRCCOPY);
  SetBkColor(image.dc(), image_back);

  BitBlt(cut_dc.dc(), 0, 0, w, h, image.dc(), 0, 0, SRCCOPY);
  SetBkColor(cut_dc.dc(), kBlack);    // key pixels (1) go black
  SetTextColor(cut_dc.dc(), kWhite);  // the others (0) are kept
  BitBlt(cut_dc.dc(), 0, 0, w, h, mask_dc.dc(), 0, 0, SRCAND);

  const COLORREF old_back = SetBkColor(dest, kWhite);  // under the key: kept
  const COLORREF old_text = SetTextColor(dest, kBlack);  // under the image: cleared
  BitBlt(dest, x, y, w, h, mask_dc.dc(), 0, 0, SRCAND);
  BitBlt(dest, x, y, w, h, cut_dc.dc(), 0, 0, SRCPAINT);
  SetBkColor(dest, old_back);
  SetTextColor(dest, old_text);
  return TRUE;
}

}  // namespace mfd::ui

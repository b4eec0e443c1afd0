// DIB sections, bitmaps from DIBs and StretchDIBits.

#include <cstring>

#include "platform/ui/gdi.h"
#include "platform/ui/internal/gdi_table.h"

namespace {

using mfd::ui::internal::BitmapObject;
using mfd::ui::internal::DcObject;
using mfd::ui::internal::Find;
using mfd::ui::internal::LockGdi;
using mfd::ui::internal::PixelSurface;

// The header and colour table (or masks) of a BITMAPINFO as a view sized
// by its own header, which the caller vouches for as Windows' callers do.
std::span<const std::uint8_t> InfoBytes(const BITMAPINFO* info) {
  // The length is worked out from the header alone. A 40-byte header with 4 bits per pixel and
  // biClrUsed 0 gives 40 + 4 * 16 = 104 bytes.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(info);
  DWORD size = info->bmiHeader.biSize;
  // The core header's colour entries take 3 bytes, not 4: at 8 bits the view is 12 + 256 * 3 = 780
  // bytes.
  if (size == sizeof(BITMAPCOREHEADER)) {
    const auto* core = reinterpret_cast<const BITMAPCOREHEADER*>(info);
    std::size_t colors = core->bcBitCount <= 8 ? std::size_t{1} << core->bcBitCount : 0;
    return {bytes, size + colors * 3};
  }
  // With a size outside the known headers, the view covers just the 4-byte size field, so no later
  // field is read on the strength of it.
  if (size < sizeof(BITMAPINFOHEADER) || size > sizeof(BITMAPV5HEADER)) return {bytes, 4};
  const BITMAPINFOHEADER& h = info->bmiHeader;
  std::size_t extra = 0;
  if (h.biBitCount <= 8) {
    std::size_t most = std::size_t{1} << h.biBitCount;
    // A count of 0 means a full table, and a count above the full table is cut to it: 300 at 8
    // bits becomes 256.
    extra = 4 * (h.biClrUsed == 0 || h.biClrUsed > most ? most : h.biClrUsed);
  } else if (h.biCompression == BI_BITFIELDS && size == sizeof(BITMAPINFOHEADER)) {
    // Three 4-byte colour masks follow a plain header; the larger headers hold them within their
    // own size.
    extra = 12;
  }
  return {bytes, size + extra};
}

mfd::Result<mfd::dib::DibFormat> InfoFormat(const BITMAPINFO* info, UINT usage) {
  if (info == nullptr || usage != DIB_RGB_COLORS) {
    return mfd::MakeError(mfd::ErrorKind::kInvalidArgument, "no header or palette colours");
  }
  return mfd::dib::ParseDibInfo(InfoBytes(info));
}

std::unique_ptr<PixelSurface> SurfaceOf(const mfd::dib::DibFormat& format, const void* bits) {
  auto surface = std::make_unique<PixelSurface>(format);
  // `bits` must hold at least image_size bytes; the surface keeps its own copy, so the caller's
  // buffer is not needed afterwards.
  std::memcpy(surface->bits(), bits, format.image_size);
  return surface;
}

}  // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
  // Cleared first, so a caller sees null on each failing return below.
  if (bits != nullptr) *bits = nullptr;
  auto format = InfoFormat(info, usage);
  if (!format || section != nullptr) return nullptr;
  auto lock = LockGdi();
  HBITMAP handle = mfd::ui::internal::AddBitmap(std::move(*format), true);
  // The pointer leads into the surface's own memory, so what the caller writes there changes the
  // bitmap directly.
  if (bits != nullptr) *bits = Find<BitmapObject>(handle)->surface->bits();
  return handle;
}

HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  if (header == nullptr) return nullptr;
  // A negative height marks a top-down DIB; only its magnitude sizes the bitmap.
  LONG height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  if (header->biWidth <= 0 || height == 0 || header->biWidth > 32767 || height > 32767) {
    return nullptr;
  }
  auto lock = LockGdi();
  // `header` gives only the size here. The pixels are described by `info`, and Set and Get carry
  // them over to the screen format.
  HBITMAP handle = mfd::ui::internal::AddBitmap(
      mfd::ui::internal::ScreenFormat(header->biWidth, height), false);
  if ((init & CBM_INIT) == 0 || bits == nullptr) return handle;
  auto format = InfoFormat(info, usage);
  if (!format) {
    // The bitmap is already in the table at this point, so it has to be taken out again before
    // failing.
    mfd::ui::internal::RemoveObject(handle);
    return nullptr;
  }
  auto source = SurfaceOf(*format, bits);
  auto* target = Find<BitmapObject>(handle)->surface.get();
  // Copies the overlap without scaling: a 100x50 target and an 80x60 source share 80 columns and
  // 50 rows.
  for (int y = 0; y < std::min(target->height(), source->height()); ++y) {
    for (int x = 0; x < std::min(target->width(), source->width()); ++x) {
      target->Set(x, y, source->Get(x, y));
    }
  }
  return handle;
}

int StretchDIBits(HDC handle, int x, int y, int width, int height, int src_x, int src_y,
                  int src_width, int src_height, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop) {
  auto format = InfoFormat(info, usage);
  if (!format || bits == nullptr) return 0;
  auto source = SurfaceOf(*format, bits);
  auto lock = LockGdi();
  DcObject* dc = Find<DcObject>(handle);
  if (dc == nullptr) return 0;
  // A bottom-up DIB counts source rows from its bottom.
  if (!format->top_down) src_y = format->height - src_y - src_height;
  mfd::ui::internal::StretchSurface(*dc, x, y, width, height, source.get(), false, dc->bk_color,
                                    src_x, src_y, src_width, src_height, rop);
  return height < 0 ? -height : height;
}

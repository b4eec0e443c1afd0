// Page bitmaps written as .bmp files and drawn as framed thumbnails.

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <span>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/dib_file.h"
#include "platform/dib/dib.h"
#include "platform/win32/contained_files.h"
#include "platform/win32/private_file.h"

namespace {

constexpr DWORD kOpenFailed = 110;


// A new file at `path` in place of whatever lies at its name: a link there
// is removed, never followed, and the file is made with O_EXCL|O_NOFOLLOW
// relative to its folder (the browser's, reached through its descriptor).
mfd::Result<mfd::win32::UniqueFd> ReplaceFile(const std::string& path) {
  const std::filesystem::path target(path);
  const std::string folder = target.parent_path().string();
  const std::string name = target.filename().string();
  (void)mfd::win32::RemoveContainedFile(folder, name);
  return mfd::win32::CreateContainedFile(folder, name);
}

// Writes the file header and `block` to `path`; false when the file
// cannot be made or written.
bool WriteBitmapFile(const char* path, std::span<const std::uint8_t> block,
                     std::size_t pixel_offset) {
  auto file = ReplaceFile(path);
  if (!file) return false;
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;  // "BM"
  header.bfSize = static_cast<DWORD>(block.size() + sizeof header);
  header.bfOffBits = static_cast<DWORD>(sizeof header + pixel_offset);
  return mfd::win32::WriteAll(*file, std::string_view(reinterpret_cast<const char*>(&header),
                                                     sizeof header)) &&
         mfd::win32::WriteAll(*file, std::string_view(reinterpret_cast<const char*>(block.data()),
                                                     block.size()));
}

// Releases what a thumbnail drawing made, whatever step it stopped at.
struct DrawingObjects {
  HDC dc = nullptr;
  HGDIOBJ old_bitmap = nullptr;
  HPEN pen = nullptr;
  HGDIOBJ old_pen = nullptr;
  HBITMAP bitmap = nullptr;  // handed out by Release(true)

  HBITMAP Release(bool keep_bitmap) {
    if (dc != nullptr) {
      if (old_pen != nullptr) SelectObject(dc, old_pen);
      if (old_bitmap != nullptr) SelectObject(dc, old_bitmap);
      DeleteDC(dc);
      dc = nullptr;
    }
    if (pen != nullptr) DeleteObject(pen);
    pen = nullptr;
    HBITMAP kept = bitmap;
    bitmap = nullptr;
    if (!keep_bitmap && kept != nullptr) DeleteObject(kept);
    return keep_bitmap ? kept : nullptr;
  }
  ~DrawingObjects() { Release(false); }
};

// Selects `bitmap` into a new memory context with a black pen and draws
// the square's frame; false on any failure.
bool StartSquare(DrawingObjects* objects, HBITMAP bitmap, int side) {
  objects->bitmap = bitmap;
  if (bitmap == nullptr) return false;
  objects->dc = CreateCompatibleDC(nullptr);
  if (objects->dc == nullptr) return false;
  objects->old_bitmap = SelectObject(objects->dc, bitmap);
  objects->pen = CreatePen(PS_SOLID, 1, 0);
  if (objects->pen == nullptr) return false;
  objects->old_pen = SelectObject(objects->dc, objects->pen);
  return Rectangle(objects->dc, 0, 0, side, side) != FALSE;
}

}  // namespace

int CSHLIBBackEndData::ThumbnailSide(int size_code) {
  switch (size_code) {
    case 1:
      return 85;
    case 2:
      return 127;
    default:
      return 255;
  }
}

void CSHLIBBackEndData::FreeGlobalBlock(HGLOBAL* block) {
  if (block == nullptr || *block == nullptr) return;
  GlobalUnlock(*block);
  if (GlobalFlags(*block) != GMEM_INVALID_HANDLE) GlobalFree(*block);
  *block = nullptr;
}

void CSHLIBBackEndData::WriteDibFile(HGLOBAL* dib, const char* path, CSHLIBException* error) {
  if (dib == nullptr || *dib == nullptr) {
    RecordBackEndError(error, __LINE__, ERROR_INVALID_PARAMETER);
    return;
  }
  const auto* address = static_cast<const std::uint8_t*>(GlobalLock(*dib));
  const std::span<const std::uint8_t> block(address, address == nullptr ? 0 : GlobalSize(*dib));
  // The block's own colour count and rows decide the file, never trusted
  // blindly: a block that does not hold them is refused.
  auto packed = mfd::dib::ParsePackedDib(block);
  if (!packed) {
    RecordBackEndError(error, __LINE__, ERROR_INVALID_PARAMETER);
  } else if (!WriteBitmapFile(path, block, static_cast<std::size_t>(packed->bits.data() - block.data()))) {
    RecordBackEndError(error, __LINE__, kOpenFailed);
  } else {
    RecordBackEndError(error, __LINE__, 0);
  }
  FreeGlobalBlock(dib);
}

bool CSHLIBBackEndData::CopyBitmapFile(const char* from, const char* to) {
  if (from == nullptr || to == nullptr) return false;
  auto bytes = mfd::win32::ReadRegularFile(from, CDib::kMaxFileBytes);
  if (!bytes) return false;
  auto file = ReplaceFile(to);
  return file && mfd::win32::WriteAll(*file, *bytes);
}

HBITMAP CSHLIBBackEndData::CreatePlaceholderBitmap(int size_code, const char*) {
  const int side = ThumbnailSide(size_code);
  DrawingObjects objects;
  HDC screen_compatible = CreateCompatibleDC(nullptr);
  if (screen_compatible == nullptr) return nullptr;
  HBITMAP bitmap = CreateCompatibleBitmap(screen_compatible, side, side);
  DeleteDC(screen_compatible);
  if (!StartSquare(&objects, bitmap, side)) return nullptr;
  return objects.Release(true);
}

HBITMAP CSHLIBBackEndData::CreateThumbnailBitmap(int size_code, const char* path,
                                                 BOOLEAN no_frame) {
  auto content = mfd::win32::ReadRegularFile(path == nullptr ? "" : path, CDib::kMaxFileBytes);
  if (!content) return CreatePlaceholderBitmap(size_code);
  CDib dib;
  if (dib.Read(std::span(reinterpret_cast<const std::uint8_t*>(content->data()),
                         content->size())) == 0) {
    return nullptr;
  }
  const int side = ThumbnailSide(size_code);
  int w = dib.width();
  int h = dib.height();
  if (!no_frame && size_code == 1) w /= 3, h /= 3;
  if (!no_frame && size_code == 2) w /= 2, h /= 2;

  // The section takes the picture's own header and colours at the square's
  // size.
  std::vector<std::uint8_t> info(dib.info_size());
  std::memcpy(info.data(), dib.info(), info.size());
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  header->biWidth = side;
  header->biHeight = side;
  header->biSizeImage = 0;
  void* rows = nullptr;
  DrawingObjects objects;
  HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()),
                                     DIB_RGB_COLORS, &rows, nullptr, 0);
  if (!StartSquare(&objects, section, side)) return nullptr;
  const int x = (side - w) / 2;
  const int y = (side - h) / 2;
  if (!no_frame && !Rectangle(objects.dc, x - 1, y - 1, x + w + 1, y + h + 1)) return nullptr;
  if (SetStretchBltMode(objects.dc, COLORONCOLOR) == 0) return nullptr;
  if (StretchDIBits(objects.dc, x, y, w, h, 0, 0, dib.width(), dib.height(), dib.bits(),
                    dib.info(), DIB_RGB_COLORS, SRCCOPY) == 0) {
    return nullptr;
  }
  return objects.Release(true);
}

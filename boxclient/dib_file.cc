/*
 * Loads a .bmp image into two global memory blocks, one for the header with its colour table and
 * one for the pixel rows. ReadFile fetches the bytes and hands them to Read, which sets the
 * pointers and sizes only after both copies are done. Both start with Empty, so a refused file
 * also costs the object its earlier image.
 */
#include "boxclient/dib_file.h"

#include <cstring>

#include "platform/win32/private_file.h"

namespace {

constexpr WORD kBitmapFileType = 0x4D42;  // "BM"
constexpr std::size_t kFileHeaderSize = sizeof(BITMAPFILEHEADER);
constexpr std::size_t kInfoHeaderSize = sizeof(BITMAPINFOHEADER);

// A moveable zeroed block of `bytes`, locked; NULL when memory is short.
HGLOBAL LockedBlock(std::size_t bytes, void** address) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (block == nullptr) return nullptr;
  *address = GlobalLock(block);
  if (*address == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  return block;
}

void ReleaseBlock(HGLOBAL* block) {
  if (*block == nullptr) return;
  GlobalUnlock(*block);
  GlobalFree(*block);
  *block = nullptr;
}

}  // namespace

void CDib::Empty() {
  ReleaseBlock(&info_block_);
  ReleaseBlock(&bits_block_);
  info_ = nullptr;
  bits_ = nullptr;
  info_size_ = 0;
  bits_size_ = 0;
  set_palette(nullptr);
}

// Takes ownership of the new palette and deletes the old one. Passing the handle already held
// changes nothing.
void CDib::set_palette(HGDIOBJ palette) {
  if (palette_ != nullptr && palette_ != palette) DeleteObject(palette_);
  palette_ = palette;
}

// A negative biHeight marks rows stored from the top down, so -600 gives 600.
int CDib::height() const {
  if (info_ == nullptr) return 0;
  const LONG h = info_->bmiHeader.biHeight;
  return h < 0 ? -h : h;
}

std::size_t CDib::Read(std::span<const std::uint8_t> file) {
  Empty();
  if (file.size() < kFileHeaderSize + kInfoHeaderSize) return 0;
  BITMAPFILEHEADER header;
  std::memcpy(&header, file.data(), kFileHeaderSize);
  if (header.bfType != kBitmapFileType) return 0;
  // The pixels start behind the info header and inside the file.
  const std::size_t offset = header.bfOffBits;
  if (offset < kFileHeaderSize + kInfoHeaderSize || offset > file.size()) return 0;
  // With 14 bytes of file header and an offset of 1078, this is 1064 bytes: 40 of info header and
  // 256 colours of 4 bytes.
  const auto info = file.subspan(kFileHeaderSize, offset - kFileHeaderSize);
  auto format = mfd::dib::ParseDibInfo(info);
  if (!format) return 0;
  std::uint32_t header_size = 0;
  std::memcpy(&header_size, info.data(), sizeof header_size);
  if (header_size < kInfoHeaderSize) return 0;  // the core header is no BITMAPINFO
  const std::size_t rows = file.size() - offset;
  if (format->image_size > rows) return 0;

  void* info_address = nullptr;
  void* bits_address = nullptr;
  info_block_ = LockedBlock(info.size(), &info_address);
  // A file that ends at the pixel offset has no rows; bits_ then stays null, and this is no
  // failure.
  bits_block_ = rows == 0 ? nullptr : LockedBlock(rows, &bits_address);
  if (info_block_ == nullptr || (rows != 0 && bits_block_ == nullptr)) {
    Empty();
    return 0;
  }
  std::memcpy(info_address, info.data(), info.size());
  if (rows != 0) std::memcpy(bits_address, file.data() + offset, rows);
  info_ = static_cast<BITMAPINFO*>(info_address);
  bits_ = static_cast<std::uint8_t*>(bits_address);
  info_size_ = info.size();
  bits_size_ = rows;
  return file.size();
}

std::size_t CDib::ReadFile(const std::string& path) {
  // Needed here too, because Read is not reached when the file cannot be read.
  Empty();
  auto content = mfd::win32::ReadRegularFile(path, kMaxFileBytes);
  if (!content) return 0;
  return Read(std::span(reinterpret_cast<const std::uint8_t*>(content->data()), content->size()));
}

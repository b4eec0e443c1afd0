// CDib: a device-independent bitmap read from a .bmp file (thumbnails and
// page previews the client wrote into its temporary folder), ready for
// StretchDIBits and CreateDIBSection.
//
// Read checks the file before it allocates: the "BM" file header with its
// pixel offset inside the file, the header and colour table (ParseDibInfo
// of platform/dib) ending at that offset, and the rows the header promises
// inside the file. Whatever does not fit is refused and leaves the object
// empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/dib/dib.h"
#include "platform/ui/gdi.h"
#include "platform/win32/memory.h"

class CDib {
 public:
  // A larger .bmp file is refused.
  static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 28;

  CDib() = default;
  ~CDib() { Empty(); }
  CDib(const CDib&) = delete;
  CDib& operator=(const CDib&) = delete;

  // Frees the info and bits blocks and deletes the palette.
  void Empty();
  // Reads the bitmap file held in `file` (its whole length); answers the
  // bytes read, or 0 (the object empty) on failure.
  std::size_t Read(std::span<const std::uint8_t> file);
  // Reads the file at `path` (a regular file of at most kMaxFileBytes).
  std::size_t ReadFile(const std::string& path);

  // The header and colour table (NULL when empty), and the pixels.
  const BITMAPINFO* info() const { return info_; }
  const void* bits() const { return bits_; }
  std::size_t info_size() const { return info_size_; }
  std::size_t bits_size() const { return bits_size_; }
  int width() const { return info_ != nullptr ? info_->bmiHeader.biWidth : 0; }
  int height() const;
  // An optional palette owned by the bitmap (Read never makes one).
  HGDIOBJ palette() const { return palette_; }
  void set_palette(HGDIOBJ palette);

 private:
  HGDIOBJ palette_ = nullptr;
  HGLOBAL info_block_ = nullptr;
  HGLOBAL bits_block_ = nullptr;
  BITMAPINFO* info_ = nullptr;
  std::uint8_t* bits_ = nullptr;
  std::size_t info_size_ = 0;
  std::size_t bits_size_ = 0;
};

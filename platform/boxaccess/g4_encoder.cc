// CCITT G4 through libtiff's encoder: the page goes into a one-strip TIFF
// in memory, and the strip's raw bytes are the G4 data.

#include <cstring>
#include <string>
#include <vector>

#include "platform/boxaccess/document_file.h"
#include "platform/boxaccess/page_images.h"
#include "platform/boxaccess/tiff_file.h"

namespace mfd::boxaccess {
namespace {

// ROWSPERSTRIP equals the page height, so the whole page becomes strip 0, the one strip EncodeG4
// reads back.
bool WriteStrip(TIFF* tiff, const Raster& page) {
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(page.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(page.height));
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(page.height));
  SetBilevelG4Tags(tiff);
  // TIFFWriteScanline takes a non-const buffer, so each row goes through this copy and the
  // caller's page stays untouched.
  std::vector<std::uint8_t> row(page.stride());
  for (int y = 0; y < page.height; ++y) {
    std::memcpy(row.data(), page.rows.data() + page.stride() * y, row.size());
    if (TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) < 0) return false;
  }
  return TIFFWriteDirectory(tiff) != 0;
}

}  // namespace

Result<std::string> EncodeG4(const Raster& page) {
  if (page.kind != Raster::Kind::kBilevel) {
    return Error{ErrorKind::kInvalidArgument, "G4 codes bilevel pages only", 0};
  }
  MemoryStore store;
  {
    // The inner scope ends the writer before the same store is opened for reading, and Close is
    // checked because a failure there would leave the store incomplete.
    TiffFile writing(store, "w");
    if (!writing.get() || !WriteStrip(writing.get(), page)) return writing.Failure();
    if (auto closed = writing.Close(); !closed) return closed.error();
  }
  TiffFile reading(store, "r");
  if (!reading.get()) return reading.Failure();
  const tmsize_t size = TIFFRawStripSize(reading.get(), 0);
  if (size <= 0) return reading.Failure();
  std::string strip(static_cast<std::size_t>(size), '\0');
  // The raw read skips decoding and returns the compressed bytes as stored; a count other than the
  // strip's size is a failure.
  if (TIFFReadRawStrip(reading.get(), 0, strip.data(), size) != size) return reading.Failure();
  return strip;
}

}  // namespace mfd::boxaccess

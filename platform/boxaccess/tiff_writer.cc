// TIFF on libtiff, each page written into the document's file as it comes.

#include <cstring>
#include <vector>

#include "platform/boxaccess/document_writer.h"
#include "platform/boxaccess/tiff_file.h"

namespace mfd::boxaccess {
namespace {

// Each page becomes one TIFF directory, written before AddPage returns. After Finish the handle is
// null, so a further AddPage is refused. A writer destroyed without Finish still closes its TIFF,
// which may write, so the DocumentFile must outlive it.
class TiffWriter final : public DocumentWriter {
 public:
  explicit TiffWriter(DocumentFile& file) : tiff_(file, "w") {}

  Result<void> AddPage(const Raster& page, int quality) override {
    if (!tiff_.get()) return Error{ErrorKind::kInternal, "libtiff cannot open a file", 0};
    SetTags(page, quality);
    // TIFFWriteScanline takes a mutable buffer and may change it while encoding, so each row goes
    // through a copy and the caller's page stays as it was.
    std::vector<std::uint8_t> row(page.stride());
    for (int y = 0; y < page.height; ++y) {
      std::memcpy(row.data(), page.rows.data() + page.stride() * y, row.size());
      if (TIFFWriteScanline(tiff_.get(), row.data(), static_cast<std::uint32_t>(y), 0) < 0) {
        return tiff_.Failure();
      }
    }
    // Flushes the strip, writes this page's directory and starts an empty one, which is why
    // SetTags runs again for each page.
    if (!TIFFWriteDirectory(tiff_.get())) return tiff_.Failure();
    ++pages_;
    return {};
  }

  Result<void> Finish() override {
    if (pages_ == 0) return Error{ErrorKind::kInvalidArgument, "no page was added", 0};
    return tiff_.Close();
  }

 private:
  void SetTags(const Raster& page, int quality) {
    TIFF* tiff = tiff_.get();
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(page.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(page.height));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(page.x_dpi));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(page.y_dpi));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // The whole page is one strip, so its rows must come in order, from 0 to height - 1, for the
    // compressors.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(page.height));
    switch (page.kind) {
      case Raster::Kind::kBilevel:
        SetBilevelG4Tags(tiff);
        break;
      case Raster::Kind::kGrey:
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, quality);
        break;
      case Raster::Kind::kRgb:
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        // The codec adds the JPEG tags, so the compression has to be set before the colour mode
        // and the quality.
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        // Rows are handed over as RGB, 300 bytes for 100 pixels, and converted to the YCbCr that
        // the file declares; without this libtiff would expect YCbCr input.
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, quality);
        break;
    }
  }

  TiffFile tiff_;
  int pages_ = 0;
};

}  // namespace

std::unique_ptr<DocumentWriter> NewTiffWriter(DocumentFile& file) {
  return std::make_unique<TiffWriter>(file);
}

}  // namespace mfd::boxaccess

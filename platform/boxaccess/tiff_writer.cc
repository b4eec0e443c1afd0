// TIFF on libtiff, written through client procedures into a string, with
// libtiff's messages kept per file instead of going to stderr.

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/boxaccess/document_writer.h"

namespace mfd::boxaccess {
namespace {

struct MemoryFile {
  std::string data;
  toff_t position = 0;
  std::string last_error;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (file->position >= file->data.size()) return 0;
  auto count = std::min<toff_t>(static_cast<toff_t>(size), file->data.size() - file->position);
  std::memcpy(buffer, file->data.data() + file->position, count);
  file->position += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size) {
  auto* file = static_cast<MemoryFile*>(handle);
  auto end = file->position + static_cast<toff_t>(size);
  if (end > file->data.size()) file->data.resize(end);
  std::memcpy(file->data.data() + file->position, buffer, static_cast<std::size_t>(size));
  file->position = end;
  return size;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  toff_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->data.size() : 0;
  file->position = base + offset;
  return file->position;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<MemoryFile*>(handle)->data.size(); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

int KeepError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  static_cast<MemoryFile*>(user)->last_error = std::string(module ? module : "") + ": " + text;
  return 1;
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

class TiffWriter final : public DocumentWriter {
 public:
  TiffWriter() {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &file_);
    TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, nullptr);
    tiff_ = TIFFClientOpenExt("page.tif", "w", &file_, ReadProc, WriteProc, SeekProc, CloseProc,
                              SizeProc, MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
  }
  ~TiffWriter() override {
    if (tiff_) TIFFClose(tiff_);
  }
  TiffWriter(const TiffWriter&) = delete;
  TiffWriter& operator=(const TiffWriter&) = delete;

  Result<void> AddPage(const Raster& page, int quality) override {
    if (!tiff_) return Error{ErrorKind::kInternal, "libtiff cannot open a file", 0};
    SetTags(page, quality);
    std::vector<std::uint8_t> row(page.stride());
    for (int y = 0; y < page.height; ++y) {
      std::memcpy(row.data(), page.rows.data() + page.stride() * y, row.size());
      if (TIFFWriteScanline(tiff_, row.data(), static_cast<std::uint32_t>(y), 0) < 0) {
        return Error{ErrorKind::kIo, file_.last_error, 0};
      }
    }
    if (!TIFFWriteDirectory(tiff_)) return Error{ErrorKind::kIo, file_.last_error, 0};
    ++pages_;
    return {};
  }

  Result<std::string> Finish() override {
    if (pages_ == 0) return Error{ErrorKind::kInvalidArgument, "no page was added", 0};
    TIFFClose(tiff_);
    tiff_ = nullptr;
    return std::move(file_.data);
  }

 private:
  void SetTags(const Raster& page, int quality) {
    TIFFSetField(tiff_, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tiff_, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(page.width));
    TIFFSetField(tiff_, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(page.height));
    TIFFSetField(tiff_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff_, TIFFTAG_XRESOLUTION, static_cast<float>(page.x_dpi));
    TIFFSetField(tiff_, TIFFTAG_YRESOLUTION, static_cast<float>(page.y_dpi));
    TIFFSetField(tiff_, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff_, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(page.height));
    switch (page.kind) {
      case Raster::Kind::kBilevel:
        TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff_, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
        TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        break;
      case Raster::Kind::kGrey:
        TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tiff_, TIFFTAG_JPEGQUALITY, quality);
        break;
      case Raster::Kind::kRgb:
        TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tiff_, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        TIFFSetField(tiff_, TIFFTAG_JPEGQUALITY, quality);
        break;
    }
  }

  MemoryFile file_;
  TIFF* tiff_ = nullptr;
  int pages_ = 0;
};

}  // namespace

std::unique_ptr<DocumentWriter> NewTiffWriter() { return std::make_unique<TiffWriter>(); }

}  // namespace mfd::boxaccess

// libtiff on one of our byte stores through its client procedures, with
// libtiff's messages kept per file instead of going to stderr.
#pragma once

#include <tiffio.h>

#include <optional>
#include <string>

#include "platform/base/result.h"
#include "platform/boxaccess/document_file.h"

namespace mfd::boxaccess {

class TiffFile {
 public:
  // Opens `store` with libtiff's `mode` ("w", "r"); get() is null when
  // libtiff cannot. `store` must outlive this object.
  TiffFile(ByteStore& store, const char* mode);
  ~TiffFile();
  TiffFile(const TiffFile&) = delete;
  TiffFile& operator=(const TiffFile&) = delete;

  TIFF* get() const { return tiff_; }
  // Closes the file, writing what libtiff still holds; the failure when a
  // write was refused.
  Result<void> Close();
  // Why the latest libtiff call failed: the store's refusal (a document
  // past its limit says so; libtiff's report of it says less), else
  // libtiff's last error.
  Error Failure() const;

 private:
  static tmsize_t Read(thandle_t self, void* buffer, tmsize_t size);
  static tmsize_t Write(thandle_t self, void* buffer, tmsize_t size);
  static toff_t Seek(thandle_t self, toff_t offset, int whence);
  static toff_t Size(thandle_t self);
  static int KeepError(TIFF*, void* self, const char* module, const char* format, va_list args);

  ByteStore& store_;
  toff_t at_ = 0;
  std::optional<Error> refused_write_;
  std::string last_error_;
  TIFF* tiff_ = nullptr;
};

// The tags of a bilevel page coded G4, as both the TIFF writer and the G4
// encoder write it (0 is white, the first pixel in a byte's high bit).
inline void SetBilevelG4Tags(TIFF* tiff) {
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
}

}  // namespace mfd::boxaccess

/*
 * Runs libtiff on a ByteStore: the constructor hands libtiff callbacks that get this object back
 * as their handle, and reading, writing and seeking share one position, at_. The first refused
 * write and libtiff's latest message are kept on the object, as a callback can return no more than
 * a failure value. Close and Failure turn them into an Error afterwards, a refused write going
 * before the message.
 */
#include "platform/boxaccess/tiff_file.h"

#include <cstdarg>
#include <cstdio>

namespace mfd::boxaccess {
namespace {

int CloseNothing(thandle_t) { return 0; }
// Zero tells libtiff that there is no mapping, so it reads through Read instead.
int MapNothing(thandle_t, void**, toff_t*) { return 0; }
void UnmapNothing(thandle_t, void*, toff_t) {}
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

TiffFile::TiffFile(ByteStore& store, const char* mode) : store_(store) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, this);
  TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, nullptr);
  tiff_ = TIFFClientOpenExt("page.tif", mode, this, Read, Write, Seek, CloseNothing, Size,
                            MapNothing, UnmapNothing, options);
  TIFFOpenOptionsFree(options);
}

TiffFile::~TiffFile() {
  if (tiff_) TIFFClose(tiff_);
}

// TIFFClose returns nothing, so a write refused during its last flush shows only in
// refused_write_. The null handle keeps the destructor from closing twice.
Result<void> TiffFile::Close() {
  if (tiff_) TIFFClose(tiff_);
  tiff_ = nullptr;
  if (refused_write_) return *refused_write_;
  return {};
}

Error TiffFile::Failure() const {
  if (refused_write_) return *refused_write_;
  return Error{ErrorKind::kIo, last_error_.empty() ? "libtiff failed" : last_error_, 0};
}

tmsize_t TiffFile::Read(thandle_t self, void* buffer, tmsize_t size) {
  auto& file = *static_cast<TiffFile*>(self);
  auto read = file.store_.ReadAt(file.at_, {static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(size)});
  if (!read) return -1;
  file.at_ += *read;
  return static_cast<tmsize_t>(*read);
}

tmsize_t TiffFile::Write(thandle_t self, void* buffer, tmsize_t size) {
  auto& file = *static_cast<TiffFile*>(self);
  auto written = file.store_.WriteAt(
      file.at_, {static_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(size)});
  if (!written) {
    if (!file.refused_write_) file.refused_write_ = written.error();
    return -1;
  }
  file.at_ += static_cast<toff_t>(size);
  return size;
}

toff_t TiffFile::Seek(thandle_t self, toff_t offset, int whence) {
  auto& file = *static_cast<TiffFile*>(self);
  // toff_t is unsigned, so a step back arrives as a huge offset and the sum wraps: from 100, an
  // offset of 2^64 - 20 gives 80.
  const toff_t base = whence == SEEK_CUR ? file.at_ : whence == SEEK_END ? file.store_.size() : 0;
  file.at_ = base + offset;
  return file.at_;
}

toff_t TiffFile::Size(thandle_t self) { return static_cast<TiffFile*>(self)->store_.size(); }

int TiffFile::KeepError(TIFF*, void* self, const char* module, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  static_cast<TiffFile*>(self)->last_error_ = std::string(module ? module : "") + ": " + text;
  return 1;
}

}  // namespace mfd::boxaccess

/*
 * Turns each file operation into a result and the sticky state bits. ReadAt builds on ReadSomeAt
 * and WriteInsideAt on WriteAt, so the lower call does the file access and sets the error bits,
 * while the upper one only adds its rule for the end of the file.
 */
#include "addressbook/sources/contactdb/book_stream.h"

#include "platform/win32/private_file.h"

namespace mfd::contactdb {

BookStream::~BookStream() = default;

bool BookStream::Open(const std::filesystem::path& path, char mode) {
  // A file that is already open stays attached; only the state changes.
  if (file_ || (mode != 'r' && mode != 'w')) {
    fail_ = true;
    return false;
  }
  // Only a regular file of this user: a link or another user's file is refused.
  auto file = win32::OpenPrivateFile(
      path.string(), mode == 'w' ? win32::OpenFor::kUpdate : win32::OpenFor::kReading,
      win32::IfMissing::kCreate);
  if (!file) {
    fail_ = true;
    return false;
  }
  file_ = std::move(*file);
  path_ = path;
  // Open does not clear an earlier failure, so it can attach the file and still return false.
  return good();
}

bool BookStream::Close() {
  ClearState();
  if (!file_) {
    fail_ = true;
    return false;
  }
  file_.reset();
  path_.clear();
  return true;
}

std::int64_t BookStream::ReadSomeAt(std::int64_t offset, std::span<std::uint8_t> out) {
  if (!good() || !file_ || offset < 0) {
    fail_ = true;
    return -1;
  }
  auto done = win32::ReadAt(file_, static_cast<std::uint64_t>(offset), out);
  if (!done) {
    fail_ = bad_ = true;
    return -1;
  }
  return static_cast<std::int64_t>(*done);
}

BookStream::ReadResult BookStream::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) {
  const std::int64_t got = ReadSomeAt(offset, out);
  if (got < 0) return ReadResult::kFailed;
  // Fewer bytes than asked for means the end was met, so a short header or record is never
  // reported as kOk.
  if (static_cast<std::size_t>(got) < out.size()) {
    MarkEnd();
    return ReadResult::kEnd;
  }
  return ReadResult::kOk;
}

bool BookStream::WriteAt(std::int64_t offset, std::span<const std::uint8_t> data) {
  if (!good() || !file_ || offset < 0) {
    fail_ = true;
    return false;
  }
  if (!win32::WriteAt(file_, static_cast<std::uint64_t>(offset), data)) {
    fail_ = bad_ = true;
    return false;
  }
  return true;
}

bool BookStream::WriteInsideAt(std::int64_t offset, std::span<const std::uint8_t> data) {
  if (!good() || !file_) {
    fail_ = true;
    return false;
  }
  auto size = win32::FileSize(file_);
  if (!size) {
    fail_ = bad_ = true;
    return false;
  }
  // Writing here would lengthen the file, and a record past the end has no flag to clear. A
  // negative offset falls through to WriteAt, which fails it.
  if (offset >= 0 && static_cast<std::uint64_t>(offset) >= *size) return true;
  return WriteAt(offset, data);
}

}  // namespace mfd::contactdb

// The file stream the database works through: one open file, one position
// per call (every read and write names its offset), and a sticky failure
// state of three bits as a C++ file stream keeps it. A read that meets the
// end of the file sets end-of-file and failed; a read or write that cannot be
// carried out sets failed (bad for an I/O error). While failed or bad, reads
// and writes do nothing. Only ClearState and Close clear the state.
//
// Files are opened without truncation and created with mode 0600 when
// missing; a link, another kind of file or another user's file at the path
// is refused. Writes go straight to the file, so another process sees them at
// once; Flush has nothing left to do. Not thread-safe: the owner serialises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/win32/unique_fd.h"

namespace mfd::contactdb {

class BookStream {
 public:
  enum class ReadResult {
    kOk,      // every byte was read
    kEnd,     // this read met the end of the file (the bytes before it were read)
    kFailed,  // the stream was failed already, or the read itself failed
  };

  BookStream() = default;
  ~BookStream();
  BookStream(const BookStream&) = delete;
  BookStream& operator=(const BookStream&) = delete;

  // Opens `path` for reading ('r') or reading and writing ('w'). Fails (and
  // sets failed) when a file is open already, the mode is another character
  // or the file cannot be opened. Returns good() afterwards.
  bool Open(const std::filesystem::path& path, char mode);
  // Clears the state and closes the file; with no file open, sets failed.
  // Returns whether a file was closed.
  bool Close();

  bool is_open() const { return file_.valid(); }
  // The file open now (empty when none), for locking it.
  const std::filesystem::path& path() const { return path_; }
  bool good() const { return !eof_ && !fail_ && !bad_; }
  bool eof() const { return eof_; }
  void ClearState() { eof_ = fail_ = bad_ = false; }
  // Leaves the state as a read past the last record would.
  void MarkEnd() { eof_ = fail_ = true; }

  // Reads `out.size()` bytes at `offset`. On kEnd the bytes before the end
  // are in `out` and the rest of `out` is untouched.
  ReadResult ReadAt(std::int64_t offset, std::span<std::uint8_t> out);
  // Reads up to `out.size()` bytes at `offset` without treating the end of
  // the file as a failure (the caller decides whether it reached it); the
  // number read, or -1 when the stream was failed or the read failed.
  std::int64_t ReadSomeAt(std::int64_t offset, std::span<std::uint8_t> out);
  bool WriteAt(std::int64_t offset, std::span<const std::uint8_t> data);
  // Writes inside the file only: a position at or beyond its end is left
  // alone and counts as done.
  bool WriteInsideAt(std::int64_t offset, std::span<const std::uint8_t> data);
  bool Flush() { return good(); }

 private:
  win32::UniqueFd file_;
  std::filesystem::path path_;
  bool eof_ = false;
  bool fail_ = false;
  bool bad_ = false;
};

}  // namespace mfd::contactdb

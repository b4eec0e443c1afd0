// BookFileWatch: notices that a book file was written since it was last
// looked at, by its stamp (size, times, inode), so that the viewer can show
// what another process stored without reading the book on every tick.
#pragma once

#include <optional>
#include <string>

#include "platform/win32/private_file.h"

namespace mfd::bookview {

class BookFileWatch {
 public:
  // Watches book file `name` (a plain file name of the book folder) from
  // its present state.
  explicit BookFileWatch(std::string name);

  // Whether the file was written, made or removed since the last call (or
  // since the watch began). A stamp taken within the file system clock's
  // granularity of a write may hide a second write: it counts as a change
  // once more at the next call.
  bool Changed();

 private:
  std::optional<win32::FileStamp> CurrentStamp() const;

  std::string name_;
  std::optional<win32::FileStamp> seen_;
  bool trusted_ = false;
};

}  // namespace mfd::bookview

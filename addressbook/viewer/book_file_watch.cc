#include "addressbook/viewer/book_file_watch.h"

#include <chrono>
#include <filesystem>
#include <utility>

#include "common/abfiles/book_files.h"

namespace mfd::bookview {
namespace {

// A write in the same tick of the file system's clock as an earlier one can
// leave every time and the size as they were (ticks are at most 10 ms on
// Linux file systems).
constexpr std::chrono::milliseconds kStampGranularity{100};

bool Recent(const win32::FileStamp& stamp) {
  const std::chrono::nanoseconds now = std::chrono::system_clock::now().time_since_epoch();
  return now.count() - std::max(stamp.modified_ns, stamp.changed_ns) <
         std::chrono::nanoseconds(kStampGranularity).count();
}

}  // namespace

BookFileWatch::BookFileWatch(std::string name) : name_(std::move(name)) { Changed(); }

bool BookFileWatch::Changed() {
  const std::optional<win32::FileStamp> now = CurrentStamp();
  const bool changed = !trusted_ || now != seen_;
  seen_ = now;
  trusted_ = !now || !Recent(*now);
  return changed;
}

std::optional<win32::FileStamp> BookFileWatch::CurrentStamp() const {
  const std::optional<std::filesystem::path> path = abfiles::BookFilePath(name_.c_str());
  if (!path) return std::nullopt;
  Result<win32::FileStamp> stamp = win32::StampOf(path->string());
  if (!stamp.ok()) return std::nullopt;
  return *stamp;
}

}  // namespace mfd::bookview

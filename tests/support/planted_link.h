// A link planted where a writer is told to write, pointing at a file of the
// victim's (mode 0600), for tests that a caller-named file is never written
// through a link.
#pragma once

#include <filesystem>
#include <string>

namespace mfd::test {

class PlantedLink {
 public:
  // Makes the victim's file beside `at` and the link at `at`.
  explicit PlantedLink(std::filesystem::path at);

  const std::filesystem::path& at() const { return at_; }
  // Whether the victim's file still has its text and mode.
  bool VictimUntouched() const;
  // Whether `at` is now a regular file of mode 0600 (the link replaced).
  bool ReplacedByPrivateFile() const;

 private:
  std::filesystem::path at_;
  std::filesystem::path victim_;
};

}  // namespace mfd::test

// Whole files in tests, as bytes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace mfd::test {

// The bytes of `path`; "" when it cannot be read.
inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces `path` with `bytes`.
inline void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// WriteFileBytes after making the folders above `path`.
inline void PlaceFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  WriteFileBytes(path, bytes);
}

// A folder holding one known file, for tests that a writer never reaches
// outside its target (through climbing names or planted links).
inline void PlantSentinel(const std::filesystem::path& folder) {
  PlaceFile(folder / "sentinel", "sentinel");
}

// Whether `folder` still holds only its sentinel, unchanged.
inline bool OnlySentinelIn(const std::filesystem::path& folder) {
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++entries;
  }
  return entries == 1 && ReadFileBytes(folder / "sentinel") == "sentinel";
}

}  // namespace mfd::test

// Profile files are read from the profile folder, which other programs
// write: parsing any text must hold, what is written must read back
// unchanged, and a name must be found however it is surrounded by blanks.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/win32/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto first = mfd::win32::ProfileFile::Parse("fuzz.ini", text);
  std::string written = first.Text();
  auto second = mfd::win32::ProfileFile::Parse("fuzz.ini", written);
  if (second.Text() != written) std::abort();
  for (const std::string& section : second.Sections()) {
    for (const std::string& key : second.Keys(section)) {
      if (!second.Get(section, key)) std::abort();
      // Blanks around a name never make it another name.
      if (second.Get(section, " " + key + "\t") != second.Get(section, key)) std::abort();
    }
  }
  return 0;
}

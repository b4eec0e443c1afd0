// Names from the device become one safe name inside the target folder:
// nothing climbs out of it, names a folder of its own, or hides a control
// character in a file name.

#include "boxclient/autodownload/file_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/text.h"

namespace file_names_test {

// A name holding a NUL byte and other control characters.
constexpr char kControls[] = "tab\there\nnul\0x\x1f\x7f";

TEST(SanitizeFileName, EveryDeviceNameBecomesOneSafeComponent) {
  const struct {
    std::string name;
    std::string safe;
    const char* why;
  } cases[] = {
      {"Invoice 2026-12", "Invoice 2026-12", "an ordinary name stays"},
      {"Ünïcödé 文書", "Ünïcödé 文書", "UTF-8 stays as it is"},
      {"a\\b/c:d*e?f<g>h|i\"j", "a_b_c_d_e_f_g_h_i_j", "the nine characters Windows refuses"},
      {"a/b", "a_b", "a slash would make a subfolder"},
      {"../../etc", ".._.._etc", "a climb becomes one name"},
      {"/", "_", "a slash alone"},
      {std::string(kControls, sizeof kControls - 1), "tab_here_nul_x__", "control characters"},
      {"", "_", "nothing at all"},
      {".", "_", "the folder itself"},
      {"..", "_", "the folder's parent"},
      {"...", "_", "dots only"},
      {" . ", "_", "dots and blanks only"},
      {"   ", "_", "blanks only"},
      {"report. . ", "report", "trailing dots and blanks are dropped"},
      {"..hidden", "..hidden", "leading dots stay"},
      {" lead", " lead", "a leading blank stays"},
      {"a:.", "a_", "a replaced character is kept before dropped dots"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(SanitizeFileName(c.name), c.safe);
  }
}

// A device name with bytes code page 932 cannot read is proposed as a name
// the page can write back: the bytes become "_", never U+FFFD.
TEST(DeviceFileName, BytesTheCodePageCannotReadBecomeAName) {
  ::setenv("ANSI_CODEPAGE", "932", 1);  // the test environment is restored after each test
  const struct {
    const char* bytes;
    const char* name;
    const char* why;
  } cases[] = {
      {"\x95\xf1\x8d\x90", "\u5831\u544a", "readable Shift JIS stays"},
      {"\x95\xf1\xff\x8d\x90", "\u5831_\u544a", "a byte no character starts with"},
      {"\x95\xf1\x81", "\u5831_", "a lead byte cut off at the end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    char field[256] = {};
    std::strcpy(field, c.bytes);
    const std::string name = DeviceFileName(field);
    EXPECT_EQ(name, c.name);
    bool lossy = false;
    EXPECT_TRUE(mfd::win32::ToCodePage(CP_ACP, name, &lossy));
    EXPECT_FALSE(lossy) << name;
  }
}

}  // namespace file_names_test

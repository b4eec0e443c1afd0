// Names from the device become one safe name inside the target folder:
// nothing climbs out of it, names a folder of its own, or hides a control
// character in a file name.

#include "boxclient/autodownload/file_names.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace file_names_test

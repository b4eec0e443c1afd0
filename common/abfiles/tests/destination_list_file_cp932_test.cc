// The destination list file under the Japanese code page 932: Shift-JIS
// names widened to UTF-16, never cut inside a double-byte character.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "common/abfiles/destination_list_file.h"
#include "common/abfiles/tests/utf16_field.h"
#include "tests/support/assert_ok.h"
#include "tests/support/test_env.h"

namespace mfd::abfiles {
namespace {

// Before any code page is read: the process's ANSI code page is 932.
const bool kCodePageSet = setenv("ANSI_CODEPAGE", "932", 1) == 0;

// Tanaka Taro in Shift-JIS.
constexpr char kTanakaSjis[] = "\x93\x63\x92\x86";
constexpr char kTaroSjis[] = "\x91\xBE\x98\x59";

TEST(DestinationListFileCp932Test, JapaneseNamesAreWidenedFromShiftJis) {
  ASSERT_TRUE(kCodePageSet);
  EmailDestination mail;
  mail.last_name = kTanakaSjis;
  mail.first_name = kTaroSjis;
  mail.display_name = std::string(kTanakaSjis) + " " + kTaroSjis;
  mail.email_address = "taro@example.jp";
  mail.furigana = "\x82\xBD\x82\xC8\x82\xA9";  // hiragana ta na ka
  // Three double-byte characters (6 bytes) for a 6-byte field: two stay,
  // since the third's lead byte would be the last before the terminator.
  mail.suffix = "\x82\xA0\x82\xA0\x82\xA0";  // hiragana a

  const std::filesystem::path path = test::SandboxDir() / "dest.dat";
  ASSERT_OK(WriteDestinationListFile(path.string(), {{mail}, {}}));
  const Result<DestinationList> read = ReadDestinationListFile(path.string());
  ASSERT_OK(read);
  ASSERT_EQ(read->email.size(), 1u);
  EXPECT_EQ(read->email[0].last_name, kTanakaSjis);
  EXPECT_EQ(read->email[0].first_name, kTaroSjis);
  EXPECT_EQ(read->email[0].display_name, mail.display_name);

  const std::string bytes = EncodeDestinationList({{mail}, {}});
  ASSERT_EQ(bytes.size(), 8u + 1268u);
  EXPECT_EQ(bytes.substr(8 + 12, 66), Utf16Field(u"\u592A\u90CE", 66));
  EXPECT_EQ(bytes.substr(8 + 78, 66), Utf16Field(u"\u7530\u4E2D", 66));
  EXPECT_EQ(bytes.substr(8 + 156, 202), Utf16Field(u"\u7530\u4E2D \u592A\u90CE", 202));
  EXPECT_EQ(bytes.substr(8 + 144, 12), Utf16Field(u"\u3042\u3042", 12));
  EXPECT_EQ(bytes.substr(8 + 1134, 130), Utf16Field(u"\u305F\u306A\u304B", 130));
}

}  // namespace
}  // namespace mfd::abfiles

// The submission record: its roots by family, its values, and the
// identifiers it refuses.

#include "mgmtshared/docmon/submission.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "tests/support/scoped_env.h"

namespace mfd::docmon {
namespace {

using mfd::registry::Key;

// Spelled out instead of taken from SubmissionRoot, so that a changed path fails the tests.
constexpr char kFirstRoot[] = "Software\\ZELMARCH\\Vandrix ZELMARCH Client\\QV-DocMon";
constexpr char kSharedRoot[] = "Software\\Corvantis Vesk";

TEST(Submission, RootsByFamily) {
  EXPECT_EQ(SubmissionRoot(1), kFirstRoot);
  // 0 and 7 show that the shared root is the default for any family other than 1, not a list of
  // known ones.
  for (int family : {2, 3, 0, 7}) EXPECT_EQ(SubmissionRoot(family), kSharedRoot) << family;
}

TEST(Submission, RecordHoldsAddressThenPrinter) {
  ASSERT_EQ(WriteSubmission("Office MFP", "job-17", "10.1.2.3", 1), S_OK);
  const Key record =
      Key::Open(HKEY_CURRENT_USER, std::string(kFirstRoot) + "\\Submissions\\job-17");
  ASSERT_TRUE(record);
  // Vector equality is order-sensitive, so the order in which ValueNames returns the names counts
  // as well as the names.
  EXPECT_EQ(record.ValueNames(), (std::vector<std::string>{"Address", "Printer"}));
  EXPECT_EQ(record.GetString("Address"), "10.1.2.3");
  EXPECT_EQ(record.GetString("Printer"), "Office MFP");

  // The address is stored as plain text with no check of its format, so a network:node form passes
  // through unchanged.
  ASSERT_EQ(WriteSubmission("share", "job-18", "0000000a:00a0de5b0101", 3), S_OK);
  EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, std::string(kSharedRoot) + "\\Submissions\\job-18")
                .GetString("Address"),
            "0000000a:00a0de5b0101");
}

// The records below a submission root.
std::vector<std::string> Records(const char* root) {
  // A key that does not open counts as no records, which lets before and after be compared even
  // when nothing was ever written.
  const Key submissions = Key::Open(HKEY_CURRENT_USER, std::string(root) + "\\Submissions");
  return submissions ? submissions.SubKeyNames() : std::vector<std::string>{};
}

TEST(Submission, IdentifiersInTheOemCodePage) {
  // Other tests write below the same root, so the records are compared with this snapshot and not
  // with an empty list.
  const std::vector<std::string> before = Records(kSharedRoot);
  struct Row {
    const char* reason;
    std::string identifier;
    const char* key;  // null: refused
  } rows[] = {
      {"plain", "job-1", "job-1"},
      {"the OEM page holds these letters", "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e"},
      {"a character the OEM page lacks becomes ?", "\xE2\x82\xAC" "uro", "?uro"},
      {"a backslash would nest keys", "job\\1", nullptr},
      {"a trailing backslash too", "job-1\\", nullptr},
      {"empty", "", nullptr},
      {"cut to 259 bytes", std::string(300, 'x'), nullptr},  // checked below
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    const std::optional<std::string> name = SubmissionKeyName(row.identifier);
    // This row's null key does not mean refusal; its length sends it here before the null check
    // below. 300 bytes come out as 259.
    if (row.identifier.size() == 300) {
      ASSERT_TRUE(name);
      EXPECT_EQ(*name, std::string(259, 'x'));
      continue;
    }
    if (row.key == nullptr) {
      EXPECT_EQ(name, std::nullopt);
      // Family 2 writes below the shared root, the one compared at the end. Accepted rows only
      // have their name checked, so they add no record there.
      EXPECT_EQ(WriteSubmission("p", row.identifier, "10.1.2.3", 2), E_INVALIDARG);
    } else {
      EXPECT_EQ(name, row.key);
    }
  }
  EXPECT_EQ(Records(kSharedRoot), before) << "nothing written for a refused identifier";
}

TEST(Submission, CutsNeverSplitADoubleByteCharacter) {
  const mfd::test::ScopedEnv code_page("ANSI_CODEPAGE", "932");  // its OEM page is 932 as well
  std::string kanji;
  for (int i = 0; i < 130; ++i) kanji += "\xE6\x97\xA5";  // 2 bytes each in 932
  // 2 + 260 bytes: the 259-byte limit falls inside the 129th character.
  const std::string text = "ab" + kanji;
  // The two letters and 128 characters take 2 + 128 * 2 = 258 bytes in 932; the 129th would need
  // bytes 259 and 260, so it is dropped whole. The substr counts UTF-8, where each character takes
  // 3 bytes.
  const std::string cut = "ab" + kanji.substr(0, 128 * 3);
  EXPECT_EQ(SubmissionKeyName(text), cut);
  ASSERT_EQ(WriteSubmission(text, "job-932", "10.1.2.3", 2), S_OK);
  EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, std::string(kSharedRoot) + "\\Submissions\\job-932")
                .GetString("Printer"),
            cut);
}

TEST(Submission, KeyThatCannotBeCreatedFails) {
  // The registry refuses key names over 255 characters.
  const std::vector<std::string> before = Records(kFirstRoot);
  // 256 bytes is below the 259-byte cut, so SubmissionKeyName accepts the name and the failure
  // comes from creating the key: E_FAIL, not E_INVALIDARG.
  EXPECT_EQ(WriteSubmission("p", std::string(256, 'k'), "10.1.2.3", 1), E_FAIL);
  EXPECT_EQ(Records(kFirstRoot), before);
}

}  // namespace
}  // namespace mfd::docmon

/*
 * Runs the profile string calls and ProfileFile against a real file in the sandbox, checking the
 * exact bytes on disk as well as the values read back. Writes go through
 * WritePrivateProfileString; reads use GetPrivateProfileString, or ProfileFile::Load where a test
 * needs the parsed keys or the load result itself. The tests share no state but the path in the
 * fixture, and within a test the order of calls matters, because later expectations build on the
 * file that earlier writes left.
 */
#include "platform/win32/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "tests/support/deadline.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"

namespace {

class ProfileFileTest : public testing::Test {
 protected:
  // Tests count on nothing being at this path when they start: leftover lines would upset the byte
  // comparisons, and mkfifo fails on a name that exists.
  std::string path_ = (mfd::test::SandboxDir() / "tmp" / "result.dat").string();
};

TEST_F(ProfileFileTest, WritesSectionsAndKeysInOrderAndReadsThemBack) {
  ASSERT_TRUE(WritePrivateProfileString("Entry 1", "Name", "Ada", path_.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("Entry 1", "Fax", "123", path_.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("Entry 2", "Name", "Alan", path_.c_str()));
  // Section and key are both found in another case, so the value is replaced in place and the
  // spellings first stored stay.
  ASSERT_TRUE(WritePrivateProfileString("entry 1", "NAME", "Ada L.", path_.c_str()));
  EXPECT_EQ(mfd::test::ReadFileBytes(path_), "[Entry 1]\r\nName=Ada L.\r\nFax=123\r\n[Entry 2]\r\nName=Alan\r\n");

  char buffer[8];
  // The fill makes an overrun visible. With capacity 5, the six characters of "Ada L." are cut to
  // four plus the terminator at index 4, so index 5 must still hold 'x'; the result counts
  // characters without the terminator.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(GetPrivateProfileString("Entry 1", "name", "", buffer, 5, path_.c_str()), 4u);
  EXPECT_STREQ(buffer, "Ada ");  // cut to the capacity, terminated
  EXPECT_EQ(buffer[5], 'x');     // nothing written past it
  EXPECT_EQ(GetPrivateProfileString("Entry 9", "Name", "none", buffer, 8, path_.c_str()), 4u);
  EXPECT_STREQ(buffer, "none");
}

TEST_F(ProfileFileTest, LineBreaksInValuesCannotAddKeys) {
  // The breaks are dropped and the rest is joined into one line, Note=aFax=999b. Reading it back
  // also shows that only the first '=' separates name from value.
  ASSERT_TRUE(WritePrivateProfileString("S", "Note", "a\r\nFax=999\nb", path_.c_str()));
  auto profile = mfd::win32::ProfileFile::Load(path_);
  ASSERT_TRUE(profile.ok());
  EXPECT_EQ(profile->Keys("S"), std::vector<std::string>{"Note"});
  EXPECT_EQ(*profile->Get("S", "Note"), "aFax=999b");
  // Names are refused rather than cleaned up: a line break would split the entry, and a ']' would
  // end the section header early.
  EXPECT_FALSE(WritePrivateProfileString("S", "Bad\nKey", "v", path_.c_str()));
  EXPECT_FALSE(WritePrivateProfileString("Bad]", "Key", "v", path_.c_str()));
}

TEST_F(ProfileFileTest, NewFileIsPrivateAndDeletesWork) {
  ASSERT_TRUE(WritePrivateProfileString("S", "A", "1", path_.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("S", "B", "2", path_.c_str()));
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // A null value deletes one key; a null key, below, deletes the whole section with its header,
  // which leaves the file empty.
  ASSERT_TRUE(WritePrivateProfileString("S", "A", nullptr, path_.c_str()));
  EXPECT_EQ(mfd::test::ReadFileBytes(path_), "[S]\r\nB=2\r\n");
  ASSERT_TRUE(WritePrivateProfileString("S", nullptr, nullptr, path_.c_str()));
  EXPECT_EQ(mfd::test::ReadFileBytes(path_), "");
}

// Every selection-file key of the address-book tools ends in a blank: a key
// is one line however the file or the caller surrounds it with blanks.
TEST_F(ProfileFileTest, KeysCompareWithoutSurroundingBlanksOrCase) {
  struct Case {
    const char* file;  // before the write
    const char* write;
    const char* read;
    const char* after;  // the file after writing 13
    const char* why;
  };
  const Case kCases[] = {
      {"", "Contact ID: ", "Contact ID: ", "[S]\r\nContact ID:=13\r\n",
       "a new key is stored without its blanks and read back with them"},
      {"[S]\r\nContact ID:=12\r\n", "Contact ID: ", "Contact ID:",
       "[S]\r\nContact ID:=13\r\n", "a second write replaces the line"},
      {"[S]\r\n  Contact ID:\t =12\r\n", " contact id:", "CONTACT ID:  ",
       "[S]\r\nContact ID:=13\r\n", "blanks in the file, other case: the stored case stays"},
      {"[S]\r\nName=12\r\n", "\tName ", "name", "[S]\r\nName=13\r\n", "tabs are blanks"},
      // Failing rows: a different name gets a line of its own.
      {"[S]\r\nContact ID=12\r\n", "Contact ID: ", "Contact ID:",
       "[S]\r\nContact ID=12\r\nContact ID:=13\r\n", "the colon belongs to the name"},
      {"[S]\r\nContact ID:=12\r\n", "Contact  ID:", "Contact  ID: ",
       "[S]\r\nContact ID:=12\r\nContact  ID:=13\r\n", "blanks inside a name count"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    // The temporary stream closes at the end of this statement, so the row's text is on disk
    // before the write, and truncation removes what the previous row left.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << c.file;
    ASSERT_TRUE(WritePrivateProfileString("S", c.write, "13", path_.c_str()));
    EXPECT_EQ(mfd::test::ReadFileBytes(path_), c.after);
    char buffer[8] = "poison";
    EXPECT_EQ(GetPrivateProfileString("S", c.read, "none", buffer, sizeof buffer, path_.c_str()),
              2u);
    EXPECT_STREQ(buffer, "13");
    // Deletes by the spelling used for reading and looks up by the one used for writing, so both
    // must lead to the same line.
    ASSERT_TRUE(WritePrivateProfileString("S", c.read, nullptr, path_.c_str()));
    EXPECT_EQ(GetPrivateProfileString("S", c.write, "none", buffer, sizeof buffer, path_.c_str()),
              4u) << "deleting by one spelling deletes the line of the other";
    EXPECT_STREQ(buffer, "none");
  }
  EXPECT_FALSE(WritePrivateProfileString("S", "  ", "v", path_.c_str()));  // no name at all
}

TEST_F(ProfileFileTest, UnwritableFolderFails) {
  EXPECT_FALSE(WritePrivateProfileString("S", "A", "1", "/nonexistent-folder/x.ini"));
}

TEST_F(ProfileFileTest, FifoIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here. The
  // deadline object stays in scope for the load, the read and the write below.
  mfd::test::CallDeadline deadline("reading a FIFO", std::chrono::seconds(10));
  EXPECT_FALSE(mfd::win32::ProfileFile::Load(path_).ok());
  char buffer[8] = "poison";
  // A file that cannot be loaded looks to this call like a missing key: the default is copied and
  // its length returned.
  EXPECT_EQ(GetPrivateProfileString("S", "A", "none", buffer, sizeof buffer, path_.c_str()), 4u);
  EXPECT_STREQ(buffer, "none");
  EXPECT_FALSE(WritePrivateProfileString("S", "A", "1", path_.c_str()));
}

}  // namespace

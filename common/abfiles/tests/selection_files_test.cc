/*
 * Exercises the picker's two selection files, from section names, number parsing and code tests up
 * to writing, finding and removing entries. Tests that concern the disk fill a SelectionFile in
 * memory, call Save(), and then load it again through Reloaded() or compare raw text from
 * OnDisk(). Changes stay in memory until Save(), so that call has to come before either check.
 * Both files have fixed names in the profile folder, which means that a later Save() of the same
 * kind replaces the earlier content.
 */
#include "common/abfiles/selection_files.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/win32/folders.h"
#include "platform/win32/profile_file.h"
#include "tests/support/scoped_env.h"

namespace mfd::abfiles {
namespace {

constexpr char kFormat[] = "Entry %d";

// Binary mode keeps the "\r\n" line ends visible to the comparisons. A file that cannot be opened
// also gives an empty string, so a test that cares whether the file exists has to check that
// separately.
std::string OnDisk(SelectionFileKind kind) {
  std::ifstream in(SelectionFilePath(kind), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// ASSERT macros cannot be used in a function that returns a value. A failed load is therefore
// recorded with EXPECT, and the caller goes on with an empty file.
SelectionFile Reloaded(SelectionFileKind kind) {
  auto file = SelectionFile::Load(kind, kFormat);
  EXPECT_TRUE(file.ok());
  return file.ok() ? std::move(file.value()) : SelectionFile(kind, kFormat);
}

// The initializer follows the member order of ContactPick, while the parameters here take the
// group key before the group name. Removal status is 0, so whether the pick is valid depends on
// the image code alone.
ContactPick PrivatePick(int id, int image, int group_key = 0, std::string group = "") {
  return {id, "Private Address Book", image, std::move(group), group_key, "Personal.dat", 0};
}

TEST(SelectionFilesTest, PathsLieInTheProfileFolder) {
  std::string profile = win32::ProfileFolder();
  EXPECT_EQ(SelectionFilePath(SelectionFileKind::kContactPicks), profile + "/TempSel.dat");
  EXPECT_EQ(SelectionFilePath(SelectionFileKind::kGroupStates), profile + "/TempGrpSel.dat");
}

// In "Sel%03i" the zero flag and width 3 turn 7 into "007". "%s" and "%n" pass through as text
// until the first integer conversion is met, and a lone "%" at the end does not count as one, so
// the index is appended.
TEST(SelectionFilesTest, SectionNamesFromTheLanguageFormat) {
  struct Case {
    const char* format;
    int index;
    const char* name;
  } const kCases[] = {
      {"Entry %d", 0, "Entry 0"},
      {"Entry %d", 12, "Entry 12"},
      {"Sel%03i", 7, "Sel007"},
      {"%u. pick", 4, "4. pick"},
      {"100%% %d", 1, "100% 1"},
      // Only one conversion is taken; the format is data, never printf's.
      {"%d and %d", 5, "5 and %d"},
      {"%s %n %d", 2, "%s %n 2"},
      // No conversion at all: the index still makes each name distinct.
      {"Entry", 3, "Entry3"},
      {"Entry %", 3, "Entry %3"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(SelectionSectionName(c.format, c.index), c.name);
  }
}

// Digits are read as decimal even after leading zeros: "0012" is 12, not the octal 10. "3 4" stops
// at the blank and gives 3.
TEST(SelectionFilesTest, NumbersReadFromTheirLeadingDigits) {
  struct Case {
    const char* text;
    int value;
  } const kCases[] = {
      {"12", 12},        {"  -7x", -7},  {"\t+5", 5},   {"3 4", 3},
      {"", 0},           {"abc", 0},     {"-", 0},      {"0012", 12},
      {"99999999999", INT_MAX},          {"-99999999999", INT_MIN},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadSelectionNumber(c.text), c.value);
  }
}

// Code 4 is unpicked although it lies between picked codes, so a plain range test from 2 to 7
// would be wrong. The rows 8 and -1 cover values outside the enum, which a file can contain.
TEST(SelectionFilesTest, CodesSayWhatIsPicked) {
  struct Case {
    int code;
    bool picked, fax, mail;
  } const kCases[] = {
      {0, false, false, false}, {1, false, false, false}, {2, true, true, false},
      {3, true, false, true},   {4, false, false, false}, {5, true, true, false},
      {6, true, false, true},   {7, true, true, true},    {8, false, false, false},
      {-1, false, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(IsPickedCode(c.code), c.picked);
    EXPECT_EQ(CodePicksFax(c.code), c.fax);
    EXPECT_EQ(CodePicksMail(c.code), c.mail);
  }
}

// Every key ends in a blank: what one writer stores, a reader that names the
// key with its blank finds again, in this module and through the Windows
// calls alike.
TEST(SelectionFilesTest, KeysWithTrailingBlanksRoundTrip) {
  SelectionFile picks(SelectionFileKind::kContactPicks, kFormat);
  ContactPick pick = PrivatePick(12, kBothPicked, 4, "Sales");
  ASSERT_TRUE(picks.WriteContact(0, pick, PickWriter::kViewer).ok());
  ASSERT_TRUE(picks.Save().ok());
  SelectionFile groups(SelectionFileKind::kGroupStates, kFormat);
  // The last two values are the fax and mail flags, set differently so that swapping them would
  // show.
  GroupState state{"Private Address Book", 4, kFaxPickedOfBoth, 1, 0};
  ASSERT_TRUE(groups.WriteGroup(0, state).ok());
  ASSERT_TRUE(groups.Save().ok());

  ContactPick read = Reloaded(SelectionFileKind::kContactPicks).ReadContact(0);
  EXPECT_EQ(read.contact_id, 12);
  EXPECT_EQ(read.book, pick.book);
  EXPECT_EQ(read.image, kBothPicked);
  EXPECT_EQ(read.group_name, "Sales");
  EXPECT_EQ(read.group_key, 4);
  EXPECT_EQ(read.db_file, "Personal.dat");
  EXPECT_EQ(read.removal_status, 0);
  EXPECT_TRUE(read.IsValidPick());
  GroupState group = Reloaded(SelectionFileKind::kGroupStates).ReadGroup(0);
  EXPECT_EQ(group.book, state.book);
  EXPECT_EQ(group.group_key, 4);
  EXPECT_EQ(group.image, kFaxPickedOfBoth);
  EXPECT_EQ(group.fax_selected, 1);
  EXPECT_EQ(group.mail_selected, 0);

  std::string path = SelectionFilePath(SelectionFileKind::kContactPicks);
  // The preset text makes a call that leaves the buffer untouched fail the comparison below.
  char buffer[256] = "poison";
  // The return value is the number of characters copied without the terminator, 2 for "12". The
  // key is asked for with its trailing blank although the file stores "Contact ID:=12", so the
  // lookup has to ignore that blank.
  EXPECT_EQ(GetPrivateProfileString("Entry 0", "Contact ID: ", "", buffer, sizeof buffer,
                                    path.c_str()),
            2u);
  EXPECT_STREQ(buffer, "12");
  EXPECT_EQ(GetPrivateProfileInt("Entry 0", "Group Key: ", 0, path.c_str()), 4u);
}

TEST(SelectionFilesTest, EachWriterKeepsItsKeyOrderOnDisk) {
  SelectionFile picks(SelectionFileKind::kContactPicks, kFormat);
  // This pick has no group, yet the viewer still writes an empty group name and a key of 0. Entry
  // 1 has no group either, but comes from the search and lacks both keys.
  ASSERT_TRUE(picks.WriteContact(0, PrivatePick(3, kFaxPicked), PickWriter::kViewer).ok());
  ASSERT_TRUE(picks.WriteContact(1, PrivatePick(4, kMailPicked), PickWriter::kSearch).ok());
  ASSERT_TRUE(picks.WriteContact(2, PrivatePick(5, kBothPicked, 9, "Team"), PickWriter::kSearch).ok());
  // Rewriting a key keeps its place.
  ASSERT_TRUE(picks.SetNumber(0, selection_key::kImage, kOffersFax).ok());
  ASSERT_TRUE(picks.Save().ok());
  // The whole text is compared, so key order, line ends and the absence of blank lines between
  // sections are all fixed here.
  EXPECT_EQ(OnDisk(SelectionFileKind::kContactPicks),
            "[Entry 0]\r\n"
            "Contact ID:=3\r\n"
            "Address Book:=Private Address Book\r\n"
            "Image:=0\r\n"
            "Group Name:=\r\n"
            "Group Key:=0\r\n"
            "DB File:=Personal.dat\r\n"
            "Removal Status:=0\r\n"
            // The search writes the group keys only for a pick inside a group.
            "[Entry 1]\r\n"
            "Contact ID:=4\r\n"
            "Address Book:=Private Address Book\r\n"
            "Image:=3\r\n"
            "DB File:=Personal.dat\r\n"
            "Removal Status:=0\r\n"
            "[Entry 2]\r\n"
            "Contact ID:=5\r\n"
            "Address Book:=Private Address Book\r\n"
            "Image:=7\r\n"
            "Group Name:=Team\r\n"
            "Group Key:=9\r\n"
            "DB File:=Personal.dat\r\n"
            "Removal Status:=0\r\n");

  // Group entries have an order of their own, with the group key ahead of the image.
  SelectionFile groups(SelectionFileKind::kGroupStates, kFormat);
  ASSERT_TRUE(groups.WriteGroup(0, {"Device Address Book", 2, kOffersBoth, 0, 0}).ok());
  ASSERT_TRUE(groups.Save().ok());
  EXPECT_EQ(OnDisk(SelectionFileKind::kGroupStates),
            "[Entry 0]\r\n"
            "Address Book:=Device Address Book\r\n"
            "Group Key:=2\r\n"
            "Image:=4\r\n"
            "Fax Selected:=0\r\n"
            "Mail Selected:=0\r\n");
}

TEST(SelectionFilesTest, GapsReadEmptyAndAreSkipped) {
  // A missing file: every entry is a gap.
  SelectionFile missing = Reloaded(SelectionFileKind::kContactPicks);
  EXPECT_FALSE(missing.HasEntry(0));
  ContactPick gap = missing.ReadContact(0);
  EXPECT_EQ(gap.contact_id, 0);
  EXPECT_EQ(gap.book, "");
  EXPECT_EQ(gap.db_file, "");
  EXPECT_EQ(gap.image, 0);
  // The image of a gap reads as 0, which is kOffersFax and not a pick. That is why walkers can
  // skip gaps by validity alone.
  EXPECT_FALSE(gap.IsValidPick());

  SelectionFile picks(SelectionFileKind::kContactPicks, kFormat);
  // The contacts get the ids 10, 11 and 12, so an id shows which index it was written to.
  for (int index = 0; index < 3; ++index) {
    ASSERT_TRUE(picks.WriteContact(index, PrivatePick(10 + index, kFaxPicked), PickWriter::kViewer).ok());
  }
  // Deleting the middle entry must not renumber the last one: id 12 is still found at index 2
  // after the reload.
  picks.DeleteEntry(1);
  ASSERT_TRUE(picks.Save().ok());
  SelectionFile read = Reloaded(SelectionFileKind::kContactPicks);
  EXPECT_TRUE(read.HasEntry(0));
  EXPECT_FALSE(read.HasEntry(1));
  EXPECT_EQ(read.ReadContact(1).contact_id, 0);
  EXPECT_EQ(read.ReadContact(2).contact_id, 12);
  std::vector<int> valid;
  for (int index = 0; index < 3; ++index) {
    if (read.ReadContact(index).IsValidPick()) valid.push_back(index);
  }
  EXPECT_EQ(valid, (std::vector<int>{0, 2}));
  // The count is an exclusive bound. Id 12 sits at index 2, so a count of 3 reaches it and a count
  // of 2 stops before it.
  EXPECT_EQ(read.FindContact(3, [](const ContactPick& p) { return p.contact_id == 12; }), 2);
  EXPECT_EQ(read.FindContact(2, [](const ContactPick& p) { return p.contact_id == 12; }),
            std::nullopt);
}

// Texts are read into 256-byte buffers: longer values are cut, never in the
// middle of a double-byte character.
TEST(SelectionFilesTest, LongTextsAreCutAtCharacterBoundaries) {
  mfd::test::ScopedEnv code_page("ANSI_CODEPAGE", "932");
  // The name is 254 + 4 = 258 bytes long. A plain cut at 255 would keep the lead byte 0x82 without
  // its second byte, so under code page 932 the text has to end at 254.
  std::string name(254, 'a');
  name += "\x82\xa0\x82\xa0";  // two double-byte characters, the first across byte 255
  SelectionFile picks(SelectionFileKind::kContactPicks, kFormat);
  ASSERT_TRUE(picks.WriteContact(0, PrivatePick(1, kFaxPicked, 3, name), PickWriter::kViewer).ok());
  EXPECT_EQ(picks.ReadContact(0).group_name, std::string(254, 'a'));
  // Under 1252 every byte is a character, so the same entry now reads as 255 bytes. This also
  // shows that the cut is made at reading, not at writing, and that the code page is looked up
  // again for each read.
  code_page.Set("1252");
  EXPECT_EQ(picks.ReadContact(0).group_name, name.substr(0, 255));
}

// Dropping an entry: mark it, let the bookkeeping see it unpicked, delete its
// section. The freed index stays a gap and the next entry takes a new one.
TEST(SelectionFilesTest, RemovalProtocol) {
  SelectionFile picks(SelectionFileKind::kContactPicks, kFormat);
  SelectionFile groups(SelectionFileKind::kGroupStates, kFormat);
  ASSERT_TRUE(picks.WriteContact(0, PrivatePick(7, kFaxPickedOfBoth, 2, "Sales"), PickWriter::kViewer).ok());
  ASSERT_TRUE(groups.WriteGroup(0, {"Private Address Book", 2, kFaxPickedOfBoth, 1, 0}).ok());

  // The entry was picked for fax out of both, code 5, so its unpicked counterpart is kOffersBoth,
  // code 4.
  ASSERT_TRUE(picks.MarkContactRemoved(0, kOffersBoth).ok());
  ContactPick marked = picks.ReadContact(0);
  EXPECT_TRUE(picks.HasEntry(0));
  EXPECT_EQ(marked.removal_status, 1);
  EXPECT_EQ(marked.image, kOffersBoth);
  EXPECT_EQ(marked.group_name, "");
  // The key survives while the name is cleared, so the entry still tells which group it belonged
  // to.
  EXPECT_EQ(marked.group_key, 2);
  // What the group bookkeeping sees between the two steps.
  EXPECT_EQ(picks.FindContact(1, [](const ContactPick& p) { return p.IsValidPick(); }),
            std::nullopt);
  ASSERT_TRUE(groups.MarkGroupRemoved(0, kOffersBoth).ok());
  GroupState group = groups.ReadGroup(0);
  EXPECT_EQ(group.image, kOffersBoth);
  // The flag was 1 before. Left set, it would still claim that the whole group is picked for fax.
  EXPECT_EQ(group.fax_selected, 0);

  picks.DeleteEntry(0);
  groups.DeleteEntry(0);
  // Takes index 1 although 0 is free again, because a dropped index is not reused.
  ASSERT_TRUE(picks.WriteContact(1, PrivatePick(8, kFaxPicked), PickWriter::kViewer).ok());
  ASSERT_TRUE(picks.Save().ok());
  ASSERT_TRUE(groups.Save().ok());
  // Removing the only section leaves no header or line end behind.
  EXPECT_EQ(OnDisk(SelectionFileKind::kGroupStates), "");
  std::string text = OnDisk(SelectionFileKind::kContactPicks);
  EXPECT_EQ(text.find("[Entry 0]"), std::string::npos);
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // file begins with entry 1.
  EXPECT_EQ(text.rfind("[Entry 1]\r\nContact ID:=8\r\n", 0), 0u);
}

TEST(SelectionFilesTest, PickerStartEmptiesAndTheEndDeletesBothFiles) {
  SelectionFile picks(SelectionFileKind::kContactPicks, kFormat);
  ASSERT_TRUE(picks.WriteContact(0, PrivatePick(1, kFaxPicked), PickWriter::kViewer).ok());
  ASSERT_TRUE(picks.Save().ok());

  // Only the contact file was saved in this test, so the call has to empty one file and provide
  // the other.
  ASSERT_TRUE(CreateEmptySelectionFiles().ok());
  for (SelectionFileKind kind : {SelectionFileKind::kContactPicks, SelectionFileKind::kGroupStates}) {
    SCOPED_TRACE(SelectionFileName(kind));
    // OnDisk() gives an empty string for a missing file too, so existence needs its own check.
    EXPECT_TRUE(std::filesystem::exists(SelectionFilePath(kind)));
    EXPECT_EQ(OnDisk(kind), "");
  }
  DeleteSelectionFiles();
  DeleteSelectionFiles();  // nothing left to delete is no failure
  EXPECT_FALSE(std::filesystem::exists(SelectionFilePath(SelectionFileKind::kContactPicks)));
  EXPECT_FALSE(std::filesystem::exists(SelectionFilePath(SelectionFileKind::kGroupStates)));

  // An unusable profile folder makes the start fail.
  ::setenv("USERPROFILE", "/nonexistent/profile", 1);
  // The path is built anew at each call, so the changed folder takes effect at once. This step
  // belongs at the end, since any later file access in the test would use the unusable folder.
  EXPECT_FALSE(CreateEmptySelectionFiles().ok());
}

}  // namespace
}  // namespace mfd::abfiles

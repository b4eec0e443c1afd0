// The pictures the list fills take from the selection files: one read of
// TempSel.dat per fill, the first entry of a contact deciding, gaps and
// entries of other files skipped.

#include "addressbook/viewer/contactlist/shown_picks.h"

#include <gtest/gtest.h>

namespace mfd::bookview {
namespace shown_picks_test {

using abfiles::ContactPick;
using abfiles::GroupState;
using abfiles::PickWriter;
using abfiles::SelectionFile;
using abfiles::SelectionFileKind;

constexpr char kFormat[] = "Sel%d";

ContactPick Pick(int id, const char* file, int image, int group_key = 0, int removal = 0) {
  return {id, "Book", image, group_key == 0 ? "" : "Group", group_key, file, removal};
}

// Entries, in order: 0 contact 1 fax picked; 1 a gap; 2 contact 2 being
// removed; 3 contact 3 of another file; 4 contact 1 again (a later entry);
// 5 contact 1 picked in group 7; 6 contact 4 with a code that names no
// picture; 7 contact 2 picked again after its removal.
SelectionFile Fixture() {
  SelectionFile picks(SelectionFileKind::kContactPicks, kFormat);
  EXPECT_TRUE(picks.WriteContact(0, Pick(1, "Personal.dat", 2), PickWriter::kViewer).ok());
  EXPECT_TRUE(picks.WriteContact(2, Pick(2, "Personal.dat", 3, 0, 1), PickWriter::kViewer).ok());
  EXPECT_TRUE(picks.WriteContact(3, Pick(3, "Device.dat", 7), PickWriter::kViewer).ok());
  EXPECT_TRUE(picks.WriteContact(4, Pick(1, "Personal.dat", 7), PickWriter::kViewer).ok());
  EXPECT_TRUE(picks.WriteContact(5, Pick(1, "Personal.dat", 6, 7), PickWriter::kViewer).ok());
  EXPECT_TRUE(picks.WriteContact(6, Pick(4, "Personal.dat", 12), PickWriter::kViewer).ok());
  EXPECT_TRUE(picks.WriteContact(7, Pick(2, "Personal.dat", 3), PickWriter::kViewer).ok());
  return picks;
}

TEST(ShownPicks, BookRowsTakeTheFirstEntryOutsideAGroup) {
  const SelectionFile picks = Fixture();
  const ShownContactPicks shown = ShownContactPicks::Read(picks, 8, "Personal.dat");
  struct Row {
    int id;
    int plain;
    int code;
    const char* reason;
  } rows[] = {
      {1, 4, 2, "the first entry wins over the later 7"},
      {2, 1, 1, "the first entry is being removed: plain code"},
      {3, 4, 4, "an entry of another contact file"},
      {4, 0, 0, "a code naming no picture shows the plain one"},
      {0, 4, 4, "the gap reads as contact 0 but has no file"},
      {9, 1, 1, "no entry"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(shown.BookRowCode(row.id, row.plain), row.code);
  }
  // Sections beyond the count are not read; browse mode reads nothing.
  EXPECT_EQ(ShownContactPicks::Read(picks, 0, "Personal.dat").BookRowCode(1, 4), 4);
  EXPECT_EQ(ShownContactPicks().BookRowCode(1, 4), 4);
}

TEST(ShownPicks, MemberRowsTakeTheirGroupsEntry) {
  const SelectionFile picks = Fixture();
  const ShownContactPicks members = ShownContactPicks::Read(picks, 8, "Personal.dat", 7);
  EXPECT_EQ(members.MemberRowCode(1, 7, 4), 6);
  EXPECT_EQ(members.MemberRowCode(2, 7, 1), 1);  // picked outside the group only
  const ShownContactPicks other = ShownContactPicks::Read(picks, 8, "Personal.dat", 8);
  EXPECT_EQ(other.MemberRowCode(1, 8, 4), 4);
}

TEST(ShownPicks, GroupEntriesOfABookByKey) {
  SelectionFile groups(SelectionFileKind::kGroupStates, kFormat);
  ASSERT_TRUE(groups.WriteGroup(0, GroupState{"Device Book", 3, 5, 1, 0}).ok());
  ASSERT_TRUE(groups.WriteGroup(2, GroupState{"Private Book", 3, 2, 1, 0}).ok());
  ASSERT_TRUE(groups.WriteGroup(3, GroupState{"Private Book", 3, 7, 1, 1}).ok());
  const ShownGroupStates shown = ShownGroupStates::Read(groups, 4, "Private Book");
  EXPECT_EQ(shown.SectionOf(3), 2);
  EXPECT_EQ(shown.SectionOf(4), std::nullopt);
}

}  // namespace shown_picks_test
}  // namespace mfd::bookview

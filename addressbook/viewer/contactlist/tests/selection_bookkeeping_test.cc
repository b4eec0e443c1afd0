// Selection bookkeeping over fixture selection files, checked by saving the
// files and reading them back as the next reader would.

#include "addressbook/viewer/contactlist/selection_bookkeeping.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/assert_ok.h"

namespace mfd::bookview {
namespace selection_bookkeeping_test {

using abfiles::ContactPick;
using abfiles::GroupState;
using abfiles::PickWriter;
using abfiles::SelectionFile;
using abfiles::SelectionFileKind;

// Contact picks and group states share this format. They are told apart by their
// SelectionFileKind, so both files have a section Sel0.
constexpr char kFormat[] = "Sel%d";
constexpr char kPrivate[] = "Private Book";
constexpr char kDevice[] = "Device Book";
constexpr char kMapi[] = "MAPI Book";

// Each book has a display name, a contact file and a group file. Entries are matched by the
// display name, so the constants above must be used for the book and for its entries alike.
ViewerBooks Books() {
  return ViewerBooks{{kPrivate, "Personal.dat", "PersonalGrp.dat"}, {kDevice, "Device.dat", "DeviceGrp.dat"},
                     {kMapi, "Mapi.dat", ""},          {"WAB Book", "Wab.dat", ""},
                     {"Search Book", "Search.dat", ""}, {"Import Book", "Import.dat", "ImportGrp.dat"}};
}

// The window's counters and a bookkeeping over them, with the member kinds
// of each group taken from `kinds` (4 when not listed).
struct Fixture {
  ViewerBooks books = Books();
  // PickCounters below takes the addresses of these five, so the bookkeeping changes them in place
  // and the tests read them directly. A copied Fixture would have its bookkeeping still working on
  // the original's counters.
  int selected = 0, fax = 0, mail = 0, contact_sections = 0, group_sections = 0;
  std::map<int, int> kinds;
  // Records each question about member kinds, so a test can check how often the callback ran, for
  // which group and with which book's group file.
  std::vector<std::pair<int, std::string>> kinds_asked;
  SelectionFile picks{SelectionFileKind::kContactPicks, kFormat};
  SelectionFile groups{SelectionFileKind::kGroupStates, kFormat};
  // Declared after the members it uses, since members are initialized in declaration order. The
  // lambda captures this, which ties the bookkeeping to this one Fixture object.
  SelectionBookkeeping keeping{books, PickCounters{&selected, &fax, &mail, &contact_sections, &group_sections},
                               [this](int key, const BookFiles& book) {
                                 kinds_asked.emplace_back(key, book.group_file);
                                 auto it = kinds.find(key);
                                 return it == kinds.end() ? 4 : it->second;
                               }};

  // Writes at the next free index and raises the section count with it. The order of the AddGroup
  // calls therefore gives the indexes that the tests later pass to ReadGroup.
  testing::AssertionResult AddGroup(const GroupState& state) {
    RETURN_FAILURE_IF_NOT_OK(groups.WriteGroup(group_sections++, state));
    return testing::AssertionSuccess();
  }
  // Works like AddGroup for the contact file. It doesn't touch selected, fax or mail, so a test
  // that checks those counters has to set them itself.
  testing::AssertionResult AddPick(const ContactPick& pick) {
    RETURN_FAILURE_IF_NOT_OK(picks.WriteContact(contact_sections++, pick, PickWriter::kViewer));
    return testing::AssertionSuccess();
  }
  // Both files saved and loaded again.
  testing::AssertionResult SaveAndReload() {
    RETURN_FAILURE_IF_NOT_OK(picks.Save());
    RETURN_FAILURE_IF_NOT_OK(groups.Save());
    // Both files are loaded and checked before either member is replaced, so a failed load leaves
    // the Fixture with the files it had. Reading back this way also shows that a change reached
    // the saved file and not just the object in memory.
    auto p = SelectionFile::Load(SelectionFileKind::kContactPicks, kFormat);
    auto g = SelectionFile::Load(SelectionFileKind::kGroupStates, kFormat);
    RETURN_FAILURE_IF_NOT_OK(p);
    RETURN_FAILURE_IF_NOT_OK(g);
    picks = std::move(p.value());
    groups = std::move(g.value());
    return testing::AssertionSuccess();
  }
};

// Any key other than 0 gets the group name "Sales", so picks in groups 3 and 4 differ by key
// alone. Key 0 is a pick made outside a group.
ContactPick PrivatePick(int id, int image, int group_key = 0, int removal = 0) {
  return {id, kPrivate, image, group_key == 0 ? "" : "Sales", group_key, "Personal.dat", removal};
}

// A pick survives only if the members still offer its kind. Code 7 with kinds 0 keeps the fax pick
// and becomes 2, while code 3 with kinds 0 has nothing left and is reset to 0. With kinds 4 a
// single pick widens: 2 becomes 5 and 3 becomes 6. A reset also clears both flags and is reported
// as true even when the code was right already, as in {0, 0, 0, true}.
TEST(SetGroupSelectionImage, AdjustsTheGroupsEntryToItsMemberKinds) {
  struct Row {
    int code, kinds;
    int image;  // afterwards
    bool reset;
  } rows[] = {
      {0, 0, 0, true}, {1, 0, 0, true}, {2, 0, 2, false}, {3, 0, 0, true},
      {4, 0, 0, true}, {5, 0, 2, false}, {6, 0, 0, true}, {7, 0, 2, false},
      {0, 1, 1, true}, {1, 1, 1, true}, {2, 1, 1, true}, {3, 1, 3, false},
      {4, 1, 1, true}, {5, 1, 1, true}, {6, 1, 3, false}, {7, 1, 3, false},
      {0, 4, 4, true}, {1, 4, 4, true}, {2, 4, 5, false}, {3, 4, 6, false},
      {4, 4, 4, true}, {5, 4, 5, false}, {6, 4, 6, false}, {7, 4, 7, false},
      // An unreadable group keeps its picks; its not-picked entry is reset
      // to 4, the picture the groups list shows for it (not -1).
      {1, -1, 4, true}, {2, -1, 2, false}, {7, -1, 7, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("code " + std::to_string(row.code) + " kinds " + std::to_string(row.kinds));
    Fixture f;
    // This entry differs from the next in its book alone, so an adjustment that matched by key
    // only would change it and show up in the last check.
    ASSERT_TRUE(f.AddGroup({kDevice, 3, row.code, 1, 1}));  // another book's entry of the same key
    ASSERT_TRUE(f.AddGroup({kPrivate, 3, row.code, 1, 1}));
    auto reset = f.keeping.SetGroupSelectionImage(f.groups, 3, row.kinds, kPrivate);
    ASSERT_TRUE(reset.ok());
    EXPECT_EQ(*reset, row.reset);
    ASSERT_TRUE(f.SaveAndReload());
    const GroupState after = f.groups.ReadGroup(1);
    EXPECT_EQ(after.image, row.image);
    EXPECT_EQ(after.fax_selected, row.reset ? 0 : 1);
    EXPECT_EQ(after.mail_selected, row.reset ? 0 : 1);
    EXPECT_EQ(f.groups.ReadGroup(0).image, row.code);  // untouched
  }
}

// With kinds 4 the first entry goes from 2 to 5 without a reset, so the walk goes on. The second
// is reset to 4 and ends it. The third would have become 6 but keeps its 3.
TEST(SetGroupSelectionImage, AdjustsEveryEntryUpToTheFirstReset) {
  Fixture f;
  ASSERT_TRUE(f.AddGroup({kPrivate, 3, 2, 1, 0}));
  ASSERT_TRUE(f.AddGroup({kPrivate, 3, 1, 0, 0}));
  ASSERT_TRUE(f.AddGroup({kPrivate, 3, 3, 0, 1}));
  auto reset = f.keeping.SetGroupSelectionImage(f.groups, 3, 4, kPrivate);
  ASSERT_TRUE(reset.ok());
  EXPECT_TRUE(*reset);
  ASSERT_TRUE(f.SaveAndReload());
  EXPECT_EQ(f.groups.ReadGroup(0).image, 5);  // fax picked, and e-mail now offered too
  EXPECT_EQ(f.groups.ReadGroup(1).image, 4);  // reset ends the walk
  EXPECT_EQ(f.groups.ReadGroup(2).image, 3);
  // With no entry for the group the call succeeds and returns false: nothing to adjust is not an
  // error.
  Fixture none;
  auto nothing = none.keeping.SetGroupSelectionImage(none.groups, 3, 4, kPrivate);
  ASSERT_TRUE(nothing.ok());
  EXPECT_FALSE(*nothing);
}

// State 1 says that no fax pick is left, 2 that no e-mail pick is left and 3 that neither is. An
// entry that loses its only pick is dropped. Code 7 loses one half: state 1 leaves 6 with flags 0
// and 1, state 2 leaves 5 with flags 1 and 0. For rows with kept false the image and flag columns
// are fillers that aren't compared.
TEST(UpdateGroupSelection, TakesBackThePicksTheStateSaysAreGone) {
  struct Row {
    int code, state;
    bool kept;
    int image, fax_selected, mail_selected;
    bool fax_cleared, mail_cleared, no_picked, reset;
  } rows[] = {
      {2, 1, false, 0, 0, 0, true, false, false, true},
      {2, 2, true, 2, 1, 1, false, false, false, true},
      {2, 3, false, 0, 0, 0, true, false, false, true},
      {3, 1, true, 3, 1, 1, false, false, false, true},
      {3, 2, false, 0, 0, 0, false, true, false, true},
      {3, 3, false, 0, 0, 0, false, true, false, true},
      {5, 1, false, 0, 0, 0, true, false, false, true},
      {5, 2, true, 5, 1, 1, false, false, false, true},
      {6, 2, false, 0, 0, 0, false, true, false, true},
      {6, 3, false, 0, 0, 0, false, true, false, true},
      {7, 1, true, 6, 0, 1, true, false, false, true},   // the last fax pick went
      {7, 2, true, 5, 1, 0, false, true, false, true},
      {7, 3, false, 0, 0, 0, false, false, false, true},  // every pick went
      // No picked entry: a one-kind state lets the next group pick start anew.
      {4, 1, true, 4, 1, 1, false, false, true, false},
      {0, 2, true, 0, 1, 1, false, false, true, false},
      {1, 3, true, 1, 1, 1, false, false, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("code " + std::to_string(row.code) + " state " + std::to_string(row.state));
    Fixture f;
    ASSERT_TRUE(f.AddGroup({kPrivate, 3, row.code, 1, 1}));
    ASSERT_TRUE(f.AddGroup({kPrivate, 4, row.code, 1, 1}));  // another group
    // Both flags start as true, so the rows that expect false prove that the call clears what an
    // earlier one left behind.
    f.keeping.m_bFaxPickCleared = f.keeping.m_bMailPickCleared = true;
    ASSERT_TRUE(f.keeping.UpdateGroupSelection(f.groups, kPrivate, 3, row.state).ok());
    ASSERT_TRUE(f.SaveAndReload());
    EXPECT_EQ(f.groups.HasEntry(0), row.kept);
    if (row.kept) {
      const GroupState after = f.groups.ReadGroup(0);
      EXPECT_EQ(after.image, row.image);
      EXPECT_EQ(after.fax_selected, row.fax_selected);
      EXPECT_EQ(after.mail_selected, row.mail_selected);
    }
    // Group 4 started with the same code in the same book, so this shows that the group key limits
    // the change.
    EXPECT_EQ(f.groups.ReadGroup(1).image, row.code);
    EXPECT_EQ(f.keeping.m_bFaxPickCleared, row.fax_cleared);
    EXPECT_EQ(f.keeping.m_bMailPickCleared, row.mail_cleared);
    EXPECT_EQ(f.keeping.m_bNoPickedGroupEntry, row.no_picked);
    EXPECT_EQ(f.keeping.m_bGroupEntryReset, row.reset);
    // The count also serves as the index of the next new entry, so lowering it after a drop could
    // make a new entry land on one still in use.
    EXPECT_EQ(f.group_sections, 2);  // the count never drops
  }
}

// The answer is the state that UpdateGroupSelection takes. Only the picks made in this group of
// this book count, and they are weighed against what the members offer: fax picks alone give 2
// when e-mail is offered too, but 0 in a fax-only group, where no kind is left unpicked.
TEST(GetGroupSelectionState, FromTheMembersPicks) {
  struct Row {
    std::vector<int> member_codes;  // picks made in group 3 of the private book
    int kinds;
    int state;
    const char* reason;
  } rows[] = {
      {{}, 4, 3, "no member picked"},
      {{2, 7}, 4, 0, "a member picked for both"},
      {{2, 5}, 4, 2, "fax picks only while the group offers e-mail too"},
      {{2}, 0, 0, "fax picks only in a fax-only group"},
      {{3, 6}, 4, 1, "e-mail picks only while the group offers fax too"},
      {{6}, 1, 0, "e-mail picks only in an e-mail-only group"},
      {{2, 3}, 4, 0, "both kinds picked by different members"},
      {{0, 4}, 4, 3, "entries about to go carry not-picked codes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    Fixture f;
    f.kinds[3] = row.kinds;
    // These three picks lie outside the group and two of them differ from its own picks in one
    // respect. All carry code 7, so counting one by mistake would turn the states 1, 2 and 3 into
    // 0.
    ASSERT_TRUE(f.AddPick({9, kDevice, 7, "Sales", 3, "Device.dat", 0}));  // another book's group 3
    ASSERT_TRUE(f.AddPick(PrivatePick(8, 7, 4)));                          // another group
    ASSERT_TRUE(f.AddPick(PrivatePick(7, 7)));                             // outside any group
    int id = 1;
    for (int code : row.member_codes) ASSERT_TRUE(f.AddPick(PrivatePick(id++, code, 3)));
    auto state = f.keeping.GetGroupSelectionState(f.picks, f.groups, kPrivate, 3);
    ASSERT_TRUE(state.ok());
    EXPECT_EQ(*state, row.state);
    // The kinds are asked for once per call, however many members are picked, and with the group
    // file of the book that was named.
    ASSERT_EQ(f.kinds_asked.size(), 1u);
    EXPECT_EQ(f.kinds_asked[0], (std::pair<int, std::string>{3, "PersonalGrp.dat"}));
  }
  // Key 0 is no group; a reset of the group's entry leaves nothing to do.
  Fixture f;
  auto none = f.keeping.GetGroupSelectionState(f.picks, f.groups, kPrivate, 0);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(*none, 0);
  EXPECT_TRUE(f.kinds_asked.empty());
  // Group 3 now offers e-mail only, so its fax-picked entry is reset from 2 to 1. The call then
  // returns 0 although contact 1 still has a fax pick in the group.
  f.kinds[3] = 1;
  ASSERT_TRUE(f.AddGroup({"private book", 3, 2, 1, 0}));
  ASSERT_TRUE(f.AddGroup({kPrivate, 3, 2, 1, 0}));
  ASSERT_TRUE(f.AddPick(PrivatePick(1, 2, 3)));
  auto reset = f.keeping.GetGroupSelectionState(f.picks, f.groups, kPrivate, 3);
  ASSERT_TRUE(reset.ok());
  EXPECT_EQ(*reset, 0);
  EXPECT_EQ(f.groups.ReadGroup(1).image, 1);
  EXPECT_EQ(f.groups.ReadGroup(0).image, 2);  // entries name their book exactly
}

// A new entry is written with the given code and the commanded flag. An existing one has the
// commanded flag flipped, if the code allows that kind, and the other flag kept. After a reset a
// new entry is written as not picked, so 5 becomes 4 and 3 becomes 1, unless a fax pick was
// cleared before: then the code stays 5 and only the flags are 0.
TEST(SelectGroup, WritesOrTogglesTheGroupsEntry) {
  struct Row {
    bool existing;
    int old_fax, old_mail;
    bool reset, fax_cleared;
    bool fax_command, mail_command;
    int code;
    int image, fax_selected, mail_selected;
    const char* reason;
  } rows[] = {
      {false, 0, 0, false, false, true, false, 2, 2, 1, 0, "new entry picked for fax"},
      {false, 0, 0, false, false, false, true, 6, 6, 0, 1, "new entry picked for e-mail"},
      {false, 0, 0, true, false, true, false, 5, 4, 0, 0, "new entry after a reset: written as not picked"},
      {false, 0, 0, true, false, true, false, 3, 1, 0, 0, "reset of an e-mail-only group"},
      {false, 0, 0, true, true, true, false, 5, 5, 0, 0, "reset after a pick was cleared: code as given"},
      {true, 1, 0, false, false, true, false, 4, 4, 0, 0, "a second fax command takes the group pick back"},
      {true, 0, 0, false, false, true, false, 5, 5, 1, 0, "fax picked on an existing entry"},
      {true, 0, 0, false, false, true, false, 1, 1, 0, 0, "an e-mail-only group is never fax-picked"},
      {true, 1, 0, false, false, false, true, 7, 7, 1, 1, "the mail command keeps the fax flag"},
      {true, 0, 1, false, false, false, true, 2, 2, 0, 0, "a fax-only code clears the mail flag"},
      {true, 1, 1, true, false, true, true, 7, 9, 1, 1, "existing entry after a reset: untouched"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    Fixture f;
    // Another group's entry takes index 0, so the entry under test is at index 1 whether it exists
    // beforehand or is appended by the call.
    ASSERT_TRUE(f.AddGroup({kPrivate, 8, 4, 0, 0}));
    if (row.existing) {
      // No row passes 9 as its code, so finding it afterwards proves that the entry was left
      // untouched.
      ASSERT_TRUE(f.AddGroup({kPrivate, 3, 9, row.old_fax, row.old_mail}));
    }
    const int sections = f.group_sections;
    f.keeping.m_bGroupEntryReset = row.reset;
    f.keeping.m_bFaxPickCleared = row.fax_cleared;
    ASSERT_TRUE(f.keeping.SelectGroup(f.groups, kPrivate, 3, row.code, row.fax_command, row.mail_command).ok());
    // One SelectGroup call uses up the reset flag, in each of the cases above. A later call then
    // starts without it.
    EXPECT_FALSE(f.keeping.m_bGroupEntryReset);
    EXPECT_EQ(f.group_sections, row.existing ? sections : sections + 1);
    ASSERT_TRUE(f.SaveAndReload());
    const GroupState after = f.groups.ReadGroup(1);
    EXPECT_EQ(after.book, kPrivate);
    EXPECT_EQ(after.group_key, 3);
    EXPECT_EQ(after.image, row.image);
    EXPECT_EQ(after.fax_selected, row.fax_selected);
    EXPECT_EQ(after.mail_selected, row.mail_selected);
  }
  // A new entry's keys in the viewer's order.
  Fixture f;
  ASSERT_TRUE(f.keeping.SelectGroup(f.groups, kPrivate, 3, 2, true, false).ok());
  EXPECT_EQ(f.groups.Text(),
            "[Sel0]\r\nAddress Book:=Private Book\r\nGroup Key:=3\r\nImage:=2\r\nFax Selected:=1\r\n"
            "Mail Selected:=0\r\n");
}

// The same contact may hold one entry for the book's list and one for each group, told apart by
// the group key. The first call fills indexes 0 and 1, the second index 2, which makes three
// sections from four rows.
TEST(SelectContacts, PicksInTheListAndInAGroupAreSeparateEntries) {
  Fixture f;
  // Makes group 3 fax-only, which fits the fax pick with code 2 made in it below.
  f.kinds[3] = 0;
  const PickContext list{kPrivate, "Personal.dat", "", 0};
  const PickContext group{kPrivate, "Personal.dat", "Sales", 3};
  const PickedRow picked[] = {{1, 2}, {1, 2}, {2, 5}};  // the repeated row counts once
  ASSERT_TRUE(f.keeping.SelectContacts(f.picks, f.groups, list, picked).ok());
  const PickedRow in_group[] = {{1, 2}};
  ASSERT_TRUE(f.keeping.SelectContacts(f.picks, f.groups, group, in_group).ok());
  EXPECT_EQ(f.contact_sections, 3);
  ASSERT_TRUE(f.SaveAndReload());
  EXPECT_EQ(f.picks.ReadContact(0).group_key, 0);
  EXPECT_EQ(f.picks.ReadContact(2).group_key, 3);
  EXPECT_EQ(f.picks.ReadContact(2).group_name, "Sales");
  EXPECT_EQ(f.picks.ReadContact(1).image, 5);

  // Picking again re-uses the entry; unpicking in the list deletes only the
  // list's entry, and the next new pick never takes the freed index.
  const PickedRow both[] = {{2, 7}};
  ASSERT_TRUE(f.keeping.SelectContacts(f.picks, f.groups, list, both).ok());
  // Code 0 is a not-picked code, and such a code deletes the entry instead of being stored.
  // Contact 1 loses index 0 here but keeps its pick in Sales at index 2.
  const PickedRow unpicked[] = {{1, 0}};
  ASSERT_TRUE(f.keeping.SelectContacts(f.picks, f.groups, list, unpicked).ok());
  const PickedRow third[] = {{4, 3}};
  ASSERT_TRUE(f.keeping.SelectContacts(f.picks, f.groups, list, third).ok());
  ASSERT_TRUE(f.SaveAndReload());
  EXPECT_FALSE(f.picks.HasEntry(0));
  EXPECT_EQ(f.picks.ReadContact(1).image, 7);
  EXPECT_TRUE(f.picks.HasEntry(2));
  // Contact 4 goes to index 3 although 0 is free, because the new index comes from the section
  // count, which stayed at 3 through the deletion.
  EXPECT_EQ(f.picks.ReadContact(3).contact_id, 4);
  EXPECT_EQ(f.contact_sections, 4);
  const std::string text = f.picks.Text();
  EXPECT_NE(text.find("[Sel3]\r\nContact ID:=4\r\nAddress Book:=Private Book\r\nImage:=3\r\n"
                      "Group Name:=\r\nGroup Key:=0\r\nDB File:=Personal.dat\r\nRemoval Status:=0\r\n"),
            std::string::npos)
      << text;
}

// Contact 1 held the group's only pick. Once it is gone no member is picked, which is state 3, and
// the group's entry with code 2 is dropped as in the {2, 3} row of the UpdateGroupSelection table.
TEST(SelectContacts, UnpickingTheLastMemberPickDropsTheGroupsEntry) {
  Fixture f;
  f.kinds[3] = 0;
  ASSERT_TRUE(f.AddPick(PrivatePick(1, 2, 3)));
  ASSERT_TRUE(f.AddGroup({kPrivate, 3, 2, 1, 0}));
  const PickContext group{kPrivate, "Personal.dat", "Sales", 3};
  const PickedRow unpicked[] = {{1, 0}};
  ASSERT_TRUE(f.keeping.SelectContacts(f.picks, f.groups, group, unpicked).ok());
  ASSERT_TRUE(f.SaveAndReload());
  EXPECT_FALSE(f.picks.HasEntry(0));
  EXPECT_FALSE(f.groups.HasEntry(0));  // state 3 dropped the fax-picked entry
  EXPECT_TRUE(f.keeping.m_bFaxPickCleared);
}

// Contact 5 keeps index 0 when its code goes from 2 to 7, so no section is added. Code 4 offers
// both destinations with neither picked, so it deletes the entry just as code 0 does in the
// private book.
TEST(SelectContacts, OtherBooksKnowAContactByItsIdAlone) {
  Fixture f;
  ASSERT_TRUE(f.AddPick({5, kMapi, 2, "", 0, "Mapi.dat", 0}));
  const PickContext mapi{kMapi, "Mapi.dat", "", 0};
  const PickedRow both[] = {{5, 7}};
  ASSERT_TRUE(f.keeping.SelectContacts(f.picks, f.groups, mapi, both).ok());
  const PickedRow none[] = {{5, 4}};
  ASSERT_TRUE(f.keeping.SelectContacts(f.picks, f.groups, mapi, none).ok());
  EXPECT_EQ(f.contact_sections, 1);
  EXPECT_FALSE(f.picks.HasEntry(0));
}

// The error from the file has to come through in the returned status, since a caller would
// otherwise take the pick as made.
TEST(SelectContacts, AFailedWriteIsReported) {
  Fixture f;
  SelectionFile broken(SelectionFileKind::kContactPicks, "Sel]%d");  // "]" cannot name a section
  const PickContext list{kPrivate, "Personal.dat", "", 0};
  const PickedRow picked[] = {{1, 2}};
  EXPECT_FALSE(f.keeping.SelectContacts(broken, f.groups, list, picked).ok());
}

// Three picks count. Code 2 takes one off fax, code 3 one off mail and code 7 one off each, so fax
// and mail both go from 3 to 1 and selected from 5 to 2. The pick already being removed loses its
// entry without lowering a counter. The book's group entry isn't deleted but reset from 7 to 4
// with both flags at 0.
TEST(DropBookSelections, DeviceBookEntriesGoAndTheCountersFollow) {
  Fixture f;
  f.selected = 5;
  f.fax = 3;
  f.mail = 3;
  ASSERT_TRUE(f.AddGroup({kDevice, 2, 7, 1, 1}));
  ASSERT_TRUE(f.AddGroup({kPrivate, 2, 7, 1, 1}));
  ASSERT_TRUE(f.AddPick({1, kDevice, 2, "", 0, "Device.dat", 0}));
  ASSERT_TRUE(f.AddPick({2, kDevice, 3, "G", 2, "Device.dat", 0}));
  ASSERT_TRUE(f.AddPick({3, kDevice, 7, "", 0, "Device.dat", 0}));
  ASSERT_TRUE(f.AddPick({4, kDevice, 0, "", 0, "Device.dat", 1}));  // already being removed: not counted
  // The private book's contact 1 shares its id with a device pick, so its survival at index 4
  // shows that the book is compared too.
  ASSERT_TRUE(f.AddPick(PrivatePick(1, 5)));
  ASSERT_TRUE(f.keeping.DropBookSelections(f.picks, f.groups, kDevice).ok());
  ASSERT_TRUE(f.SaveAndReload());
  for (int index = 0; index < 4; ++index) EXPECT_FALSE(f.picks.HasEntry(index)) << index;
  EXPECT_EQ(f.picks.ReadContact(4).image, 5);
  EXPECT_EQ(f.groups.ReadGroup(0).image, 4);
  EXPECT_EQ(f.groups.ReadGroup(0).fax_selected, 0);
  EXPECT_EQ(f.groups.ReadGroup(0).mail_selected, 0);
  EXPECT_EQ(f.groups.ReadGroup(1).image, 7);
  EXPECT_EQ(f.selected, 2);
  EXPECT_EQ(f.fax, 1);
  EXPECT_EQ(f.mail, 1);
}

// The code must fit the destinations the contact has now: 0 and 2 need a fax number only, 1 and 3
// an e-mail address only, and 4 to 7 both. Code 2 with both present is therefore dropped, because
// the contact has gained an address, and code 5 with a fax alone because it has lost one.
TEST(DropEmptiedSelection, AContactWhoseDestinationsChangedLosesItsPicks) {
  struct Row {
    int code;
    const char* fax;
    const char* mail;
    bool dropped;
  } rows[] = {
      {2, "0301", "a@b", true},  {2, "0301", "", false}, {0, "", "a@b", true},
      {3, "0301", "a@b", true},  {1, "", "a@b", false},  {5, "0301", "", true},
      {7, "", "a@b", true},      {6, "0301", "a@b", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.code) + " " + row.fax + " " + row.mail);
    Fixture f;
    f.kinds[3] = 0;
    f.selected = 2;
    f.fax = 2;
    // Entries 0 and 1 are the same contact, picked in the list and in group 3, and both must go.
    // The stored codes are 2 whatever code the row passes, so the counters fall by fax picks even
    // in the rows with code 3 or 7.
    ASSERT_TRUE(f.AddPick(PrivatePick(5, 2)));
    ASSERT_TRUE(f.AddPick(PrivatePick(5, 2, 3)));
    ASSERT_TRUE(f.AddPick(PrivatePick(6, 2)));
    ASSERT_TRUE(f.AddGroup({kPrivate, 3, 2, 1, 0}));
    ASSERT_TRUE(f.keeping.DropEmptiedSelection(f.picks, f.groups, row.fax, row.mail, row.code, 5).ok());
    ASSERT_TRUE(f.SaveAndReload());
    EXPECT_EQ(f.picks.HasEntry(0), !row.dropped);
    EXPECT_EQ(f.picks.HasEntry(1), !row.dropped);
    EXPECT_TRUE(f.picks.HasEntry(2));
    EXPECT_EQ(f.groups.HasEntry(0), !row.dropped);  // the group lost its last fax pick
    EXPECT_EQ(f.fax, row.dropped ? 0 : 2);          // one for each dropped entry
    EXPECT_EQ(f.selected, row.dropped ? 0 : 2);
  }
}

// Contacts about to be deleted lose their valid picks of that book, each
// entry lowering the counters once; the group they were picked in is
// refreshed.
TEST(DropDeletedContacts, DropsTheBooksValidPicksOfTheIds) {
  Fixture f;
  ASSERT_TRUE(f.AddGroup({kPrivate, 3, 3, 0, 0}));    // mail picked through Anna's group pick
  ASSERT_TRUE(f.AddPick(PrivatePick(1, 2)));          // 0: Anna, fax, from the book's list
  ASSERT_TRUE(f.AddPick(PrivatePick(1, 3, 3)));       // 1: Anna, e-mail, in group 3
  ASSERT_TRUE(f.AddPick(PrivatePick(2, 7)));          // 2: Bert, not deleted
  ASSERT_TRUE(f.AddPick({1, "Search Book", 2, "", 0, "Search.dat", 0}));  // 3: another book's id 1
  ASSERT_TRUE(f.AddPick(PrivatePick(5, 2, 0, 1)));    // 4: being removed already
  f.selected = 4;
  f.fax = 3;
  f.mail = 2;
  // Set beforehand so that the last check shows the flag is cleared and can't affect the next
  // SelectGroup call.
  f.keeping.m_bGroupEntryReset = true;
  // The ids are in no order, and 9 has no pick at all, which is not an error. Id 5 has only the
  // entry already being removed, which stays and isn't counted.
  const std::int32_t ids[] = {5, 1, 9};
  ASSERT_TRUE(f.keeping.DropDeletedContacts(f.picks, f.groups, kPrivate, ids).ok());
  ASSERT_TRUE(f.SaveAndReload());
  EXPECT_FALSE(f.picks.HasEntry(0));
  EXPECT_FALSE(f.picks.HasEntry(1));
  EXPECT_TRUE(f.picks.HasEntry(2));
  EXPECT_TRUE(f.picks.HasEntry(3));
  EXPECT_TRUE(f.picks.HasEntry(4));
  // Two entries went, so selected drops from 4 to 2 although both belonged to one contact. The fax
  // entry takes fax from 3 to 2 and the e-mail entry takes mail from 2 to 1.
  EXPECT_EQ(f.selected, 2);
  EXPECT_EQ(f.fax, 2);
  EXPECT_EQ(f.mail, 1);
  EXPECT_EQ(f.contact_sections, 5) << "indexes are never given out again";
  EXPECT_FALSE(abfiles::IsPickedCode(f.groups.ReadGroup(0).image)) << "the group holds no pick now";
  EXPECT_FALSE(f.keeping.m_bGroupEntryReset);
}

// The call names no book, and the results show that it works on the private one: the device book's
// entry and pick with the same key 3 stay as they were. The first private entry goes from 5 to 4,
// both destinations offered and neither picked, with its flags at 0.
TEST(ForgetDeletedGroup, ResetsItsEntryAndMovesItsPicksOutOfIt) {
  Fixture f;
  ASSERT_TRUE(f.AddGroup({kDevice, 3, 2, 1, 0}));
  ASSERT_TRUE(f.AddGroup({kPrivate, 3, 5, 1, 0}));
  ASSERT_TRUE(f.AddGroup({kPrivate, 3, 6, 0, 1}));  // a later entry of the key stays
  ASSERT_TRUE(f.AddPick(PrivatePick(1, 2, 3)));
  ASSERT_TRUE(f.AddPick(PrivatePick(2, 2, 4)));
  ASSERT_TRUE(f.AddPick({1, kDevice, 2, "Sales", 3, "Device.dat", 0}));
  ASSERT_TRUE(f.keeping.ForgetDeletedGroup(f.picks, f.groups, 3).ok());
  ASSERT_TRUE(f.SaveAndReload());
  const GroupState reset = f.groups.ReadGroup(1);
  EXPECT_EQ(reset.image, 4);
  EXPECT_EQ(reset.fax_selected, 0);
  EXPECT_EQ(reset.mail_selected, 0);
  EXPECT_EQ(f.groups.ReadGroup(0).image, 2);
  EXPECT_EQ(f.groups.ReadGroup(2).image, 6);
  const ContactPick moved = f.picks.ReadContact(0);
  EXPECT_EQ(moved.group_key, 0);
  // Finding no character other than a space holds for an empty name and for one made of spaces, so
  // either counts as blank here.
  EXPECT_EQ(moved.group_name.find_first_not_of(' '), std::string::npos) << "a blank name";
  EXPECT_EQ(moved.image, 2) << "still picked";
  EXPECT_EQ(f.picks.ReadContact(1).group_key, 4);
  EXPECT_EQ(f.picks.ReadContact(2).group_key, 3);
}

}  // namespace selection_bookkeeping_test
}  // namespace mfd::bookview

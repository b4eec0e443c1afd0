// The pick commands' rules as tables: each row of the toggle and group
// rules for Select Fax Number, and the same rows mirrored for Select E-Mail.

#include "addressbook/viewer/contactlist/pick_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace mfd::bookview {
namespace pick_rules_test {

constexpr PickKind kFax = PickKind::kFax;
constexpr PickKind kMail = PickKind::kMail;

// Codes 0 and 2 stand for a fax-only row, unpicked and picked; 1 and 3 for an e-mail-only row.
// Codes 4 to 7 offer both: 4 has no pick, 5 the fax, 6 the e-mail and 7 both. RowToggle lists the
// new code, the change in picked contacts and the change in picks. Going from 6 to 7 is {7, 0, 1}:
// one more pick by a contact that already counts.
TEST(PickRulesTest, EveryRowTogglesWithItsCounters) {
  struct Row {
    PickKind kind;
    int code;
    std::optional<RowToggle> expected;
  } rows[] = {
      {kFax, 0, RowToggle{2, 1, 1}},   {kFax, 4, RowToggle{5, 1, 1}},  {kFax, 6, RowToggle{7, 0, 1}},
      {kFax, 2, RowToggle{0, -1, -1}}, {kFax, 5, RowToggle{4, -1, -1}}, {kFax, 7, RowToggle{6, 0, -1}},
      {kFax, 1, std::nullopt},  // no fax number
      {kFax, 3, std::nullopt},
      {kMail, 1, RowToggle{3, 1, 1}},   {kMail, 4, RowToggle{6, 1, 1}},  {kMail, 5, RowToggle{7, 0, 1}},
      {kMail, 3, RowToggle{1, -1, -1}}, {kMail, 6, RowToggle{4, -1, -1}}, {kMail, 7, RowToggle{5, 0, -1}},
      {kMail, 0, std::nullopt},  // no e-mail address
      {kMail, 2, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.kind == kFax ? "fax " : "mail ") << row.code);
    // The null third argument means a toggle outside any group pass, so a row may go either way.
    const std::optional<RowToggle> toggle = ToggleRow(row.kind, row.code, nullptr);
    // This has to stop the test on a mismatch, because row.expected is dereferenced below once
    // toggle holds a value.
    ASSERT_EQ(toggle.has_value(), row.expected.has_value());
    if (!toggle) continue;
    EXPECT_EQ(toggle->code, row.expected->code);
    EXPECT_EQ(toggle->contacts_change, row.expected->contacts_change);
    EXPECT_EQ(toggle->picks_change, row.expected->picks_change);
    // Toggling the result again restores the code and undoes the counters.
    const std::optional<RowToggle> back = ToggleRow(row.kind, toggle->code, nullptr);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->code, row.code);
    EXPECT_EQ(back->picks_change, -toggle->picks_change);
    EXPECT_EQ(back->contacts_change, -toggle->contacts_change);
  }
}

TEST(PickRulesTest, AWholeGroupPassAddsOrDropsAsItsFlagsSay) {
  // The first flag forbids new picks and the second lets existing picks be dropped. With {false,
  // true} both directions are open, just as in a toggle without flags.
  const PassFlags add_only{false, false}, drop_only{true, true}, both{false, true};
  for (PickKind kind : {kFax, kMail}) {
    SCOPED_TRACE(kind == kFax ? "fax" : "mail");
    const int unpicked = kind == kFax ? 0 : 1, picked = kind == kFax ? 2 : 3;
    EXPECT_TRUE(ToggleRow(kind, unpicked, &add_only).has_value());
    // An empty result here means that the pass leaves the row alone, not that the contact lacks
    // the destination: the same code toggles under the other flags.
    EXPECT_FALSE(ToggleRow(kind, picked, &add_only).has_value());
    EXPECT_FALSE(ToggleRow(kind, unpicked, &drop_only).has_value());
    EXPECT_TRUE(ToggleRow(kind, picked, &drop_only).has_value());
    EXPECT_TRUE(ToggleRow(kind, unpicked, &both).has_value());
    EXPECT_TRUE(ToggleRow(kind, picked, &both).has_value());
  }
}

// The entry is {code, fax flag, mail flag} and kinds describes the members: 0 fax only, 1 e-mail
// only, 4 both, -1 unreadable. A usable entry with the command's flag set lets picks be dropped,
// so fax on {5, 1, 0} gives {true, true} and code 4. Without a usable entry the kinds decide: fax
// with kinds 4 gives 5, and with kinds 1 the code stays 1 because there is nothing to fax.
TEST(PickRulesTest, WholeGroupPassFromTheEntryOrTheMemberKinds) {
  struct Row {
    PickKind kind;
    std::optional<GroupEntry> entry;
    int kinds;
    PassFlags flags;
    std::optional<int> code;
  } rows[] = {
      {kFax, GroupEntry{0, 0, 0}, 4, {false, false}, 2},
      {kFax, GroupEntry{4, 0, 0}, 4, {false, false}, 5},
      {kFax, GroupEntry{6, 0, 1}, 4, {false, false}, 7},
      {kFax, GroupEntry{2, 1, 0}, 0, {true, true}, 0},
      {kFax, GroupEntry{5, 1, 0}, 4, {true, true}, 4},
      {kFax, GroupEntry{7, 1, 1}, 4, {false, true}, 6},
      {kFax, GroupEntry{7, 0, 1}, 4, {false, false}, 6},
      {kFax, GroupEntry{3, 0, 1}, 1, {true, false}, 3},  // e-mail members only: nothing to change
      {kFax, GroupEntry{1, 0, 0}, 0, {false, false}, 2},  // code 1 has no fax rule: counts as missing
      {kFax, GroupEntry{5, 1, 7}, 0, {false, false}, 2},  // a flag of 7 contradicts: counts as missing
      {kFax, std::nullopt, 0, {false, false}, 2},
      {kFax, std::nullopt, 1, {false, false}, 1},
      {kFax, std::nullopt, 4, {false, false}, 5},
      {kFax, std::nullopt, -1, {false, false}, std::nullopt},  // unreadable members: no code
      {kMail, GroupEntry{1, 0, 0}, 4, {false, false}, 3},
      {kMail, GroupEntry{4, 0, 0}, 4, {false, false}, 6},
      {kMail, GroupEntry{5, 1, 0}, 4, {false, false}, 7},
      {kMail, GroupEntry{3, 0, 1}, 1, {true, true}, 1},
      {kMail, GroupEntry{6, 0, 1}, 4, {true, true}, 4},
      {kMail, GroupEntry{7, 1, 1}, 4, {false, true}, 5},
      {kMail, GroupEntry{0, 0, 0}, 1, {false, false}, 3},  // code 0 has no e-mail rule: counts as missing
      {kMail, std::nullopt, 0, {false, false}, 0},
      {kMail, std::nullopt, 1, {false, false}, 3},
      {kMail, std::nullopt, 4, {false, false}, 6},
  };
  int index = 0;
  for (const Row& row : rows) {
    // The trace number is the row's position in the table, counted from 0.
    SCOPED_TRACE(index++);
    const GroupPass pass = WholeGroupPass(row.kind, row.entry, row.kinds);
    EXPECT_EQ(pass.flags.no_new_picks, row.flags.no_new_picks);
    EXPECT_EQ(pass.flags.drop_picks, row.flags.drop_picks);
    // Comparing optionals also checks presence, so the unreadable group must yield no code at all,
    // not some default.
    EXPECT_EQ(pass.new_code, row.code);
  }
}

// Here the row's own code takes the place of the member kinds. The work is in two steps that must
// agree: GroupRowPass makes the flags from code and entry, and GroupRowNewCode turns the same code
// and those flags into the new one. Fax on code 5 with entry {5, 1, 0} gives {true, true}, then 4;
// fax on code 1 stays 1, as the group has no fax to pick.
TEST(PickRulesTest, GroupRowsGetTheirPassAndNewCode) {
  struct Row {
    PickKind kind;
    int code;
    std::optional<GroupEntry> entry;
    PassFlags flags;
    std::optional<int> new_code;
  } rows[] = {
      {kFax, 0, std::nullopt, {false, false}, 2},
      {kFax, 4, std::nullopt, {false, false}, 5},
      {kFax, 1, std::nullopt, {false, false}, 1},
      {kFax, 2, GroupEntry{2, 1, 0}, {true, true}, 0},
      {kFax, 5, GroupEntry{5, 1, 0}, {true, true}, 4},
      {kFax, 6, GroupEntry{6, 0, 1}, {false, false}, 7},
      {kFax, 7, GroupEntry{7, 1, 1}, {false, true}, 6},
      {kFax, 3, GroupEntry{3, 0, 0}, {true, true}, 1},
      {kFax, 2, GroupEntry{2, 1, 1}, {true, true}, 0},  // fax-only code with the mail flag: counts as missing
      {kMail, 1, std::nullopt, {false, false}, 3},
      {kMail, 4, std::nullopt, {false, false}, 6},
      {kMail, 0, std::nullopt, {false, false}, 0},
      {kMail, 3, GroupEntry{3, 0, 1}, {true, true}, 1},
      {kMail, 5, GroupEntry{5, 1, 0}, {false, false}, 7},
      {kMail, 7, GroupEntry{7, 1, 1}, {false, true}, 5},
      {kMail, 2, GroupEntry{2, 0, 0}, {true, true}, 0},
  };
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(index++);
    const PassFlags flags = GroupRowPass(row.kind, row.code, row.entry);
    EXPECT_EQ(flags.no_new_picks, row.flags.no_new_picks);
    EXPECT_EQ(flags.drop_picks, row.flags.drop_picks);
    EXPECT_EQ(GroupRowNewCode(row.kind, row.code, flags), row.new_code);
  }
}

// Each row is a contact id and its code. Id 1 adds one contact and one pick however often it is
// listed, id 2 goes from 6 to 7 and adds a pick only, and id 3 goes from 4 to 5 and adds one of
// each.
TEST(PickRulesTest, EachContactCountsOnceAndTheLimitTakesTheRest) {
  // Anna (id 1) listed twice apart and twice adjacent, Bert (2) e-mail picked.
  const std::vector<PickRow> rows = {{1, 0}, {2, 6}, {1, 0}, {1, 0}, {3, 4}};
  const PickChange change = CountToggles(kFax, rows, nullptr);
  EXPECT_EQ(change.picks, 3);     // Anna, Bert's fax, Carl
  EXPECT_EQ(change.contacts, 2);  // Bert already counts
  // The first three arguments add up and the last is the limit: 1 + 1 + 2 is 4, one over 3. The
  // last call reaches 1, well under the limit, and gives 0, not a negative number.
  EXPECT_EQ(ExcessDestinations(1, 1, 2, 3), 1);
  EXPECT_EQ(ExcessDestinations(1, 1, 1, 3), 0);
  EXPECT_EQ(ExcessDestinations(3, 0, -2, 3), 0);
}

}  // namespace pick_rules_test
}  // namespace mfd::bookview

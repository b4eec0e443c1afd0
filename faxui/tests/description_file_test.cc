// The description-file reader against files of the kit's layout made by
// the builder, sound and damaged.

#include "faxui/description_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "faxui/tests/description_builder.h"

namespace description_file_test {

namespace db = description_builder;
using mfd::faxui::BuildFontSubsList;
using mfd::faxui::DescribePdfAppendix;
using mfd::faxui::GetFontRecordFaceName;
using mfd::faxui::ReadDescriptionHeader;
using mfd::faxui::ReadFontRecord;

// A span has no equality operator, so the bytes are copied into a vector that EXPECT_EQ can
// compare and print.
std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> span) {
  return std::vector<std::uint8_t>(span.begin(), span.end());
}

TEST(DescriptionFileTest, ReadsTheMainRecordBlockAndFontRecords) {
  const std::vector<std::uint8_t> file = db::Build(
      {.n = 3, .fonts = {{u"Liberation Sans", 100}, {u"DejaVu Sans", 60}, {u"Arial"}}});
  const auto main = ReadDescriptionHeader(file);
  ASSERT_TRUE(main);
  // 224 bytes of fields plus 3 x 3 x 32 = 288 of block make 512, so the record must end exactly
  // where the block does.
  EXPECT_EQ(main->record.size(), db::kMainFields + 3 * 3 * 32);
  EXPECT_EQ(main->font_count, 3);
  EXPECT_EQ(main->block_dimension, 3);
  EXPECT_EQ(Bytes(main->block), db::Block(3));
  // All three fit in one run from the first; the last alone from the third.
  const auto run = ReadFontRecord(*main, 1);
  ASSERT_TRUE(run);
  // Arial gives no size, so its record takes what the name needs: 28 + (5 + 1) x 2 = 40 bytes, for
  // a run of 200.
  EXPECT_EQ(run->size(), 100u + 60u + db::RecordSize({u"Arial"}));
  EXPECT_EQ(GetFontRecordFaceName(*run), u"Liberation Sans");
  const auto last = ReadFontRecord(*main, 3);
  ASSERT_TRUE(last);
  EXPECT_EQ(GetFontRecordFaceName(*last), u"Arial");
  // Record indices count from 1, so 0 and -1 fall below the range and 4 is one past the three
  // fonts.
  for (int index : {0, 4, -1}) EXPECT_FALSE(ReadFontRecord(*main, index)) << index;
}

TEST(DescriptionFileTest, FontRunsStopAt32767Bytes) {
  // Three records of 10000 bytes fit together; a fourth does not. A record
  // over 32767 bytes alone reads nothing.
  const std::vector<std::uint8_t> file = db::Build({.fonts = {{u"A", 10000},
                                                               {u"B", 10000},
                                                               {u"C", 10000},
                                                               {u"D", 10000},
                                                               {u"Big", 32768},
                                                               {u"E", 32767}}});
  const auto main = ReadDescriptionHeader(file);
  ASSERT_TRUE(main);
  struct Case {
    int index;
    std::size_t bytes;  // 0: nothing read
  };
  // A run starts at the index and takes whole records while the total stays within the limit. From
  // 3, C and D give 20000 and Big would pass it; from 5, Big alone is one byte over; from 6, E
  // meets the limit exactly and is read.
  const Case cases[] = {{1, 30000}, {2, 30000}, {3, 20000}, {4, 10000}, {5, 0}, {6, 32767}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const auto run = ReadFontRecord(*main, c.index);
    // An absent run counts as 0 here, so a refused read and a size mismatch go through the same
    // comparison.
    EXPECT_EQ(run ? run->size() : 0u, c.bytes);
  }
}

TEST(DescriptionFileTest, DamagedHeadersAreUnreadable) {
  using Damage = std::function<void(std::vector<std::uint8_t>&)>;
  struct Case {
    const char* why;
    Damage damage;
  };
  const std::size_t main_at = db::kMainAt;
  // The file under damage has n = 2, so its record is 224 + 128 = 352 bytes. That sets the numbers
  // below: n = 9 would need 2592 bytes of block, and a block offset of 225 leaves 127 bytes for
  // 128.
  const Case cases[] = {
      {"version 3", [](auto& b) { db::Put32(b, 0, 3); }},
      {"shorter than the header", [](auto& b) { b.resize(63); }},
      {"main record beyond the file", [](auto& b) { db::Put32(b, 8, 0x7FFFFFF0); }},
      // Low word 12 below low word 8 wraps to a length near 65535: past the end.
      {"wrapped length", [](auto& b) { db::Put32(b, 12, 10); }},
      {"record too short for its fields", [](auto& b) { db::Put32(b, 12, db::kMainAt + 200); }},
      {"an offset field outside the record",
       [main_at](auto& b) { db::Put32(b, main_at + 200, 0x10000); }},
      {"block outside the record", [main_at](auto& b) { db::Put16(b, main_at + 146, 9); }},
      // 0x8000 x 0x8000 x 32 is 2^35: 0 in 32 bits, were it not bounded.
      {"n beyond the record without a block",
       [main_at](auto& b) {
         db::Put16(b, main_at + 146, 0x8000);
         // A zero offset is also what the builder leaves when there is no block, so this case
         // shows that n is checked even then.
         db::Put32(b, main_at + 148, 0);
       }},
      {"block offset past the record's end",
       [main_at](auto& b) { db::Put32(b, main_at + 148, db::kMainFields + 1); }},
  };
  const std::vector<std::uint8_t> sound = db::Build({.n = 2, .fonts = {{u"Arial"}}});
  // The undamaged file has to read first; otherwise the failures below would prove nothing about
  // the damage.
  ASSERT_TRUE(ReadDescriptionHeader(sound));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::uint8_t> file = sound;
    c.damage(file);
    EXPECT_FALSE(ReadDescriptionHeader(file));
  }
}

TEST(DescriptionFileTest, DamagedFontTablesReadNoRecord) {
  using Damage = std::function<void(std::vector<std::uint8_t>&, std::size_t table)>;
  struct Case {
    const char* why;
    Damage damage;
  };
  const std::size_t count_at = db::kMainAt + 144;
  // Tahoma's name needs 28 + 14 = 42 bytes, more than the 40 asked for, so the sound table holds
  // 0, 40 and 82: one entry per font and a last one for the end. The third entry is at t + 8, and
  // setting it to 30 puts the end of the second record before its start.
  const Case cases[] = {
      // More entries than the reader's 512-entry table.
      {"count 600", [count_at](auto& b, std::size_t) { db::Put16(b, count_at, 600); }},
      {"negative count", [count_at](auto& b, std::size_t) { db::Put16(b, count_at, 0xFFFF); }},
      {"entries falling", [](auto& b, std::size_t t) { db::Put32(b, t + 8, 30); }},
      {"last entry past the file", [](auto& b, std::size_t t) { db::Put32(b, t + 8, 0xFFFFFF00); }},
      {"records of no bytes",
       [](auto& b, std::size_t t) {
         // The first entry is already 0, so zeroing the other two gives both records a length of
         // 0.
         db::Put32(b, t + 4, 0);
         db::Put32(b, t + 8, 0);
       }},
      {"table past the file", [](auto& b, std::size_t) { db::Put32(b, 32, 0xFFFFFFF0); }},
      {"base past the file", [](auto& b, std::size_t) { db::Put32(b, 36, 0x7FFFFFFF); }},
  };
  const std::vector<std::uint8_t> sound = db::Build({.fonts = {{u"Arial", 40}, {u"Tahoma", 40}}});
  // Taken from the sound file, because one of the cases overwrites the header word that holds it.
  const std::size_t table = db::Get32(sound, 32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::uint8_t> file = sound;
    c.damage(file, table);
    const auto main = ReadDescriptionHeader(file);
    // Reading the header does not judge the font count, table or base; the damage shows only in
    // the calls that use the fonts.
    ASSERT_TRUE(main) << "the header stays readable";
    EXPECT_FALSE(ReadFontRecord(*main, 1));
    // A list without pairs is still a single NUL, not an empty string.
    EXPECT_EQ(BuildFontSubsList(*main, {u"Arial", u"Tahoma"}), std::u16string(1, u'\0'));
    EXPECT_TRUE(DescribePdfAppendix(*main).fonts.empty());
  }
}

TEST(DescriptionFileTest, FaceNamesStayInsideTheirRecord) {
  // The name starts at 16 + 12 = 28 and its five letters end at 38, so the NUL takes the last two
  // of the 40 bytes.
  std::vector<std::uint8_t> record(40, 0);
  db::Put32(record, 12, 16);
  db::Put32(record, 24, 12);
  const std::u16string face = u"Arial";
  for (std::size_t i = 0; i < face.size(); ++i) db::Put16(record, 28 + 2 * i, face[i]);
  EXPECT_EQ(GetFontRecordFaceName(record), u"Arial");
  struct Case {
    const char* why;
    std::size_t at;
    std::uint32_t value;
  };
  // Each value just misses: a sub-record at 30 has its name field at 38 to 42, past 40, and a name
  // offset of 25 lands at 41. 0xFFFFFFF0 + 16 is 0 in 32 bits, which would pass for a place inside
  // the record if the sum wrapped.
  const Case cases[] = {
      {"sub-record past the end", 12, 40},
      {"sub-record too short for its field", 12, 30},
      {"name past the end", 24, 25},
      {"offset near 4 GB", 24, 0xFFFFFFF0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::uint8_t> damaged = record;
    db::Put32(damaged, c.at, c.value);
    EXPECT_FALSE(GetFontRecordFaceName(damaged));
  }
  // A name without its NUL inside the record.
  record.resize(28 + face.size() * 2);
  // Cut to 38 bytes, the record ends right after the last letter, and the name is refused rather
  // than returned without its end.
  EXPECT_FALSE(GetFontRecordFaceName(record));
}

TEST(DescriptionFileTest, SubstitutionListPairsInstalledFacesOnce) {
  // Repeated faces, including two that differ only in case, must give one pair each, and a face
  // missing from the installed list gives none.
  const std::vector<std::uint8_t> file = db::Build({.fonts = {{u"Liberation Sans"},
                                                               {u"Liberation Sans"},
                                                               {u"Not Installed"},
                                                               {u"liberation serif"},
                                                               {u"Liberation Serif"}}});
  const auto main = ReadDescriptionHeader(file);
  ASSERT_TRUE(main);
  const std::u16string list =
      BuildFontSubsList(*main, {u"Liberation Sans", u"Liberation Serif", u"DejaVu Sans"});
  // The length is passed because the text holds NULs and would otherwise stop at the first: 2 x 16
  // + 2 x 17 + 1 = 67, counting the closing NUL.
  const std::u16string expected(
      u"Liberation Sans\0Liberation Sans\0Liberation Serif\0Liberation Serif\0\0", 67);
  EXPECT_EQ(list, expected);
  // The builder's size: 4 x length + 4 per pair, plus 2.
  EXPECT_EQ(list.size() * 2, (4 * 15 + 4) + (4 * 16 + 4) + 2u);
}

TEST(DescriptionFileTest, AppendixIsTheBlockThenTheFontRecords) {
  const std::vector<std::uint8_t> file =
      db::Build({.n = 2, .fonts = {{u"Arial", 50}, {u"Tahoma", 70}}});
  auto main = ReadDescriptionHeader(file);
  ASSERT_TRUE(main);
  const auto appendix = DescribePdfAppendix(*main);
  EXPECT_EQ(Bytes(appendix.block), db::Block(2));
  // The fonts follow the block directly in the appendix, so their position equals the block's 128
  // bytes.
  EXPECT_EQ(appendix.fonts_at, 2u * 2 * 32);
  ASSERT_EQ(appendix.fonts.size(), 120u);
  // The same address shows that the spans point into the file's own bytes, so the vector must
  // outlive them and stay unresized.
  EXPECT_EQ(appendix.fonts.data(), file.data() + db::Get32(file, 36));
  // Word 2 = 3: nothing to append.
  std::vector<std::uint8_t> kept = file;
  db::Put16(kept, db::kMainAt + 2, 3);
  main = ReadDescriptionHeader(kept);
  // The header still reads with this value, and the block and fonts are still in the file; only
  // the appendix comes back empty.
  ASSERT_TRUE(main);
  const auto none = DescribePdfAppendix(*main);
  EXPECT_TRUE(none.block.empty());
  EXPECT_TRUE(none.fonts.empty());
}

}  // namespace description_file_test

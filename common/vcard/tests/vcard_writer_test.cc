/*
 * Checks WriteCard in two ways: by reading its output back with ReadCards and FieldsFromCard, and
 * by comparing the exact text for small cards. The round trip shows that writer and reader agree
 * on escapes, folds and types, while the exact comparison pins down what the reader would not
 * notice, such as the order of lines and which ones are left out.
 */
#include "common/vcard/vcard_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/vcard/vcard_reader.h"

namespace mfd::vcard {
namespace {

TEST(VcardWriterTest, RoundTripsThroughTheReader) {
  // Line breaks in the notes are plain "\n", because the writer turns CR LF into the same escape
  // and the reader gives back "\n" alone.
  const ContactFields kCases[] = {
      {.first_name = "John", .last_name = "Smith", .company_name = "Acme, Inc.",
       .department_name = "R;D", .fax_number = "+1 555 0100", .fax_number2 = "+1 555 0101",
       .email_address = "john@example.com", .notes = "two\nlines \\ with /*/ and / */",
       .prefix = "Mr.", .suffix = "Jr.", .display_name = "Smith, John"},
      {.first_name = "\xE5\xA4\xAA\xE9\x83\x8E", .last_name = "\xE7\x94\xB0\xE4\xB8\xAD",
       .company_name = "\xE6\xA0\xAA\xE5\xBC\x8F\xE4\xBC\x9A\xE7\xA4\xBE",
       .display_name = "\xE7\x94\xB0\xE4\xB8\xAD \xE5\xA4\xAA\xE9\x83\x8E"},
      {.first_name = "J\xC3\xBCrgen", .last_name = "M\xC3\xBCller",
       .display_name = "J\xC3\xBCrgen M\xC3\xBCller"},
      {.first_name = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", .last_name = "\xCE\x9A\xCF\x8E\xCF\x83\xCF\x84\xCE\xB1\xCF\x82",
       .display_name = "\xEA\xB9\x80 \xE7\x8E\x8B"},
      // Long texts of three-byte characters are folded between characters.
      {.last_name = "x", .notes = std::string(50, 'a') + [] {
         // 240 bytes of text. After "NOTE:" and the 50 letters, 20 bytes remain on the first line,
         // room for six characters, so it ends at 73 bytes.
         std::string s;
         for (int i = 0; i < 80; ++i) s += "\xE6\x97\xA5";
         return s;
       }(), .display_name = "x"},
      // Without a display name FN is composed and read back as such.
      {.first_name = "Only", .display_name = "Only"},
  };
  for (const ContactFields& fields : kCases) {
    SCOPED_TRACE(fields.display_name);
    std::string text = WriteCard(fields);
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find("\r\n", start);
      // Fatal, since an unterminated last line would make end npos and the length below
      // meaningless.
      ASSERT_NE(end, std::string::npos);
      EXPECT_LE(end - start, 75u);
      start = end + 2;
    }
    std::vector<Card> cards = ReadCards(text);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].version, "3.0");
    EXPECT_EQ(FieldsFromCard(cards[0]), fields);
  }
}

TEST(VcardWriterTest, ComposesFnAndLeavesEmptyPropertiesOut) {
  // one_touch_id is set to show that it leaves no trace in the card.
  std::string text = WriteCard({.first_name = "Ann", .last_name = "Lee", .one_touch_id = "12"});
  EXPECT_EQ(text,
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\nEND:VCARD\r\n");
  // The display name as it is: an empty one gives an empty FN.
  EXPECT_EQ(WriteCard({.first_name = "Ann", .last_name = "Lee"}, FormattedName::kDisplayName),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\r\nN:Lee;Ann;;;\r\nEND:VCARD\r\n");
}

}  // namespace
}  // namespace mfd::vcard

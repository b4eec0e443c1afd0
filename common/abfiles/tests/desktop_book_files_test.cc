#include "common/abfiles/desktop_book_files.h"

#include <gtest/gtest.h>

namespace mfd::abfiles {
namespace {

TEST(DesktopBookFilesTest, FieldEscapes) {
  struct Case {
    const char* text;
    const char* written;
    const char* read;  // what the reader makes of `written`
  } const kCases[] = {
      {"plain", "plain", "plain"},
      {"a /*/ b", "a / */ b", "a /*/ b"},
      {"/*//*/", "/ *// */", "/*//*/"},
      // Line breaks would end the record.
      {"one\r\ntwo\nthree", "one  two three", "one  two three"},
      // A text that already holds "/ */" reads back as "/*/": the reader
      // cannot tell the two apart.
      {"x / */ y", "x / */ y", "x /*/ y"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EscapeDesktopField(c.text), c.written);
    EXPECT_EQ(UnescapeDesktopField(c.written), c.read);
  }
  EXPECT_NE(MapiExchangeFilePath(3).find("mapi_AddressBookViewer3.dat"), std::string::npos);
  EXPECT_NE(WabExchangeFilePath().find("WAB_AddressBookViewer.dat"), std::string::npos);
}

}  // namespace
}  // namespace mfd::abfiles

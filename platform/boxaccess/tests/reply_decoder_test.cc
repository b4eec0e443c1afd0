// Replies of the box service that do not fit are refused, whole.

#include "platform/boxaccess/reply_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace mfd::boxaccess {
namespace {

TEST(ReplyDecoderTest, ListsWhoseFieldsDisagreeAreRefused) {
  const std::string box = R"({"number": 1, "name": "A", "time": "2026-12-01T08:00:00", "protected": false})";
  struct Row {
    std::string body;
    bool accepted;
  };
  const Row rows[] = {
      {R"({"count": 1, "boxes": [)" + box + "]}", true},
      {R"({"count": 0, "boxes": []})", true},
      // The count says two, the array holds one.
      {R"({"count": 2, "boxes": [)" + box + "]}", false},
      // A number given as text.
      {R"({"count": "1", "boxes": [)" + box + "]}", false},
      // A negative box number.
      {R"({"count": 1, "boxes": [{"number": -1, "name": "A", "time": "2026-12-01T08:00:00", "protected": false}]})", false},
      // Beyond 32 bits.
      {R"({"count": 1, "boxes": [{"number": 4294967296, "name": "A", "time": "2026-12-01T08:00:00", "protected": false}]})", false},
      // 31 February.
      {R"({"count": 1, "boxes": [{"number": 1, "name": "A", "time": "2026-02-31T08:00:00", "protected": false}]})", false},
      // A name longer than its 256-byte field.
      {R"({"count": 1, "boxes": [{"number": 1, "name": ")" + std::string(256, 'x') +
           R"(", "time": "2026-12-01T08:00:00", "protected": false}]})", false},
      // A name with a NUL inside.
      {R"({"count": 1, "boxes": [{"number": 1, "name": "a\u0000b", "time": "2026-12-01T08:00:00", "protected": false}]})", false},
      // A field missing.
      {R"({"count": 1, "boxes": [{"number": 1, "name": "A", "time": "2026-12-01T08:00:00"}]})", false},
      // Cut short.
      {R"({"count": 1, "boxes": [)" + box, false},
      {"[]", false},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    auto boxes = DecodeBoxList(rows[i].body);
    EXPECT_EQ(boxes.ok(), rows[i].accepted) << (boxes.ok() ? "" : boxes.error().message);
  }
}

TEST(ReplyDecoderTest, EntriesAndPagesAreCheckedByKind) {
  const std::string folder =
      R"({"kind": "folder", "number": 3, "name": "F", "created": "2026-12-01T08:00:00",
          "modified": "2026-12-01T08:00:00", "ready": true, "documents": 2})";
  auto entry = DecodeEntry(folder);
  ASSERT_TRUE(entry.ok());
  EXPECT_EQ(entry->kind, 0u);
  EXPECT_EQ(entry->documents, 2u);
  // A document entry needs its page fields.
  std::string document = folder;
  document.replace(document.find("folder"), 6, "document");
  EXPECT_FALSE(DecodeEntry(document).ok());
  std::string unknown = folder;
  unknown.replace(unknown.find("folder"), 6, "volume");
  EXPECT_FALSE(DecodeEntry(unknown).ok());

  auto page = [](int number, int width) {
    return R"({"number": )" + std::to_string(number) +
           R"(, "size": 10, "colour_mode": 0, "attribute": 0, "colour_kind": 0,
              "x_resolution": 2000, "y_resolution": 2000, "width": )" + std::to_string(width) +
           R"(, "height": 5, "paper": 9})";
  };
  EXPECT_TRUE(DecodePageList(R"({"count": 2, "pages": [)" + page(1, 8) + "," + page(2, 8) + "]}").ok());
  // Page numbers that do not rise, and a page without pixels.
  EXPECT_FALSE(DecodePageList(R"({"count": 2, "pages": [)" + page(2, 8) + "," + page(2, 8) + "]}").ok());
  EXPECT_FALSE(DecodePageRecord(page(1, 0)).ok());
}

TEST(ReplyDecoderTest, AFailureNamesANonZeroCode) {
  EXPECT_EQ(*DecodeFailureCode(R"({"code": 1216})"), 1216u);
  EXPECT_FALSE(DecodeFailureCode(R"({"code": 0})").ok());
  EXPECT_FALSE(DecodeFailureCode("<html>Not found</html>").ok());
}

// `levels` arrays (or objects) one inside the other, around `inner`.
std::string Nested(int levels, bool objects, const std::string& inner = "0") {
  std::string open = objects ? R"({"a": )" : "[";
  std::string close = objects ? "}" : "]";
  std::string text;
  for (int i = 0; i < levels; ++i) text += open;
  text += inner;
  for (int i = 0; i < levels; ++i) text += close;
  return text;
}

TEST(ReplyDecoderTest, RepliesNestedBeyond32LevelsAreRefused) {
  struct Row {
    std::string body;
    bool accepted;
  };
  // The reply object is the first level; a field the decoder does not read
  // adds the rest.
  auto failure_with = [](const std::string& extra) {
    return R"({"code": 1216, "extra": )" + extra + "}";
  };
  const Row rows[] = {
      {failure_with(Nested(31, false)), true},
      {failure_with(Nested(31, true)), true},
      // Level 33, of arrays and of objects.
      {failure_with(Nested(32, false)), false},
      {failure_with(Nested(32, true)), false},
      // Level 33 is refused even when what follows is cut short.
      {failure_with(std::string(32, '[')), false},
      // The depth counts along one path, not over the whole reply.
      {failure_with("[" + Nested(30, false) + "," + Nested(30, true) + "]"), true},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    auto code = DecodeFailureCode(rows[i].body);
    EXPECT_EQ(code.ok(), rows[i].accepted);
    if (!rows[i].accepted) {
      EXPECT_EQ(code.error().kind, ErrorKind::kMalformed);
    }
  }
}

TEST(ReplyDecoderTest, ADeepReplyIsRefusedWithoutReadingIt) {
  // 16 MiB of "[", as large as a JSON reply may be: read to the end it
  // would cost over a gigabyte and many seconds.
  const std::string body(std::size_t{16} << 20, '[');
  auto started = std::chrono::steady_clock::now();
  auto boxes = DecodeBoxList(body);
  auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(boxes.ok());
  EXPECT_NE(boxes.error().message.find("nested deeper than 32"), std::string::npos)
      << boxes.error().message;
  EXPECT_LT(took, std::chrono::seconds(5));
}

}  // namespace
}  // namespace mfd::boxaccess

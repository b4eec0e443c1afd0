// The cover sheet: the files written at Apply, and the cover page's text
// appended to the design overlay at job start, read back as PCL XL.

#include "faxui/cover_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "faxui/cover_text.h"
#include "faxui/devmode.h"
#include "faxui/tests/fax_printer.h"
#include "platform/fonts/gdi_font.h"
#include "platform/registry/registry.h"
#include "tests/pclxl_reader/pclxl_reader.h"
#include "tests/support/build_folder_links.h"
#include "tests/support/test_env.h"

namespace cover_sheet_test {

namespace fs = std::filesystem;
namespace xl = mfd::test::pclxl;
using Bytes = std::vector<std::uint8_t>;
using fax_printer::ReadFile;
using fax_printer::WriteFile;
using mfd::faxui::CCoverSheetData;
using mfd::faxui::COVERTEXTITEM;
using mfd::faxui::CoverRecipient;
using mfd::faxui::PRIVATEDEVMODE;

// In the order of the cover types: type t uses entry t - 1, so type 2 is KVQFfxbu.ovl. Each name
// has 12 characters and a terminator, hence 13.
constexpr char kOverlays[][13] = {"KVQFfxst.ovl", "KVQFfxbu.ovl", "KVQFfxpr.ovl"};
// A font that has kanji, registered as the EUDC font where the cover font lacks a glyph.
constexpr char kIpaGothic[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// The operators of a page body.
std::vector<xl::Operation> Ops(const Bytes& bytes) {
  // A stream that cannot be read fails the test here and yields an empty list, so a caller that
  // indexes the result has to assert its size first.
  auto stream = xl::Read(bytes, false);
  EXPECT_TRUE(stream.ok()) << (stream.ok() ? "" : stream.error().message);
  return stream.ok() ? stream->ops : std::vector<xl::Operation>{};
}

// Keeps the stream's order, so entry i of the Text operations can be paired with entry i of the
// SetCursor operations.
std::vector<xl::Operation> OpsNamed(const std::vector<xl::Operation>& ops, const char* name) {
  std::vector<xl::Operation> out;
  std::copy_if(ops.begin(), ops.end(), std::back_inserter(out),
               [&](const xl::Operation& op) { return op.name == name; });
  return out;
}

// The ubyte text of a resident Text operation.
std::string Codes(const xl::Operation& text) {
  // Meant for byte text: each number is narrowed to one char, so the 16-bit codes of a downloaded
  // font would lose their high byte.
  std::string codes;
  for (double v : text.Attr(xl::attr::kTextData).numbers) codes.push_back(static_cast<char>(v));
  return codes;
}

// The sum of a text's character widths is its width on the page, which the tests add to the
// cursor's x to find the right edge.
int Sum(const xl::Value& widths) {
  int sum = 0;
  for (double w : widths.numbers) sum += static_cast<int>(w);
  return sum;
}

// Writes the characters without a terminator, so what follows them in the target has to be zero
// already. Copying bytes also lets the target stand at any address, such as a field reached by its
// offset.
void PutWide(void* at, std::u16string_view text) {
  std::memcpy(at, text.data(), text.size() * sizeof(char16_t));
}

class CoverSheetTest : public testing::Test {
 protected:
  void SetUp() override {
    drivers_ = mfd::test::BuildFolderLinks("drivers");
    for (const char* overlay : kOverlays) {
      // The missing-input test renames an overlay in this folder, so the designs are copied there
      // instead of being used from the program's own folder.
      fs::copy_file(mfd::test::ProgramDir() / overlay, drivers_ / overlay);
    }
    // The folder is not made here: WriteDocStickyFile creates it. A test that draws without an
    // Apply has to create it itself.
    fax_ = mfd::test::SandboxDir() / "fax";
    priv_ = mfd::faxui::PrivateTemplate();
    PutWide(reinterpret_cast<std::uint8_t*>(&priv_) + offsetof(PRIVATEDEVMODE, CoverFont),
            u"DejaVu Sans");
  }

  // Apply with cover type `type`, then the job start.
  Bytes Job(int type, const std::vector<CoverRecipient>& recipients = {}) {
    // The type must be in priv_ before the Apply, which picks the design by it and sets the
    // overlay fields; the job start then reads the same priv_ and the files the Apply left.
    priv_.CoverType = static_cast<WORD>(type);
    EXPECT_TRUE(mfd::faxui::WriteDocStickyFile(fax_, drivers_, sender_, note_, &priv_));
    mfd::faxui::PrepareCoverOverlay(recipients, priv_, fax_, drivers_);
    return ReadFile(fax_ / "covertmp.ovl");
  }

  // Data as the job start fills it, for a direct rendering.
  CCoverSheetData Data(int type) {
    // Runs the Apply but not the job start, so no covertmp.ovl is made. The caller can alter the
    // data and render it into an empty file, whose operators are then the text's alone.
    priv_.CoverType = static_cast<WORD>(type);
    EXPECT_TRUE(mfd::faxui::WriteDocStickyFile(fax_, drivers_, sender_, note_, &priv_));
    CCoverSheetData data;
    EXPECT_TRUE(mfd::faxui::FillCoverSheetData(&data, priv_, fax_, drivers_));
    return data;
  }

  std::string Path() const { return (fax_ / "covertmp.ovl").string(); }

  // The ops the rendering added after the overlay.
  std::vector<xl::Operation> Added(const Bytes& job, int type) {
    // The design's length marks where the text begins: its bytes are cut off the front of the
    // job's page and the operators of the rest are returned.
    const Bytes overlay = ReadFile(drivers_ / kOverlays[type - 1]);
    EXPECT_GE(job.size(), overlay.size());
    EXPECT_TRUE(std::equal(overlay.begin(), overlay.end(), job.begin())) << "overlay kept in front";
    return Ops(Bytes(job.begin() + static_cast<std::ptrdiff_t>(std::min(job.size(), overlay.size())), job.end()));
  }

  fs::path drivers_;
  fs::path fax_;
  PRIVATEDEVMODE priv_{};
  std::u16string sender_;
  std::u16string note_;
};

TEST_F(CoverSheetTest, DesignOverlaysAreFramedPageBodies) {
  std::vector<Bytes> seen;
  for (const char* overlay : kOverlays) {
    SCOPED_TRACE(overlay);
    const Bytes bytes = ReadFile(drivers_ / overlay);
    const auto ops = Ops(bytes);
    ASSERT_FALSE(ops.empty());
    // The clip rectangle comes first and no page is opened, because the body is placed inside a
    // page that is already open.
    EXPECT_EQ(ops.front().name, "SetClipRectangle");
    EXPECT_EQ(OpsNamed(ops, "PaintPath").size(), 5u) << "four frame sides and the band";
    EXPECT_TRUE(OpsNamed(ops, "BeginPage").empty());
    seen.push_back(bytes);
  }
  // The designs must differ for the byte comparison of cover.ovl with its design to tell which one
  // an Apply chose.
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
}

TEST_F(CoverSheetTest, ApplyWritesTextsAndChosenDesign) {
  sender_ = std::u16string(600, u's');  // cut to 500
  note_ = u"Note \u00e9";
  struct Case {
    int type;
    const char* overlay;  // null: no cover.ovl
  } const kCases[] = {{0, nullptr}, {1, "KVQFfxst.ovl"}, {2, "KVQFfxbu.ovl"}, {3, "KVQFfxpr.ovl"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    // Starts each type with no fax folder, so a cover.ovl found afterwards was written by this
    // Apply and not by an earlier one.
    fs::remove_all(fax_);
    // Poisoned overlay fields: type 0 must clear them.
    priv_.OverlayKind = 7;
    priv_.OverlayOn = 7;
    priv_.OverlayMode = 7;
    // Leaves no zero in the name field, so the zeros expected below, the terminator included, have
    // to be written by the Apply.
    std::memset(priv_.OverlayFile, 0x41, sizeof priv_.OverlayFile);
    priv_.CoverType = static_cast<WORD>(c.type);
    ASSERT_TRUE(mfd::faxui::WriteDocStickyFile(fax_, drivers_, sender_, note_, &priv_));

    const Bytes sticky = ReadFile(fax_ / "docsticky.bin");
    // Twice 1002 bytes: 500 characters of two bytes each and a two-byte terminator.
    ASSERT_EQ(sticky.size(), 2004u);
    Bytes expected(2004, 0);
    // Sets the low byte of each unit; the high bytes are zero already. The 600 characters of the
    // sender text end at byte 999, and bytes 1000 and 1001 stay zero as the terminator.
    for (int i = 0; i < 500; ++i) expected[2 * i] = 's';
    PutWide(expected.data() + 1002, note_);
    EXPECT_EQ(sticky, expected);

    // Sized to the whole field, so the comparison covers all 13 units and would also find
    // leftovers behind the terminator.
    std::u16string file(13, u'\0');
    std::memcpy(file.data(), priv_.OverlayFile, sizeof priv_.OverlayFile);
    if (c.overlay == nullptr) {
      EXPECT_FALSE(fs::exists(fax_ / "cover.ovl"));
      EXPECT_EQ(priv_.OverlayKind, 0);
      EXPECT_EQ(priv_.OverlayOn, 0);
      EXPECT_EQ(file, std::u16string(13, u'\0'));
    } else {
      // The Apply writes cover.ovl while the DEVMODE names covertmp.ovl: the job start makes that
      // second file from the first and adds the text to it, so the design stays bare for the next
      // job.
      EXPECT_EQ(ReadFile(fax_ / "cover.ovl"), ReadFile(drivers_ / c.overlay));
      EXPECT_EQ(priv_.OverlayKind, 3);
      EXPECT_EQ(priv_.OverlayOn, 1);
      EXPECT_EQ(priv_.OverlayMode, 9);
      EXPECT_EQ(file, std::u16string(u"covertmp.ovl\0", 13));
    }
  }
}

TEST_F(CoverSheetTest, EverySectionOffDrawsTheTitleOnlyCentred) {
  // Rests on the template's CoverFlags being off; no section is set here.
  const auto added = Added(Job(1), 1);
  const auto texts = OpsNamed(added, "Text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(Codes(texts[0]), "FAX");
  const auto fonts = OpsNamed(added, "SetFont");
  ASSERT_EQ(fonts.size(), 1u);
  // Resident font names are padded to 16 characters, here with the style in the last two.
  EXPECT_EQ(fonts[0].Attr(xl::attr::kFontName).Text(), "Arial         Bd");
  EXPECT_DOUBLE_EQ(fonts[0].Attr(xl::attr::kCharSize).Real(), 250.0);
  EXPECT_EQ(fonts[0].Attr(xl::attr::kSymbolSet).Int(), 629);
  const auto cursor = OpsNamed(added, "SetCursor");
  ASSERT_EQ(cursor.size(), 1u);
  const int width = mfd::faxui::MeasureText(u"Liberation Serif", 300, true, false, 1, u"FAX");
  // Without this, a measuring font that fails with width 0 would let a title that merely starts at
  // the centre pass.
  ASSERT_GT(width, 0);
  // Centred on 2362, half of the right limit 4725 in whole numbers. The width comes from a serif
  // measuring font although the title prints in Arial: a width of 601 would put x at 2362 - 300 =
  // 2062.
  EXPECT_EQ(cursor[0].Attr(xl::attr::kPoint).Int(0), 2362 - width / 2);
  EXPECT_EQ(cursor[0].Attr(xl::attr::kPoint).Int(1), 580);
  EXPECT_TRUE(OpsNamed(added, "BeginFontHeader").empty()) << "nothing downloaded";
}

// Design 2 rules its title at the underscore of the title's measuring font;
// the other designs draw no rule.
TEST_F(CoverSheetTest, DesignTwoRulesItsTitle) {
  // All three designs are drawn, so that the missing rule of 1 and 3 is checked as well as the
  // rule of 2.
  for (int type : {1, 2, 3}) {
    SCOPED_TRACE(type);
    const auto added = Added(Job(type), type);
    const auto rects = OpsNamed(added, "RectanglePath");
    if (type != 2) {
      EXPECT_TRUE(rects.empty());
      continue;
    }
    // Builds the title's measuring font a second time, because the rule's place and thickness come
    // from its outline metrics and not from fixed numbers.
    mfd::fonts::LogFont lf;
    lf.lfHeight = 240;
    lf.lfWeight = 700;
    lf.lfFaceName = "Times New Roman Bold";
    auto font = mfd::fonts::GdiFont::Create(lf);
    ASSERT_TRUE(font.ok());
    auto otm = (*font)->GetOutlineTextMetrics();
    ASSERT_TRUE(otm.ok());
    const auto text = OpsNamed(added, "Text");
    const auto cursor = OpsNamed(added, "SetCursor");
    ASSERT_EQ(rects.size(), 1u);
    ASSERT_EQ(text.size(), 1u);
    const int x = static_cast<int>(cursor[0].Attr(xl::attr::kPoint).Int(0));
    // y grows downwards on the page while a font gives an underscore below the baseline as a
    // negative position, hence the absolute value. With position -26 and size 12 the rule would
    // run from 643 to 655.
    const int top = 617 + std::abs(otm->otmsUnderscorePosition);
    // Left, top, right, bottom. The rule starts at the title's cursor and is as long as the sum of
    // the title's character widths.
    EXPECT_EQ(rects[0].Attr(xl::attr::kBoundingBox).numbers,
              (std::vector<double>{double(x), double(top),
                                   double(x + Sum(text[0].Attr(xl::attr::kXSpacingData))),
                                   double(top + std::abs(otm->otmsUnderscoreSize))}));
    std::vector<std::string> sequence;
    for (const auto& op : added) sequence.push_back(op.name);
    const std::vector<std::string> rule = {"SetROP", "SetPenSource", "NewPath", "RectanglePath",
                                           "PaintPath", "SetROP"};
    // Searches for the six operators as one unbroken run, so nothing may be drawn between the
    // change of the raster operation and the one that ends it.
    EXPECT_NE(std::search(sequence.begin(), sequence.end(), rule.begin(), rule.end()),
              sequence.end());
    const auto rops = OpsNamed(added, "SetROP");
    ASSERT_EQ(rops.size(), 2u);
    // The rule is painted under 240 and 252 is set after it, so that what follows is not drawn
    // with the rule's raster operation.
    EXPECT_EQ(rops[0].Attr(xl::attr::kRop3).Int(), 240);
    EXPECT_EQ(rops[1].Attr(xl::attr::kRop3).Int(), 252);
  }
}

// Each missing input leaves the cover without text, and says so in the
// trace, so that an empty cover can be explained.
TEST_F(CoverSheetTest, MissingInputsGiveACoverWithoutTextAndATrace) {
  // Turns the trace on; it is read back from stderr below, and the variable is unset at the end so
  // that later tests run without it.
  setenv("TRACE", "1", 1);
  struct Case {
    const char* why;
    const char* remove;     // from the driver or fax folder, before the job
    bool from_fax_folder;
    const char* traced;     // what the trace names
    bool job_overlay_left;  // covertmp.ovl: the bare copy of cover.ovl
  } const kCases[] = {
      {"no glyphload", "glyphload.so", false, "glyphload", true},
      {"no docsticky.bin at the job start", "docsticky.bin", true, "docsticky.bin", true},
      // No page of an earlier job is left to add to.
      {"no cover.ovl", "cover.ovl", true, "cover.ovl", false},
      {"no design overlay at Apply", "KVQFfxbu.ovl", false, "KVQFfxbu.ovl", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    fs::remove_all(fax_);
    priv_.CoverType = 2;
    // A driver file goes before the Apply, a fax-folder file only after it, since the Apply is
    // what writes those. Renaming instead of deleting lets the file be put back for the next case.
    if (!c.from_fax_folder) fs::rename(drivers_ / c.remove, drivers_ / "aside");
    testing::internal::CaptureStderr();
    // Expected to succeed even with the chosen design missing: the texts are still written, and
    // the lack shows up in the trace.
    ASSERT_TRUE(mfd::faxui::WriteDocStickyFile(fax_, drivers_, sender_, note_, &priv_));
    if (c.from_fax_folder) fs::remove(fax_ / c.remove);
    // Ten bytes no job would produce. They must be replaced by the new copy or removed, or an
    // earlier job's page would print with this one.
    WriteFile(fax_ / "covertmp.ovl", Bytes(10, 0x85));  // an earlier job's page
    mfd::faxui::PrepareCoverOverlay({}, priv_, fax_, drivers_);
    const std::string trace = testing::internal::GetCapturedStderr();
    // Put back before the checks, which read KVQFfxbu.ovl from this folder.
    if (!c.from_fax_folder) fs::rename(drivers_ / "aside", drivers_ / c.remove);
    EXPECT_NE(trace.find(c.traced), std::string::npos) << trace;
    EXPECT_EQ(fs::exists(fax_ / "covertmp.ovl"), c.job_overlay_left);
    if (c.job_overlay_left) {
      // Equal to the design byte for byte, so not even part of the text was added.
      EXPECT_EQ(ReadFile(fax_ / "covertmp.ovl"), ReadFile(drivers_ / "KVQFfxbu.ovl"));
    }
  }
  unsetenv("TRACE");
}

// A resident item as the labels of design 1 are drawn.
COVERTEXTITEM ResidentItem(std::u16string text, const std::string& path) {
  // Measured with one font and printed with another: `measureFace` gives the widths that decide
  // the line breaks, `residentFont` is the printer's own font that draws the characters.
  COVERTEXTITEM item;
  item.kind = 1;
  item.text = std::move(text);
  item.measureFace = u"Arial";
  item.residentFont = "Arial           ";
  item.height = 140;
  item.charSize = 116.0f;
  item.x = 300;
  item.outputPath = path;
  return item;
}

TEST_F(CoverSheetTest, ResidentLinesBreakAtTheRightLimitAndThePageEnd) {
  const auto downloader = mfd::faxui::FontDownloader::Load(drivers_);
  ASSERT_TRUE(downloader);
  std::u16string spaced;
  // 300 characters, more than one line holds, with a space after each word to break at.
  for (int i = 0; i < 60; ++i) spaced += u"word ";
  struct Case {
    const char* why;
    std::u16string text;
    int y;
    std::vector<std::u16string> lines;  // empty: wrapped for width
    std::u16string overflow;  // what did not fit on a wrapped line
    bool new_page;
  } const kCases[] = {
      {"CR LF starts a line and is not drawn", u"one\r\ntwo", 1000, {u"one", u"two"}, u"", false},
      {"a line breaks after its last space", spaced, 1000, {}, u"word", false},
      {"without a space, before the character that overflows", std::u16string(200, u'W'), 1000,
       {}, u"W", false},
      {"a line below the last line goes on a new page at 450", u"a\r\nb", 6780, {u"a", u"b"},
       u"", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    // No Apply ran in this test, so the folder for the output may not exist yet.
    fs::create_directories(fax_);
    // Drawing adds to the file, so the operators of the previous case would otherwise be counted
    // again.
    fs::remove(Path());
    COVERTEXTITEM item = ResidentItem(c.text, Path());
    int y = c.y;
    // `y` goes in as the first line's position and comes back as the last line's, which is where
    // the caller goes on.
    ASSERT_EQ(mfd::faxui::DrawCoverTextItem(&item, &y, *downloader, 0), mfd::faxui::kCoverDone);
    const auto ops = Ops(ReadFile(Path()));
    const auto texts = OpsNamed(ops, "Text");
    const auto cursors = OpsNamed(ops, "SetCursor");
    // Each line is one cursor and one text, so the two lists can be walked by the same index.
    ASSERT_EQ(texts.size(), cursors.size());
    ASSERT_GE(texts.size(), 2u);
    std::u16string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string codes = Codes(texts[i]);
      // The lines start at x 300, so the right edge is 300 plus the widths sent with the text.
      const int right = 300 + Sum(texts[i].Attr(xl::attr::kXSpacingData));
      EXPECT_LE(right, 4725) << i;
      if (c.lines.empty() && i + 1 < texts.size()) {
        // Full: the next word or character would not have fitted.
        EXPECT_GT(right + mfd::faxui::MeasureText(u"Arial", 140, false, false, 0, c.overflow), 4725)
            << i;
      }
      if (!c.lines.empty()) {
        EXPECT_EQ(std::u16string(codes.begin(), codes.end()), c.lines.at(i));
      }
      if (c.overflow == u"word" && i + 1 < texts.size()) {
        // The break falls behind the space, which stays on the line it ends, so the next line
        // starts with a word.
        EXPECT_EQ(codes.back(), ' ');
      }
      joined += std::u16string(codes.begin(), codes.end());
      EXPECT_EQ(cursors[i].Attr(xl::attr::kPoint).Int(0), 300);
    }
    if (c.lines.empty()) {
      // Wrapping neither drops nor repeats a character. The CR LF cases are left out, because
      // their line ends are not drawn.
      EXPECT_EQ(joined, c.text);
    }
    const int last_y = static_cast<int>(cursors.back().Attr(xl::attr::kPoint).Int(1));
    EXPECT_EQ(y, last_y) << "y is the last line";
    EXPECT_EQ(OpsNamed(ops, "EndPage").size(), c.new_page ? 1u : 0u);
    EXPECT_EQ(OpsNamed(ops, "BeginPage").size(), c.new_page ? 1u : 0u);
    if (c.new_page) {
      // From 6780 the next line would be at 6895, below the last line, so it starts the new page
      // at 450.
      EXPECT_EQ(last_y, 450);
      // A new page starts with fresh graphics state in PCL XL, so the font has to be selected once
      // more before text can be drawn.
      EXPECT_EQ(OpsNamed(ops, "SetFont").size(), 2u) << "the font again on the new page";
    } else {
      // Lines are 115 apart: three lines from 1000 end at 1230.
      EXPECT_EQ(last_y, c.y + 115 * static_cast<int>(texts.size() - 1));
    }
  }
}

// Wide title glyphs and characters beyond Latin-1 reach the printer as the
// resident font's code page 1252 and 16-bit widths, not as low bytes.
TEST_F(CoverSheetTest, ResidentTextIsCodePage1252WithWideWidths) {
  const auto downloader = mfd::faxui::FontDownloader::Load(drivers_);
  ASSERT_TRUE(downloader);
  fs::create_directories(fax_);
  // The euro sign and the L with stroke lie beyond Latin-1; cut to their low bytes they would
  // arrive as 0xAC and as the letter A.
  COVERTEXTITEM title = ResidentItem(u"W@\u20ac\u0141\u00e9", Path());
  title.measureFace = u"Arial";
  title.height = 300;
  title.bold = true;
  int y = 580;
  ASSERT_EQ(mfd::faxui::DrawCoverTextItem(&title, &y, *downloader, 0), mfd::faxui::kCoverDone);
  const auto texts = OpsNamed(Ops(ReadFile(Path())), "Text");
  ASSERT_EQ(texts.size(), 1u);
  // Code page 1252 has the euro sign at 0x80 and the accented e at 0xE9. It has no L with stroke,
  // which becomes a question mark.
  EXPECT_EQ(texts[0].Attr(xl::attr::kTextData).numbers,
            (std::vector<double>{'W', '@', 0x80, '?', 0xE9}));
  const xl::Value& widths = texts[0].Attr(xl::attr::kXSpacingData);
  EXPECT_EQ(widths.type, 0xC9) << "16-bit widths";
  std::vector<double> expected;
  for (char16_t c : title.text) {
    // Measured from the original characters, so the question mark that replaces the L with stroke
    // keeps the width of the letter it stands for.
    expected.push_back(mfd::faxui::MeasureText(u"Arial", 300, true, false, 0, std::u16string(1, c)));
  }
  EXPECT_EQ(widths.numbers, expected);
  // At least one width must exceed a byte, or the test would not show that 16-bit widths are
  // needed.
  EXPECT_GT(*std::max_element(expected.begin(), expected.end()), 255);
}

// Every section on; one recipient whose chosen fields are empty.
CCoverSheetData AllSections(CCoverSheetData data) {
  data.showCoverText2 = data.showRecipients = data.showSender = true;
  data.showName = data.showCompany = data.showNumber = true;
  data.coverText2 = u"R-7";
  data.senderText = u"Sender";
  data.coverText1 = u"Quarterly";
  data.noteText = u"Hello";
  // The second recipient has text only in a field that is not among name, company and number, so
  // it gets no line: three recipients give two lines.
  data.recipients = {{false, u"Ann", u"Acme", u"Sales", u"0123"},
                     {true, u"", u"", u"Sales only", u""},
                     {true, u"Bob", u"", u"", u"bob@example.com"}};
  return data;
}

std::vector<std::pair<int, int>> Cursors(const std::vector<xl::Operation>& ops) {
  std::vector<std::pair<int, int>> points;
  for (const auto& op : OpsNamed(ops, "SetCursor")) {
    points.emplace_back(op.Attr(xl::attr::kPoint).Int(0), op.Attr(xl::attr::kPoint).Int(1));
  }
  return points;
}

TEST_F(CoverSheetTest, SectionsInOrderResidentOrDownloadedLabels) {
  struct Case {
    UINT code_page;
    bool resident_labels;
  } const kCases[] = {{1252, true}, {932, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code_page);
    CCoverSheetData data = AllSections(Data(1));
    // The code page decides how labels are drawn: with 1252 the printer's resident Arial serves,
    // with 932 the title and labels go through a downloaded font too.
    data.codePage = c.code_page;
    fs::remove(Path());
    ASSERT_EQ(mfd::faxui::RenderCoverPage(&data, Path(), 0), mfd::faxui::kCoverDone);
    const auto ops = Ops(ReadFile(Path()));
    std::vector<std::string> resident_texts;
    for (const auto& t : OpsNamed(ops, "Text")) {
      // Byte text belongs to a resident font here, as text in a downloaded font is sent in another
      // type. That tells the labels from the values.
      if (t.Attr(xl::attr::kTextData).type == 0xC8) resident_texts.push_back(Codes(t));
    }
    std::vector<std::string> resident_fonts;
    for (const auto& f : OpsNamed(ops, "SetFont")) {
      resident_fonts.push_back(f.Attr(xl::attr::kFontName).Text());
    }
    if (c.resident_labels) {
      EXPECT_EQ(resident_texts, (std::vector<std::string>{"FAX", "Reference: ", "To:", "From:",
                                                          "Subject:", "Note:"}));
      // One for each label. The title does not count, as its font name ends in Bd.
      EXPECT_EQ(std::count(resident_fonts.begin(), resident_fonts.end(), "Arial           "), 5);
    } else {
      EXPECT_TRUE(resident_texts.empty());
      EXPECT_EQ(std::count(resident_fonts.begin(), resident_fonts.end(), "Arial           "), 0);
    }
    // Labels at x 300 from 786; values a line below at 450; a gap of 125
    // after each section; two recipient lines (the second has no chosen
    // field filled).
    std::vector<int> label_y, value_y;
    // Sorts the lines by their left edge; the centred title starts at neither x and drops out.
    for (const auto& [x, y] : Cursors(ops)) {
      if (x == 300) label_y.push_back(y);
      if (x == 450) value_y.push_back(y);
    }
    EXPECT_EQ(label_y, (std::vector<int>{786, 1026, 1381, 1621, 1861}));
    // A line is 115 and a gap 125: the label at 786 has its value at 901, the next label follows
    // at 1026, its two recipient lines at 1141 and 1256, and the label after them at 1381.
    EXPECT_EQ(value_y, (std::vector<int>{901, 1141, 1256, 1496, 1736, 1976}));
    // Every downloaded font is removed at the end.
    std::set<std::string> downloaded, removed;
    for (const auto& op : OpsNamed(ops, "BeginFontHeader")) {
      downloaded.insert(op.Attr(xl::attr::kFontName).Text());
    }
    for (const auto& op : OpsNamed(ops, "RemoveFont")) {
      removed.insert(op.Attr(xl::attr::kFontName).Text());
    }
    EXPECT_EQ(downloaded.size(), c.resident_labels ? 1u : 2u) << "values, and the design face";
    EXPECT_EQ(removed, downloaded);
  }
}

TEST_F(CoverSheetTest, LongNoteWrapsAndContinuesOnANewPage) {
  // 52 recipient lines bring the note near the page end.
  std::vector<CoverRecipient> recipients;
  // At 115 a line the 52 recipients take 5980 units, most of the way to the last line at 6780.
  for (int i = 0; i < 52; ++i) {
    CoverRecipient r;
    r.name = u"Recipient " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
    recipients.push_back(r);
  }
  for (int i = 0; i < 100; ++i) note_ += u"note ";
  // Exactly the longest note that is kept, so none of it is cut when it is stored.
  ASSERT_EQ(note_.size(), 500u);
  // Cleared first, so that recipients and their names are the only options on, whatever the
  // template holds.
  std::memset(priv_.CoverFlags, 0, sizeof priv_.CoverFlags);
  priv_.CoverFlags[0] = priv_.CoverFlags[3] = 1;  // recipients, by name
  const auto added = Added(Job(1, recipients), 1);
  ASSERT_EQ(OpsNamed(added, "EndPage").size(), 1u);
  ASSERT_EQ(OpsNamed(added, "BeginPage").size(), 1u);
  // Ends because exactly one EndPage was asserted above; the index splits the operators into those
  // before and after the page break.
  std::size_t page_end = 0;
  while (added[page_end].name != "EndPage") ++page_end;
  EXPECT_EQ(added[page_end + 1].name, "BeginPage");
  std::string written;
  bool after_page = false;
  int note_lines = 0;
  for (std::size_t i = 0; i < added.size(); ++i) {
    if (i > page_end) after_page = true;
    if (added[i].name == "SetCursor") {
      const int y = static_cast<int>(added[i].Attr(xl::attr::kPoint).Int(1));
      EXPECT_LE(y, 6780 + 115) << i;
      // Holds for the cursors between the page break and the first text after it, which is when
      // note_lines leaves 0.
      if (after_page && note_lines == 0) {
        EXPECT_EQ(y, 450) << "first line of the new page";
      }
    }
    if (added[i].name == "Text" && added[i].Has(xl::attr::kXSpacingData)) {
      // Takes 450, the left edge of the values, for each text that carries widths; for a label,
      // which starts at 300, that is stricter than needed.
      EXPECT_LE(450 + Sum(added[i].Attr(xl::attr::kXSpacingData)), 4725) << i;
      if (after_page) ++note_lines;
    }
  }
  EXPECT_GE(note_lines, 1);
}

TEST_F(CoverSheetTest, MissingGlyphTakesTheEudcFontOrIsSkippedInPassOne) {
  // DejaVu Sans, the cover font here, has no kanji.
  note_ = u"A\u65e5B";
  struct Case {
    const char* why;
    const char* value_name;  // under HKCU EUDC\932; null: none
    int pass0;
    std::size_t fonts;  // soft fonts downloaded: design face, cover face, EUDC font
  } const kCases[] = {
      {"the face's linked EUDC font", "DejaVu Sans", mfd::faxui::kCoverDone, 3},
      {"the system default EUDC font", "SystemDefaultEUDCFont", mfd::faxui::kCoverDone, 3},
      {"no EUDC font: pass 0 fails", nullptr, mfd::faxui::kCoverFailed, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    // Removes what the previous case registered; otherwise the case without an EUDC font would
    // still find one.
    RegDeleteTree(HKEY_CURRENT_USER, "EUDC");
    if (c.value_name != nullptr) {
      // The key is named after the code page, so it has to match the 932 given to the data below.
      auto key = mfd::registry::Key::Create(HKEY_CURRENT_USER, "EUDC\\932");
      ASSERT_EQ(key.SetString(c.value_name, kIpaGothic), ERROR_SUCCESS);
    }
    CCoverSheetData data = Data(1);
    data.showSender = false;
    data.codePage = 932;
    fs::remove(Path());
    // Pass 0 treats a character that no font can draw as a failure of the whole page instead of
    // leaving it out.
    EXPECT_EQ(mfd::faxui::RenderCoverPage(&data, Path(), 0), c.pass0);
    if (c.pass0 == mfd::faxui::kCoverDone) {
      // The third download shows that the kanji came from the registered font, since the design
      // and cover faces account for two.
      EXPECT_EQ(OpsNamed(Ops(ReadFile(Path())), "BeginFontHeader").size(), c.fonts);
      continue;
    }
    // The job start renders again from a fresh copy and leaves the kanji out.
    const auto added = Added(Job(1), 1);
    EXPECT_EQ(OpsNamed(added, "EndPage").size(), 0u);
    std::size_t note_glyphs = 0;
    for (const auto& t : OpsNamed(added, "Text")) {
      // Counts one code per glyph in the downloaded fonts' text and passes over byte text, so the
      // resident title and labels do not add to it.
      if (t.Attr(xl::attr::kTextData).type != 0xC8) note_glyphs += t.Attr(xl::attr::kTextData).numbers.size();
    }
    EXPECT_EQ(note_glyphs, 2u) << "A and B";
  }
}

}  // namespace cover_sheet_test

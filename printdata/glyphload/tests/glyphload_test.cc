// glyphload through its exports, bound by name from bin/glyphload.so as the
// fax driver's user interface binds them; the page file is read back with
// the test PCL XL reader.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <string>

#include "platform/fonts/gdi_font.h"
#include "platform/pclxl/pclxl_stream.h"
#include "printdata/glyphload/glyphload.h"
#include "printdata/glyphload/sfnt.h"
#include "printdata/glyphload/tests/test_font.h"
#include "tests/pclxl_reader/pclxl_reader.h"
#include "tests/support/planted_link.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_env.h"

namespace mfd::glyphload {
namespace {

namespace xl = mfd::test::pclxl;
using test::Bytes;

constexpr INT kLineHeight = 115;

// Fills the field with zeros first, so shorter text ends with a terminator; text of n or more
// units is cut at n and leaves the field without one.
template <typename Char>
void CopyField(Char* field, std::size_t n, std::basic_string_view<Char> text) {
  std::fill(field, field + n, Char{0});
  std::copy_n(text.begin(), std::min(n, text.size()), field);
}

// Loads the library anew for each test and calls it through pointers bound by name. Tests compare
// what lands in output_ with values worked out here from the same font by SfntFont, GlyphTable and
// GdiFont. SetUp has to write the stream header before the first download, and seen_ separates the
// operations of one call from those of the calls before it.
class GlyphloadTest : public ::testing::Test {
 protected:
  // The ANSI and name-cutting cases use Shift-JIS.
  const mfd::test::ScopedEnv code_page_{"ANSI_CODEPAGE", "932"};

  void SetUp() override {
    // RTLD_NOW brings an unresolved symbol to light here instead of in the middle of a test.
    module_ = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    download_w_ = Bind<decltype(&FNDLFontDownloadW)>("FNDLFontDownloadW");
    download_a_ = Bind<decltype(&FNDLFontDownloadA)>("FNDLFontDownloadA");
    set_cursor_ = Bind<decltype(&FNDLSetCursor)>("FNDLSetCursor");
    get_cursor_ = Bind<decltype(&FNDLGetCursor)>("FNDLGetCursor");
    remove_w_ = Bind<decltype(&FNDLRemoveFontW)>("FNDLRemoveFontW");
    remove_a_ = Bind<decltype(&FNDLRemoveFontA)>("FNDLRemoveFontA");
    output_ = (mfd::test::SandboxDir() / "page.pxl").string();
    // NewOps reads the file from its start as one stream, so a header has to stand there before
    // any download is appended.
    mfd::pclxl::Stream header;
    header.StreamHeader("cover page");
    test::WriteFile(output_, header.bytes());
  }

  // The library goes with the test's fonts and cursor: the next test finds
  // it as a fresh process does.
  void TearDown() override {
    // The assertion in SetUp may have ended it before a library was loaded.
    if (module_ == nullptr) return;
    dlclose(module_);
    // RTLD_NOLOAD loads nothing: it returns a handle only if the library is still resident. That
    // handle is a reference of its own, hence the second dlclose.
    void* still = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr) << "glyphload.so stays loaded";
    if (still != nullptr) dlclose(still);
  }

  static std::filesystem::path LibraryPath() { return mfd::test::ProgramDir() / "glyphload.so"; }

  template <typename F>
  F Bind(const char* name) {
    auto f = reinterpret_cast<F>(dlsym(module_, name));
    // Not an ASSERT, which needs a function returning void.
    EXPECT_NE(f, nullptr) << name;
    return f;
  }

  // A height of 100 is 10 points. The other fields stay zero: offset 0, left margin 0 and no
  // underline.
  TEXTINFOW Text(std::u16string_view text, INT height = 100) {
    TEXTINFOW t{};
    CopyField<char16_t>(t.szText, 516, text);
    t.FontHeight = height;
    return t;
  }

  // A page at 600 dpi with limits the wrapping and page-end tests count on: text wraps at x =
  // 4725, and a line that would start at y = 6781 no longer fits.
  PAGEINFOW Page(std::u16string_view face, INT font_id, bool tte = false) {
    PAGEINFOW p{};
    CopyField<char16_t>(p.szFaceName, 256, face);
    const std::u16string path(output_.begin(), output_.end());
    CopyField<char16_t>(p.szOutputPath, 256, path);
    p.nFontId = font_id;
    p.nPaperWidth = 6780;
    p.nTextWidth = 4725;
    p.nResolution = 600;
    p.nLineHeight = kLineHeight;
    p.lfWeight = 400;
    p.bTTE = tte ? 1 : 0;
    // A value the tests do not expect from a call that writes the record back, where it is 0 or an
    // x position; a record still at -1 was left untouched.
    p.chFont = -1;
    return p;
  }

  void SetCursor(INT x, INT y) { set_cursor_(&x, &y); }

  // Operations written since the last call of this function.
  std::vector<xl::Operation> NewOps() {
    const Bytes bytes = test::ReadFile(output_);
    auto stream = xl::Read(bytes, true);
    EXPECT_TRUE(stream.ok()) << (stream.ok() ? "" : stream.error().message + " at " +
                                                        std::to_string(stream.error().offset));
    if (!stream.ok()) return {};
    // The whole file is parsed again each time and the part already seen is dropped; tests call
    // the function and ignore the result to skip what an earlier download wrote.
    std::vector<xl::Operation> ops(stream->ops.begin() + seen_, stream->ops.end());
    seen_ = stream->ops.size();
    return ops;
  }

  static std::vector<xl::Operation> OfKind(const std::vector<xl::Operation>& ops, std::uint8_t op) {
    std::vector<xl::Operation> out;
    std::copy_if(ops.begin(), ops.end(), std::back_inserter(out),
                 [&](const xl::Operation& o) { return o.op == op; });
    return out;
  }

  static std::u16string Codes(const xl::Operation& text) {
    std::u16string s;
    for (double d : text.Attr(xl::attr::kTextData).numbers) s.push_back(char16_t(d));
    return s;
  }

  // Sum of the advances in device units, a trailing space included.
  static std::int64_t Width(const xl::Operation& text) {
    const auto& n = text.Attr(xl::attr::kXSpacingData).numbers;
    return static_cast<std::int64_t>(std::accumulate(n.begin(), n.end(), 0.0));
  }

  std::string output_;
  void* module_ = nullptr;
  std::size_t seen_ = 0;
  decltype(&FNDLFontDownloadW) download_w_ = nullptr;
  decltype(&FNDLFontDownloadA) download_a_ = nullptr;
  decltype(&FNDLSetCursor) set_cursor_ = nullptr;
  decltype(&FNDLGetCursor) get_cursor_ = nullptr;
  decltype(&FNDLRemoveFontW) remove_w_ = nullptr;
  decltype(&FNDLRemoveFontA) remove_a_ = nullptr;
};

// The reference for expected widths and font bytes: by default the same height and weight as the
// records from Text and Page. Null when the font cannot be created.
std::unique_ptr<fonts::GdiFont> Measuring(const std::string& face, INT height = 100) {
  fonts::LogFont lf;
  lf.lfFaceName = face;
  lf.lfHeight = height;
  lf.lfWeight = 400;
  auto font = fonts::GdiFont::Create(lf);
  return font.ok() ? std::move(font.value()) : nullptr;
}

// Follows a first download from end to end: font header, selection, characters, clip, cursor and
// text run, checked in turn.
TEST_F(GlyphloadTest, ShortTextDownloadsSoftFontAndWritesOneRun) {
  SetCursor(300, 1000);
  TEXTINFOW text = Text(u"Hello");
  PAGEINFOW page = Page(u"DejaVu Sans", 26);
  ASSERT_EQ(download_w_(&text, &page), FNDL_SUCCESS);
  EXPECT_EQ(page.chFont, 0);
  EXPECT_EQ(text.nOffsetToText, 0);
  EXPECT_EQ(get_cursor_(), 1000);

  const auto ops = NewOps();
  ASSERT_FALSE(ops.empty());
  auto soft = xl::ReadSoftFont(ops, 0);
  ASSERT_TRUE(soft.ok()) << soft.error().message;
  EXPECT_EQ(soft->name, "OT:1a:DejaVu Sans:n");

  auto gdi = Measuring("DejaVu Sans");
  ASSERT_TRUE(gdi);
  const Bytes file = *gdi->GetFontData(0);
  auto sfnt = SfntFont::Parse(file);
  ASSERT_TRUE(sfnt.ok());
  const std::uint16_t count = *ReadGlyphCount(*sfnt, TagMatch::kExact);
  EXPECT_EQ(soft->descriptor, (Bytes{0, 0, 0, 1, 1, 0, std::uint8_t(count >> 8), std::uint8_t(count)}));
  // Every directory entry after gdir is one of the tables the printer needs,
  // carrying the font's own bytes.
  ASSERT_GE(soft->tables.size(), 6u);
  // gdir comes first and has no counterpart in the font file, so the comparison below starts at 1.
  EXPECT_EQ(soft->tables[0].tag, MakeTag('g', 'd', 'i', 'r'));
  for (std::size_t i = 1; i < soft->tables.size(); ++i) {
    const auto& t = soft->tables[i];
    auto record = sfnt->Find(t.tag, TagMatch::kExact);
    ASSERT_TRUE(record);
    EXPECT_EQ(t.length, record->length);
    // The block may be longer than the recorded length because of padding, so just the first
    // length bytes are compared.
    ASSERT_GE(t.bytes.size(), t.length);
    EXPECT_TRUE(std::equal(t.bytes.begin(), t.bytes.begin() + t.length,
                           file.begin() + record->offset));
  }

  const auto set_font = OfKind(ops, xl::op::kSetFont);
  ASSERT_EQ(set_font.size(), 1u);
  // 100 tenths of a point give 10 * 600 / 72 = 83.3, cut to 83.
  EXPECT_EQ(set_font[0].Attr(xl::attr::kCharSize).Real(), 83.0);  // 10 pt at 600 dpi
  EXPECT_EQ(set_font[0].Attr(xl::attr::kSymbolSet).Int(), 1);
  EXPECT_EQ(OfKind(ops, xl::op::kSetCharBoldValue)[0].Attr(xl::attr::kCharBoldValue).Real(), 0.0);

  // One BeginChar, one ReadChar per distinct letter, with its glyph.
  EXPECT_EQ(OfKind(ops, xl::op::kBeginChar).size(), 1u);
  EXPECT_EQ(OfKind(ops, xl::op::kEndChar).size(), 1u);
  const auto reads = OfKind(ops, xl::op::kReadChar);
  // Five letters but four downloads: the second l finds its code already sent earlier in the same
  // text.
  ASSERT_EQ(reads.size(), 4u);
  auto map = BuildCharacterMap(*sfnt, TagMatch::kExact, count);
  ASSERT_TRUE(map.ok());
  const std::u16string expected_codes = u"Helo";
  for (std::size_t i = 0; i < reads.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reads[i].Attr(xl::attr::kCharCode).Int(), expected_codes[i]);
    auto c = xl::ReadCharData(reads[i]);
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c->glyph, (*map)[expected_codes[i]]);
  }

  const auto clip = OfKind(ops, xl::op::kSetClipRectangle);
  ASSERT_EQ(clip.size(), 1u);
  EXPECT_EQ(clip[0].Attr(xl::attr::kBoundingBox).numbers, (std::vector<double>{0, 0, 4900, 6400}));
  const auto cursor = OfKind(ops, xl::op::kSetCursor);
  const auto runs = OfKind(ops, xl::op::kText);
  ASSERT_EQ(cursor.size(), 1u);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(cursor[0].Attr(xl::attr::kPoint).numbers, (std::vector<double>{300, 1000}));
  EXPECT_EQ(Codes(runs[0]), u"Hello");
  // For these letters the advance is GDI's character width; the double-byte test shows the other
  // rule, above U+00FF.
  const auto& advances = runs[0].Attr(xl::attr::kXSpacingData).numbers;
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(advances[i], gdi->GetCharWidth(u"Hello"[i]));
  }
}

// The first text leaves H, e, l, o, w, r and d with the printer, and the space counted as sent, so
// the second needs p and the comma alone, in order of appearance.
TEST_F(GlyphloadTest, LaterTextsSendOnlyGlyphsNotSentBefore) {
  PAGEINFOW page = Page(u"Liberation Sans", 3);
  TEXTINFOW first = Text(u"Hello world");
  ASSERT_EQ(download_w_(&first, &page), FNDL_SUCCESS);
  (void)NewOps();

  TEXTINFOW second = Text(u"Help, low");
  ASSERT_EQ(download_w_(&second, &page), FNDL_SUCCESS);
  auto ops = NewOps();
  EXPECT_TRUE(OfKind(ops, xl::op::kBeginFontHeader).empty());
  const auto reads = OfKind(ops, xl::op::kReadChar);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0].Attr(xl::attr::kCharCode).Int(), u'p');
  EXPECT_EQ(reads[1].Attr(xl::attr::kCharCode).Int(), u',');

  // Spaces are never downloaded, so no BeginChar appears, but the selection is written for the
  // text even so.
  TEXTINFOW spaces = Text(u"   ");
  ASSERT_EQ(download_w_(&spaces, &page), FNDL_SUCCESS);
  ops = NewOps();
  EXPECT_TRUE(OfKind(ops, xl::op::kBeginChar).empty());
  EXPECT_EQ(OfKind(ops, xl::op::kSetFont).size(), 1u);
}

// The glyph numbers below are those of the font from StandardSpec. Components follow their glyph
// depth first: D is glyph 5, made of 4 and 2, and since 4 is itself made of 2 and 3 the order is
// 5, 4, 2, 3, 2. Glyph 4 goes out again although C was sent before, because downloads of
// components are not remembered.
TEST_F(GlyphloadTest, CompositeGlyphsSendEveryComponentToTheLastLevel) {
  const std::string tte = (mfd::test::SandboxDir() / "eudc.tte").string();
  test::WriteFile(tte, test::BuildFont(test::StandardSpec()).bytes);
  const std::u16string path(tte.begin(), tte.end());
  PAGEINFOW page = Page(path, 40, true);
  struct Case {
    char16_t ch;
    std::vector<std::pair<int, int>> sent;  // char code, glyph
  } const kCases[] = {
      {u'C', {{'C', 4}, {0xFFFF, 2}, {0xFFFF, 3}}},
      // Nested: the component 4 is itself composite.
      {u'D', {{'D', 5}, {0xFFFF, 4}, {0xFFFF, 2}, {0xFFFF, 3}, {0xFFFF, 2}}},
      // A component without data is passed over, the rest still sent.
      {u'F', {{'F', 7}, {0xFFFF, 2}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.ch));
    TEXTINFOW text = Text(std::u16string(1, c.ch));
    ASSERT_EQ(download_w_(&text, &page), FNDL_SUCCESS);
    const auto reads = OfKind(NewOps(), xl::op::kReadChar);
    ASSERT_EQ(reads.size(), c.sent.size());
    for (std::size_t i = 0; i < reads.size(); ++i) {
      EXPECT_EQ(reads[i].Attr(xl::attr::kCharCode).Int(), c.sent[i].first);
      EXPECT_EQ(xl::ReadCharData(reads[i])->glyph, c.sent[i].second);
    }
  }

  // An installed font's accented letters: the components follow the glyph.
  PAGEINFOW dejavu = Page(u"DejaVu Sans", 41);
  TEXTINFOW accented = Text(u"\u00E9\u01D5");
  ASSERT_EQ(download_w_(&accented, &dejavu), FNDL_SUCCESS);
  auto gdi = Measuring("DejaVu Sans");
  const Bytes file = *gdi->GetFontData(0);
  auto sfnt = SfntFont::Parse(file);
  const std::uint16_t count = *ReadGlyphCount(*sfnt, TagMatch::kExact);
  auto glyphs = GlyphTable::Create(*sfnt, TagMatch::kExact, count);
  const auto reads = OfKind(NewOps(), xl::op::kReadChar);
  std::size_t sent_after = 0;
  // Each download is checked against the glyph data found through its own glyph number, for
  // letters and components alike.
  for (const auto& read : reads) {
    auto c = xl::ReadCharData(read);
    ASSERT_TRUE(c.ok());
    auto data = glyphs->Glyph(c->glyph);
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(Bytes(data->begin(), data->end()), c->bytes);
    if (read.Attr(xl::attr::kCharCode).Int() == 0xFFFF) {
      ++sent_after;
    } else if (IsCompositeGlyph(*data)) {
      EXPECT_GE(CompositeComponents(*data)->size(), 1u);
    }
  }
  EXPECT_GE(sent_after, 2u);
}

TEST_F(GlyphloadTest, DamagedFontFilesFailAndLeaveTheOutputUntouched) {
  auto gdi = Measuring("DejaVu Sans");
  const Bytes dejavu = *gdi->GetFontData(0);
  test::TestFont good = test::BuildFont(test::StandardSpec());
  Bytes bad_loca = good.bytes;
  // 'A' (glyph 2) ends beyond glyf.
  const std::size_t loca = good.tables.at("loca").offset;
  // Entries are two bytes here, so byte 6 is the high byte of entry 3, where glyph 2 ends. Entries
  // count in two-byte units, which puts the end at 0x7F00 * 2 = 65024 or beyond.
  bad_loca[loca + 6] = 0x7F;
  struct Case {
    const char* why;
    Bytes bytes;
    const char16_t* text;
  } const kCases[] = {
      {"truncated to half", Bytes(dejavu.begin(), dejavu.begin() + dejavu.size() / 2), u"Hi"},
      {"truncated inside the directory", Bytes(dejavu.begin(), dejavu.begin() + 40), u"Hi"},
      {"loca entry beyond glyf", bad_loca, u"BA"},
      {"composite that contains itself", good.bytes, u"AE"},
  };
  INT id = 70;
  // In the last case A downloads without trouble before E fails, so an unchanged file shows that
  // output is held back until the whole text has succeeded. A new identifier for each case keeps
  // one font from standing in for another.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::string tte = (mfd::test::SandboxDir() / "bad.tte").string();
    test::WriteFile(tte, c.bytes);
    const Bytes before = test::ReadFile(output_);
    TEXTINFOW text = Text(c.text);
    text.nOffsetToText = 0;
    PAGEINFOW page = Page(std::u16string(tte.begin(), tte.end()), ++id, true);
    EXPECT_EQ(download_w_(&text, &page), DOWNLOAD_FAILURE);
    EXPECT_EQ(test::ReadFile(output_), before);
    EXPECT_EQ(page.chFont, -1);  // nothing written back
  }
  // A missing file fails the same way; a sound font still works afterwards.
  TEXTINFOW text = Text(u"A");
  PAGEINFOW missing = Page(u"/nonexistent/eudc.tte", 90, true);
  EXPECT_EQ(download_w_(&text, &missing), DOWNLOAD_FAILURE);
  // So does a FIFO, at once rather than waiting for a writer.
  const std::string fifo = (mfd::test::SandboxDir() / "fifo.tte").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PAGEINFOW from_fifo = Page(std::u16string(fifo.begin(), fifo.end()), 92, true);
  EXPECT_EQ(download_w_(&text, &from_fifo), DOWNLOAD_FAILURE);
  PAGEINFOW sound = Page(u"DejaVu Sans", 91);
  EXPECT_EQ(download_w_(&text, &sound), FNDL_SUCCESS);
  // A single header: the failed calls above left none behind.
  EXPECT_EQ(OfKind(NewOps(), xl::op::kBeginFontHeader).size(), 1u);
}

// The output is named by the caller: a link there fails the download and
// what it points at stays as it was.
TEST_F(GlyphloadTest, AnOutputThatIsALinkFailsAndItsTargetStays) {
  mfd::test::PlantedLink planted(mfd::test::SandboxDir() / "linked-output.pxl");
  // Set before Page is called, which copies the path into its record.
  output_ = planted.at().string();
  TEXTINFOW text = Text(u"Hi");
  PAGEINFOW page = Page(u"DejaVu Sans", 95);
  EXPECT_EQ(download_w_(&text, &page), DOWNLOAD_FAILURE);
  EXPECT_TRUE(planted.VictimUntouched());
}

TEST_F(GlyphloadTest, LongTextWrapsAfterTheLastSpaceThatFits) {
  std::u16string words;
  // 40 words of six characters, the last one losing its space below, which makes the text wider
  // than one line.
  for (int i = 0; i < 40; ++i) words += u"word" + std::u16string(1, char16_t(u'a' + i % 26)) + u" ";
  words.pop_back();
  SetCursor(100, 1000);
  TEXTINFOW text = Text(words);
  text.nLeftMargin = 200;
  PAGEINFOW page = Page(u"DejaVu Sans", 5);
  ASSERT_EQ(download_w_(&text, &page), FNDL_SUCCESS);
  const auto ops = NewOps();
  const auto cursors = OfKind(ops, xl::op::kSetCursor);
  const auto runs = OfKind(ops, xl::op::kText);
  ASSERT_GE(runs.size(), 2u);
  std::u16string all;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    // The first line starts at the cursor, later ones at the left margin.
    const std::int64_t x = i == 0 ? 100 : 200;
    EXPECT_EQ(cursors[i].Attr(xl::attr::kPoint).numbers,
              (std::vector<double>{double(x), double(1000 + kLineHeight * i)}));
    const std::u16string codes = Codes(runs[i]);
    all += codes;
    if (i + 1 < runs.size()) {
      // Ends with its space, fits, and the next word would not have.
      EXPECT_EQ(codes.back(), u' ');
      // The width includes the run's trailing space, so that space too has to end within 4725.
      EXPECT_LE(x + Width(runs[i]), 4725);
      const auto& next = runs[i + 1].Attr(xl::attr::kXSpacingData).numbers;
      const std::u16string next_codes = Codes(runs[i + 1]);
      // Width of the next word without its space. If it had still fitted, the break would have
      // come too early.
      std::int64_t word = 0;
      for (std::size_t k = 0; k < next_codes.size() && next_codes[k] != u' '; ++k) word += next[k];
      EXPECT_GT(x + Width(runs[i]) + word, 4725);
    }
  }
  // Joined together the runs give the text back, with no space lost or doubled at a break.
  EXPECT_EQ(all, words);
  // The last line's start stays the position.
  EXPECT_EQ(get_cursor_(), 1000 + kLineHeight * static_cast<INT>(runs.size() - 1));
}

TEST_F(GlyphloadTest, WordLongerThanTheLineBreaksAtTheOverflowingCharacter) {
  SetCursor(0, 500);
  TEXTINFOW text = Text(std::u16string(150, u'W'));
  PAGEINFOW page = Page(u"DejaVu Sans", 6);
  ASSERT_EQ(download_w_(&text, &page), FNDL_SUCCESS);
  const auto runs = OfKind(NewOps(), xl::op::kText);
  ASSERT_GE(runs.size(), 2u);
  // Without a space to break at, the character that crosses the limit still belongs to the line:
  // the run is over 4725 with its last advance and within it without. The cursor starts at x = 0,
  // so the width alone can be compared.
  const auto& first = runs[0].Attr(xl::attr::kXSpacingData).numbers;
  EXPECT_GT(Width(runs[0]), 4725);
  EXPECT_LE(Width(runs[0]) - static_cast<std::int64_t>(first.back()), 4725);
}

// A page end is reported with enough state to resume: the offset of the first character not yet
// written and the cursor at the line that did not fit.
TEST_F(GlyphloadTest, PageEndStopsBeforeTheLineAndResumesExactly) {
  std::u16string words;
  for (int i = 0; i < 60; ++i) words += u"page ";
  SetCursor(0, 6700);
  TEXTINFOW text = Text(words);
  PAGEINFOW page = Page(u"DejaVu Sans", 7);
  ASSERT_EQ(download_w_(&text, &page), PAGEEND);
  EXPECT_EQ(text.bPageEnd, 1);
  const auto ops = NewOps();
  const auto runs = OfKind(ops, xl::op::kText);
  ASSERT_EQ(runs.size(), 1u);  // 6700 written, 6815 is below the page
  const std::u16string first = Codes(runs[0]);
  EXPECT_EQ(text.nOffsetToText, static_cast<INT>(first.size()));
  EXPECT_EQ(get_cursor_(), 6700 + kLineHeight);

  // The caller starts a new page and calls again with the same records:
  // the font is selected again and the text continues where it stopped.
  SetCursor(0, 100);
  ASSERT_EQ(download_w_(&text, &page), FNDL_SUCCESS);
  const auto next = NewOps();
  // The page end adds one selection to the usual one written for each text.
  EXPECT_EQ(OfKind(next, xl::op::kSetFont).size(), 2u);
  EXPECT_TRUE(OfKind(next, xl::op::kBeginFontHeader).empty());
  std::u16string rest;
  for (const auto& run : OfKind(next, xl::op::kText)) rest += Codes(run);
  EXPECT_EQ(first + rest, words);

  // Above the last line nothing of the line is written at all.
  SetCursor(0, 6781);
  TEXTINFOW more = Text(u"x");
  ASSERT_EQ(download_w_(&more, &page), PAGEEND);
  EXPECT_TRUE(OfKind(NewOps(), xl::op::kText).empty());
  EXPECT_EQ(more.nOffsetToText, 0);
}

// The text before the missing character is written, nOffsetToText gives the index of that
// character and chFont the x position reached, which is what a caller needs to go on from there.
// The third case does so, from offset 3.
TEST_F(GlyphloadTest, MissingGlyphStopsTheLineAndReportsItsPlace) {
  auto gdi = Measuring("DejaVu Sans");
  const std::int32_t ab = gdi->GetCharWidth(U'a') + gdi->GetCharWidth(U'b');
  struct Case {
    const char16_t* text;
    INT offset;
    INT result;
    INT offset_out;
    INT ch_font;
    const char16_t* written;
  } const kCases[] = {
      {u"ab\u65E5c", 0, INVALID_GLYPH_HANDLE, 2, 400 + ab, u"ab"},
      {u"\u65E5c", 0, INVALID_GLYPH_HANDLE, 0, 400, nullptr},
      {u"ab\u65E5c", 3, FNDL_SUCCESS, 3, 0, u"c"},
      // U+FFFF has no place in the character map: missing, never an index.
      {u"a\uFFFFb", 0, INVALID_GLYPH_HANDLE, 1, 400 + gdi->GetCharWidth(U'a'), u"a"},
  };
  // Shared by the cases, so the font is downloaded in the first and reused by the rest.
  PAGEINFOW page = Page(u"DejaVu Sans", 8);
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    SetCursor(400, 900);
    TEXTINFOW text = Text(c.text);
    text.nOffsetToText = c.offset;
    EXPECT_EQ(download_w_(&text, &page), c.result);
    EXPECT_EQ(text.nOffsetToText, c.offset_out);
    EXPECT_EQ(page.chFont, c.ch_font);
    const auto runs = OfKind(NewOps(), xl::op::kText);
    // A null written stands for no text run at all, when the missing character comes first.
    if (c.written) {
      ASSERT_EQ(runs.size(), 1u);
      EXPECT_EQ(Codes(runs[0]), c.written);
    } else {
      EXPECT_TRUE(runs.empty());
    }
  }
}

// The number kMissingGlyph is also an ordinary glyph in fonts with more than 32 glyphs, so a
// lookup that gives 32 is not proof of a missing character.
TEST_F(GlyphloadTest, SpacesAndEqualsSignAreNeverMissing) {
  PAGEINFOW page = Page(u"Liberation Sans", 9);
  // Liberation Sans maps '=' to glyph 32, the glyph number that marks a
  // missing character elsewhere; a final U+3000 is written as a space.
  TEXTINFOW text = Text(u"a=b\u3000");
  ASSERT_EQ(download_w_(&text, &page), FNDL_SUCCESS);
  const auto runs = OfKind(NewOps(), xl::op::kText);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(Codes(runs[0]), u"a=b ");
}

// Three ways to have nothing left to write: an empty text, an offset at its end and one far past
// it. Each counts as success.
TEST_F(GlyphloadTest, EmptyTextWritesOnlySelectionAndClip) {
  PAGEINFOW page = Page(u"DejaVu Sans", 10);
  // Sends the font header and the letter a beforehand, so they do not appear in the lists compared
  // below.
  TEXTINFOW warm = Text(u"a");
  ASSERT_EQ(download_w_(&warm, &page), FNDL_SUCCESS);
  (void)NewOps();
  for (INT offset : {0, 1, 50}) {
    SCOPED_TRACE(offset);
    TEXTINFOW text = Text(offset ? u"a" : u"");
    text.nOffsetToText = offset;
    ASSERT_EQ(download_w_(&text, &page), FNDL_SUCCESS);
    std::vector<std::string> names;
    for (const auto& op : NewOps()) names.push_back(op.name);
    EXPECT_EQ(names, (std::vector<std::string>{"SetFont", "SetCharBoldValue", "SetCharShear",
                                               "SetCharAngle", "SetClipRectangle"}));
  }
}

TEST_F(GlyphloadTest, UnderlineSpansEachRun) {
  auto gdi = Measuring("DejaVu Sans");
  const auto otm = *gdi->GetOutlineTextMetrics();
  std::u16string words;
  // 330 characters, enough for two lines or more, so that the underline is also checked on a
  // wrapped one.
  for (int i = 0; i < 30; ++i) words += u"under line ";
  SetCursor(50, 2000);
  TEXTINFOW text = Text(words);
  text.bUnderline = 1;
  text.nLeftMargin = 50;
  PAGEINFOW page = Page(u"DejaVu Sans", 11);
  ASSERT_EQ(download_w_(&text, &page), FNDL_SUCCESS);
  const auto ops = NewOps();
  std::size_t runs = 0;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].op != xl::op::kText) continue;
    SCOPED_TRACE(runs);
    ASSERT_LT(i + 6, ops.size());
    // The operation before each run is its SetCursor, which gives the start of the bar.
    const auto point = ops[i - 1].Attr(xl::attr::kPoint).numbers;
    std::vector<std::string> names;
    for (std::size_t k = i + 1; k <= i + 6; ++k) names.push_back(ops[k].name);
    EXPECT_EQ(names, (std::vector<std::string>{"SetROP", "SetPenSource", "NewPath",
                                               "RectanglePath", "PaintPath", "SetROP"}));
    EXPECT_EQ(ops[i + 1].Attr(xl::attr::kRop3).Int(), 240);
    EXPECT_EQ(ops[i + 6].Attr(xl::attr::kRop3).Int(), 252);
    // y grows down the page, so the amount is added to the baseline to put the bar below it.
    const double y1 = point[1] + std::abs(otm.otmsUnderscorePosition);
    EXPECT_EQ(ops[i + 4].Attr(xl::attr::kBoundingBox).numbers,
              (std::vector<double>{point[0], y1, point[0] + double(Width(ops[i])),
                                   y1 + std::abs(otm.otmsUnderscoreSize)}));
    ++runs;
  }
  EXPECT_GE(runs, 2u);
}

TEST_F(GlyphloadTest, DoubleByteTextWithIpaGothic) {
  PAGEINFOW page = Page(u"IPAGothic", 12);
  page.lfCharSet = 128;
  // 11 characters, of which the first two come back at the end, which leaves 9 distinct ones.
  const std::u16string japanese = u"日本語のテキスト、日本";
  TEXTINFOW text = Text(japanese);
  ASSERT_EQ(download_w_(&text, &page), FNDL_SUCCESS);
  const auto ops = NewOps();
  // One download per distinct character.
  EXPECT_EQ(OfKind(ops, xl::op::kReadChar).size(), 9u);
  const auto runs = OfKind(ops, xl::op::kText);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(Codes(runs[0]), japanese);
  // Above U+00FF the advance is the glyph's black box plus its origin.
  auto gdi = Measuring("IPAGothic");
  auto sfnt_data = *gdi->GetFontData(0);
  auto sfnt = SfntFont::Parse(sfnt_data);
  auto map = *BuildCharacterMap(*sfnt, TagMatch::kExact, *ReadGlyphCount(*sfnt, TagMatch::kExact));
  const auto& advances = runs[0].Attr(xl::attr::kXSpacingData).numbers;
  for (std::size_t i = 0; i < japanese.size(); ++i) {
    const auto m = *gdi->GetGlyphMetrics(map[japanese[i]]);
    // A sum below zero counts as 0, so an advance cannot move the run backwards.
    EXPECT_EQ(advances[i], std::max(0, m.black_box_x + m.origin_x));
    EXPECT_GT(advances[i], 0);
  }
}

// Fonts loaded through the wide form can be removed through the ANSI one, so both work on one
// list. A removal that finds no font writes nothing to the page.
TEST_F(GlyphloadTest, RemoveFontTellsThePrinterOnce) {
  PAGEINFOW page = Page(u"DejaVu Sans", 0x2b);
  TEXTINFOW text = Text(u"x");
  ASSERT_EQ(download_w_(&text, &page), FNDL_SUCCESS);
  PAGEINFOW other = Page(u"Liberation Sans", 0x2c);
  ASSERT_EQ(download_w_(&text, &other), FNDL_SUCCESS);
  (void)NewOps();
  INT id = 0x2b;
  remove_w_(&id);
  auto ops = NewOps();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].name, "RemoveFont");
  EXPECT_EQ(ops[0].Attr(xl::attr::kFontName).Text(), "OT:2b:DejaVu Sans:n");
  remove_w_(&id);  // already gone
  INT unknown = 99;
  remove_a_(&unknown);
  EXPECT_TRUE(NewOps().empty());
  INT last = 0x2c;
  remove_a_(&last);
  ops = NewOps();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].Attr(xl::attr::kFontName).Text(), "OT:2c:Liberation Sans:n");
  // With the list gone, the same identifier makes a new font.
  ASSERT_EQ(download_w_(&text, &page), FNDL_SUCCESS);
  EXPECT_EQ(OfKind(NewOps(), xl::op::kBeginFontHeader).size(), 1u);
}

TEST_F(GlyphloadTest, AnsiFormsConvertWithTheAnsiCodePage) {
  TEXTINFOA text{};
  // "日本" and an ideographic space in Shift-JIS; the ANSI form keeps a
  // final U+3000 as it is.
  const char sjis[] = "\x93\xfa\x96\x7b\x81\x40";
  // std::end takes in the literal's terminator, so the text in the field is terminated by the copy
  // itself.
  std::copy(std::begin(sjis), std::end(sjis), text.szText);
  text.FontHeight = 100;
  PAGEINFOA page{};
  std::strcpy(page.szFaceName, "IPAGothic");
  std::strcpy(page.szOutputPath, output_.c_str());
  page.nFontId = 13;
  page.nResolution = 600;
  page.nLineHeight = kLineHeight;
  ASSERT_EQ(download_a_(&text, &page), FNDL_SUCCESS);
  const auto runs = OfKind(NewOps(), xl::op::kText);
  ASSERT_EQ(runs.size(), 1u);
  // The wide form turns a final U+3000 into a space; here it has to survive.
  EXPECT_EQ(Codes(runs[0]), u"日本\u3000");
}

TEST_F(GlyphloadTest, OverlongNamesAndTextsAreCutAtCharacterBoundaries) {
  // 200 two-byte characters: the font name "OT:1b:" + face + ":n" keeps as
  // many whole ones as fit in 255 bytes.
  PAGEINFOW page = Page(std::u16string(200, u'字'), 0x1b);
  // A text filling its field with no terminator; its last unit a lone high
  // surrogate, which must not be split from its pair.
  TEXTINFOW text = Text(u"");
  std::fill(std::begin(text.szText), std::end(text.szText), u'i');
  // The 516-unit field is full. Its last unit gives way to the terminator, which leaves the high
  // surrogate at 514 alone, and that is dropped as well: 514 letters remain.
  text.szText[514] = 0xD83D;
  text.szText[515] = 0xDE00;
  SetCursor(0, 100);
  ASSERT_EQ(download_w_(&text, &page), FNDL_SUCCESS);
  const auto ops = NewOps();
  const std::string name = OfKind(ops, xl::op::kBeginFontHeader)[0].Attr(xl::attr::kFontName).Text();
  // 6 bytes of prefix, 123 characters of two bytes and 2 of tail make 254; a 124th would make 256,
  // over the limit of 255.
  EXPECT_EQ(name.size(), 254u);
  EXPECT_EQ(name.substr(0, 6), "OT:1b:");
  EXPECT_EQ(name.substr(name.size() - 2), ":n");
  std::u16string all;
  for (const auto& run : OfKind(ops, xl::op::kText)) all += Codes(run);
  EXPECT_EQ(all, std::u16string(514, u'i'));
}

}  // namespace
}  // namespace mfd::glyphload

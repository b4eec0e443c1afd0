// The exported functions: records in, UTF-16 request to the session, results
// written back into the caller's records. No exception leaves these.

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/win32/boundary.h"
#include "platform/win32/text.h"
#include "printdata/glyphload/cover_page.h"
#include "printdata/glyphload/glyphload.h"

namespace mfd::glyphload {
namespace {

// A NUL-terminated field: up to its terminator, or when it has none, all but
// its last slot, cut before a character split by the end.
template <typename Char, std::size_t N>
std::basic_string<Char> FieldText(const Char (&field)[N]) {
  const Char* end = std::find(field, field + N, Char{0});
  std::size_t length = static_cast<std::size_t>(end - field);
  if (length == N) {
    // With no terminator the last slot is given up, as if it held one.
    length = N - 1;
    if constexpr (sizeof(Char) == 2) {
      // A high surrogate at the cut would lose its partner. In a four-unit field holding a, b,
      // D83D, DE00, the length goes from 4 to 3 and then to 2.
      if (length > 0 && field[length - 1] >= 0xD800 && field[length - 1] <= 0xDBFF) --length;
    }
  }
  return std::basic_string<Char>(field, length);
}

// Shared by the wide and ANSI records, whose numeric fields have the same names. `r.face` must be
// filled in before the call, because the measuring font's face name is taken from it.
template <typename Text, typename Page>
void FillCommon(const Text& text, const Page& page, DownloadRequest& r) {
  r.style.font_height = text.FontHeight;
  r.style.bold = text.bBold == 1;
  r.style.italic = text.bItalic == 1;
  r.underline = text.bUnderline == 1;
  r.offset = text.nOffsetToText;
  r.left_margin = text.nLeftMargin;
  r.font_id = page.nFontId;
  r.resolution = page.nResolution;
  r.line_height = page.nLineHeight;
  r.tte = page.bTTE == 1;

  fonts::LogFont& lf = r.log_font;
  lf.lfHeight = text.FontHeight;
  lf.lfWidth = 0;
  lf.lfEscapement = page.lfEscapement;
  lf.lfOrientation = page.lfOrientation;
  lf.lfWeight = page.lfWeight;
  // A nonzero flag in the text record wins; otherwise the page record's value is used.
  lf.lfItalic = static_cast<std::uint8_t>(text.bItalic ? text.bItalic : page.lfItalic);
  lf.lfUnderline = static_cast<std::uint8_t>(text.bUnderline ? text.bUnderline : page.lfUnderline);
  lf.lfStrikeOut = static_cast<std::uint8_t>(page.lfStrikeOut);
  lf.lfCharSet = static_cast<std::uint8_t>(page.lfCharSet);
  lf.lfOutPrecision = static_cast<std::uint8_t>(page.lfOutPrecision);
  lf.lfClipPrecision = static_cast<std::uint8_t>(page.lfClipPrecision);
  lf.lfQuality = static_cast<std::uint8_t>(page.lfQuality);
  lf.lfPitchAndFamily = static_cast<std::uint8_t>(page.lfPitchAndFamily);
  lf.lfFaceName = r.face;
}

// Works on the caller's own records: they are both the input of this call and the resume state of
// the next.
template <typename Text, typename Page>
INT Finish(const DownloadResult& result, Text* text, Page* page) {
  // A failed call leaves the records as they were.
  if (result.outcome == Outcome::kFailure) return DOWNLOAD_FAILURE;
  // This is 0 unless the call stopped at a missing glyph.
  page->chFont = result.end_x;
  // After a success the offset is 0 and the record keeps its old value. A stop at the very start
  // of the line also gives 0, which the record then already holds.
  if (result.offset != 0) text->nOffsetToText = result.offset;
  // The flag is only ever set here, never reset to 0.
  if (result.outcome == Outcome::kPageEnd) text->bPageEnd = 1;
  // Relies on the `Outcome` values being equal to the result codes in glyphload.h; change both
  // together.
  return static_cast<INT>(result.outcome);
}

}  // namespace
}  // namespace mfd::glyphload

using mfd::glyphload::DownloadRequest;
using mfd::glyphload::Session;

extern "C" INT FNDLFontDownloadW(TEXTINFOW* text, PAGEINFOW* page) {
  if (!text || !page) return DOWNLOAD_FAILURE;
  return mfd::Guard("FNDLFontDownloadW", DOWNLOAD_FAILURE, [&] {
    DownloadRequest r;
    r.text = mfd::glyphload::FieldText(text->szText);
    r.face = mfd::win32::Utf16ToUtf8(mfd::glyphload::FieldText(page->szFaceName));
    r.output_path = mfd::win32::Utf16ToUtf8(mfd::glyphload::FieldText(page->szOutputPath));
    // Must come after the face is set, since it copies `r.face` into the measuring font.
    mfd::glyphload::FillCommon(*text, *page, r);
    return mfd::glyphload::Finish(Session::Instance().Download(r), text, page);
  });
}

extern "C" INT FNDLFontDownloadA(TEXTINFOA* text, PAGEINFOA* page) {
  if (!text || !page) return DOWNLOAD_FAILURE;
  return mfd::Guard("FNDLFontDownloadA", DOWNLOAD_FAILURE, [&] {
    DownloadRequest r;
    // The text goes from ANSI through UTF-8 to UTF-16, so offsets count UTF-16 units here too, not
    // bytes of the ANSI field.
    r.text = mfd::win32::Utf8ToUtf16(mfd::win32::FromAnsi(mfd::glyphload::FieldText(text->szText)));
    // Here a final ideographic space is kept, while the wide call turns it into a plain space.
    r.final_ideographic_space_to_space = false;
    r.face = mfd::win32::FromAnsi(mfd::glyphload::FieldText(page->szFaceName));
    r.output_path = mfd::win32::FromAnsi(mfd::glyphload::FieldText(page->szOutputPath));
    mfd::glyphload::FillCommon(*text, *page, r);
    return mfd::glyphload::Finish(Session::Instance().Download(r), text, page);
  });
}

extern "C" INT FNDLSetCursor(INT* x, INT* y) {
  // With either pointer null the position is left alone and the current y returned, as in
  // `FNDLGetCursor`.
  if (!x || !y) return Session::Instance().cursor_y();
  return Session::Instance().SetCursor(*x, *y);
}

extern "C" INT FNDLGetCursor() { return Session::Instance().cursor_y(); }

// Returns 0 for a null pointer, an unknown font and a removed one alike, so the result does not
// tell them apart.
extern "C" INT FNDLRemoveFontW(INT* font_id) {
  if (!font_id) return 0;
  return mfd::Guard("FNDLRemoveFontW", 0, [&] {
    Session::Instance().RemoveFont(*font_id);
    return 0;
  });
}

// The id is a number with no text to convert, so both variants share one body.
extern "C" INT FNDLRemoveFontA(INT* font_id) { return FNDLRemoveFontW(font_id); }

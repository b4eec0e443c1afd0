/*
 * Draws one text item of the cover page as PCL XL at the end of an overlay file and hands back the
 * vertical position reached. DrawCoverTextItem makes the measuring font, then either breaks and
 * writes the lines itself or passes them to glyphload through WriteCoverText. Both routes append
 * to the item's output path, so the order of appends is the order on the page. On the glyphload
 * route one record per line is passed again after a page end or a missing glyph, with a new page
 * or another face set up in between.
 */
#include "faxui/cover_text.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/fonts/gdi_font.h"
#include "platform/registry/registry.h"
#include "platform/ui/gdi.h"
#include "platform/ui/text_metrics.h"
#include "platform/win32/ascii.h"
#include "platform/win32/private_file.h"
#include "platform/win32/text.h"
#include "platform/win32/trace.h"

namespace mfd::faxui {
namespace {

constexpr char kGlyphLoadLibrary[] = "glyphload.dll";
constexpr std::uint8_t kRopSource = 240;  // pattern copy: the rule in the brush
constexpr std::uint8_t kRopDefault = 252;
constexpr char16_t kSystemDefaultEudc[] = u"SystemDefaultEUDCFont";

std::unique_ptr<fonts::GdiFont> MeasuringFont(std::u16string_view face, int height, bool bold,
                                              bool italic, std::uint8_t pitch_and_family) {
  fonts::LogFont lf;
  lf.lfHeight = height;
  lf.lfWeight = bold ? 700 : 400;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfPitchAndFamily = pitch_and_family;
  lf.lfFaceName = win32::Utf16ToUtf8(face);
  Result<std::unique_ptr<fonts::GdiFont>> font = fonts::GdiFont::Create(lf);
  return font.ok() ? std::move(*font) : nullptr;
}

// Joins surrogate pairs so that one element is one character, which keeps codes and widths in step
// later. In hex, D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600; a surrogate without its partner
// is passed on as it stands.
std::u32string CodePoints(std::u16string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      out.push_back(0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The resident fonts' symbol set 629 is code page 1252: one byte per
// character, "?" for one the page lacks.
std::uint8_t ResidentCode(char32_t c) {
  if (c > 0xFFFF) return '?';
  const char16_t unit = static_cast<char16_t>(c);
  char byte[4] = {};
  BOOL used_default = FALSE;
  // The length alone is not enough: a character the page lacks still yields one byte, the default
  // character, and only used_default tells.
  const int n = WideCharToMultiByte(1252, 0, reinterpret_cast<LPCWSTR>(&unit), 1, byte,
                                    sizeof byte, nullptr, &used_default);
  return n == 1 && !used_default ? static_cast<std::uint8_t>(byte[0]) : '?';
}

// The underscore of the measuring font as the rule under the title: its
// distance below the baseline and its thickness, both positive.
struct Underscore {
  int position = 0;
  int size = 0;
};
// A position below the baseline is negative in the font's metrics, hence the absolute values.
// Without outline metrics both stay 0 and the rule has no height.
Underscore UnderscoreOf(const fonts::GdiFont& font) {
  Result<fonts::OutlineTextMetrics> otm = font.GetOutlineTextMetrics();
  if (!otm.ok()) return {};
  return {std::abs(otm->otmsUnderscorePosition), std::abs(otm->otmsUnderscoreSize)};
}

void NewPage(pclxl::Stream& out) {
  out.EndPage(1);
  out.BeginPage(pclxl::kPortrait, pclxl::kMediaA4);
}

std::int16_t Dots(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// One line of the resident path: where it ends in the text, where the next
// begins, its widths, and whether the line step follows.
struct Line {
  std::size_t end = 0;
  std::size_t next = 0;
  std::vector<std::uint16_t> widths;
  bool steps = false;
};

// Takes characters until the next would pass kCoverRightLimit: with x = 4500 and characters 50
// wide, four end at 4700 and a fifth would reach 4750, beyond 4725. The widths match the
// characters from `start` to `end` one to one, and `next` lies beyond `start`, without which
// DrawResident's loop would not end.
Line NextLine(const std::u32string& text, std::size_t start, int x, const fonts::GdiFont& font) {
  Line line;
  int sum = 0;
  std::size_t after_space = std::u32string::npos;
  std::size_t i = start;
  for (; i < text.size(); ++i) {
    if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') {
      line.end = i;
      line.next = i + 2;
      line.steps = true;
      return line;
    }
    const int width = font.GetCharWidth(text[i]);
    // A character wider than the whole line still goes on a line of its own.
    if (sum + width + x > kCoverRightLimit && i > start) {
      line.steps = true;
      // Breaks after the last space, or in mid-word if there was none. When "ab cd" overflows at
      // "d", after_space is 3: the widths are cut to three, the line keeps its space, and "cd"
      // starts the next one.
      if (after_space != std::u32string::npos) {
        line.widths.resize(after_space - start);
        i = after_space;
      }
      line.end = line.next = i;
      return line;
    }
    sum += width;
    line.widths.push_back(static_cast<std::uint16_t>(std::clamp(width, 0, 0xFFFF)));
    if (text[i] == U' ') after_space = i + 1;
  }
  // The text ran out without a break, so `steps` stays false and *y remains on this line rather
  // than below it.
  line.end = line.next = i;
  return line;
}

int DrawResident(const COVERTEXTITEM& item, int* y, const fonts::GdiFont& font,
                 pclxl::Stream& out) {
  out.SetFont(item.residentFont, item.charSize, kResidentSymbolSet);
  const std::u32string text = CodePoints(item.text);
  const Underscore underscore = UnderscoreOf(font);
  std::size_t start = 0;
  while (start < text.size()) {
    const Line line = NextLine(text, start, item.x, font);
    // Checked before each line is drawn: a line at exactly 6780 still goes on the current page,
    // one at 6895 opens a new page.
    if (*y > kCoverLastLine) {
      NewPage(out);
      *y = kCoverNewPageY;
      // A new PCL XL page starts from the default graphics state, so the font must be selected
      // again before the text.
      out.SetFont(item.residentFont, item.charSize, kResidentSymbolSet);
    }
    out.SetCursor(Dots(item.x), Dots(*y));
    std::vector<std::uint8_t> codes;
    for (std::size_t i = start; i < line.end; ++i) codes.push_back(ResidentCode(text[i]));
    out.Text(codes, line.widths);
    // The rule is a filled rectangle as wide as the line's summed widths, for cover type 2 only.
    // With *y = 600, a position of 60 and a size of 30 it spans 660 to 690; the null pen keeps an
    // outline from thickening it.
    if (item.rule && item.kind == 2) {
      int width = 0;
      for (std::uint16_t w : line.widths) width += w;
      const int top = *y + underscore.position;
      out.SetRop(kRopSource);
      out.SetPenSourceNull();
      out.NewPath();
      out.RectanglePath({Dots(item.x), Dots(top), Dots(item.x + width), Dots(top + underscore.size)});
      out.PaintPath();
      out.SetRop(kRopDefault);
    }
    if (line.steps) *y += kCoverLineStep;
    start = line.next;
  }
  return kCoverDone;
}

// Cuts the text to N - 1 units and zeroes the rest, so the field is terminated and nothing of a
// longer earlier name remains when FallbackFaces rewrites it.
template <std::size_t N>
void PutField(WCHAR (&field)[N], std::u16string_view text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n * sizeof(char16_t));
  std::fill(field + n, field + N, u'\0');
}

struct EnumMatch {
  std::string face;
  std::optional<LOGFONTA> found;
};

int MatchFace(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM data) {
  auto* match = reinterpret_cast<EnumMatch*>(data);
  if ((type & TRUETYPE_FONTTYPE) != 0 && win32::EqualsNoCase(lf->lfFaceName, match->face)) {
    match->found = *lf;
    return 0;
  }
  return 1;
}

// The page record of the download: face, output, font id, geometry and the
// face's LOGFONT from the installed fonts.
PAGEINFOW PageInfo(const COVERTEXTITEM& item) {
  PAGEINFOW page{};
  PutField(page.szFaceName, item.downloadFace);
  PutField(page.szOutputPath, win32::Utf8ToUtf16(item.outputPath));
  page.nFontId = item.fontId;
  page.nPaperWidth = kCoverLastLine;
  page.nTextWidth = kCoverRightLimit;
  page.nResolution = 600;
  page.nLineHeight = kCoverLineStep;
  // When no installed TrueType face matches, or there is no device context, the LOGFONT fields
  // stay zero and the download still goes ahead.
  EnumMatch match{win32::Utf16ToUtf8(item.downloadFace), std::nullopt};
  if (HDC dc = CreateCompatibleDC(nullptr)) {
    EnumFontFamilies(dc, nullptr, MatchFace, reinterpret_cast<LPARAM>(&match));
    DeleteDC(dc);
  }
  if (match.found) {
    const LOGFONTA& lf = *match.found;
    page.lfHeight = lf.lfHeight;
    page.lfWidth = lf.lfWidth;
    page.lfEscapement = lf.lfEscapement;
    page.lfOrientation = lf.lfOrientation;
    page.lfWeight = lf.lfWeight;
    page.lfItalic = lf.lfItalic;
    page.lfUnderline = lf.lfUnderline;
    page.lfStrikeOut = lf.lfStrikeOut;
    page.lfCharSet = lf.lfCharSet;
    page.lfOutPrecision = lf.lfOutPrecision;
    page.lfClipPrecision = lf.lfClipPrecision;
    page.lfQuality = lf.lfQuality;
    page.lfPitchAndFamily = lf.lfPitchAndFamily;
  }
  return page;
}

// The face glyphload draws with while a missing character is being looked
// for: the item's own face, then its linked EUDC font, then the system's.
class FallbackFaces {
 public:
  FallbackFaces(const COVERTEXTITEM& item, PAGEINFOW* page) : item_(item), page_(page) {}

  // A character is missing at `offset`: the next face to try there; false
  // when none is left.
  bool Next(int offset) {
    // A new offset means the text went on since the last miss, so the search starts over. If a
    // fallback face was active, the item's own face gets the first try; otherwise it is the one
    // that just missed, and the loop below moves on.
    if (offset != offset_) {
      offset_ = offset;
      stage_ = 0;
      if (page_->bTTE != 0) {  // the item's face may have it
        Restore();
        return true;
      }
    }
    // stage_ outlasts the call, so repeated misses at one offset go one face further each time.
    // With fontId 100, the linked font is tried as id 101, the system font as 102, and the next
    // miss returns false. A stage without a registry entry is skipped at once.
    while (++stage_ <= 2) {
      const int mode = stage_ == 1 ? 1 : 0;
      if (std::optional<std::u16string> file = FindEudcFont(item_.downloadFace, mode, item_.codePage)) {
        PutField(page_->szFaceName, *file);
        page_->bTTE = 1;
        page_->nFontId = item_.fontId + stage_;
        return true;
      }
    }
    return false;
  }

  void Restore() {
    PutField(page_->szFaceName, item_.downloadFace);
    page_->bTTE = 0;
    page_->nFontId = item_.fontId;
  }
  // Offsets count from 0 in each line, so without this a miss at the same number in the next line
  // would continue the old search. The current face stays in place.
  void Forget() { offset_ = -1; }

 private:
  const COVERTEXTITEM& item_;
  PAGEINFOW* page_;
  int offset_ = -1;
  int stage_ = 0;
};

// Gives at least one line: empty text yields one empty line, "a\r\n" yields "a" and an empty one.
// The views point into `text`, which must outlive them.
std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find(u"\r\n", at);
    lines.push_back(text.substr(at, end == std::u16string_view::npos ? end : end - at));
    if (end == std::u16string_view::npos) return lines;
    at = end + 2;
  }
}

}  // namespace

std::optional<FontDownloader> FontDownloader::Load(const std::string& driver_folder) {
  FontDownloader d;
  d.library_ = win32::Library(driver_folder + "/" + kGlyphLoadLibrary);
  if (!d.library_) return std::nullopt;
  d.set_cursor_ = d.library_.Get<INT (*)(INT*, INT*)>("FNDLSetCursor");
  d.download_ = d.library_.Get<INT (*)(TEXTINFOW*, PAGEINFOW*)>("FNDLFontDownloadW");
  d.get_cursor_ = d.library_.Get<INT (*)()>("FNDLGetCursor");
  d.remove_font_ = d.library_.Get<INT (*)(INT*)>("FNDLRemoveFontW");
  if (!d.set_cursor_ || !d.download_ || !d.get_cursor_ || !d.remove_font_) return std::nullopt;
  return d;
}

bool AppendToFile(const std::string& path, const pclxl::Stream& stream) {
  Result<win32::UniqueFd> file = win32::OpenAppendLog(path);
  if (!file.ok()) return false;
  const auto& bytes = stream.bytes();
  return win32::WriteAll(*file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}).ok();
}

std::optional<std::u16string> FindEudcFont(std::u16string_view face, int mode, UINT code_page) {
  const auto key = registry::Key::Open(HKEY_CURRENT_USER, "EUDC\\" + std::to_string(code_page),
                                       KEY_READ);
  const std::string name = mode == 1 ? win32::Utf16ToUtf8(face) : win32::Utf16ToUtf8(kSystemDefaultEudc);
  const std::optional<std::string> file = key.GetString(name);
  if (!file || file->empty()) return std::nullopt;
  std::u16string wide = win32::Utf8ToUtf16(*file);
  if (wide.size() > 255) wide.resize(255);
  return wide;
}

int MeasureText(std::u16string_view face, int height, bool bold, bool italic,
                std::uint8_t pitch_and_family, std::u16string_view text) {
  const std::unique_ptr<fonts::GdiFont> font =
      MeasuringFont(face, height, bold, italic, pitch_and_family);
  if (!font) return 0;
  int width = 0;
  for (char32_t c : CodePoints(text)) width += font->GetCharWidth(c);
  return width;
}

int DrawCoverTextItem(COVERTEXTITEM* item, int* y, const FontDownloader& downloader, int pass) {
  const std::unique_ptr<fonts::GdiFont> font =
      MeasuringFont(item->measureFace, item->height, item->bold, item->italic, item->pitchAndFamily);
  if (!font) return kCoverFailed;
  pclxl::Stream out;
  out.SetClipRectangleInterior(kCoverClip);
  if (item->download) {
    // The clip has to be in the file before glyphload adds its text there. On this route *y
    // changes only on success.
    if (!AppendToFile(item->outputPath, out)) return kCoverFailed;
    // WriteCoverText needs this as the gap for a character it leaves out.
    item->spaceWidth = font->GetCharWidth(U' ');
    const int result = WriteCoverText(*item, *y, downloader, pass);
    if (result == 0 || result == kGlyphFailure) return kCoverFailed;
    *y = result;
    return kCoverDone;
  }
  DrawResident(*item, y, *font, out);
  return AppendToFile(item->outputPath, out) ? kCoverDone : kCoverFailed;
}

int WriteCoverText(const COVERTEXTITEM& item, int y, const FontDownloader& downloader, int pass) {
  PAGEINFOW page = PageInfo(item);
  FallbackFaces faces(item, &page);
  downloader.SetCursor(item.x, y);
  const std::vector<std::u16string_view> lines = SplitLines(item.text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    // A zeroed record starts each line at offset 0; within the line the same record is reused, so
    // that Download resumes at nOffsetToText.
    TEXTINFOW text{};
    PutField(text.szText, lines[n]);
    text.FontHeight = item.height;
    text.bBold = item.bold;
    text.bItalic = item.italic;
    text.bUnderline = item.underline;
    text.nLeftMargin = item.x;
    faces.Forget();
    int page_end_at = -1;
    for (;;) {
      const INT result = downloader.Download(&text, &page);
      if (result == kGlyphsWritten) break;
      if (result == kGlyphPageEnd) {
        // A fresh page that takes nothing more would never end.
        if (text.nOffsetToText == page_end_at) return 0;
        page_end_at = text.nOffsetToText;
        pclxl::Stream out;
        NewPage(out);
        if (!AppendToFile(item.outputPath, out)) return 0;
        downloader.SetCursor(kCoverNewPageY, kCoverNewPageY);
        text.bPageEnd = 0;
        continue;
      }
      if (result != kGlyphMissing) return kGlyphFailure;
      const int stopped_y = downloader.GetCursor();
      if (faces.Next(text.nOffsetToText)) {
        // Drawing resumes where it stopped: x comes from page.chFont, y from the cursor read
        // before it is moved.
        downloader.SetCursor(page.chFont, stopped_y);
        continue;
      }
      // Pass 0 gives up the whole item here, pass 1 just this character: the item's own face
      // returns, the offset moves on by one and the cursor by a space. Stopped at 900 with a space
      // of 40, the text goes on at 940.
      if (pass == 0) return kGlyphFailure;
      Trace("cover page: character %d of a line is in no font; left out", text.nOffsetToText);
      faces.Restore();
      faces.Forget();
      ++text.nOffsetToText;
      downloader.SetCursor(page.chFont + item.spaceWidth, stopped_y);
    }
    if (n + 1 < lines.size()) {
      downloader.SetCursor(kCoverNewPageY, downloader.GetCursor() + kCoverLineStep);
    }
  }
  // No step follows the last line, so the position returned is that of the last line, as on the
  // resident route.
  return downloader.GetCursor();
}

}  // namespace mfd::faxui

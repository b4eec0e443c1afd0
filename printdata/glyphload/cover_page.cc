/*
 * Turns one line of text into PCL XL output and remembers, between calls, the fonts already sent
 * and the text position. `Download` finds or builds the font, adds the characters the text needs,
 * measures them and has `LayOut` break them into runs, all into one in-memory stream. The session
 * changes only after that stream has been written to the output file. A call that stops early
 * reports the offset from which the next one resumes. `RemoveFont` later appends the removal to
 * the output file remembered from an earlier download.
 */
#include "printdata/glyphload/cover_page.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "platform/win32/private_file.h"

namespace mfd::glyphload {
namespace {

constexpr char16_t kSpace = u' ';
constexpr char16_t kIdeographicSpace = u'\u3000';
constexpr char16_t kEquals = u'=';

std::int16_t Clamp16(std::int64_t v) {
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

using File = win32::UniqueFd;

// The caller names the output: a link there is refused, never written
// through, and so is a file of another user's; a new file is made 0600.
File OpenForAppend(const std::string& path) {
  if (path.empty()) return File();
  auto file = win32::OpenAppendLog(path);
  return file ? std::move(*file) : File();
}

// The file is taken by value, so it is destroyed on return whether or not the write worked.
bool WriteAll(File file, const std::vector<std::uint8_t>& bytes) {
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return win32::WriteAll(file, view).ok();
}

// Far above any end-user-defined character font; whole TrueType fonts of
// many scripts stay below it too.
constexpr std::size_t kFontFileLimit = 64 * 1024 * 1024;

Result<std::vector<std::uint8_t>> ReadFontFile(const std::string& path) {
  const Result<std::string> bytes = win32::ReadRegularFile(path, kFontFileLimit);
  if (!bytes) return bytes.error();
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

// A run [first, last] of the current line at (x, y), with its underline.
std::int64_t WriteRun(const LayoutInput& in, std::size_t first, std::size_t last,
                      std::int32_t x, std::int32_t y, pclxl::Stream& out) {
  std::vector<std::uint16_t> codes;
  std::vector<std::uint16_t> advances;
  std::int64_t width = 0;
  for (std::size_t k = first; k <= last; ++k) {
    codes.push_back(in.text[k]);
    // The stream takes 16-bit advances. The clamped value is also the one summed, so the width
    // matches what is written.
    const std::int32_t advance = std::clamp<std::int32_t>(in.advances[k], 0, 0xFFFF);
    advances.push_back(static_cast<std::uint16_t>(advance));
    width += advance;
  }
  out.SetCursor(Clamp16(x), Clamp16(y));
  out.Text(codes, advances);
  if (in.underline) {
    // `abs` puts the underline below y whatever the sign of the metrics: y 1000, position -20 and
    // size 5 give a box from 1020 to 1025.
    const std::int64_t y1 = std::int64_t{y} + std::abs(std::int64_t{in.underline->otmsUnderscorePosition});
    const std::int64_t y2 = y1 + std::abs(std::int64_t{in.underline->otmsUnderscoreSize});
    out.SetRop(240);
    out.SetPenSourceNull();
    out.NewPath();
    out.RectanglePath({Clamp16(x), Clamp16(y1), Clamp16(x + width), Clamp16(y2)});
    out.PaintPath();
    out.SetRop(252);
  }
  return width;
}

}  // namespace

LayoutResult LayOut(const LayoutInput& in, pclxl::Stream& out) {
  LayoutResult r;
  r.x = in.x;
  r.y = in.y;
  const std::size_t n = in.text.size();
  std::size_t line_start = 0;
  std::int64_t line_sum = 0;
  std::size_t i = 0;
  while (i < n) {
    const char16_t ch = in.text[i];
    const bool missing = in.glyphs[i] == kMissingGlyph && ch != kSpace &&
                         ch != kIdeographicSpace && ch != kEquals;
    if (missing) {
      std::int64_t end = r.x;
      // Nothing is pending when the line starts at the missing character; `i - 1` could then
      // precede the run or wrap at 0.
      if (i > line_start) {
        end += WriteRun(in, line_start, i - 1, r.x, r.y, out);
        r.written += static_cast<std::int32_t>(i - line_start);
      }
      r.end_x = Clamp32(end);
      r.outcome = Outcome::kMissingGlyph;
      return r;
    }
    line_sum += in.advances[i];
    // r.x is the start of the line and line_sum the width up to and including character i. With x
    // 0 and advances of 1000, "ab cd" overflows at its fifth character (5000 > 4725); the search
    // below finds the space at index 2, so three characters are written and "cd" starts the next
    // line.
    const bool overflow = r.x + line_sum > kRightLimit;
    if (!overflow && i + 1 < n) {
      ++i;
      continue;
    }
    std::size_t line_end = i;
    if (overflow) {
      // Runs from i down to line_start inclusive. Without a space line_end stays at i, so each
      // pass consumes at least one character.
      for (std::size_t k = i + 1; k-- > line_start;) {
        if (in.text[k] == kSpace) {
          line_end = k;
          break;
        }
      }
    }
    // Checked before writing, so `written` counts just the lines already out and the caller can
    // resume at this one.
    if (r.y > kLastLineY) {
      r.outcome = Outcome::kPageEnd;
      return r;
    }
    WriteRun(in, line_start, line_end, r.x, r.y, out);
    r.written += static_cast<std::int32_t>(line_end - line_start + 1);
    if (overflow) {
      r.y = Clamp32(std::int64_t{r.y} + in.line_height);
      r.x = in.left_margin;
    }
    // Characters after the break are measured again from the new line start, hence the sum is
    // reset and i moves back.
    line_start = line_end + 1;
    line_sum = 0;
    i = line_start;
  }
  return r;
}

Session& Session::Instance() {
  static Session session;  // goes with the library
  return session;
}

std::int32_t Session::SetCursor(std::int32_t x, std::int32_t y) {
  x_ = x;
  y_ = y;
  return y_;
}

// The pointer stays valid while `fonts_` grows, since the vector holds unique_ptrs; it ends when
// the font is erased.
DownloadedFont* Session::Find(std::int32_t font_id) const {
  for (const auto& font : fonts_) {
    if (font->font_id() == font_id) return font.get();
  }
  return nullptr;
}

DownloadResult Session::Download(const DownloadRequest& request) {
  DownloadResult failure;
  if (request.offset < 0) return failure;
  std::u16string text = request.text;
  if (request.final_ideographic_space_to_space && !text.empty() &&
      text.back() == kIdeographicSpace) {
    text.back() = kSpace;
  }
  if (request.offset != 0) {
    // An offset at or past the end gives an empty text, which is not an error: layout is skipped
    // and the position stays.
    text = static_cast<std::size_t>(request.offset) < text.size() ? text.substr(request.offset)
                                                                   : std::u16string();
  }

  auto measuring = fonts::GdiFont::Create(request.log_font);
  if (!measuring.ok()) return failure;
  const fonts::GdiFont& gdi = **measuring;
  File file = OpenForAppend(request.output_path);
  if (!file) return failure;

  pclxl::Stream out;
  DownloadedFont* font = Find(request.font_id);
  std::unique_ptr<DownloadedFont> created;
  if (!font) {
    auto data = request.tte ? ReadFontFile(request.face) : gdi.GetFontData(0);
    if (!data.ok()) return failure;
    auto made = DownloadedFont::Create(
        request.font_id, request.resolution, request.face, std::move(data.value()),
        request.tte ? 0 : gdi.collection_index(),
        request.tte ? TagMatch::kLowerOrUpper : TagMatch::kExact);
    if (!made.ok()) return failure;
    // The new font stays out of `fonts_` until the output is written, so an early return simply
    // destroys it.
    created = std::move(made.value());
    if (!created->WriteHeader(out).ok()) return failure;
    font = created.get();
  }

  std::vector<std::uint16_t> sent;
  // Yields one glyph per text unit, indexed like `text`. The codes collected in `sent` are marked
  // only after the write, so a failed call sends them again next time.
  auto glyphs = font->AddChars(text, request.style, out, &sent);
  if (!glyphs.ok()) return failure;

  const bool reselect = font->needs_selection();
  if (reselect) font->WriteSelection(request.style, out);

  std::vector<std::int32_t> advances(text.size());
  // Integer arithmetic from left to right: height 120 at resolution 600 gives 12 * 600 / 72 = 100.
  const std::int32_t fixed_advance = request.style.font_height / 10 * request.resolution / 72;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i];
    if (request.tte) {
      advances[i] = fixed_advance;
    } else if (ch <= 0xFF || ch == kIdeographicSpace) {
      advances[i] = gdi.GetCharWidth(ch);
    } else {
      auto metrics = gdi.GetGlyphMetrics((*glyphs)[i]);
      // Other characters advance to the right edge of their black box; a failed measurement or a
      // negative sum counts as 0.
      advances[i] = metrics.ok() ? std::max(0, metrics->black_box_x + metrics->origin_x) : 0;
    }
  }

  // The layout holds views of text, glyphs and advances, so these must stay alive and unchanged
  // until `LayOut` returns.
  LayoutInput layout{text, *glyphs, advances, x_, y_, request.left_margin, request.line_height,
                     std::nullopt};
  if (request.underline) {
    auto metrics = gdi.GetOutlineTextMetrics();
    if (!metrics.ok()) return failure;
    layout.underline = *metrics;
  }

  out.SetClipRectangleInterior(kClipBox);
  LayoutResult laid;
  // Preset so that an empty text leaves the position as it was when it is committed below.
  laid.x = x_;
  laid.y = y_;
  if (!text.empty()) laid = LayOut(layout, out);

  if (!WriteAll(std::move(file), out.bytes())) return failure;

  // The output is in the file: commit what the printer now knows.
  if (!has_list_) {
    has_list_ = true;
    // The path stays that of the first successful call until `has_list_` is cleared; `RemoveFont`
    // writes there.
    list_output_path_ = request.output_path;
  }
  // Moving the unique_ptr does not move the font itself, so `font` is still valid below.
  if (created) fonts_.push_back(std::move(created));
  for (std::uint16_t code : sent) font->MarkSent(code);
  if (reselect) font->set_needs_selection(false);
  x_ = laid.x;
  y_ = laid.y;
  if (laid.outcome == Outcome::kPageEnd) {
    // A page end makes each font, including the one just used, need selection again. This must
    // follow the reset above, which would otherwise clear the current font's flag.
    for (const auto& f : fonts_) f->set_needs_selection(true);
  }

  DownloadResult result;
  result.outcome = laid.outcome;
  // `written` counts from the resumed text, so the request's own offset is added: offset 10 and 7
  // characters written give 17.
  if (laid.outcome != Outcome::kSuccess) result.offset = request.offset + laid.written;
  result.end_x = laid.end_x.value_or(0);
  return result;
}

void Session::RemoveFont(std::int32_t font_id) {
  if (!has_list_ || fonts_.empty()) return;
  File file = OpenForAppend(list_output_path_);
  if (!file) {
    // Without the output the printer cannot be told; forget the fonts.
    fonts_.clear();
    has_list_ = false;
    return;
  }
  auto it = std::find_if(fonts_.begin(), fonts_.end(),
                         [&](const auto& f) { return f->font_id() == font_id; });
  if (it != fonts_.end()) {
    pclxl::Stream out;
    if (!(*it)->pcl_name().empty()) out.RemoveFont((*it)->pcl_name());
    fonts_.erase(it);
    (void)WriteAll(std::move(file), out.bytes());
  }
  if (fonts_.empty()) {
    // With no fonts left the path is dropped, and the next successful download records its own.
    has_list_ = false;
    list_output_path_.clear();
  }
}

}  // namespace mfd::glyphload

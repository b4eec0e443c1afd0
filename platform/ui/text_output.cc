// Text output, lines, focus rectangles and the paint calls.

#include "platform/ui/text_output.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/internal/gdi_table.h"
#include "platform/ui/internal/text_decode.h"
#include "platform/ui/internal/window_core.h"
#include "platform/ui/wnd.h"

namespace mfd::ui::internal {
namespace {

// Draws text, lines and focus rectangles pixel by pixel into the surface behind a DC, and brackets
// painting with BeginPaint and EndPaint. TextOut goes through ExtTextOut, which places a string by
// the DC's alignment, while DrawText lays out its own lines; both end in DrawChars. Clip is a
// half-open rectangle in 64 bits, wide enough to add offsets to extreme coordinates before cutting
// them to the surface. The drawing calls hold the GDI lock throughout, and a DC without a surface
// is not an error: nothing is drawn.
struct Clip {
  std::int64_t left, top, right, bottom;
};

Clip SurfaceClip(const PixelSurface& surface) {
  return {0, 0, surface.width(), surface.height()};
}

// Rectangles that do not meet give left >= right or top >= bottom. Nothing normalizes that, and
// the drawing helpers then simply draw nothing.
Clip Intersect(Clip a, const RECT& r) {
  return {std::max<std::int64_t>(a.left, r.left), std::max<std::int64_t>(a.top, r.top),
          std::min<std::int64_t>(a.right, r.right), std::min<std::int64_t>(a.bottom, r.bottom)};
}

void SetClipped(PixelSurface& surface, const Clip& clip, std::int64_t x, std::int64_t y,
                std::uint32_t rgb) {
  // Tested in 64 bits before the casts. Every clip starts from SurfaceClip and can only shrink, so
  // what passes fits an int and lies on the surface.
  if (x < clip.left || y < clip.top || x >= clip.right || y >= clip.bottom) return;
  surface.Set(static_cast<int>(x), static_cast<int>(y), rgb);
}

void FillClipped(PixelSurface& surface, const Clip& clip, const Clip& area, std::uint32_t rgb) {
  // The loop bounds are already cut to the clip, so a huge area costs no more than its visible
  // pixels, and an inverted one costs nothing.
  for (std::int64_t y = std::max(clip.top, area.top); y < std::min(clip.bottom, area.bottom); ++y) {
    for (std::int64_t x = std::max(clip.left, area.left); x < std::min(clip.right, area.right);
         ++x) {
      surface.Set(static_cast<int>(x), static_cast<int>(y), rgb);
    }
  }
}

LONG Advance(mfd::fonts::GdiFont& font, const std::u32string& text, std::size_t i,
             const INT* dx) {
  // The caller's spacing is indexed by decoded character, not by byte, so dx needs an entry for
  // each character of the decoded text.
  return dx != nullptr ? dx[i] : font.GetCharWidth(text[i]);
}

// Draws `text` with its cell's top left at (x, y), clipped to `clip`; the
// cell is filled first in OPAQUE mode. Call with the GDI lock held.
bool DrawChars(DcObject& dc, std::int64_t x, std::int64_t y, const std::u32string& text,
               const RECT* clip_rect, const INT* dx) {
  mfd::fonts::GdiFont* font = DcFont(dc);
  if (font == nullptr) return false;
  if (dc.surface == nullptr) return true;
  PixelSurface& surface = *dc.surface;
  Clip clip = SurfaceClip(surface);
  if (clip_rect != nullptr) clip = Intersect(clip, *clip_rect);
  const auto metrics = font->GetTextMetrics();
  if (dc.bk_mode == OPAQUE) {
    std::int64_t width = 0;
    // The background is as wide as the sum of the advances, caller's spacing included, so it
    // matches the way the glyphs are placed below.
    for (std::size_t i = 0; i < text.size(); ++i) width += Advance(*font, text, i, dx);
    FillClipped(surface, clip, {x, y, x + width, y + metrics.height}, ToRgb(dc.bk_color));
  }
  const std::uint32_t ink = ToRgb(dc.text_color);
  // y is the top of the cell, while glyphs are placed from the baseline. With y = 10, an ascent of
  // 12 and a glyph top of 9, the first row lands at 22 - 9 = 13.
  const std::int64_t baseline = y + metrics.ascent;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const mfd::fonts::GlyphImage glyph = font->RenderChar(text[i]);
    for (std::int32_t gy = 0; gy < glyph.height; ++gy) {
      for (std::int32_t gx = 0; gx < glyph.width; ++gx) {
        // Coverage is used as on or off: any nonzero value gets the full text colour, with no
        // blending.
        if (glyph.coverage[static_cast<std::size_t>(gy) * glyph.width + gx] == 0) continue;
        SetClipped(surface, clip, x + glyph.left + gx, baseline - glyph.top + gy, ink);
      }
    }
    x += Advance(*font, text, i, dx);
  }
  return true;
}

// Removes "&" prefixes: "&&" gives "&", "&x" gives "x".
std::u32string StripPrefixes(const std::u32string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Stepping over the "&" copies the next character without looking at it, which is how "&&"
    // keeps one. An "&" at the very end has nothing to mark and is dropped.
    if (text[i] == U'&' && i + 1 < text.size()) ++i;
    else if (text[i] == U'&') continue;
    out.push_back(text[i]);
  }
  return out;
}

LONG Width(mfd::fonts::GdiFont& font, std::u32string_view text) {
  LONG width = 0;
  for (char32_t ch : text) width += font.GetCharWidth(ch);
  return width;
}

// Splits a paragraph into lines no wider than `limit`, breaking after
// blanks; the blank at a break is dropped.
void BreakWords(mfd::fonts::GdiFont& font, std::u32string_view paragraph, LONG limit,
                std::vector<std::u32string>* lines) {
  while (!paragraph.empty()) {
    std::size_t end = paragraph.size();
    // With 10 pixels per character and a limit of 50, "one two three" is too wide; the text before
    // the first blank fits (30) and before the second does not (70), so the line is "one". The
    // rest then gives "two" and "three".
    if (Width(font, paragraph) > limit) {
      std::size_t last_fit = std::u32string_view::npos;
      for (std::size_t i = 0; i < paragraph.size(); ++i) {
        if (paragraph[i] == U' ' && Width(font, paragraph.substr(0, i)) <= limit) last_fit = i;
      }
      if (last_fit == std::u32string_view::npos || last_fit == 0) {
        // Searching from index 1 keeps the line from being empty, so each pass takes at least one
        // character and the loop ends, even when a single word is wider than the limit.
        last_fit = paragraph.find(U' ', 1);  // a long word stands alone
      }
      end = last_fit == std::u32string_view::npos ? paragraph.size() : last_fit;
    }
    lines->emplace_back(paragraph.substr(0, end));
    paragraph.remove_prefix(end);
    // Only one blank is dropped; further ones start the next line.
    if (!paragraph.empty() && paragraph.front() == U' ') paragraph.remove_prefix(1);
  }
}

std::vector<std::u32string> LayOut(mfd::fonts::GdiFont& font, const std::u32string& text,
                                   LONG width, UINT format) {
  std::vector<std::u32string> lines;
  // Line breaks are removed here, not replaced by blanks, so "a\nb" becomes "ab". Word breaking is
  // ignored in this mode.
  if ((format & DT_SINGLELINE) != 0) {
    std::u32string line = text;
    std::erase_if(line, [](char32_t ch) { return ch == U'\n' || ch == U'\r'; });
    lines.push_back(std::move(line));
    return lines;
  }
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(U'\n', start);
    std::u32string paragraph = text.substr(start, end == std::u32string::npos ? end : end - start);
    std::erase(paragraph, U'\r');
    // BreakWords adds no line for an empty paragraph, so empty ones take the other branch and keep
    // their line height. Empty text therefore gives one line, and a trailing newline adds an empty
    // last one.
    if ((format & DT_WORDBREAK) != 0 && !paragraph.empty()) {
      BreakWords(font, paragraph, width, &lines);
    } else {
      lines.push_back(std::move(paragraph));
    }
    if (end == std::u32string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace
}  // namespace mfd::ui::internal

using mfd::ui::internal::DcObject;
using mfd::ui::internal::Find;
using mfd::ui::internal::LockGdi;

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
  // A negative count is passed as ~0u, the one value ExtTextOut refuses outright.
  return ExtTextOut(dc, x, y, 0, nullptr, text, count < 0 ? ~0u : static_cast<UINT>(count),
                    nullptr);
}

BOOL ExtTextOut(HDC handle, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                UINT count, const INT* dx) {
  if (count == ~0u || (count > 0 && text == nullptr)) return FALSE;
  if ((options & (ETO_OPAQUE | ETO_CLIPPED)) != 0 && rect == nullptr) return FALSE;
  auto lock = LockGdi();
  auto* dc = Find<DcObject>(handle);
  if (dc == nullptr) return FALSE;
  // Fills the rectangle whatever the background mode is, and before the text so that the glyphs
  // end up on top. With a count of 0 the fill is all that shows.
  if ((options & ETO_OPAQUE) != 0 && dc->surface != nullptr) {
    auto& surface = *dc->surface;
    auto clip = mfd::ui::internal::SurfaceClip(surface);
    mfd::ui::internal::FillClipped(surface, clip, {rect->left, rect->top, rect->right, rect->bottom},
                                   mfd::ui::internal::ToRgb(dc->bk_color));
  }
  const std::u32string chars =
      mfd::ui::internal::DecodeUtf8(std::string_view(count > 0 ? text : "", count));
  std::int64_t left = x;
  std::int64_t top = y;
  if (mfd::fonts::GdiFont* font = mfd::ui::internal::DcFont(*dc)) {
    std::int64_t width = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      width += mfd::ui::internal::Advance(*font, chars, i, dx);
    }
    // TA_CENTER contains the TA_RIGHT bit, so the masked value is compared as a whole; testing
    // single bits would take centred text for right-aligned. TA_BASELINE and TA_BOTTOM overlap in
    // the same way.
    const UINT horizontal = dc->text_align & TA_CENTER;
    if (horizontal == TA_CENTER) left -= width / 2;
    if (horizontal == TA_RIGHT) left -= width;
    const auto metrics = font->GetTextMetrics();
    const UINT vertical = dc->text_align & TA_BASELINE;
    if (vertical == TA_BASELINE) top -= metrics.ascent;
    if (vertical == TA_BOTTOM) top -= metrics.height;
  }
  return mfd::ui::internal::DrawChars(*dc, left, top, chars,
                                      (options & ETO_CLIPPED) != 0 ? rect : nullptr, dx)
             ? TRUE
             : FALSE;
}

UINT SetTextAlign(HDC handle, UINT align) {
  auto lock = LockGdi();
  auto* dc = Find<DcObject>(handle);
  if (dc == nullptr) return GDI_ERROR;
  const UINT previous = dc->text_align;
  // Only the alignment bits are stored; other flags, such as TA_UPDATECP, are dropped and not
  // reported back later.
  dc->text_align = align & (TA_CENTER | TA_BASELINE);
  return previous;
}

UINT GetTextAlign(HDC handle) {
  auto lock = LockGdi();
  auto* dc = Find<DcObject>(handle);
  return dc != nullptr ? dc->text_align : GDI_ERROR;
}

int DrawText(HDC handle, LPCSTR text, int count, RECT* rect, UINT format) {
  if (rect == nullptr || (text == nullptr && count != 0)) return 0;
  // A negative count means the text ends at its terminator; otherwise it counts bytes, not
  // characters.
  std::string_view bytes = count < 0 ? std::string_view(text) : std::string_view(text, count);
  auto lock = LockGdi();
  auto* dc = Find<DcObject>(handle);
  if (dc == nullptr) return 0;
  mfd::fonts::GdiFont* font = mfd::ui::internal::DcFont(*dc);
  if (font == nullptr) return 0;
  std::u32string chars = mfd::ui::internal::DecodeUtf8(bytes);
  // Done before the layout, so that prefix characters take no part in widths or line breaks.
  if ((format & DT_NOPREFIX) == 0) chars = mfd::ui::internal::StripPrefixes(chars);
  const auto lines = mfd::ui::internal::LayOut(*font, chars, rect->right - rect->left, format);
  const LONG line_height = font->GetTextMetrics().height;
  const LONG height = line_height * static_cast<LONG>(lines.size());
  // Measures and returns without drawing. The rectangle's width on entry still limits word
  // breaking; then right and bottom are rewritten. Two lines of height 16, the wider 70, at (10,
  // 10) give right 80 and bottom 42.
  if ((format & DT_CALCRECT) != 0) {
    LONG widest = 0;
    for (const auto& line : lines) widest = std::max(widest, mfd::ui::internal::Width(*font, line));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  LONG y = rect->top;
  // Vertical placement applies to single-line text only. A 16-pixel line centred in a rectangle
  // from 0 to 40 starts at 12.
  if ((format & DT_SINGLELINE) != 0 && (format & DT_VCENTER) != 0) {
    y = rect->top + (rect->bottom - rect->top - line_height) / 2;
  } else if ((format & DT_SINGLELINE) != 0 && (format & DT_BOTTOM) != 0) {
    y = rect->bottom - line_height;
  }
  const RECT* clip = (format & DT_NOCLIP) != 0 ? nullptr : rect;
  for (const auto& line : lines) {
    LONG x = rect->left;
    const LONG width = mfd::ui::internal::Width(*font, line);
    if ((format & DT_CENTER) != 0) x = rect->left + (rect->right - rect->left - width) / 2;
    else if ((format & DT_RIGHT) != 0) x = rect->right - width;
    // Goes past ExtTextOut, so the DC's text alignment has no effect on this text.
    mfd::ui::internal::DrawChars(*dc, x, y, line, clip, nullptr);
    y += line_height;
  }
  return height;
}

BOOL MoveToEx(HDC handle, int x, int y, POINT* previous) {
  auto lock = LockGdi();
  auto* dc = Find<DcObject>(handle);
  if (dc == nullptr) return FALSE;
  // The old position must be handed out before it is overwritten.
  if (previous != nullptr) *previous = dc->position;
  dc->position = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC handle, int x, int y) {
  auto lock = LockGdi();
  auto* dc = Find<DcObject>(handle);
  if (dc == nullptr) return FALSE;
  // The position moves even when nothing gets drawn, so a chain of calls goes on from the right
  // point with a null pen or no surface.
  const POINT from = std::exchange(dc->position, POINT{x, y});
  auto* pen = Find<mfd::ui::internal::PenObject>(dc->pen);
  if (pen == nullptr || pen->style == PS_NULL || dc->surface == nullptr) return TRUE;
  auto& surface = *dc->surface;
  const auto clip = mfd::ui::internal::SurfaceClip(surface);
  const std::uint32_t ink = mfd::ui::internal::ToRgb(pen->color);
  // Bresenham in 64 bits, the end point left out as GDI does.
  std::int64_t x0 = from.x, y0 = from.y;
  // dy is kept negative, so err weighs both axes in one number. From (0, 0) to (4, 2) the loop
  // sets (0, 0), (1, 1), (2, 1) and (3, 2).
  const std::int64_t dx = std::abs(std::int64_t{x} - x0), dy = -std::abs(std::int64_t{y} - y0);
  const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
  std::int64_t err = dx + dy;
  while (x0 != x || y0 != y) {
    mfd::ui::internal::SetClipped(surface, clip, x0, y0, ink);
    // Taken once before both tests, because the first test changes err and the second must judge
    // the same error for a diagonal step.
    const std::int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  return TRUE;
}

BOOL DrawFocusRect(HDC handle, const RECT* rect) {
  if (rect == nullptr) return FALSE;
  auto lock = LockGdi();
  auto* dc = Find<DcObject>(handle);
  if (dc == nullptr) return FALSE;
  if (dc->surface == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) {
    return TRUE;
  }
  auto& surface = *dc->surface;
  auto invert = [&surface](std::int64_t x, std::int64_t y) {
    // Only pixels whose coordinates add up to an even number are touched, which gives the dotted
    // look. The pattern is tied to the surface and not to the rectangle's corner.
    if (((x + y) & 1) != 0 || x < 0 || y < 0 || x >= surface.width() || y >= surface.height()) {
      return;
    }
    const int px = static_cast<int>(x), py = static_cast<int>(y);
    // Inverting is its own undo: a second call with the same rectangle restores the pixels.
    surface.Set(px, py, surface.Get(px, py) ^ 0xFFFFFF);
  };
  const std::int64_t left = rect->left, top = rect->top;
  // The right and bottom edges are exclusive, so the last column and row lie one before them.
  const std::int64_t right = std::int64_t{rect->right} - 1, bottom = std::int64_t{rect->bottom} - 1;
  for (std::int64_t x = left; x <= right; ++x) {
    invert(x, top);
    // In a rectangle one pixel high both edges are the same row, and inverting it twice would
    // erase the line.
    if (bottom != top) invert(x, bottom);
  }
  // The corners were inverted with the rows, so the columns leave them out for the same reason.
  for (std::int64_t y = top + 1; y < bottom; ++y) {
    invert(left, y);
    if (right != left) invert(right, y);
  }
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  if (paint == nullptr) return nullptr;
  CWnd* window = CWnd::FromHandle(hwnd);
  if (window == nullptr) return nullptr;
  // EndPaint releases this DC through paint->hdc, so each successful call needs its EndPaint.
  HDC dc = GetDC(hwnd);
  if (dc == nullptr) return nullptr;
  paint->hdc = dc;
  paint->fErase = FALSE;
  // The whole client area is reported, not just the part that was invalidated.
  window->GetClientRect(&paint->rcPaint);
  // What was invalidated with an erase gets the background first, unless
  // the window erases it itself (WM_ERASEBKGND answered non-zero) or leaves
  // it to its painting (answered zero: fErase).
  if (window->core()->owed_erase) {
    paint->fErase = window->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)) == 0 ? TRUE : FALSE;
    // The handler may have destroyed the window, so it is looked up again by handle instead of
    // using the earlier pointer.
    if (CWnd* still = CWnd::FromHandle(hwnd)) still->core()->owed_erase.reset();
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint == nullptr) return FALSE;
  return ReleaseDC(hwnd, paint->hdc) != 0 ? TRUE : FALSE;
}

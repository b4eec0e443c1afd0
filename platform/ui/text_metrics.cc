// Fonts, text extents and metrics, font enumeration, dialog base units.

#include "platform/ui/text_metrics.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "platform/fonts/font_list.h"
#include "platform/ui/internal/gdi_table.h"
#include "platform/ui/internal/text_decode.h"
#include "platform/ui/wnd.h"

namespace mfd::ui::internal {

// Turns font requests and strings into pixel measurements. A string is decoded to code points,
// then Measure finds the DC's font and adds up the advances, with a callback deciding what a tab
// does; the extent calls differ in decoder and callback. Creating a font just stores the request
// in the GDI table. Window fonts, dialog fonts and dialog units sit in maps that last for the
// process and are used under the GDI lock. Functions holding that lock call others that take it
// again, so it must be reentrant.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    // Bytes 0x80 to 0xC1 cannot start a sequence and get length 0.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3
                                                                         : lead >= 0xC2 ? 2 : 0;
    char32_t ch = lead;
    // The length is checked before the following bytes are read, so a sequence cut off by the end
    // of the text is never read past it.
    bool valid = length >= 1 && i + length <= text.size();
    if (valid && length > 1) {
      // The mask keeps the payload bits of the lead byte, and each further byte adds six. For E2
      // 82 AC the lead gives 2, then 0x82, then 0x20AC.
      ch = lead & (0xFF >> (length + 1));
      for (std::size_t k = 1; k < length && valid; ++k) {
        auto next = static_cast<unsigned char>(text[i + k]);
        valid = (next & 0xC0) == 0x80;
        ch = (ch << 6) | (next & 0x3F);
      }
    }
    if (!valid || length <= 1) {
      // ASCII and failed sequences both end here. After a failure only the lead byte is consumed,
      // so the bytes behind it are judged afresh and the loop still moves on.
      out.push_back(lead);
      ++i;
    } else {
      out.push_back(ch);
      i += length;
    }
  }
  return out;
}

namespace {

std::u32string DecodeUtf16(std::u16string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A
      // surrogate without its partner takes the other branch and passes through as its own value.
      out.push_back(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      out.push_back(unit);
    }
  }
  return out;
}

struct Extent {
  LONG width;
  LONG height;
};

// The extent of `text` in the DC's font with tabs expanded by `tab_stop`
// (null: tabs measure as the font's own tab glyph).
template <class TabStop>
std::optional<Extent> Measure(HDC handle, const std::u32string& text, TabStop tab_stop) {
  // Held for the whole measurement, because dc and font are bare pointers reached through the
  // handle table.
  auto lock = LockGdi();
  auto* dc = Find<DcObject>(handle);
  if (dc == nullptr) return std::nullopt;
  mfd::fonts::GdiFont* font = DcFont(*dc);
  if (font == nullptr) return std::nullopt;
  auto metrics = font->GetTextMetrics();
  LONG x = 0;
  for (char32_t ch : text) {
    if (ch == U'\t') {
      // The callback answers an absolute position, so x is replaced rather than advanced.
      if (auto next = tab_stop(x, metrics.ave_char_width)) {
        x = *next;
        continue;
      }
      // The callback is asked with x = -1 whether the tab should become a blank. NoTabs answers
      // nothing here too, which leaves the tab character to be measured by its own glyph.
      if (tab_stop(-1, 0)) ch = U' ';  // beyond the last stop: a blank
    }
    x += font->GetCharWidth(ch);
  }
  // Empty text has width 0 but still the font's full height.
  return Extent{x, metrics.height};
}

auto NoTabs() {
  return [](LONG, LONG) -> std::optional<LONG> { return std::nullopt; };
}

// Callers hold the GDI lock for as long as they use the reference. The map is never freed, so it
// stays usable during static destruction.
std::map<HWND, HFONT>& WindowFonts() {
  static auto* fonts = new std::map<HWND, HFONT>;
  return *fonts;
}

mfd::fonts::LogFont ToLogFont(const LOGFONT& in) {
  mfd::fonts::LogFont out;
  out.lfHeight = in.lfHeight;
  out.lfWidth = in.lfWidth;
  out.lfEscapement = in.lfEscapement;
  out.lfOrientation = in.lfOrientation;
  out.lfWeight = in.lfWeight;
  out.lfItalic = in.lfItalic;
  out.lfUnderline = in.lfUnderline;
  out.lfStrikeOut = in.lfStrikeOut;
  out.lfCharSet = in.lfCharSet;
  out.lfOutPrecision = in.lfOutPrecision;
  out.lfClipPrecision = in.lfClipPrecision;
  out.lfQuality = in.lfQuality;
  out.lfPitchAndFamily = in.lfPitchAndFamily;
  // The bounded length copes with a name that fills all 32 bytes without a terminator.
  out.lfFaceName.assign(in.lfFaceName, strnlen(in.lfFaceName, LF_FACESIZE));
  return out;
}

// Leaves tmUnderlined and tmStruckOut at 0, since they depend on the request and not on the face;
// GetTextMetrics fills them in afterwards.
TEXTMETRIC ToTextMetric(const mfd::fonts::TextMetrics& m) {
  TEXTMETRIC tm;
  tm.tmHeight = m.height;
  tm.tmAscent = m.ascent;
  tm.tmDescent = m.descent;
  tm.tmInternalLeading = m.internal_leading;
  tm.tmExternalLeading = m.external_leading;
  tm.tmAveCharWidth = m.ave_char_width;
  tm.tmMaxCharWidth = m.max_char_width;
  tm.tmWeight = m.weight;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  // The fields are single bytes, so larger code points are capped instead of cut: 0x2122 becomes
  // 0xFF, not 0x22.
  tm.tmFirstChar = static_cast<BYTE>(m.first_char > 0xFF ? 0xFF : m.first_char);
  tm.tmLastChar = static_cast<BYTE>(m.last_char > 0xFF ? 0xFF : m.last_char);
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = ' ';
  tm.tmItalic = m.italic ? 0xFF : 0;
  // Set bit 0 means variable pitch, despite its name.
  tm.tmPitchAndFamily = static_cast<BYTE>((m.fixed_pitch ? FF_MODERN : FF_SWISS | TMPF_FIXED_PITCH) |
                                          TMPF_TRUETYPE);
  tm.tmCharSet = ANSI_CHARSET;
  return tm;
}

}  // namespace
}  // namespace mfd::ui::internal

using mfd::ui::internal::Measure;

HFONT CreateFontIndirect(const LOGFONT* log_font) {
  if (log_font == nullptr) return nullptr;
  auto lock = mfd::ui::internal::LockGdi();
  mfd::ui::internal::FontObject font;
  font.log_font = mfd::ui::internal::ToLogFont(*log_font);
  return mfd::ui::internal::AddObject(std::move(font));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 DWORD italic, DWORD underline, DWORD strike_out, DWORD char_set,
                 DWORD out_precision, DWORD clip_precision, DWORD quality,
                 DWORD pitch_and_family, LPCSTR face) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strike_out);
  lf.lfCharSet = static_cast<BYTE>(char_set);
  lf.lfOutPrecision = static_cast<BYTE>(out_precision);
  lf.lfClipPrecision = static_cast<BYTE>(clip_precision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
  // Copies at most 31 bytes into an array that starts zeroed, so the name stays terminated. A null
  // face leaves it empty.
  if (face != nullptr) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size) {
  // Null text is accepted with a count of 0 and measures as an empty string.
  if (count < 0 || (text == nullptr && count > 0) || size == nullptr) return FALSE;
  auto extent = Measure(dc, mfd::ui::internal::DecodeUtf8({text, static_cast<std::size_t>(count)}),
                        mfd::ui::internal::NoTabs());
  if (!extent) return FALSE;
  *size = SIZE{extent->width, extent->height};
  return TRUE;
}

// The count is in UTF-16 units: a surrogate pair uses up two of them but is measured as one
// character.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
  if (count < 0 || (text == nullptr && count > 0) || size == nullptr) return FALSE;
  auto extent =
      Measure(dc, mfd::ui::internal::DecodeUtf16({text, static_cast<std::size_t>(count)}),
              mfd::ui::internal::NoTabs());
  if (!extent) return FALSE;
  *size = SIZE{extent->width, extent->height};
  return TRUE;
}

DWORD GetTabbedTextExtentA(HDC dc, LPCSTR text, int count, int tab_count, const int* tabs) {
  if (count < 0 || (text == nullptr && count > 0) || tab_count < 0 ||
      (tab_count > 0 && tabs == nullptr)) {
    return 0;
  }
  // Answers the next stop after x, or nothing beyond the last listed stop;
  // asked with x = -1 whether stops are listed.
  auto stop = [&](LONG x, LONG average) -> std::optional<LONG> {
    if (x < 0) return tab_count > 1 ? std::optional<LONG>(0) : std::nullopt;
    if (tab_count <= 1) {
      // A single stop of 0 or less falls back to the default spacing, and the lower bound of 1 on
      // the average keeps the division below from dividing by zero.
      LONG spacing = tab_count == 1 && tabs[0] > 0 ? tabs[0] : 8 * std::max<LONG>(average, 1);
      // Moves to the next multiple strictly after x. With an average width of 7 the spacing is 56,
      // so x = 60 goes to 112, and so does x = 56.
      return (x / spacing + 1) * spacing;
    }
    for (int i = 0; i < tab_count; ++i) {
      // Takes the first entry beyond x in list order, so the stops are expected in ascending
      // order.
      if (tabs[i] > x) return tabs[i];
    }
    return std::nullopt;
  };
  auto extent =
      Measure(dc, mfd::ui::internal::DecodeUtf8({text, static_cast<std::size_t>(count)}), stop);
  if (!extent) return 0;
  // Width goes in the low word and height in the high word, 16 bits each: 100 by 16 gives
  // 0x00100064.
  return static_cast<DWORD>(MAKELPARAM(static_cast<WORD>(extent->width),
                                       static_cast<WORD>(extent->height)));
}

BOOL GetTextMetrics(HDC handle, TEXTMETRIC* metrics) {
  if (metrics == nullptr) return FALSE;
  auto lock = mfd::ui::internal::LockGdi();
  auto* dc = mfd::ui::internal::Find<mfd::ui::internal::DcObject>(handle);
  if (dc == nullptr) return FALSE;
  mfd::fonts::GdiFont* font = mfd::ui::internal::DcFont(*dc);
  if (font == nullptr) return FALSE;
  *metrics = mfd::ui::internal::ToTextMetric(font->GetTextMetrics());
  // Underline and strikeout come from the stored request. If the DC's font handle is not in the
  // table, both stay 0.
  if (auto* object = mfd::ui::internal::Find<mfd::ui::internal::FontObject>(dc->font)) {
    metrics->tmUnderlined = object->log_font.lfUnderline;
    metrics->tmStruckOut = object->log_font.lfStrikeOut;
  }
  return TRUE;
}

namespace {

// Calls `proc` for the faces of `family` (each family once when null).
int Enumerate(LPCSTR family, FONTENUMPROC proc, LPARAM data, bool every_style) {
  if (proc == nullptr) return 0;
  // An empty name means the same as null: no filter by family.
  std::string wanted = family != nullptr ? family : "";
  std::string last_family;
  int answer = 1;
  for (const auto& face : mfd::fonts::InstalledTrueTypeFaces()) {
    if (!wanted.empty() && face.family != wanted) continue;
    // Compares with the previous face only, so one call per family relies on the list keeping the
    // faces of a family next to each other.
    if (!every_style && face.family == last_family) continue;
    last_family = face.family;
    mfd::fonts::LogFont request;
    request.lfHeight = -16;
    request.lfWeight = face.weight;
    request.lfItalic = face.italic ? 1 : 0;
    request.lfFaceName = face.family;
    auto font = mfd::fonts::GdiFont::Create(request);
    if (!font) continue;
    TEXTMETRIC tm = mfd::ui::internal::ToTextMetric((*font)->GetTextMetrics());
    LOGFONT lf;
    // The reported height is the positive cell height of the measured font, not the -16 that was
    // requested.
    lf.lfHeight = tm.tmHeight;
    lf.lfWidth = tm.tmAveCharWidth;
    lf.lfWeight = face.weight;
    lf.lfItalic = face.italic ? 1 : 0;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily =
        static_cast<BYTE>(face.fixed_pitch ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS);
    std::strncpy(lf.lfFaceName, face.family.c_str(), LF_FACESIZE - 1);
    answer = proc(&lf, &tm, TRUETYPE_FONTTYPE, data);
    if (answer == 0) break;
  }
  return answer;
}

}  // namespace

int EnumFontFamilies(HDC, LPCSTR family, FONTENUMPROC proc, LPARAM data) {
  // Naming a family switches from one call per family to one per style. The DC plays no part in
  // the result.
  return Enumerate(family, proc, data, family != nullptr && family[0] != '\0');
}

int EnumFonts(HDC, LPCSTR face, FONTENUMPROC proc, LPARAM data) {
  return Enumerate(face, proc, data, face != nullptr && face[0] != '\0');
}

namespace mfd::ui {

void SetWindowFont(HWND hwnd, HFONT font) {
  auto lock = internal::LockGdi();
  auto& fonts = internal::WindowFonts();
  // Entries of windows that no longer exist are swept on each call, which keeps the map from
  // growing with every window ever given a font.
  std::erase_if(fonts, [](const auto& entry) { return !IsWindow(entry.first); });
  if (font == nullptr) {
    fonts.erase(hwnd);
  } else {
    // Only the handle is stored; replacing or erasing an entry does not delete the font.
    fonts[hwnd] = font;
  }
}

HFONT GetWindowFont(HWND hwnd) {
  auto lock = internal::LockGdi();
  auto& fonts = internal::WindowFonts();
  // The nearest window with an entry wins, starting with hwnd itself, so a control without its own
  // font gets that of its dialog.
  for (HWND at = hwnd; at != nullptr && IsWindow(at); at = GetParent(at)) {
    auto it = fonts.find(at);
    if (it != fonts.end()) return it->second;
  }
  return GetStockObject(DEFAULT_GUI_FONT);
}

HFONT DialogFont(const char* face, WORD point_size) {
  std::string name = face != nullptr && face[0] != '\0' ? face : "MS Shell Dlg";
  int points = point_size != 0 ? point_size : 8;
  auto lock = internal::LockGdi();
  static auto* made = new std::map<std::pair<std::string, int>, HFONT>;
  // Callers asking for the same name and size share one handle, so none of them may delete it. The
  // lookup inserts a null entry first; if creation fails it stays null and the next call tries
  // again.
  auto& font = (*made)[{name, points}];
  // For 8 points this is (768 + 36) / 72 = 11, passed as -11 because a negative height asks for em
  // height instead of cell height.
  if (font == nullptr) {
    // Points at 96 dots per inch, rounded as MulDiv rounds.
    font = CreateFont(-((points * 96 + 36) / 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0,
                      0, 0, 0, name.c_str());
  }
  return font;
}

SIZE DialogBaseUnits(HFONT font) {
  auto lock = internal::LockGdi();
  static auto* known = new std::map<HFONT, SIZE>;
  if (auto it = known->find(font); it != known->end()) return it->second;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{};
  SIZE units{6, 13};  // the classic 8-point units when nothing can be measured
  if (old != nullptr && GetTextExtentPoint32A(dc, kLetters, 52, &extent)) {
    // With 312 pixels for the 52 letters, 312 / 26 = 12 and (12 + 1) / 2 = 6. Only measured units
    // are remembered; the fallback is not, so a later call measures again.
    units = SIZE{(extent.cx / 26 + 1) / 2, extent.cy};
    (*known)[font] = units;
  }
  // The old font goes back first, so that the caller's font is not still selected when the DC is
  // deleted.
  if (old != nullptr) SelectObject(dc, old);
  DeleteDC(dc);
  return units;
}

}  // namespace mfd::ui

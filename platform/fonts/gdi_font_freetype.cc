// GdiFont on fontconfig (finding the face) and FreeType (metrics and tables).
// Each GdiFont has its own FT_Library, so fonts on different threads never
// share FreeType state; fontconfig's matching is thread-safe.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include "platform/fonts/fontconfig_init.h"
#include "platform/fonts/gdi_font.h"

namespace mfd::fonts {
namespace {

// Turns a LogFont into a scaled FreeType face and answers GDI-style questions about it in pixels.
// Create has MatchFace ask fontconfig for a file and face index, opens that file and sets a size
// worked out from lfHeight; the metric methods depend on that size. All methods of one GdiFont
// share its FT_Face and the face's single glyph slot, so even a const method that loads a glyph
// overwrites the one before. FreeType's scaled values are in 1/64 pixel and are rounded to whole
// pixels before they are returned.
constexpr int kDefaultCellHeight = 16;

// The face name as LOGFONT holds it: at most LF_FACESIZE - 1 UTF-16 units,
// cut before a character that would not fit whole.
std::string CutFaceName(std::string_view utf8) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A four-byte sequence lies outside the basic plane and takes a surrogate pair in UTF-16.
    const std::size_t need = len == 4 ? 2 : 1;
    // After 30 ASCII characters a four-byte one would make 32 units, over the limit of 31, so the
    // cut falls before it. A sequence that runs past the end of the string is dropped too.
    if (units + need > kLfFaceSize - 1 || i + len > utf8.size()) break;
    units += need;
    i += len;
  }
  return std::string(utf8.substr(0, i));
}

// Null means the character set adds no language to the search.
const char* LangForCharSet(std::uint8_t charset) {
  switch (charset) {
    case 128: return "ja";     // SHIFTJIS_CHARSET
    case 129: return "ko";     // HANGUL_CHARSET
    case 134: return "zh-cn";  // GB2312_CHARSET
    case 136: return "zh-tw";  // CHINESEBIG5_CHARSET
    default: return nullptr;
  }
}

struct FcPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

// Builds a pattern from the fields that are set, lets fontconfig complete it and returns the best
// match's file and face index. Fields left at zero or empty add nothing, so they do not narrow the
// choice.
Result<std::pair<std::string, int>> MatchFace(const LogFont& lf) {
  internal::EnsureFontconfig();
  FcPatternPtr pattern(FcPatternCreate());
  if (!pattern) return MakeError(ErrorKind::kInternal, "fontconfig pattern");
  const std::string face = CutFaceName(lf.lfFaceName);
  if (!face.empty()) {
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(face.c_str()));
  }
  if (lf.lfWeight > 0) {
    FcPatternAddInteger(pattern.get(), FC_WEIGHT,
                        FcWeightFromOpenType(std::min(lf.lfWeight, 1000)));
  }
  if (lf.lfItalic) FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ITALIC);
  if (const char* lang = LangForCharSet(lf.lfCharSet)) {
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(lang));
  }
  // This is a preference in the match rather than a filter, which is why Create tests the loaded
  // face again.
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // FcFontMatch expects both substitutions first: the configuration's aliases and rules, then
  // defaults for whatever is still unset.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  FcPatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* file = nullptr;
  int index = 0;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
    return MakeError(ErrorKind::kNotFound, "no font matches \"" + face + "\"");
  }
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  // The file name belongs to match, so it is copied into the result before match is released.
  return std::pair<std::string, int>(reinterpret_cast<const char*>(file), index);
}

}  // namespace

struct GdiFont::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string file;
  std::uint32_t index = 0;

  ~Impl() {
    // The face goes first: FT_Done_FreeType also destroys the library's remaining faces, so the
    // reverse order would release the face twice.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  // y_scale is a 16.16 factor from font units to 1/64 pixel. With 2048 units per em at 100 pixels
  // per em, 1024 units give 3200, and 3200 / 64 is 50 pixels.
  std::int32_t ScaleY(FT_Long font_units) const {
    return static_cast<std::int32_t>(
        std::lround(FT_MulFix(font_units, face->size->metrics.y_scale) / 64.0));
  }
};

GdiFont::GdiFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GdiFont::~GdiFont() = default;

Result<std::unique_ptr<GdiFont>> GdiFont::Create(const LogFont& log_font) {
  auto found = MatchFace(log_font);
  if (!found.ok()) return found.error();
  auto impl = std::make_unique<Impl>();
  impl->file = found->first;
  // The low 16 bits number the face within the file. The high bits can select a named instance of
  // a variable font and are dropped.
  impl->index = static_cast<std::uint32_t>(found->second & 0xFFFF);
  if (FT_Init_FreeType(&impl->library) != 0) {
    impl->library = nullptr;
    return MakeError(ErrorKind::kInternal, "FreeType initialisation failed");
  }
  if (FT_New_Face(impl->library, impl->file.c_str(), impl->index, &impl->face) != 0) {
    impl->face = nullptr;
    return MakeError(ErrorKind::kNotFound, "cannot load font " + impl->file);
  }
  FT_Face face = impl->face;
  // The size calculation divides by quantities in font units, and the metrics are scaled from
  // them, so a bitmap-only face is refused here.
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    return MakeError(ErrorKind::kUnsupported, "font has no outlines: " + impl->file);
  }
  double ppem = 0;
  if (log_font.lfHeight < 0) {
    ppem = -static_cast<double>(log_font.lfHeight);
  } else {
    const double height = log_font.lfHeight > 0 ? log_font.lfHeight : kDefaultCellHeight;
    double cell = 0;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
      cell = static_cast<double>(os2->usWinAscent) + os2->usWinDescent;
    }
    // Fallbacks for a face without usable Windows ascent and descent; they keep the divisor below
    // positive. FreeType's descender is normally negative, so subtracting it adds its depth.
    if (cell <= 0) cell = double(face->ascender) - face->descender;
    if (cell <= 0) cell = face->units_per_EM;
    // Picks the em size at which the cell comes out at the requested height. For height 100, 2048
    // units per em and a cell of 2560 units, this gives 80 pixels per em.
    ppem = height * face->units_per_EM / cell;
  }
  // The size is in 1/64 point. The cap bounds the value before it is converted to an integer, and
  // the lower limit keeps it above zero.
  const FT_F26Dot6 size = std::max<FT_F26Dot6>(1, std::lround(std::min(ppem, 1e5) * 64));
  // At 72 dpi one point is one pixel, so the pixel size can be passed as it is; width 0 means the
  // same as the height.
  if (FT_Set_Char_Size(face, 0, size, 72, 72) != 0) {
    return MakeError(ErrorKind::kUnsupported, "font cannot be scaled: " + impl->file);
  }
  return std::unique_ptr<GdiFont>(new GdiFont(std::move(impl)));
}

const std::string& GdiFont::file() const { return impl_->file; }
std::uint32_t GdiFont::collection_index() const { return impl_->index; }

std::string GdiFont::family_name() const {
  return impl_->face->family_name != nullptr ? impl_->face->family_name : "";
}

TextMetrics GdiFont::GetTextMetrics() const {
  FT_Face face = impl_->face;
  const FT_Size_Metrics& size = face->size->metrics;
  auto scale_x = [&](FT_Long units) {
    return static_cast<std::int32_t>(std::lround(FT_MulFix(units, size.x_scale) / 64.0));
  };
  TextMetrics m;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  // FreeType marks a face without a real OS/2 table with version 0xFFFF; the else branch then
  // works from the face's general metrics.
  if (os2 != nullptr && os2->version != 0xFFFF) {
    m.ascent = impl_->ScaleY(os2->usWinAscent);
    m.descent = impl_->ScaleY(os2->usWinDescent);
    m.ave_char_width = scale_x(os2->xAvgCharWidth);
    m.weight = os2->usWeightClass;
    m.first_char = os2->usFirstCharIndex;
    m.last_char = os2->usLastCharIndex;
    if (hhea != nullptr) {
      // Line gap beyond what the Windows cell already holds.
      FT_Long cell = FT_Long{os2->usWinAscent} + os2->usWinDescent;
      // Ascender 1900, descender -500 and line gap 100 make 2500 units; against a cell of 2400
      // that leaves 100, or 5 pixels at 100 pixels per em with 2048 units. A negative remainder
      // counts as 0.
      FT_Long typo = FT_Long{hhea->Ascender} - hhea->Descender + hhea->Line_Gap;
      m.external_leading = std::max(0, impl_->ScaleY(typo - cell));
    }
  } else {
    m.ascent = impl_->ScaleY(face->ascender);
    m.descent = impl_->ScaleY(-face->descender);
    m.ave_char_width = GetCharWidth('x');
    m.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 700 : 400;
  }
  // Adds the rounded parts rather than rounding the sum, so height always equals ascent plus
  // descent.
  m.height = m.ascent + m.descent;
  // The part of the cell beyond the em: a height of 116 at 100 pixels per em gives 16.
  m.internal_leading = std::max(0, m.height - static_cast<std::int32_t>(size.y_ppem));
  m.max_char_width = scale_x(face->max_advance_width);
  if (m.ave_char_width <= 0) m.ave_char_width = GetCharWidth('x');
  m.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  m.fixed_pitch = FT_IS_FIXED_WIDTH(face);
  return m;
}

std::int32_t GdiFont::GetCharWidth(char32_t ch) const {
  // An unmapped character yields glyph 0, the font's default glyph, so it needs no branch of its
  // own.
  const FT_UInt glyph = FT_Get_Char_Index(impl_->face, ch);
  if (FT_Load_Glyph(impl_->face, glyph, FT_LOAD_DEFAULT) != 0) return 0;
  // Adding 32, half a pixel, before the shift rounds to nearest: an advance of 100 (1.56 pixels)
  // becomes 2.
  return static_cast<std::int32_t>((impl_->face->glyph->advance.x + 32) >> 6);
}

GlyphImage GdiFont::RenderChar(char32_t ch) const {
  GlyphImage image;
  FT_Face face = impl_->face;
  const FT_UInt glyph = FT_Get_Char_Index(face, ch);
  if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return image;
  const FT_GlyphSlot slot = face->glyph;
  // Set before the bitmap is examined, so a character without pixels, such as a space, still moves
  // the pen.
  image.advance = static_cast<std::int32_t>((slot->advance.x + 32) >> 6);
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.buffer == nullptr) return image;
  image.left = slot->bitmap_left;
  image.top = slot->bitmap_top;
  image.width = static_cast<std::int32_t>(bitmap.width);
  image.height = static_cast<std::int32_t>(bitmap.rows);
  image.coverage.resize(static_cast<std::size_t>(image.width) * image.height);
  for (std::int32_t y = 0; y < image.height; ++y) {
    // Rows are pitch bytes apart, which can be more than the width needs because of padding.
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    for (std::int32_t x = 0; x < image.width; ++x) {
      // Eight pixels share a byte, leftmost in the highest bit: pixel 10 is in byte 1, shifted
      // right by 5.
      image.coverage[static_cast<std::size_t>(y) * image.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
  }
  return image;
}

Result<GlyphMetrics> GdiFont::GetGlyphMetrics(std::uint32_t glyph) const {
  FT_Face face = impl_->face;
  if (glyph >= static_cast<std::uint32_t>(face->num_glyphs)) {
    return MakeError(ErrorKind::kInvalidArgument, "glyph number beyond the font");
  }
  // Embedded bitmaps are skipped so that the slot holds an outline to measure.
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP) != 0) {
    return MakeError(ErrorKind::kMalformed, "glyph cannot be loaded");
  }
  GlyphMetrics m;
  // A glyph without points, such as a space, keeps both metrics at 0.
  if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points > 0) {
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    // Rounds outwards so the box covers every pixel touched: edges at 70 and 650 (1.09 and 10.16
    // pixels) become 1 and 11, a width of 10.
    const auto left = static_cast<std::int32_t>(std::floor(box.xMin / 64.0));
    const auto right = static_cast<std::int32_t>(std::ceil(box.xMax / 64.0));
    m.origin_x = left;
    m.black_box_x = right - left;
  }
  return m;
}

Result<OutlineTextMetrics> GdiFont::GetOutlineTextMetrics() const {
  FT_Face face = impl_->face;
  OutlineTextMetrics m;
  m.otmsUnderscorePosition = impl_->ScaleY(face->underline_position);
  // A thin line in a small font would round to 0 and vanish, so the size is at least one pixel.
  m.otmsUnderscoreSize = std::max(1, impl_->ScaleY(face->underline_thickness));
  return m;
}

Result<std::vector<std::uint8_t>> GdiFont::GetFontData(std::uint32_t tag) const {
  FT_ULong length = 0;
  // With a length of 0 FreeType only reports the table's size; the second call then fills a buffer
  // of that size. Tag 0 stands for the whole file in both calls.
  if (FT_Load_Sfnt_Table(impl_->face, tag, 0, nullptr, &length) != 0) {
    return MakeError(ErrorKind::kNotFound, "font has no such table");
  }
  std::vector<std::uint8_t> data(length);
  if (length > 0 && FT_Load_Sfnt_Table(impl_->face, tag, 0, data.data(), &length) != 0) {
    return MakeError(ErrorKind::kIo, "font table cannot be read");
  }
  return data;
}

}  // namespace mfd::fonts

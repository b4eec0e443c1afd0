// The installed TrueType faces through fontconfig.

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

#include "platform/fonts/font_list.h"
#include "platform/fonts/fontconfig_init.h"

namespace mfd::fonts {
namespace {

// Lists installed faces by asking fontconfig for patterns whose font format is TrueType and
// copying the wanted properties into InstalledFace records. The deleters let unique_ptr release
// fontconfig's objects on every return path. Entries without a family name are dropped before the
// sort.
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

// The string belongs to the pattern, so it is copied out before the font set is destroyed; a
// missing property gives an empty string.
std::string StringOf(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr) {
    return {};
  }
  return reinterpret_cast<const char*>(value);
}

// A failed lookup leaves value alone, so the fallback is what comes back.
int IntOf(FcPattern* pattern, const char* object, int fallback) {
  int value = fallback;
  FcPatternGetInteger(pattern, object, 0, &value);
  return value;
}

}  // namespace

std::vector<InstalledFace> InstalledTrueTypeFaces() {
  internal::EnsureFontconfig();
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  // Listed fonts carry only the properties named here; one read below but not requested would look
  // missing.
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(
      FC_FAMILY, FC_STYLE, FC_FILE, FC_WEIGHT, FC_SLANT, FC_SPACING, FC_FONTFORMAT, nullptr));
  std::unique_ptr<FcFontSet, FontSetDeleter> fonts(
      FcFontList(nullptr, pattern.get(), objects.get()));
  std::vector<InstalledFace> faces;
  if (!fonts) return faces;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    std::string file = StringOf(font, FC_FILE);
    // CFF outlines come in .otf files; GDI's TrueType list has glyf faces.
    if (file.size() >= 4 && file.compare(file.size() - 4, 4, ".otf") == 0) continue;
    InstalledFace face;
    face.family = StringOf(font, FC_FAMILY);  // the first (default-language) name
    face.style = StringOf(font, FC_STYLE);
    face.file = file;
    // Converts fontconfig's weight scale to LOGFONT's: 80 (regular) becomes 400, 200 (bold)
    // becomes 700.
    face.weight = static_cast<int>(
        std::lround(FcWeightToOpenTypeDouble(IntOf(font, FC_WEIGHT, FC_WEIGHT_REGULAR))));
    // Oblique faces count as italic too.
    face.italic = IntOf(font, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
    // Takes in character-cell fonts, whose value lies above FC_MONO, but not dual-width ones.
    face.fixed_pitch = IntOf(font, FC_SPACING, FC_PROPORTIONAL) >= FC_MONO;
    if (!face.family.empty()) faces.push_back(std::move(face));
  }
  // The file name breaks ties between copies of the same face, which keeps the order repeatable.
  std::sort(faces.begin(), faces.end(), [](const InstalledFace& a, const InstalledFace& b) {
    return std::tie(a.family, a.style, a.file) < std::tie(b.family, b.style, b.file);
  });
  return faces;
}

}  // namespace mfd::fonts

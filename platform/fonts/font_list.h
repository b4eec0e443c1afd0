// The installed TrueType faces, for EnumFontFamilies and EnumFonts: each
// face (family and style) that fontconfig knows in a TrueType file
// (glyf outlines; CFF-based OpenType faces are not listed, as GDI lists
// them apart), sorted by family, then style.
#pragma once

#include <string>
#include <vector>

namespace mfd::fonts {

struct InstalledFace {
  std::string family;
  std::string style;  // "Regular", "Bold", ...
  std::string file;
  int weight = 400;   // 100..900 as in LOGFONT
  bool italic = false;
  bool fixed_pitch = false;
};

std::vector<InstalledFace> InstalledTrueTypeFaces();

}  // namespace mfd::fonts

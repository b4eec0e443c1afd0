// The resources of mgtctl besides its type library and registry script:
// string 100 (the project name), the toolbox picture (bitmap 101, named by
// the class's ToolboxBitmap32 key) and the version resource, whose empty
// "OLESelfRegister" entry marks the module as self-registering.

#include <array>
#include <cstdint>
#include <iterator>

#include "platform/ui/resources.h"
#include "platform/win32/resource.h"
#include "platform/win32/version.h"

namespace {

// 16 by 16 pixels in colours of the 16-colour palette: a printer on the
// toolbox's grey.
constexpr int kToolboxSize = 16;
constexpr char kToolboxArt[kToolboxSize][kToolboxSize + 1] = {
    "................",
    "....kkkkkkkk....",
    "....kwwwwwwk....",
    "....kwbbbbwk....",
    "....kwwwwwwk....",
    "..kkkkkkkkkkkk..",
    ".kggggggggggggk.",
    ".kgwwwwwwwwwwgk.",
    ".kgwggggggGGwgk.",
    ".kgwwwwwwwwwwgk.",
    ".kggggggggggggk.",
    ".kgkkkkkkkkkkgk.",
    ".kkkwwwwwwwwkkk.",
    "....kwbbbbwk....",
    "....kkkkkkkk....",
    "................",
};

constexpr std::uint32_t PaletteColour(char code) {
  switch (code) {
    case 'k': return 0x000000;  // black
    case 'w': return 0xFFFFFF;  // white
    case 'g': return 0x808080;  // grey
    case 'G': return 0x00FF00;  // lime
    case 'b': return 0x000080;  // navy
    default: return 0xC0C0C0;   // silver
  }
}

constexpr std::array<std::uint32_t, kToolboxSize * kToolboxSize> ToolboxPixels() {
  std::array<std::uint32_t, kToolboxSize * kToolboxSize> pixels{};
  for (int y = 0; y < kToolboxSize; ++y) {
    for (int x = 0; x < kToolboxSize; ++x) {
      pixels[y * kToolboxSize + x] = PaletteColour(kToolboxArt[y][x]);
    }
  }
  return pixels;
}

constexpr std::array<std::uint32_t, kToolboxSize * kToolboxSize> kToolboxPixels = ToolboxPixels();

const BitmapResource kBitmaps[] = {{101, kToolboxSize, kToolboxSize, kToolboxPixels.data()}};

const StringResource kStrings[] = {{100, "mi"}};

const VersionString kVersionStrings[] = {
    {"CompanyName", ""},
    {"FileDescription", "mi Module"},
    {"FileVersion", "2, 3, 53, 3"},
    {"InternalName", "mi"},
    {"OriginalFilename", "mgtctl.DLL"},
    {"ProductName", "mi Module"},
    {"ProductVersion", "2, 3, 53, 3"},
    {"OLESelfRegister", ""},
};

const VersionResource kVersions[] = {{.id = 1,
                                      .file_version = {2, 3, 53, 3},
                                      .product_version = {2, 3, 53, 3},
                                      .strings = kVersionStrings,
                                      .string_count = std::size(kVersionStrings)}};

}  // namespace

MFD_EXPORT_RESOURCES(Bitmap, kBitmaps)
MFD_EXPORT_RESOURCES(String, kStrings)
MFD_EXPORT_RESOURCES(Version, kVersions)

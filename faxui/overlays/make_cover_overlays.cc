// Build step: writes the three cover-sheet design overlays into the folder
// named on the command line, beside the driver files. Each overlay is the
// body of one A4 page in PCL XL (no stream header, no page operators: the
// kit places it on the cover page, and the job start appends the text): a
// frame, and a heading band where the design puts it.

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/pclxl/pclxl_stream.h"

namespace {

using mfd::pclxl::Box;
using mfd::pclxl::Stream;

struct Design {
  const char* file;
  Box band;      // heading band under the title
  int frame;     // frame line width in dots
  int frame_in;  // distance of the frame from the clip edge
};

// The titles sit at lines 580, 617 and 520; the bands stay clear of them.
constexpr Design kDesigns[] = {
    {"KVQFfxst.ovl", {150, 660, 4750, 700}, 12, 100},
    {"KVQFfxbu.ovl", {150, 100, 4750, 330}, 24, 60},
    {"KVQFfxpr.ovl", {150, 600, 4750, 612}, 6, 130},
};

void Fill(Stream& s, const Box& box) {
  s.NewPath();
  s.RectanglePath(box);
  s.PaintPath();
}

void DrawFrame(Stream& s, const Design& d) {
  const auto in = static_cast<std::int16_t>(d.frame_in);
  const auto w = static_cast<std::int16_t>(d.frame);
  const std::int16_t right = static_cast<std::int16_t>(4900 - d.frame_in);
  const std::int16_t bottom = static_cast<std::int16_t>(6400 - d.frame_in);
  Fill(s, {in, in, right, static_cast<std::int16_t>(in + w)});
  Fill(s, {in, static_cast<std::int16_t>(bottom - w), right, bottom});
  Fill(s, {in, in, static_cast<std::int16_t>(in + w), bottom});
  Fill(s, {static_cast<std::int16_t>(right - w), in, right, bottom});
}

}  // namespace

int main(int argc, char** argv) {
  constexpr char kUsage[] = "usage: make_cover_overlays <output folder>\n";
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  for (const Design& d : kDesigns) {
    Stream s;
    s.SetClipRectangleInterior({0, 0, 4900, 6400});
    DrawFrame(s, d);
    Fill(s, d.band);
    const std::string path = std::string(argv[1]) + "/" + d.file;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(s.bytes().data()),
              static_cast<std::streamsize>(s.bytes().size()));
    if (!out.flush()) {
      std::fprintf(stderr, "make_cover_overlays: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

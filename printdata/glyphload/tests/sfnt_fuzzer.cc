// Fuzz target for the font-table reader: a font that parses must give a
// soft-font header and character downloads that a PCL XL reader accepts,
// and nothing may be read outside the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/pclxl/pclxl_stream.h"
#include "printdata/glyphload/sfnt.h"
#include "printdata/glyphload/soft_font.h"
#include "tests/pclxl_reader/pclxl_reader.h"

namespace {

constexpr std::size_t kMaxInput = 1 << 20;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mfd::glyphload;
  if (size > kMaxInput) return 0;
  std::vector<std::uint8_t> bytes(data, data + size);
  for (TagMatch match : {TagMatch::kExact, TagMatch::kLowerOrUpper}) {
    auto font = DownloadedFont::Create(0x1a, 600, "Fuzz", bytes, 0, match);
    if (!font.ok()) continue;
    mfd::pclxl::Stream out;
    if ((*font)->WriteHeader(out).ok()) {
      auto stream = mfd::test::pclxl::Read(out.bytes(), false);
      Check(stream.ok());
      Check(mfd::test::pclxl::ReadSoftFont(stream->ops, 0).ok());
    }
    out.Clear();
    // Every character code the map knows that could reach a glyph.
    std::u16string text;
    for (char16_t c : {u'A', u'a', u' ', u'=', u'0', u'\u3042', u'\u65E5', u'\uFFFF'}) {
      text.push_back(c);
    }
    std::vector<std::uint16_t> sent;
    auto glyphs = (*font)->AddChars(text, {100, false, false}, out, &sent);
    if (glyphs.ok()) {
      Check(glyphs->size() == text.size());
      Check(glyphs->back() == kMissingGlyph);  // U+FFFF never maps
      auto stream = mfd::test::pclxl::Read(out.bytes(), false);
      Check(stream.ok());
      for (const auto& op : stream->ops) {
        if (op.op == mfd::test::pclxl::op::kReadChar) {
          Check(mfd::test::pclxl::ReadCharData(op).ok());
        }
      }
    }
  }
  return 0;
}

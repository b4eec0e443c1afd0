// Fuzz target of the description-file reader. Input: a description file.
// Every view the reader hands back lies inside the file, a font run stays
// within 32767 bytes and starts at its record, a face name ends before its
// record does, and the substitution list is pairs of names ending in a NUL.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "faxui/description_file.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool Inside(std::span<const std::uint8_t> part, std::span<const std::uint8_t> whole) {
  return part.empty() ||
         (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mfd::faxui;
  if (size > (1 << 17)) return 0;
  const std::span<const std::uint8_t> file(data, size);
  const auto main = ReadDescriptionHeader(file);
  if (!main) return 0;
  Check(Inside(main->record, file) && main->record.size() >= 224);
  Check(Inside(main->block, main->record));
  Check(main->block.empty() || main->block.size() == main->BlockBytes());
  std::u16string faces;
  for (int index = 0; index <= main->font_count + 1 && index < 600; ++index) {
    const auto run = ReadFontRecord(*main, index);
    if (!run) continue;
    Check(index >= 1 && index <= main->font_count);
    Check(Inside(*run, file) && !run->empty() && run->size() <= kFontRunLimit);
    if (const auto face = GetFontRecordFaceName(*run)) {
      Check((face->size() + 1) * 2 <= run->size());
      faces += *face;
      faces.push_back(u'\0');
    }
  }
  const std::u16string list = BuildFontSubsList(*main, {u"Arial", faces.substr(0, faces.find(u'\0'))});
  Check(!list.empty() && list.back() == u'\0');
  std::size_t names = 0;
  for (char16_t unit : list.substr(0, list.size() - 1)) names += unit == u'\0';
  Check(names % 2 == 0);
  const PdfAppendix appendix = DescribePdfAppendix(*main);
  Check(Inside(appendix.block, main->record) && Inside(appendix.fonts, file));
  return 0;
}

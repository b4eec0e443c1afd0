// Texts of record codes: colour modes, paper sizes, page captions and
// document sizes.

#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/lang_text.h"

namespace {

// Turns record codes, page numbers and byte counts into display texts. Colour modes and paper
// sizes go through TextOf and a table to a text id, which LoadLangText reads from the module in
// language_module_. Without that module the failure is reported and the call still returns: code
// texts are empty, while captions and sizes keep their number.
struct NumberedText {
  DWORD code;
  UINT text;
};

constexpr NumberedText kColourModes[] = {{0, 206}, {1, 207}, {2, 208}, {3, 209}, {10, 210}};

constexpr NumberedText kPaperSizes[] = {
    {1, 189},  {2, 190},  {3, 191},  {4, 192},  {5, 288},  {11, 193}, {12, 194}, {21, 195},
    {22, 196}, {23, 197}, {24, 198}, {25, 289}, {26, 290}, {31, 199}, {32, 200}, {33, 201},
    {41, 202}, {50, 482}, {51, 483}, {60, 484}, {61, 485}, {62, 486}, {63, 487}, {64, 488},
    {65, 489}, {66, 490}, {67, 493}, {68, 494}, {69, 495}};

constexpr UINT kPageCaption = 145;
constexpr UINT kKilobytes = 272;
constexpr UINT kMegabytes = 518;

template <std::size_t N>
UINT TextOf(const NumberedText (&table)[N], DWORD code) {
  for (const NumberedText& entry : table) {
    if (entry.code == code) return entry.text;
  }
  // 0 means no entry; the callers then return an empty string without reporting anything.
  return 0;
}

}  // namespace

void CSHLIBBackEndData::LoadLangString(std::string* out, UINT id, HMODULE module) {
  *out = LoadLangText(id, module);
}

std::string CSHLIBBackEndData::GetColorModeText(DWORD colour_mode) const {
  if (!language_module_) {
    ReportMissingLangLibrary();
    return {};
  }
  const UINT id = TextOf(kColourModes, colour_mode);
  return id == 0 ? std::string() : LoadLangText(id, language_module_.get());
}

std::string CSHLIBBackEndData::GetPaperSizeText(DWORD paper_size) const {
  if (!language_module_) {
    ReportMissingLangLibrary();
    return {};
  }
  const UINT id = TextOf(kPaperSizes, paper_size);
  return id == 0 ? std::string() : LoadLangText(id, language_module_.get());
}

std::string CSHLIBBackEndData::GetPageCaption(int page_number) const {
  std::string caption;
  if (!language_module_) {
    ReportMissingLangLibrary();
  } else {
    caption = LoadLangText(kPageCaption, language_module_.get());
  }
  return caption + std::to_string(page_number);
}

std::string CSHLIBBackEndData::FormatDocumentSize(const BOX_COLLECTION_ENTRY* entry) const {
  // Adding 1023 makes the division round up: 1 byte gives 1 KB, 0 gives 0. The sum is 64 bits wide
  // because a size near 0xFFFFFFFF would wrap in 32.
  const ULONGLONG n = (entry != nullptr ? entry->size : 0) + ULONGLONG{1023};
  const bool large = n / 1024 > 9999;
  // The larger unit is 1000 KB: 10240000 / 1024000 gives 10, where dividing by 1048576 would give
  // 9.
  const ULONGLONG number = large ? n / 1024000 : n / 1024;
  std::string unit;
  if (!language_module_) {
    ReportMissingLangLibrary();
  } else {
    unit = LoadLangText(large ? kMegabytes : kKilobytes, language_module_.get());
  }
  return std::to_string(number) + " " + unit;
}

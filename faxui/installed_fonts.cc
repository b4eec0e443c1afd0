/*
 * Collects the fonts of a device context into one table. GDI calls AddFace for each family it
 * finds. A face that passes the type filter and is new adds one entry to each of names, kinds and
 * charsets, so one index addresses the same face in all three.
 */
#include "faxui/installed_fonts.h"

#include <algorithm>

#include "platform/ui/gdi.h"
#include "platform/ui/text_metrics.h"
#include "platform/win32/text.h"

namespace mfd::faxui {
namespace {

constexpr DWORD kDeviceFontType = 0x0002;

int AddFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM data) {
  // Answering 1 keeps GDI enumerating, so a skipped face does not end the walk.
  if ((type & (TRUETYPE_FONTTYPE | kDeviceFontType)) == 0) return 1;
  auto* table = reinterpret_cast<InstalledFontTable*>(data);
  std::u16string name = win32::Utf8ToUtf16(font->lfFaceName);
  if (name.size() >= kFaceNameCharacters) name.resize(kFaceNameCharacters - 1);
  // Exact comparison: faces differing only in case are kept apart.
  if (std::find(table->names.begin(), table->names.end(), name) != table->names.end()) return 1;
  table->names.push_back(std::move(name));
  table->kinds.push_back((type & TRUETYPE_FONTTYPE) != 0 ? kTrueTypeFace : kDeviceFace);
  table->charsets.push_back(font->lfCharSet);
  ++table->count;
  return 1;
}

}  // namespace

std::unique_ptr<InstalledFontTable> EnumInstalledFontTable(HDC dc) {
  if (dc == nullptr) return nullptr;
  auto table = std::make_unique<InstalledFontTable>();
  EnumFontFamilies(dc, nullptr, AddFace, reinterpret_cast<LPARAM>(table.get()));
  return table;
}

}  // namespace mfd::faxui

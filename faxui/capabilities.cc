/*
 * Answers the spooler's questions about what the printer can do, one capability code at a time.
 * ComputeCapabilities either returns a plain value or hands the output buffer to a helper that
 * fills it and returns the item count. A null output asks for the count alone, so a caller can
 * size its buffer first; the helpers are not told the buffer's size and write every item. The
 * paper lists and extents come from one table, names from the resource library, and the memory
 * size from the printer's stored data.
 */
#include "faxui/capabilities.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "faxui/devmode.h"
#include "faxui/job_monitor.h"
#include "platform/driverui/compstui.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/ui_types.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "platform/win32/text.h"

namespace mfd::faxui {
namespace {

constexpr DWORD kFields = 0xF70F;
// The table's last entry is left out of every paper list and of the extents; a new paper has to go
// before it.
constexpr DWORD kPaperCount = std::size(kPaperTable) - 1;
constexpr char16_t kMemoryValue[] = u"Memory";
constexpr WORD kNup[] = {1, 2, 4, 6, 8, 9, 16};
constexpr std::size_t kPersonalitySlot = 32;  // characters

struct Resolution {
  LONG x;
  LONG y;
};

// Going through WORD keeps a negative short from spreading its sign over the other half. Low 1000
// (0x03E8) and high 1480 (0x05C8) give 0x05C803E8.
DWORD Pack(short low, short high) {
  return static_cast<WORD>(low) | (static_cast<DWORD>(static_cast<WORD>(high)) << 16);
}

// Copies `text` into a zeroed slot of `slot` characters, cut so that a NUL
// always ends it.
void PutName(WCHAR* slot, std::size_t size, std::u16string_view text) {
  // Clearing the whole slot first supplies the NUL, as the copy stops one character short: a
  // 32-character slot takes 31 at most. `size` must not be 0, or size - 1 would wrap.
  std::memset(slot, 0, size * sizeof(WCHAR));
  std::copy_n(text.data(), std::min(text.size(), size - 1), slot);
}

std::u16string ResourceName(const win32::Library& library, UINT id) {
  // A string that is missing becomes an empty name, so the slots after it keep their places.
  return win32::Utf8ToUtf16(win32::LoadStringText(library.get(), id).value_or(""));
}

DWORD PaperNames(void* output) {
  const win32::Library library = LoadDriverLibrary(kResourceLibrary);
  // Without the library even a counting call answers 0.
  if (!library) return 0;
  if (output != nullptr) {
    auto* slots = static_cast<WCHAR*>(output);
    for (DWORD i = 0; i < kPaperCount; ++i) {
      PutName(slots + i * kPaperNameSlot, kPaperNameSlot,
              ResourceName(library, kPaperTable[i].string_id));
    }
  }
  return kPaperCount;
}

DWORD BinNames(void* output) {
  const win32::Library library = LoadDriverLibrary(kResourceLibrary);
  if (!library) return 0;
  if (output != nullptr) {
    PutName(static_cast<WCHAR*>(output), kBinNameSlot, ResourceName(library, kBinNameId));
  }
  return 1;
}

// A list of WORDs, POINTs or other plain items: copied when there is an
// output, counted either way.
template <typename Item, std::size_t N>
DWORD Items(const Item (&items)[N], void* output) {
  // `items` is a reference to the array, so sizeof covers all N items and not a pointer.
  if (output != nullptr) std::memcpy(output, items, sizeof(items));
  return N;
}

// Runs through the table in the same order as PaperSizes and PaperNames, because callers match the
// three lists by index.
DWORD Papers(void* output) {
  WORD codes[kPaperCount];
  for (DWORD i = 0; i < kPaperCount; ++i) codes[i] = static_cast<WORD>(kPaperTable[i].paper);
  return Items(codes, output);
}

DWORD PaperSizes(void* output) {
  POINT sizes[kPaperCount];
  for (DWORD i = 0; i < kPaperCount; ++i) sizes[i] = {kPaperTable[i].width, kPaperTable[i].length};
  return Items(sizes, output);
}

// Width and length are compared separately, so the answer need not be a real paper: 10 x 30 and 20
// x 15 give a largest extent of 20 x 30 and a smallest of 10 x 15.
DWORD Extent(bool largest) {
  short width = kPaperTable[0].width;
  short length = kPaperTable[0].length;
  for (DWORD i = 1; i < kPaperCount; ++i) {
    width = largest ? std::max(width, kPaperTable[i].width) : std::min(width, kPaperTable[i].width);
    length = largest ? std::max(length, kPaperTable[i].length)
                     : std::min(length, kPaperTable[i].length);
  }
  return Pack(width, length);
}

DWORD OneName(std::u16string_view name, std::size_t slot, void* output) {
  if (output != nullptr) PutName(static_cast<WCHAR*>(output), slot, name);
  return 1;
}

// The printer data's Memory in kilobytes. A value that cannot be read
// answers what initialisation stores rather than a wrapped -1.
DWORD PrinterMemoryKb(HANDLE printer) {
  DWORD type = 0;
  DWORD megabytes = 0;
  DWORD needed = 0;
  // A successful read is not enough: the value must also be a DWORD of exactly four bytes,
  // otherwise the default stands in.
  if (GetPrinterDataW(printer, kMemoryValue, &type, reinterpret_cast<BYTE*>(&megabytes),
                      sizeof(megabytes), &needed) != ERROR_SUCCESS ||
      type != REG_DWORD || needed != sizeof(megabytes)) {
    return kDefaultPrinterMemoryKb;
  }
  // Megabytes to kilobytes: 64 becomes 65536.
  return megabytes << 10;
}

}  // namespace

DWORD ComputeCapabilities(WORD capability, HANDLE printer, void* output) {
  switch (capability) {
    case DC_FIELDS: return kFields;
    case DC_PAPERS: return Papers(output);
    case DC_PAPERSIZE: return PaperSizes(output);
    case DC_MINEXTENT: return Extent(false);
    case DC_MAXEXTENT: return Extent(true);
    // The braced list fixes the item type and a count of 1, so Items handles it like a named
    // array.
    case DC_BINS: return Items({WORD{7}}, output);
    case DC_BINNAMES: return BinNames(output);
    case DC_SIZE: return kStandardSize;
    case DC_EXTRA: return kPrivateSize;
    case DC_VERSION: return 0x0401;
    case DC_DRIVER: return 0x0928;
    case DC_ENUMRESOLUTIONS: return Items({Resolution{600, 600}}, output);
    case DC_TRUETYPE: return DCTT_BITMAP | DCTT_DOWNLOAD;
    case DC_PAPERNAMES: return PaperNames(output);
    case DC_ORIENTATION: return 90;
    case DC_COPIES: return 999;
    case DC_COLLATE: return 1;
    case DC_PERSONALITY: return OneName(u"PCL XL", kPersonalitySlot, output);
    // Both codes can share one figure because the rate unit reported below is pages per minute.
    case DC_PRINTRATE:
    case DC_PRINTRATEPPM: return 85;
    case DC_PRINTRATEUNIT: return PRINTRATEUNIT_PPM;
    case DC_PRINTERMEM: return PrinterMemoryKb(printer);
    // Names only the default paper, in a slot as wide as those of DC_PAPERNAMES.
    case DC_MEDIAREADY:
      return OneName(GetDefaultPaperSize() == 1 ? u"Letter" : u"A4", kPaperNameSlot, output);
    case DC_NUP: return Items(kNup, output);
    default: return 0;
  }
}

}  // namespace mfd::faxui

/*
 * Stores a fax printer's settings in its spooler data and extends its .PDF data file, as printer
 * events ask. Initialising opens the printer, has the fax folder made, then writes the DEVMODE,
 * device, margin, paper and file name values in a fixed order, giving up where a checked step
 * fails. The .PDF file's size is recorded before description data goes into it, and a later added
 * connection weighs that record against the current size to decide whether to append. Margin and
 * paper values are byte images built in memory from constant tables. Nothing is remembered here
 * between calls; what lasts is in the printer's data and the driver files.
 */
#include "faxui/printer_setup.h"

#include <cstring>
#include <string>
#include <string_view>

#include "faxui/devmode.h"
#include "faxui/driver_files.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"

namespace mfd::faxui {
namespace {

constexpr char16_t kDeviceInfoValue[] = u"DeviceInfo";
constexpr char16_t kMemoryValue[] = u"Memory";
constexpr char16_t kFontSubsValue[] = u"FontSubs";
constexpr char16_t kFontSubAllValue[] = u"FontSubAll";
constexpr char16_t kUserModeDriverValue[] = u"SPLUserModePrinterDriver";
constexpr char16_t kMarginValue[] = u"Margin";
constexpr char16_t kPaperSizesValue[] = u"PaperSizes";
constexpr char16_t kPaperNamesValue[] = u"PaperNames";
constexpr char16_t kPdfNameValue[] = u"PDFName";
constexpr char16_t kBasePdfSizeName[] = u"BasePDFSize";
constexpr WORD kDotsPerInch = 600;
// Landscape records start at this index, byte 13 * 54 = 702. With more than 13 table rows the
// portrait records would run into them.
constexpr std::size_t kPortraitRecords = 13;
// Two UTF-16 terminators: a REG_MULTI_SZ holding no strings.
constexpr std::uint8_t kEmptyMultiString[4] = {};

// A row of the kit's paper table: sizes in millimetres, margins in dots.
struct KitPaper {
  WORD code;
  WORD width_mm;
  WORD length_mm;
  WORD m1, m2, m3, m4;
  const char* name;
};
// Eleven papers, then the zero row.
constexpr KitPaper kKitPapers[] = {
    {1, 215, 279, 118, 118, 118, 118, "LETTER"},
    {4, 279, 431, 118, 118, 118, 118, "LEDGER"},
    {5, 215, 355, 118, 118, 118, 118, "LEGAL"},
    {6, 140, 216, 119, 118, 118, 118, "STATEMENT"},
    {257, 257, 356, 118, 118, 118, 118, "COMPUTER"},
    {9, 210, 297, 118, 118, 118, 118, "A4"},
    {8, 297, 420, 118, 118, 118, 118, "A3"},
    {11, 148, 210, 118, 118, 118, 118, "A5"},
    {12, 257, 364, 118, 118, 118, 118, "JIS B4"},
    {13, 182, 257, 118, 118, 118, 118, "JIS B5"},
    {14, 210, 330, 118, 118, 118, 118, "FOLIO"},
    {0, 0, 0, 0, 0, 0, 0, ""}};
// The zero row counts too, so this is 12, and both the margin and the names value get an entry for
// it.
constexpr std::size_t kKitPaperRows = std::size(kKitPapers);

// Writes the low byte first whatever the host's byte order, and needs no alignment: 297 (0x0129)
// becomes 29 01.
void PutWord(std::uint8_t* at, WORD v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}

// Fills one 54-byte record that must be zeroed beforehand: only one byte of the 32-byte paper
// bitmap at offset 2 is set here, and the others are left as they are.
void PutMarginRecord(std::uint8_t* record, const KitPaper& paper, WORD mode) {
  PutWord(record, 1);
  if (paper.code < 256) {
    // One bit per paper code, highest bit first: A4, code 9, sets 0x80 >> 1 = 0x40 in byte 2 + 1 =
    // 3. Codes up to 255 end at byte 33, just before the sizes.
    record[2 + paper.code / 8] = static_cast<std::uint8_t>(0x80 >> (paper.code % 8));
  } else {
    // A code such as 257 has no bit in the 256-bit map and would write past it, so it takes the
    // bit of code 0.
    record[2] = 0x80;
  }
  // Tenths of a millimetre: A4 gives 2100 by 2970. Each size is stored twice, in two neighbouring
  // words.
  const WORD width = static_cast<WORD>(paper.width_mm * 10);
  const WORD length = static_cast<WORD>(paper.length_mm * 10);
  PutWord(record + 34, width);
  PutWord(record + 36, width);
  PutWord(record + 38, length);
  PutWord(record + 40, length);
  PutWord(record + 42, mode);
  PutWord(record + 44, kDotsPerInch);
  const WORD portrait[] = {paper.m1, paper.m3, paper.m2, paper.m4};
  // Landscape is the same four margins in another order. STATEMENT, whose m1 is 119, has the 119
  // first in portrait and second in landscape.
  const WORD landscape[] = {paper.m4, paper.m1, paper.m3, paper.m2};
  const WORD* margins = mode == 1 ? portrait : landscape;
  for (int i = 0; i < 4; ++i) PutWord(record + 46 + 2 * i, margins[i]);
}

DWORD SetValue(HANDLE printer, const char16_t* name, DWORD type, const void* data, DWORD size) {
  return SetPrinterDataW(printer, name, type, static_cast<const BYTE*>(data), size);
}

// Copies the view because a view need not end in a null, and the stored REG_SZ must. The size is
// in bytes with the terminator: 7 characters make 16.
DWORD SetText(HANDLE printer, const char16_t* name, std::u16string_view text) {
  const std::u16string terminated(text);
  return SetValue(printer, name, REG_SZ, terminated.c_str(),
                  static_cast<DWORD>((terminated.size() + 1) * sizeof(char16_t)));
}

DWORD SetDword(HANDLE printer, const char16_t* name, DWORD value) {
  return SetValue(printer, name, REG_DWORD, &value, sizeof value);
}

// The driver file's bare name after its last separator, upper-cased as the
// kit expects to see it.
std::u16string BareUpperName(const std::string& path) {
  // Without a separator the whole path is the name; both kinds of slash are accepted.
  const std::size_t slash = path.find_last_of("/\\");
  std::u16string name;
  for (char c : path.substr(slash == std::string::npos ? 0 : slash + 1)) {
    // Only a to z are raised. Other bytes become one unit each, going through unsigned char so
    // that a byte above 0x7F is not sign-extended.
    name.push_back(c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 'a' + 'A')
                                        : static_cast<char16_t>(static_cast<unsigned char>(c)));
  }
  return name;
}

// The public and private parts are built inside one FaxDevMode, which is then handed over whole.
// False means that they could not be built.
bool StoreDefaultDevMode(HANDLE printer, const char16_t* printer_name) {
  FaxDevMode whole{};
  if (!BuildDefaultDevMode(printer, printer_name, &whole.dm, &whole.priv)) return false;
  SetPrinterDevMode(printer, &whole);
  return true;
}

bool StoreUserModeDriverName(HANDLE printer) {
  const std::optional<std::string> path = FindDriverFile(printer, kPatternValue, kUserModeDllPattern);
  // A driver without such a file is no error: the value is left unwritten and the setup goes on.
  if (!path) return true;
  return SetText(printer, kUserModeDriverValue, BareUpperName(*path)) == ERROR_SUCCESS;
}

bool StorePaperValues(HANDLE printer) {
  const std::vector<std::uint8_t> sizes = BuildPaperSizesValue();
  SetValue(printer, kPaperSizesValue, REG_BINARY, sizes.data(), static_cast<DWORD>(sizes.size()));
  const std::vector<std::uint8_t> names = BuildPaperNamesValue();
  return SetValue(printer, kPaperNamesValue, REG_BINARY, names.data(),
                  static_cast<DWORD>(names.size())) == ERROR_SUCCESS;
}

// Steps 9 and 10: PDFName, BasePDFSize, and the description data appended.
bool StorePdfValuesAndAppend(HANDLE printer, const std::optional<MainRecord>& main) {
  const std::optional<std::string> pdf = FindDriverFile(printer, kPatternValue, kDataFilePattern);
  if (!pdf) return false;
  if (SetText(printer, kPdfNameValue, BareUpperName(*pdf)) != ERROR_SUCCESS) return false;
  // Named but not there (or no regular file): no size to record.
  const DWORD size = GetDriverFileSize(printer);
  if (size == kNoFileSize) return false;
  // Must come before UpdatePdfFile: RegisterNetworkInstall needs the size from before the append.
  // It is recorded even when there is no main record and so nothing to append.
  SetDword(printer, kBasePdfSizeName, size);
  if (main) UpdatePdfFile(printer, *main, size);
  return true;
}

// Gives a value only for a REG_DWORD of exactly four bytes, so a value of another type or length
// counts as absent.
std::optional<DWORD> StoredBasePdfSize(HANDLE printer) {
  DWORD value = 0;
  DWORD type = 0;
  DWORD needed = 0;
  if (GetPrinterDataW(printer, kBasePdfSizeName, &type, reinterpret_cast<BYTE*>(&value),
                      sizeof value, &needed) != ERROR_SUCCESS ||
      type != REG_DWORD || needed != sizeof value) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::vector<std::uint8_t> BuildMarginValue() {
  std::vector<std::uint8_t> value(kMarginValueSize, 0);
  // Records past the table's rows stay zero.
  for (std::size_t i = 0; i < kKitPaperRows; ++i) {
    // Twelve rows fill records 0 to 11 and 13 to 24; records 12, 25 and 26 are the ones left zero.
    PutMarginRecord(value.data() + i * kMarginRecordSize, kKitPapers[i], 1);
    PutMarginRecord(value.data() + (kPortraitRecords + i) * kMarginRecordSize, kKitPapers[i], 2);
  }
  return value;
}

std::vector<std::uint8_t> BuildPaperSizesValue() {
  std::vector<std::uint8_t> value(kPaperSizesValueSize, 0);
  std::uint8_t* at = value.data();
  for (const PaperRow& row : kPaperTable) {
    // A string_id of 0 ends the table. At 6 bytes an entry the 72-byte value has room for twelve,
    // so no more rows than that may come before it.
    if (row.string_id == 0) break;
    PutWord(at, static_cast<WORD>(row.paper));
    PutWord(at + 2, static_cast<WORD>(row.width));
    PutWord(at + 4, static_cast<WORD>(row.length));
    at += 6;
  }
  return value;
}

// Packs entries of varying length: the code's two bytes, low first, then the name and a null.
// LETTER takes 2 + 6 + 1 = 9 bytes. The zero row adds three zero bytes, which close the list.
std::vector<std::uint8_t> BuildPaperNamesValue() {
  std::vector<std::uint8_t> value;
  for (const KitPaper& paper : kKitPapers) {
    value.push_back(static_cast<std::uint8_t>(paper.code));
    value.push_back(static_cast<std::uint8_t>(paper.code >> 8));
    const std::string_view name(paper.name);
    value.insert(value.end(), name.begin(), name.end());
    value.push_back(0);
  }
  return value;
}

BOOL WriteInitialPrinterData(HANDLE printer, const MainRecord* main) {
  std::array<std::uint8_t, 16> info{};
  // Copies four DWORDs as they lie in memory, so the 16 bytes follow the host's byte order.
  std::memcpy(info.data(), kDefaultDeviceInfo.data(), info.size());
  if (SetDeviceInfoData(printer, info) != ERROR_SUCCESS) return FALSE;
  SetDword(printer, kMemoryValue, kPrinterMemoryMegabytes);
  // The kit and the sheet take an empty substitution list; a built list is
  // only looked at to decide whether FontSubAll is written.
  const std::optional<std::u16string> list =
      main != nullptr ? BuildDisplayFontSubsList(*main) : std::nullopt;
  const std::vector<std::uint8_t> empty(std::begin(kEmptyMultiString), std::end(kEmptyMultiString));
  // A list of at most one unit has room for a terminator but no entry, so it counts as no list. In
  // that case both values are written; otherwise FontSubAll is left as it was.
  if (!list || list->size() <= 1) {
    SetFontSubsAndAll(printer, empty);
  } else {
    SetFontSubsData(printer, empty);
  }
  return TRUE;
}

// The order matters: the folder is made before anything is stored, and the .PDF file is touched
// last, once the checked values are in. The folder callback must hold a function, since calling an
// empty std::function throws.
BOOL WritePrinterSetupData(const char16_t* printer_name, const MakeFaxFolder& make_fax_folder) {
  const spooler::PrinterHandle printer = OpenPrinterByName(printer_name);
  if (printer.get() == nullptr) return FALSE;
  if (!make_fax_folder()) return FALSE;
  if (!StoreDefaultDevMode(printer.get(), printer_name)) return FALSE;
  if (!StoreUserModeDriverName(printer.get())) return FALSE;
  const std::optional<std::vector<std::uint8_t>> description = OpenDescriptionFile(printer.get());
  // An unreadable description does not stop the setup. It goes on with no main record, which means
  // no substitution list and nothing appended.
  const std::optional<MainRecord> main =
      description ? ReadDescriptionHeader(*description) : std::nullopt;
  if (!WriteInitialPrinterData(printer.get(), main ? &*main : nullptr)) return FALSE;
  const std::vector<std::uint8_t> margins = BuildMarginValue();
  if (SetValue(printer.get(), kMarginValue, REG_BINARY, margins.data(),
               static_cast<DWORD>(margins.size())) != ERROR_SUCCESS) {
    return FALSE;
  }
  if (!StorePaperValues(printer.get())) return FALSE;
  return StorePdfValuesAndAppend(printer.get(), main) ? TRUE : FALSE;
}

void RegisterNetworkInstall(const char16_t* printer_name) {
  const spooler::PrinterHandle printer = OpenPrinterByName(printer_name);
  if (printer.get() == nullptr) return;
  const std::optional<std::vector<std::uint8_t>> description = OpenDescriptionFile(printer.get());
  if (!description) return;
  const std::optional<MainRecord> main = ReadDescriptionHeader(*description);
  const DWORD size = GetDriverFileSize(printer.get());
  if (!main || size == kNoFileSize) return;
  // With 1000 recorded and 1000 found, the data is appended. Once the file has grown to 1500, 1000
  // >= 1500 fails and a further connection leaves it alone. Without a record the 0 blocks the
  // append for a file that has any bytes.
  if (StoredBasePdfSize(printer.get()).value_or(0) >= size) {
    UpdatePdfFile(printer.get(), *main, size);
  }
}

BOOL PrinterEvent(const char16_t* printer_name, int event, const MakeFaxFolder& make_fax_folder) {
  switch (event) {
    case PRINTER_EVENT_ADD_CONNECTION:
      // Its outcome is not reported, so adding a connection succeeds even when nothing was
      // appended.
      RegisterNetworkInstall(printer_name);
      return TRUE;
    case PRINTER_EVENT_INITIALIZE:
      return WritePrinterSetupData(printer_name, make_fax_folder);
    default:
      return TRUE;
  }
}

std::array<std::uint8_t, 16> GetDeviceInfoData(HANDLE printer) {
  std::array<std::uint8_t, 16> info{};
  DWORD type = 0;
  DWORD needed = 0;
  if (GetPrinterDataW(printer, kDeviceInfoValue, &type, info.data(), info.size(), &needed) ==
          ERROR_SUCCESS &&
      needed == info.size()) {
    return info;
  }
  // Overwrites all 16 bytes, including what a short read may have left in them.
  std::memcpy(info.data(), kDefaultDeviceInfo.data(), info.size());
  return info;
}

std::optional<std::vector<std::uint8_t>> GetFontSubsData(HANDLE printer) {
  DWORD type = 0;
  DWORD needed = 0;
  // Asks for the size first: with no buffer, a value that has data answers ERROR_MORE_DATA and
  // sets the byte count.
  if (GetPrinterDataW(printer, kFontSubsValue, &type, nullptr, 0, &needed) != ERROR_MORE_DATA ||
      needed == 0) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> list(needed);
  if (GetPrinterDataW(printer, kFontSubsValue, &type, list.data(), needed, &needed) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The value may have shrunk between the two calls; had it grown, the second call would have
  // failed.
  list.resize(needed);
  return list;
}

DWORD SetDeviceInfoData(HANDLE printer, const std::array<std::uint8_t, 16>& info) {
  return SetValue(printer, kDeviceInfoValue, REG_BINARY, info.data(), info.size());
}

// The bytes are stored as given, so the caller supplies UTF-16 text with its terminators.
DWORD SetFontSubsData(HANDLE printer, const std::vector<std::uint8_t>& list) {
  return SetValue(printer, kFontSubsValue, REG_MULTI_SZ, list.data(),
                  static_cast<DWORD>(list.size()));
}

// FontSubAll is written even if FontSubs fails; the first error is the one returned.
DWORD SetFontSubsAndAll(HANDLE printer, const std::vector<std::uint8_t>& list) {
  const DWORD subs = SetFontSubsData(printer, list);
  const DWORD all = SetValue(printer, kFontSubAllValue, REG_MULTI_SZ, list.data(),
                             static_cast<DWORD>(list.size()));
  return subs != ERROR_SUCCESS ? subs : all;
}

}  // namespace mfd::faxui

/*
 * Builds, checks, reads and stores the two-part DEVMODE of a fax printer. Two fixed templates give
 * the starting bytes; the default builder copies them, then lays the printer's name, its driver's
 * name and the figures of its description file over them. The printer's stored DEVMODE is split at
 * byte 220 when it is long enough, and the builder steps in when it is not. The
 * document-properties call picks each part from the caller's input or from the printer, then
 * adjusts the copy it hands out. Building a default also writes to the printer's data in the
 * spooler, so it is not a pure computation.
 */
#include "faxui/devmode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "faxui/driver_files.h"
#include "platform/locale/locale.h"
#include "platform/net/user_names.h"
#include "platform/registry/registry.h"
#include "platform/spooler/printer_info.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/ascii.h"
#include "platform/win32/error.h"
#include "platform/win32/text.h"

namespace mfd::faxui {
namespace {

// The pieces are joined with nothing between them. The first has no line end, so the quoted name
// follows on the same line: @PJL JOB NAME="!JOBNAME".
constexpr char kJobStartLines[][32] = {"@PJL JOB NAME=", "\"!JOBNAME\"\r\n",
                                       "@PJL SET GUISTARTJOB=1\r\n"};
constexpr char kJobEndText[] = "@PJL EOJ\r\n";
// Must equal the size of JobStartText: the writer gets a bare pointer and cannot measure the
// buffer itself.
constexpr std::size_t kJobStartCapacity = 640;
constexpr char16_t kNoGuiName[] = u"Zelmarch GUI not initialized";
constexpr char16_t kLocalSuffix[] = u",Local";
constexpr std::size_t kNameCharacters = 32;  // dmDeviceName and GuiName, NUL included
// A mask to AND with dmFields: it clears these five bits and keeps the rest.
constexpr DWORD kDroppedOnHandOut =
    ~(DM_COLOR | DM_DUPLEX | DM_ICMMETHOD | DM_ICMINTENT | DM_MEDIATYPE);
static_assert(kDroppedOnHandOut == 0xFC7FE7FF);
constexpr DWORD kAnyOutput = DM_OUT_BUFFER | DM_OUT_DEFAULT;
constexpr WORD kRefusedDriverExtra = 2048;
constexpr char16_t kDeviceNameValue[] = u"DeviceName";
constexpr char16_t kTotalRecipValue[] = u"TotalRecip";
constexpr char16_t kBasePdfSizeValue[] = u"BasePDFSize";

BYTE* Bytes(void* object) { return static_cast<BYTE*>(object); }

// `text` cut to capacity - 1 characters, then a NUL, at `at` (packed fields
// are written through bytes: they may sit at odd offsets).
void PutWide(BYTE* at, std::size_t capacity, std::u16string_view text) {
  // One place is kept for the NUL, so capacity must be at least 1. 40 characters into a field of
  // 32 give 31 and the NUL. Bytes after the NUL stay as they were, so a field with older text has
  // to be cleared first if its tail matters.
  const std::size_t count = std::min(text.size(), capacity - 1);
  std::memcpy(at, text.data(), count * sizeof(char16_t));
  std::memset(at + count * sizeof(char16_t), 0, sizeof(char16_t));
}

// Starts from zeroes, so a field not set here is 0. The version 0x0928 is major 9, minor 40, the
// lowest minor ValidateDevMode accepts, and the paper size is the table's row for code 1. dmColor
// and dmDuplex get values although dmFields does not announce them.
DEVMODEW MakeStandardTemplate() {
  DEVMODEW dm{};
  PutWide(Bytes(&dm), kNameCharacters, u"Vandrix Hux");
  dm.dmSpecVersion = 0x0401;
  dm.dmDriverVersion = 0x0928;
  dm.dmSize = kStandardSize;
  dm.dmDriverExtra = kPrivateSize;
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES |
                DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_YRESOLUTION | DM_TTOPTION | DM_COLLATE;
  dm.dmOrientation = 1;
  dm.dmPaperSize = 1;
  dm.dmPaperWidth = 2159;
  dm.dmPaperLength = 2794;
  dm.dmScale = 100;
  dm.dmCopies = 1;
  dm.dmDefaultSource = 1025;
  dm.dmPrintQuality = 600;
  dm.dmColor = 1;
  dm.dmDuplex = 1;
  dm.dmYResolution = 600;
  dm.dmTTOption = 2;
  dm.dmCollate = 0;
  return dm;
}

PRIVATEDEVMODE MakePrivateTemplate() {
  PRIVATEDEVMODE priv{};
  BYTE* bytes = Bytes(&priv);
  priv.Signature = PRIVATEDEVMODE_SIGNATURE;
  PutWide(bytes + offsetof(PRIVATEDEVMODE, KitFace1), 32, u"Courier New");
  PutWide(bytes + offsetof(PRIVATEDEVMODE, KitFace2), 32, u"Times New Roman");
  struct KitBytes {
    std::size_t at;
    std::array<BYTE, 5> values;
    std::size_t count;
  };
  // Each row is an offset in the private part, up to five bytes and how many of them count. Only
  // that many are copied, so the zero padding of a short row does not spill over the bytes behind
  // it. Offset 160 is Resolution, which the document properties later copy into the standard part.
  const KitBytes kit[] = {
      {140, {0x0A}, 1},        {160, {0x58, 0x02}, 2}, {180, {0x01}, 1},
      {430, {0x01, 0x04, 0xFF, 0xFF}, 4}, {438, {0x01}, 1}, {440, {0x01}, 1},
      {444, {0x01, 0x04, 0xFF, 0xFF}, 4}, {454, {0x01, 0x04, 0xFF, 0xFF}, 4},
      {1504, {'P', 'l', 'a', 'i', 'n'}, 5}, {1568, {0x02}, 1}, {1607, {0x20}, 1},
      {1660, {0x01}, 1},       {1668, {0x01, 0x04}, 2}, {1690, {0xFF, 0xFF}, 2}};
  for (const KitBytes& k : kit) std::memcpy(bytes + k.at, k.values.data(), k.count);
  return priv;
}

// The spooler's answer is dropped: a failed write does not change the builder's result.
void SetPrinterBinary(HANDLE printer, const char16_t* name, const void* data, DWORD size) {
  SetPrinterDataW(printer, name, REG_BINARY, static_cast<const BYTE*>(data), size);
}

// Step 8 of the builder: what the description file gives.
bool ApplyDescription(HANDLE printer, const MainRecord& main, DEVMODEW* dm,
                      PRIVATEDEVMODE* priv) {
  const DWORD base = GetBasePdfSize(printer);
  const DWORD n = main.block_dimension;
  priv->BaseDataSize = base;
  priv->KitBlockDimension = n;
  // For n = 0 the flag keeps the template's 0.
  if (n > 0) priv->KitBlockFlag = 2;
  // The end of the block, where the font records begin. With a base of 100000 and n = 16 the block
  // takes 16 x 16 x 32 = 8192 bytes, so DataSize is 108192.
  priv->DataSize = base + n * n * static_cast<DWORD>(kBlockEntrySize);
  // The detour over a signed 32-bit value keeps the sign: a count of -1 becomes 0xFFFFFFFF, not
  // 65535.
  priv->FontCount = static_cast<DWORD>(static_cast<std::int32_t>(main.font_count));
  dm->dmPaperSize = GetDefaultPaperSize();
  // The locals start with the template's size, which therefore survives if the table lacks the
  // code. They also avoid passing pointers to fields of a packed structure.
  short width = dm->dmPaperWidth;
  short length = dm->dmPaperLength;
  GetPaperDimensions(dm->dmPaperSize, &width, &length);
  dm->dmPaperWidth = width;
  dm->dmPaperLength = length;
  priv->Kit1500 = 0;
  if (!WriteJobStartPjl(priv->JobStartText)) return false;
  WriteJobEndPjl(priv->JobEndText);
  return true;
}

// `whole` (at least 4088 bytes) into both parts.
void SplitInto(const BYTE* whole, DEVMODEW* dm, PRIVATEDEVMODE* priv) {
  std::memcpy(dm, whole, kStandardSize);
  std::memcpy(priv, whole + kStandardSize, kPrivateSize);
}

}  // namespace

const DEVMODEW& StandardTemplate() {
  // Built on the first call and shared from then on. Callers copy it and change the copy.
  static const DEVMODEW dm = MakeStandardTemplate();
  return dm;
}

const PRIVATEDEVMODE& PrivateTemplate() {
  static const PRIVATEDEVMODE priv = MakePrivateTemplate();
  return priv;
}

short GetDefaultPaperSize() {
  // The low 10 bits are the primary language, the upper 6 the sublanguage. 0x1009 gives 9 and 4
  // (English, Canada), so Letter; 0x0C0C gives 12 and 3 (French, Canada), also Letter; 0x0407
  // gives 7 and 1, so A4.
  const LANGID language = GetUserDefaultLangID();
  const int primary = language & 0x3FF;
  const int sub = language >> 10;
  const bool letter = (primary == 9 && (sub == 1 || sub == 4)) || (primary == 12 && sub == 3);
  return letter ? 1 : 9;
}

void GetPaperDimensions(short paper, short* width, short* length) {
  for (const PaperRow& row : kPaperTable) {
    // The end row is tested before the paper code. Otherwise code 0 would match it and set both
    // sizes to 0.
    if (row.string_id == 0) return;
    if (row.paper == paper) {
      *width = row.width;
      *length = row.length;
      return;
    }
  }
}

BOOL WriteJobStartPjl(char* text) {
  std::string joined;
  for (const char* line : kJobStartLines) joined += line;
  // The 1 is for the NUL. The test comes before the copy, so on FALSE the buffer is untouched.
  if (joined.size() + 1 > kJobStartCapacity) return FALSE;
  std::memcpy(text, joined.c_str(), joined.size() + 1);
  return TRUE;
}

int WriteJobEndPjl(char* text) {
  // sizeof includes the NUL, so the text arrives terminated. No capacity is checked here: the
  // caller's buffer must hold at least 11 bytes.
  std::memcpy(text, kJobEndText, sizeof kJobEndText);
  return static_cast<int>(sizeof kJobEndText);
}

std::u16string DeviceNameOf(std::u16string_view printer_name) {
  const std::size_t slash = printer_name.rfind(u'\\');
  std::u16string_view name =
      slash == std::u16string_view::npos ? printer_name : printer_name.substr(slash + 1);
  // "\\SERVER\Fax,Local" ends up as "Fax". Without the suffix, find answers npos and substr keeps
  // the whole name. The suffix goes before the cut to 31 characters, which could otherwise leave a
  // piece of it behind.
  name = name.substr(0, name.find(kLocalSuffix));
  return std::u16string(name.substr(0, kNameCharacters - 1));
}

// Starts from the templates, so both parts are usable even on FALSE. A description file that opens
// but has no readable header is not a failure: its figures are skipped and the answer is still
// TRUE.
BOOL BuildDefaultDevMode(HANDLE printer, const char16_t* printer_name, DEVMODEW* dm,
                         PRIVATEDEVMODE* priv) {
  *dm = StandardTemplate();
  *priv = PrivateTemplate();
  // PutWide ends the name with a single NUL, and all 64 bytes of the field are stored in the
  // printer data below. Clearing first keeps the template's longer name from showing behind a
  // short one.
  std::memset(dm->dmDeviceName, 0, sizeof dm->dmDeviceName);
  PutWide(Bytes(dm), kNameCharacters, DeviceNameOf(printer_name != nullptr ? printer_name : u""));
  dm->dmSpecVersion = 0x0401;
  dm->dmDriverVersion = 0x0928;
  dm->dmScale = 100;
  priv->Signature = PRIVATEDEVMODE_SIGNATURE;
  SetPrinterBinary(printer, kDeviceNameValue, dm->dmDeviceName, sizeof dm->dmDeviceName);
  const std::u16string driver = GetPrinterDriverName(printer);
  PutWide(Bytes(priv) + offsetof(PRIVATEDEVMODE, GuiName), kNameCharacters,
          driver.empty() ? std::u16string_view(kNoGuiName) : std::u16string_view(driver));
  priv->Kit1578 = 68;
  std::memset(Bytes(priv) + offsetof(PRIVATEDEVMODE, FaxFolder), 0, sizeof priv->FaxFolder);
  const std::optional<std::vector<std::uint8_t>> description = OpenDescriptionFile(printer);
  if (!description) return FALSE;
  // The main record holds views into the description bytes, so the vector must live until
  // ApplyDescription is done.
  if (const std::optional<MainRecord> main = ReadDescriptionHeader(*description)) {
    if (!ApplyDescription(printer, *main, dm, priv)) return FALSE;
  }
  // Reached only on success: after either FALSE above, TotalRecip keeps its old value while
  // DeviceName has already been written.
  const DWORD no_recipients = 0;
  SetPrinterBinary(printer, kTotalRecipValue, &no_recipients, sizeof no_recipients);
  return TRUE;
}

// A failed check only lowers the flag, so the repairs further down also run on a DEVMODE that will
// be refused. The repairs themselves never change the answer.
BOOL ValidateDevMode(DEVMODEW* dm) {
  bool valid = dm->dmDeviceName[0] != u'\0';
  if (dm->dmSpecVersion != 0x0401) valid = false;
  // 0x0928 splits into 9 and 40. The accepted range is 0x0928 to 0x0931.
  const int driver_major = dm->dmDriverVersion >> 8;
  const int driver_minor = dm->dmDriverVersion & 0xFF;
  if (driver_major != 0x09 || driver_minor < 40 || driver_minor > 49) valid = false;
  // One size of 4088 with no driver extra describes both parts as a single block. It is rewritten
  // as 220 + 3868 before the driver extra is tested, so this form passes.
  if (dm->dmSize == kWholeSize && dm->dmDriverExtra == 0) {
    dm->dmSize = kStandardSize;
    dm->dmDriverExtra = kPrivateSize;
  } else if (dm->dmSize != kStandardSize && dm->dmSize != kWholeSize) {
    valid = false;
  } else if (dm->dmSize == kWholeSize) {
    valid = false;  // 4088 with a driver extra of its own
  }
  if (dm->dmDriverExtra != kPrivateSize) valid = false;
  // Leaves before the repairs: with no field announced, none is added.
  if (dm->dmFields == 0) return FALSE;
  // The pattern of the five repairs: a missing bit is set, and the value is replaced only when out
  // of range. Without DM_COPIES, 0 copies become 1 while 5 stay 5. A value whose bit is already
  // set is not looked at.
  if ((dm->dmFields & DM_COPIES) == 0) {
    dm->dmFields |= DM_COPIES;
    if (dm->dmCopies < 1) dm->dmCopies = 1;
  }
  if ((dm->dmFields & DM_COLLATE) == 0) {
    dm->dmFields |= DM_COLLATE;
    if (dm->dmCollate != 0 && dm->dmCollate != 1) dm->dmCollate = 0;
  }
  if ((dm->dmFields & DM_DEFAULTSOURCE) == 0) {
    dm->dmFields |= DM_DEFAULTSOURCE;
    if (dm->dmDefaultSource < 1) dm->dmDefaultSource = 1025;
  }
  if ((dm->dmFields & DM_ORIENTATION) == 0) {
    dm->dmFields |= DM_ORIENTATION;
    if (dm->dmOrientation != 1 && dm->dmOrientation != 2) dm->dmOrientation = 1;
  }
  if ((dm->dmFields & DM_PAPERSIZE) == 0) {
    dm->dmFields |= DM_PAPERSIZE;
    if (dm->dmPaperSize < 1) dm->dmPaperSize = GetDefaultPaperSize();
  }
  return valid ? TRUE : FALSE;
}

BOOL IsPrivateDevMode(HANDLE, const PRIVATEDEVMODE* priv) {
  return priv->Signature == PRIVATEDEVMODE_SIGNATURE ? TRUE : FALSE;
}

int GetPrinterDevMode(HANDLE printer, DEVMODEW* dm, PRIVATEDEVMODE* priv) {
  const std::optional<spooler::PrinterInfo2W> info = spooler::ReadPrinterInfo2W(printer);
  if (!info) {
    // Callers use both parts whatever the answer: give them the templates.
    *dm = StandardTemplate();
    *priv = PrivateTemplate();
    return 0;
  }
  const PRINTER_INFO_2W& record = **info;
  const auto* stored = static_cast<const BYTE*>(record.pDevMode);
  if (stored != nullptr) {
    DEVMODEW header;
    // The bytes before dmFields are enough to learn both sizes; the rest of the local header is
    // never filled or read.
    std::memcpy(&header, stored, offsetof(DEVMODEW, dmFields));
    if (header.dmSize >= offsetof(DEVMODEW, dmFields) &&
        std::size_t{header.dmSize} + header.dmDriverExtra >= kWholeSize) {
      SplitInto(stored, dm, priv);
      return 1;
    }
  }
  // The builder's answer is not needed: it fills both parts in either case, and 0 already says
  // they are not the stored ones.
  BuildDefaultDevMode(printer, record.pPrinterName, dm, priv);
  return 0;
}

BOOL SetPrinterDevMode(HANDLE printer, const FaxDevMode* whole) {
  std::optional<spooler::PrinterInfo2W> info = spooler::ReadPrinterInfo2W(printer);
  if (!info) return FALSE;
  PRINTER_INFO_2W& record = info->get();
  // Only the DEVMODE pointer is changed in the record just read, so the printer's other level 2
  // settings go back as they were. The cast is needed because the field is not const; `whole` must
  // stay alive until SetPrinterW returns.
  record.pDevMode = const_cast<FaxDevMode*>(whole);
  return SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&record), 0);
}

LONG DocumentPropertiesWithoutDialog(HANDLE printer, DEVMODEW* input, DEVMODEW* output,
                                     DWORD output_size, DWORD mode) {
  const bool from_input = (mode & DM_IN_BUFFER) != 0 && input != nullptr;
  FaxDevMode printer_devmode;
  const BYTE* standard = reinterpret_cast<const BYTE*>(input);
  const BYTE* private_part = nullptr;
  std::size_t standard_size = kStandardSize;
  if (from_input) {
    // Taken before the validator may rewrite dmSize. Sizes of 220 and 4088 both give 220, so the
    // private part is found at byte 220 in either form.
    standard_size = std::min<std::size_t>(input->dmSize, kStandardSize);
    private_part = standard + standard_size;
    if (!ValidateDevMode(input)) {
      // Both parts are the printer's: its standard part is a whole one.
      GetPrinterDevMode(printer, &printer_devmode.dm, &printer_devmode.priv);
      standard = Bytes(&printer_devmode.dm);
      private_part = Bytes(&printer_devmode.priv);
      standard_size = kStandardSize;
    } else if (!IsPrivateDevMode(printer, reinterpret_cast<const PRIVATEDEVMODE*>(private_part))) {
      // The caller's standard part passed and is kept; only the private part is replaced by the
      // printer's.
      GetPrinterDevMode(printer, &printer_devmode.dm, &printer_devmode.priv);
      private_part = Bytes(&printer_devmode.priv);
    }
  } else {
    GetPrinterDevMode(printer, &printer_devmode.dm, &printer_devmode.priv);
    standard = Bytes(&printer_devmode.dm);
    private_part = Bytes(&printer_devmode.priv);
  }
  // Even when nothing is to be written, the validator above may have repaired the input.
  if ((mode & kAnyOutput) == 0 || output == nullptr) return 1;
  if (from_input && input->dmDriverExtra == kRefusedDriverExtra) return 1;
  // Only what fits the output is copied: the standard part first.
  const std::size_t standard_copied = std::min<std::size_t>(standard_size, output_size);
  // With 4088 bytes or more both parts go out whole. With 1000 it is 220 + 780, and with 100 it is
  // 100 + 0.
  const std::size_t private_copied =
      output_size >= kWholeSize ? kPrivateSize : output_size - standard_copied;
  BYTE* out = Bytes(output);
  std::memcpy(out, standard, standard_copied);
  std::memcpy(out + standard_copied, private_part, std::min<std::size_t>(private_copied, kPrivateSize));
  // The adjustments read Resolution from the copied private part, so they are made only when all
  // of it arrived. They touch the output, and a shorter output gets the plain bytes.
  if (private_copied == kPrivateSize) {
    auto* priv = reinterpret_cast<PRIVATEDEVMODE*>(out + standard_copied);
    output->dmColor = 1;
    output->dmPrintQuality = static_cast<short>(priv->Resolution);
    output->dmYResolution = static_cast<short>(priv->Resolution);
    output->dmICMMethod = 0;
    output->dmICMIntent = 0;
    std::memset(Bytes(priv) + offsetof(PRIVATEDEVMODE, Kit1636), 0, sizeof priv->Kit1636);
    output->dmFields &= kDroppedOnHandOut;
    output->dmDuplex = 0;
  }
  return 1;
}

std::u16string GetPrinterDriverName(HANDLE printer) {
  const std::optional<spooler::PrinterInfo2W> info = spooler::ReadPrinterInfo2W(printer);
  if (!info || (*info)->pDriverName == nullptr) return {};
  return std::u16string((*info)->pDriverName);
}

DWORD GetBasePdfSize(HANDLE printer) {
  DWORD value = 0;
  DWORD type = 0;
  DWORD needed = 0;
  // The stored value counts only if it is a REG_DWORD of exactly four bytes; anything else falls
  // through to the file's size. A stored 0 is returned as it is.
  if (GetPrinterDataW(printer, kBasePdfSizeValue, &type, reinterpret_cast<BYTE*>(&value),
                      sizeof value, &needed) == ERROR_SUCCESS &&
      type == REG_DWORD && needed == sizeof value) {
    return value;
  }
  return GetDriverFileSize(printer);
}

spooler::PrinterHandle OpenPrinterByName(const char16_t* name) {
  std::u16string printer = name != nullptr ? name : u"";
  char computer[256] = {};
  DWORD size = sizeof computer;
  if (GetComputerNameA(computer, &size)) {
    const std::u16string prefix = u"\\\\" + win32::Utf8ToUtf16(computer) + u"\\";
    // The name must be longer than the prefix, so the prefix alone is not reduced to nothing. On
    // computer PC, "\\pc\Fax,Local" becomes "Fax"; a name under another computer, or without a
    // prefix, is opened unchanged, suffix included.
    if (printer.size() > prefix.size() &&
        win32::EqualsNoCase(win32::Utf16ToUtf8(printer.substr(0, prefix.size())),
                            win32::Utf16ToUtf8(prefix))) {
      printer = printer.substr(prefix.size());
      printer = printer.substr(0, printer.find(kLocalSuffix));
    }
  }
  return spooler::PrinterHandle(printer.c_str());
}

}  // namespace mfd::faxui

// The fax printer's DEVMODE: a standard DEVMODEW of 220 bytes followed by
// the private part PRIVATEDEVMODE of 3868 bytes (4088 in all), which the
// rendering kit reads. The private part is an exchanged format: packed,
// little-endian, its fields at fixed offsets (checked below at compile
// time). faxui keeps the kit's settings (the template's bytes below offset
// 1820 and the kit words it names) as they are and writes only its fields.
//
// Here: both templates, the builder of a printer's default DEVMODE, the
// validator, the printer's own DEVMODE read and stored through the spooler,
// the output rules of the document properties without a dialog, the job
// texts and the paper table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "faxui/description_file.h"
#include "platform/spooler/printer_handle.h"
#include "platform/win32/types.h"

namespace mfd::faxui {

inline constexpr DWORD DM_ORIENTATION = 0x00000001;
inline constexpr DWORD DM_PAPERSIZE = 0x00000002;
inline constexpr DWORD DM_PAPERLENGTH = 0x00000004;
inline constexpr DWORD DM_PAPERWIDTH = 0x00000008;
inline constexpr DWORD DM_COPIES = 0x00000100;
inline constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
inline constexpr DWORD DM_PRINTQUALITY = 0x00000400;
inline constexpr DWORD DM_COLOR = 0x00000800;
inline constexpr DWORD DM_DUPLEX = 0x00001000;
inline constexpr DWORD DM_YRESOLUTION = 0x00002000;
inline constexpr DWORD DM_TTOPTION = 0x00004000;
inline constexpr DWORD DM_COLLATE = 0x00008000;
inline constexpr DWORD DM_ICMMETHOD = 0x00800000;
inline constexpr DWORD DM_ICMINTENT = 0x01000000;
inline constexpr DWORD DM_MEDIATYPE = 0x02000000;

// Mode bits of the document properties.
inline constexpr DWORD DM_OUT_DEFAULT = 1;
inline constexpr DWORD DM_OUT_BUFFER = 2;
inline constexpr DWORD DM_IN_PROMPT = 4;
inline constexpr DWORD DM_IN_BUFFER = 8;

inline constexpr DWORD PRIVATEDEVMODE_SIGNATURE = 0xCACA0001;
inline constexpr WORD kStandardSize = 220;
inline constexpr WORD kPrivateSize = 3868;
inline constexpr DWORD kWholeSize = kStandardSize + kPrivateSize;  // 4088

#pragma pack(push, 1)

struct DEVMODEW {
  WCHAR dmDeviceName[32];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  short dmOrientation;
  short dmPaperSize;
  short dmPaperLength;
  short dmPaperWidth;
  short dmScale;
  short dmCopies;
  short dmDefaultSource;
  short dmPrintQuality;
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  WCHAR dmFormName[32];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};

// Kit bytes are named by their offset; faxui only copies them.
struct PRIVATEDEVMODE {
  DWORD Signature;
  DWORD FontCount;
  DWORD DataSize;
  WCHAR KitFace1[32];  // "Courier New" in the template
  WCHAR KitFace2[32];  // "Times New Roman"
  BYTE Kit140[4];
  DWORD KitBlockFlag;  // 144: 2 when the description file's n > 0
  DWORD BaseDataSize;
  DWORD KitBlockDimension;  // 152: n
  BYTE Kit156[4];
  WORD Resolution;
  BYTE Kit162[266];
  WORD OverlayOn;
  BYTE Kit430[2];
  WORD OverlayMode;
  BYTE Kit434[170];
  CHAR JobStartText[640];
  CHAR JobEndText[256];
  DWORD Kit1500;
  BYTE Kit1504[74];
  WORD Kit1578;
  BYTE Kit1580[28];
  WORD OverlayKind;
  WCHAR OverlayFile[13];
  WORD Kit1636[12];
  BYTE Kit1660[164];
  WCHAR GuiName[32];
  WCHAR FaxFolder[260];
  WORD CoverType;
  DWORD RecipientCount;
  WORD ScheduleOn;
  DWORD FaxFile;
  WCHAR DeptCode[6];
  WORD ResolutionIndex;
  WCHAR CoverText1[41];
  WCHAR CoverText2[21];
  WCHAR ScheduleTime[256];
  WCHAR CoverFont[256];
  WORD FileFormat;
  DWORD CoverFlags[7];
  BYTE Unused3612[15];
  BYTE DeviceInfo[16];
  BYTE Unused3643[225];
};

#pragma pack(pop)

static_assert(sizeof(DEVMODEW) == kStandardSize);
static_assert(offsetof(DEVMODEW, dmSize) == 68 && offsetof(DEVMODEW, dmFields) == 72);
static_assert(offsetof(DEVMODEW, dmCollate) == 100 && offsetof(DEVMODEW, dmICMMethod) == 188);
static_assert(sizeof(PRIVATEDEVMODE) == kPrivateSize);
static_assert(offsetof(PRIVATEDEVMODE, FontCount) == 4 && offsetof(PRIVATEDEVMODE, DataSize) == 8);
static_assert(offsetof(PRIVATEDEVMODE, KitFace1) == 12 && offsetof(PRIVATEDEVMODE, KitFace2) == 76);
static_assert(offsetof(PRIVATEDEVMODE, KitBlockFlag) == 144);
static_assert(offsetof(PRIVATEDEVMODE, BaseDataSize) == 148);
static_assert(offsetof(PRIVATEDEVMODE, KitBlockDimension) == 152);
static_assert(offsetof(PRIVATEDEVMODE, Resolution) == 160);
static_assert(offsetof(PRIVATEDEVMODE, OverlayOn) == 428);
static_assert(offsetof(PRIVATEDEVMODE, OverlayMode) == 432);
static_assert(offsetof(PRIVATEDEVMODE, JobStartText) == 604);
static_assert(offsetof(PRIVATEDEVMODE, JobEndText) == 1244);
static_assert(offsetof(PRIVATEDEVMODE, Kit1500) == 1500);
static_assert(offsetof(PRIVATEDEVMODE, Kit1578) == 1578);
static_assert(offsetof(PRIVATEDEVMODE, OverlayKind) == 1608);
static_assert(offsetof(PRIVATEDEVMODE, OverlayFile) == 1610);
static_assert(offsetof(PRIVATEDEVMODE, Kit1636) == 1636);
static_assert(offsetof(PRIVATEDEVMODE, GuiName) == 1824);
static_assert(offsetof(PRIVATEDEVMODE, FaxFolder) == 1888);
static_assert(offsetof(PRIVATEDEVMODE, CoverType) == 2408);
static_assert(offsetof(PRIVATEDEVMODE, RecipientCount) == 2410);
static_assert(offsetof(PRIVATEDEVMODE, ScheduleOn) == 2414);
static_assert(offsetof(PRIVATEDEVMODE, FaxFile) == 2416);
static_assert(offsetof(PRIVATEDEVMODE, DeptCode) == 2420);
static_assert(offsetof(PRIVATEDEVMODE, ResolutionIndex) == 2432);
static_assert(offsetof(PRIVATEDEVMODE, CoverText1) == 2434);
static_assert(offsetof(PRIVATEDEVMODE, CoverText2) == 2516);
static_assert(offsetof(PRIVATEDEVMODE, ScheduleTime) == 2558);
static_assert(offsetof(PRIVATEDEVMODE, CoverFont) == 3070);
static_assert(offsetof(PRIVATEDEVMODE, FileFormat) == 3582);
static_assert(offsetof(PRIVATEDEVMODE, CoverFlags) == 3584);
static_assert(offsetof(PRIVATEDEVMODE, DeviceInfo) == 3627);

// The whole DEVMODE as it travels: standard part, then private part.
struct FaxDevMode {
  DEVMODEW dm;
  PRIVATEDEVMODE priv;
};
static_assert(sizeof(FaxDevMode) == kWholeSize);

const DEVMODEW& StandardTemplate();
const PRIVATEDEVMODE& PrivateTemplate();

// One row of the paper table: the paper's name (a string of KVQFfxrc), its
// DMPAPER code and its size in tenths of a millimetre.
struct PaperRow {
  WORD string_id;
  short paper;
  short width;
  short length;
  short zero;
};
// Eleven papers, then the row whose string id is 0.
inline constexpr PaperRow kPaperTable[] = {
    {1011, 1, 2159, 2794, 0},  {1012, 4, 2794, 4318, 0},  {1013, 5, 2159, 3556, 0},
    {1014, 6, 1400, 2160, 0},  {1015, 257, 2570, 3560, 0}, {1016, 9, 2100, 2970, 0},
    {1017, 8, 2970, 4200, 0},  {1018, 11, 1480, 2100, 0}, {1019, 12, 2570, 3640, 0},
    {1020, 13, 1820, 2570, 0}, {1021, 14, 2100, 3300, 0}, {0, 0, 0, 0, 0}};

// 1 (Letter) for English (United States, Canada) and French (Canada), else
// 9 (A4), from the user's default language.
short GetDefaultPaperSize();
// The paper's size from the table; both outputs untouched for a code the
// table lacks.
void GetPaperDimensions(short paper, short* width, short* length);

// The job-start text (three lines) and job-end text into the private part's
// buffers: 1 when the text and its NUL fit the 640 bytes; the end text
// answers the 11 bytes it copied.
BOOL WriteJobStartPjl(char* text);
int WriteJobEndPjl(char* text);

// dmDeviceName for a printer name: the text after the last backslash, cut
// at ",Local", at most 31 characters so that a NUL always follows.
std::u16string DeviceNameOf(std::u16string_view printer_name);

// BuildDefaultDevMode: fills both parts for the printer; FALSE when the
// description file cannot be opened or the job-start text does not fit
// (both parts are still filled as far as the steps got).
BOOL BuildDefaultDevMode(HANDLE printer, const char16_t* printer_name, DEVMODEW* dm,
                         PRIVATEDEVMODE* priv);

// ValidateDevMode: checks the standard part, repairing some fields in place.
BOOL ValidateDevMode(DEVMODEW* dm);

BOOL IsPrivateDevMode(HANDLE printer, const PRIVATEDEVMODE* priv);

// GetPrinterDevMode: the printer's own DEVMODE into both parts and 1. When
// the printer has none (or one shorter than 4088 bytes, not this driver's),
// the default built with its name and 0; when its information cannot be
// read, both templates and 0, so that callers always get usable parts.
int GetPrinterDevMode(HANDLE printer, DEVMODEW* dm, PRIVATEDEVMODE* priv);

// SetPrinterDevMode: stores `whole` (4088 bytes) as the printer's DEVMODE
// through SetPrinterW level 2.
BOOL SetPrinterDevMode(HANDLE printer, const FaxDevMode* whole);

// The no-dialog document properties: writes the output DEVMODE from the
// input or the printer's own by the mode bits; `input` may be repaired in
// place by the validator. Answers 1, as the call does whether or not it
// wrote. `output_size` is the output's capacity in bytes.
LONG DocumentPropertiesWithoutDialog(HANDLE printer, DEVMODEW* input, DEVMODEW* output,
                                     DWORD output_size, DWORD mode);

// The printer's driver name from its PRINTER_INFO_2, or empty.
std::u16string GetPrinterDriverName(HANDLE printer);

// BasePDFSize of the printer data, else the .PDF data file's current size.
DWORD GetBasePdfSize(HANDLE printer);

// Opens a printer by name as the fax driver's entry points do: a
// "\\<this computer>\" prefix is dropped and a ",Local" suffix cut off.
spooler::PrinterHandle OpenPrinterByName(const char16_t* name);

}  // namespace mfd::faxui

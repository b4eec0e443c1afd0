// The fax printer's installation: the printer data the rendering kit reads
// (paper sizes and names, margins, the names of its files, memory, font
// substitutions), stored when the spooler initialises the printer, and the
// description data appended to the kit's .PDF data file; the spooler's
// printer events.
//
// Differences from the kit's own platform: there is no system directory to
// copy the SNMP libraries into and no Windows NT 4.0 client list, so adding
// a connection only extends the .PDF file and removing one does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "faxui/description_file.h"
#include "platform/win32/types.h"

namespace mfd::faxui {

inline constexpr int PRINTER_EVENT_ADD_CONNECTION = 1;
inline constexpr int PRINTER_EVENT_DELETE_CONNECTION = 2;
inline constexpr int PRINTER_EVENT_INITIALIZE = 3;

inline constexpr std::size_t kMarginRecordSize = 54;
inline constexpr std::size_t kMarginRecords = 27;  // 13 portrait, 14 landscape
inline constexpr std::size_t kMarginValueSize = kMarginRecordSize * kMarginRecords;  // 1458
inline constexpr std::size_t kPaperSizesValueSize = 72;
inline constexpr DWORD kPrinterMemoryMegabytes = 128;
inline constexpr std::array<DWORD, 4> kDefaultDeviceInfo = {1025, 1025, 0, 128};

// The printer-data values, built.
std::vector<std::uint8_t> BuildMarginValue();
std::vector<std::uint8_t> BuildPaperSizesValue();
std::vector<std::uint8_t> BuildPaperNamesValue();

// The fax data folder made when the printer is initialised; false when it
// cannot be determined or created.
using MakeFaxFolder = std::function<bool()>;

// WritePrinterSetupData: the printer's default DEVMODE and its printer data,
// then the description data appended to the .PDF file; FALSE at the first
// step that fails, the values stored before it kept.
BOOL WritePrinterSetupData(const char16_t* printer_name, const MakeFaxFolder& make_fax_folder);

// WriteInitialPrinterData: DeviceInfo, Memory and the font substitutions;
// FALSE when DeviceInfo cannot be stored. `main` may be null (no readable
// description file: no substitution list is built).
BOOL WriteInitialPrinterData(HANDLE printer, const MainRecord* main);

// PrinterEvent: what DrvPrinterEvent answers for `event`.
BOOL PrinterEvent(const char16_t* printer_name, int event, const MakeFaxFolder& make_fax_folder);

// Adding a connection: the description data appended when the .PDF file
// still has its shipped size (BasePDFSize, 0 when absent, at least its
// current size); nothing when the printer cannot be opened.
void RegisterNetworkInstall(const char16_t* printer_name);

// The 16-byte DeviceInfo value when it is exactly 16 bytes, else the
// default {1025, 1025, 0, 128}.
std::array<std::uint8_t, 16> GetDeviceInfoData(HANDLE printer);
// FontSubs, or nullopt when absent, empty or unreadable.
std::optional<std::vector<std::uint8_t>> GetFontSubsData(HANDLE printer);

DWORD SetDeviceInfoData(HANDLE printer, const std::array<std::uint8_t, 16>& info);
DWORD SetFontSubsData(HANDLE printer, const std::vector<std::uint8_t>& list);
// FontSubs and FontSubAll with the same data.
DWORD SetFontSubsAndAll(HANDLE printer, const std::vector<std::uint8_t>& list);

}  // namespace mfd::faxui

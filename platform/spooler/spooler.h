// The print spooler's printer and port enumeration (winspool's EnumPrinters,
// OpenPrinter, GetPrinter, ClosePrinter, EnumPorts, GetPrinterData,
// SetPrinterData) over two sources merged into one list:
// - the queues of the local CUPS server (cups_source.h): name, comment
//   (printer-info), location, driver (printer-make-and-model), share name
//   and PRINTER_ATTRIBUTE_SHARED (printer-is-shared), status (printer-state
//   and its reasons), port from the device URI (ports.h). A queue whose URI
//   names a queue of another CUPS server keeps its own name, with the port
//   "\\server\queue" and that queue as its share name;
//   a queue whose name CUPS would refuse (queue_name.h) is left out;
// - printers described in the registry, so that tests, installations and
//   machines without CUPS describe printers with a .reg file. A registry
//   description wins over a CUPS queue of the same name.
//
// Where the registry data lives:
// - Local printers: HKEY_LOCAL_MACHINE
//   "SYSTEM\CurrentControlSet\Control\Print\Printers\<printer name>" with the
//   values "Port", "Printer Driver", "Description" (the comment),
//   "Location", "Share Name", "Print Processor", "Datatype", "Parameters",
//   "Separator File" (REG_SZ) and "Attributes", "Priority",
//   "Default Priority", "StartTime", "UntilTime", "Status" (REG_DWORD).
//   Missing values read as empty texts and 0. A key with none of these
//   values describes no printer when a CUPS queue has its name: it only
//   keeps that queue's printer data.
// - Printer connections: HKEY_CURRENT_USER "Printers\Connections\,,server,name"
//   with the same values; such a printer is named "\\server\name" and its
//   server "\\server".
// - Printer data (GetPrinterData, SetPrinterData) of either source: the
//   subkey "PrinterDriverData" of the printer's key, and its DEVMODE the
//   value "Default DevMode" of that key; both keys are created by the first
//   write, for a CUPS queue too.
// - Ports: see ports.h.
//
// Differences from Windows: no spooler service, jobs, forms or drivers
// (print jobs are not sent through this layer); pSecurityDescriptor is null,
// and so is pDevMode but in GetPrinter's record; local printers and connections are each
// sorted by name without regard to case; only levels named below are
// supported (others fail with ERROR_INVALID_LEVEL). PRINTER_ENUM_LOCAL gives
// local printers only (their Attributes always carry
// PRINTER_ATTRIBUTE_LOCAL), PRINTER_ENUM_CONNECTIONS the connections
// (always PRINTER_ATTRIBUTE_NETWORK); PRINTER_ENUM_NETWORK, _REMOTE and
// _SHARED find nothing, since there is no network browse list. Texts are
// UTF-8 (UTF-16 in the W forms). A printer keeps one DEVMODE, a DEVMODEW
// (the only form its users write), which the narrow and the wide calls both
// hand over and store as it is: there is no DEVMODEA conversion. Each call
// reads both sources afresh; a CUPS server that does not
// answer, or drips its answer, holds a call up for at most 5 s.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

// EnumPrinters flags.
inline constexpr DWORD PRINTER_ENUM_DEFAULT = 0x00000001;
inline constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;
inline constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x00000004;
inline constexpr DWORD PRINTER_ENUM_NAME = 0x00000008;
inline constexpr DWORD PRINTER_ENUM_REMOTE = 0x00000010;
inline constexpr DWORD PRINTER_ENUM_SHARED = 0x00000020;
inline constexpr DWORD PRINTER_ENUM_NETWORK = 0x00000040;

// Printer attributes.
inline constexpr DWORD PRINTER_ATTRIBUTE_QUEUED = 0x00000001;
inline constexpr DWORD PRINTER_ATTRIBUTE_DIRECT = 0x00000002;
inline constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
inline constexpr DWORD PRINTER_ATTRIBUTE_SHARED = 0x00000008;
inline constexpr DWORD PRINTER_ATTRIBUTE_NETWORK = 0x00000010;
inline constexpr DWORD PRINTER_ATTRIBUTE_HIDDEN = 0x00000020;
inline constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;

// Printer status bits.
inline constexpr DWORD PRINTER_STATUS_PAUSED = 0x00000001;
inline constexpr DWORD PRINTER_STATUS_ERROR = 0x00000002;
inline constexpr DWORD PRINTER_STATUS_OFFLINE = 0x00000080;
inline constexpr DWORD PRINTER_STATUS_PRINTING = 0x00000400;

inline constexpr DWORD ERROR_INVALID_LEVEL = 124;
inline constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;

// PRINTER_INFO_2A and PRINTER_INFO_2W: the same fields in either character type.
template <typename Char>
struct PrinterInfo2 {
  Char* pServerName;
  Char* pPrinterName;
  Char* pShareName;
  Char* pPortName;
  Char* pDriverName;
  Char* pComment;
  Char* pLocation;
  void* pDevMode;
  Char* pSepFile;
  Char* pPrintProcessor;
  Char* pDatatype;
  Char* pParameters;
  void* pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};
using PRINTER_INFO_2A = PrinterInfo2<char>;
using PRINTER_INFO_2W = PrinterInfo2<WCHAR>;
using PRINTER_INFO_2 = PRINTER_INFO_2A;
using PPRINTER_INFO_2A = PRINTER_INFO_2A*;

struct PORT_INFO_1A {
  LPSTR pName;
};
using PORT_INFO_1 = PORT_INFO_1A;

// Level 2 only (PRINTER_INFO_2A). `name` is ignored (it names the local
// machine or nothing here). The records, then the texts they point to, go
// into `buffer`. When `size` is too small (or `buffer` is null): FALSE,
// ERROR_INSUFFICIENT_BUFFER, `*needed` = bytes needed, `*returned` = 0 and
// the buffer untouched. On success TRUE, `*needed` = bytes used and
// `*returned` = the record count (0 and TRUE when there are no printers).
BOOL EnumPrinters(DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD size,
                  LPDWORD needed, LPDWORD returned);
BOOL EnumPrintersA(DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD size,
                   LPDWORD needed, LPDWORD returned);

// Opens a printer by name: a local printer's name, or "\\server\name" for a
// connection (case-insensitive). FALSE with ERROR_INVALID_PRINTER_NAME when
// there is none; `defaults` is ignored.
BOOL OpenPrinter(LPCSTR name, HANDLE* printer, void* defaults);
BOOL OpenPrinterA(LPCSTR name, HANDLE* printer, void* defaults);
BOOL OpenPrinterW(LPCWSTR name, HANDLE* printer, void* defaults);
// Level 2 only, with the buffer rules of EnumPrinters for one record. The
// record is read when GetPrinter is called, not when the printer was opened.
// pDevMode points at a copy of the printer's DEVMODE (see the top) inside
// `buffer`, 8-byte aligned, or is null when the printer has none.
BOOL GetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
// Level 2 only (PRINTER_INFO_2A or _2W at `info`), `command` 0: stores the
// record's pDevMode, a DEVMODEW of dmSize + dmDriverExtra bytes, as the
// printer's DEVMODE; a null pDevMode keeps the one it has. The record's
// other fields are not written (the printers' descriptions are the .reg
// files' and the print service's). FALSE with ERROR_INVALID_LEVEL for
// another level, ERROR_INVALID_PARAMETER for a null record, a command or a
// dmSize below the DEVMODEW header (72 bytes), ERROR_INVALID_HANDLE for a
// handle OpenPrinter did not give, ERROR_INVALID_PRINTER_NAME when the
// printer is gone or its DEVMODE cannot be written.
BOOL SetPrinter(HANDLE printer, DWORD level, LPBYTE info, DWORD command);
BOOL SetPrinterA(HANDLE printer, DWORD level, LPBYTE info, DWORD command);
BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command);
// FALSE with ERROR_INVALID_HANDLE for a handle OpenPrinter did not give.
BOOL ClosePrinter(HANDLE printer);

// Level 1 only: the port names of ReadPorts (ports.h), in its order. Buffer
// rules as EnumPrinters.
BOOL EnumPorts(LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
               LPDWORD returned);
BOOL EnumPortsA(LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                LPDWORD returned);

// A value of the printer's data (see the top). ERROR_SUCCESS with the type
// in *type (optional) and the bytes in `data`; ERROR_MORE_DATA when `size`
// is too small (`data` untouched); ERROR_FILE_NOT_FOUND when there is no
// such value; ERROR_INVALID_HANDLE for a handle OpenPrinter did not give.
// *needed always gets the value's size when it exists.
DWORD GetPrinterData(HANDLE printer, LPSTR value_name, LPDWORD type, LPBYTE data, DWORD size,
                     LPDWORD needed);
DWORD GetPrinterDataA(HANDLE printer, LPSTR value_name, LPDWORD type, LPBYTE data, DWORD size,
                      LPDWORD needed);
// Stores a value of the printer's data (REG_SZ, REG_DWORD, REG_BINARY,
// REG_MULTI_SZ...), creating the keys when missing.
DWORD SetPrinterData(HANDLE printer, LPSTR value_name, DWORD type, LPBYTE data, DWORD size);
DWORD SetPrinterDataA(HANDLE printer, LPSTR value_name, DWORD type, LPBYTE data, DWORD size);
// The same over UTF-16 names and texts: REG_SZ, REG_EXPAND_SZ and
// REG_MULTI_SZ data is UTF-16 and sizes count its bytes (terminators
// included); other types are bytes as they are. The value is the one the
// narrow calls read and write.
DWORD GetPrinterDataW(HANDLE printer, LPCWSTR value_name, LPDWORD type, LPBYTE data, DWORD size,
                      LPDWORD needed);
DWORD SetPrinterDataW(HANDLE printer, LPCWSTR value_name, DWORD type, const BYTE* data,
                      DWORD size);

namespace mfd::spooler {

// Registry paths of the data above, below their predefined keys.
inline constexpr char kPrintersKey[] = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
inline constexpr char kConnectionsKey[] = "Printers\\Connections";
inline constexpr char kMonitorsKey[] = "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
inline constexpr char kPrinterDataKey[] = "PrinterDriverData";
inline constexpr char kDevModeValue[] = "Default DevMode";

// EnumPrinters at level 2 into a buffer of its own, with the printers read
// once: PRINTER_INFO_2A records at its front, `*count` of them. nullopt
// (`*count` 0) when they would need more than `limit` bytes.
std::optional<std::vector<BYTE>> EnumPrinterRecords(DWORD flags, DWORD* count,
                                                    DWORD limit = 0xFFFFFFFF);

// The printer names EnumPrinters would give for `flags` (same order).
std::vector<std::string> EnumPrinterNames(DWORD flags);

// The DEVMODE kept for a printer (see the top); nullopt when there is none
// or no such printer.
std::optional<std::vector<BYTE>> GetPrinterDevMode(std::string_view printer);
// Keeps `devmode` for the printer; false when there is no such printer or
// it cannot be written.
bool SetPrinterDevMode(std::string_view printer, std::span<const BYTE> devmode);

}  // namespace mfd::spooler

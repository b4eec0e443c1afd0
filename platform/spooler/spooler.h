// The print spooler's printer and port enumeration (winspool's EnumPrinters,
// OpenPrinter, GetPrinter, ClosePrinter, EnumPorts) over registry data, so
// that tests and installations describe printers with a .reg file.
//
// Where the data lives (all in the registry layer):
// - Local printers: HKEY_LOCAL_MACHINE
//   "SYSTEM\CurrentControlSet\Control\Print\Printers\<printer name>" with the
//   values "Port", "Printer Driver", "Description" (the comment),
//   "Location", "Share Name", "Print Processor", "Datatype", "Parameters",
//   "Separator File" (REG_SZ) and "Attributes", "Priority",
//   "Default Priority", "StartTime", "UntilTime", "Status" (REG_DWORD).
//   Missing values read as empty texts and 0.
// - Printer connections: HKEY_CURRENT_USER "Printers\Connections\,,server,name"
//   with the same values; such a printer is named "\\server\name" and its
//   server "\\server".
// - Ports: every subkey of HKEY_LOCAL_MACHINE
//   "SYSTEM\CurrentControlSet\Control\Print\Monitors\<monitor>\Ports"; its
//   settings (e.g. "IPAddress" of the Standard TCP/IP Port monitor, "Url" of
//   an IPP monitor) are values of that key, read directly by callers.
//
// Differences from Windows: no spooler service, jobs, forms, drivers or
// DEVMODE data (pDevMode and pSecurityDescriptor are null); the enumeration
// order is the registry's (names sorted case-insensitively); only levels
// named below are supported (others fail with ERROR_INVALID_LEVEL).
// PRINTER_ENUM_LOCAL gives local printers only (their Attributes always
// carry PRINTER_ATTRIBUTE_LOCAL), PRINTER_ENUM_CONNECTIONS the connections
// (always PRINTER_ATTRIBUTE_NETWORK); PRINTER_ENUM_NETWORK, _REMOTE and
// _SHARED find nothing, since there is no network browse list. Texts are
// UTF-8.
#pragma once

#include <optional>
#include <string>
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

inline constexpr DWORD ERROR_INVALID_LEVEL = 124;
inline constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;

struct PRINTER_INFO_2A {
  LPSTR pServerName;
  LPSTR pPrinterName;
  LPSTR pShareName;
  LPSTR pPortName;
  LPSTR pDriverName;
  LPSTR pComment;
  LPSTR pLocation;
  void* pDevMode;
  LPSTR pSepFile;
  LPSTR pPrintProcessor;
  LPSTR pDatatype;
  LPSTR pParameters;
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
// Level 2 only, with the buffer rules of EnumPrinters for one record. The
// record is read when GetPrinter is called, not when the printer was opened.
BOOL GetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
// FALSE with ERROR_INVALID_HANDLE for a handle OpenPrinter did not give.
BOOL ClosePrinter(HANDLE printer);

// Level 1 only: the port names of every monitor (see the top), monitor by
// monitor in enumeration order. Buffer rules as EnumPrinters.
BOOL EnumPorts(LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
               LPDWORD returned);
BOOL EnumPortsA(LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                LPDWORD returned);

namespace mfd::spooler {

// Registry paths of the data above, below their predefined keys.
inline constexpr char kPrintersKey[] = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
inline constexpr char kConnectionsKey[] = "Printers\\Connections";
inline constexpr char kMonitorsKey[] = "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";

// EnumPrinters at level 2 into a buffer of its own, with the printers read
// once: PRINTER_INFO_2A records at its front, `*count` of them. nullopt
// (`*count` 0) when they would need more than `limit` bytes.
std::optional<std::vector<BYTE>> EnumPrinterRecords(DWORD flags, DWORD* count,
                                                    DWORD limit = 0xFFFFFFFF);

// The printer names EnumPrinters would give for `flags` (same order),
// without reading the printers' settings.
std::vector<std::string> EnumPrinterNames(DWORD flags);

}  // namespace mfd::spooler

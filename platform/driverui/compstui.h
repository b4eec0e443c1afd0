// The common property-sheet service's types, in place of the printer-driver
// UI headers: what a driver's user-interface library and the host that
// calls it (driver_ui_host.h) exchange. Only the subset the host offers:
// the reasons GET_INFO_HEADER, INIT and DESTROY, and the functions
// CPSFUNC_ADD_PROPSHEETPAGEW and CPSFUNC_SET_RESULT.
//
// Differences from the system's headers: DEVMODEs travel as raw bytes (the
// host never reads them; the driver knows its own layout), so the
// document-properties header holds untyped pointers.
#pragma once

#include "platform/win32/types.h"

inline constexpr WORD PROPSHEETUI_REASON_INIT = 0;
inline constexpr WORD PROPSHEETUI_REASON_GET_INFO_HEADER = 1;
inline constexpr WORD PROPSHEETUI_REASON_DESTROY = 2;

inline constexpr WORD CPSFUNC_ADD_PROPSHEETPAGEW = 2;
inline constexpr WORD CPSFUNC_SET_RESULT = 25;
inline constexpr LONG CPSUI_OK = 1;
inline constexpr LONG CPSUI_CANCEL = 0;

struct PROPSHEETUI_INFO;
// A driver's sheet function (DrvDocumentPropertySheets, DrvDevicePropertySheets).
using PFNPROPSHEETUI = LONG (*)(PROPSHEETUI_INFO* info, LPARAM param);

using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE sheet, WORD function, LPARAM lparam1,
                                     LPARAM lparam2);

struct PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;
  HANDLE hComPropSheet;
  PFNCOMPROPSHEET pfnComPropSheet;
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
};

// The header of the document properties; cbSize 28 on the original
// platform, whatever this one's pointers take.
struct DOCUMENTPROPERTYHEADER {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  void* pdmIn;
  void* pdmOut;
  DWORD cbOut;
  DWORD fMode;
};
inline constexpr WORD kDocumentPropertyHeaderSize = 28;

// The header of the device properties (DrvDevicePropertySheets).
struct DEVICEPROPERTYHEADER {
  WORD cbSize;
  WORD Flags;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
};
inline constexpr WORD kDevicePropertyHeaderSize = 12;

// Capabilities (DeviceCapabilities).
inline constexpr WORD DC_FIELDS = 1;
inline constexpr WORD DC_PAPERS = 2;
inline constexpr WORD DC_PAPERSIZE = 3;
inline constexpr WORD DC_MINEXTENT = 4;
inline constexpr WORD DC_MAXEXTENT = 5;
inline constexpr WORD DC_BINS = 6;
inline constexpr WORD DC_DUPLEX = 7;
inline constexpr WORD DC_SIZE = 8;
inline constexpr WORD DC_EXTRA = 9;
inline constexpr WORD DC_VERSION = 10;
inline constexpr WORD DC_DRIVER = 11;
inline constexpr WORD DC_BINNAMES = 12;
inline constexpr WORD DC_ENUMRESOLUTIONS = 13;
inline constexpr WORD DC_TRUETYPE = 15;
inline constexpr WORD DC_PAPERNAMES = 16;
inline constexpr WORD DC_ORIENTATION = 17;
inline constexpr WORD DC_COPIES = 18;
inline constexpr WORD DC_COLLATE = 22;
inline constexpr WORD DC_PERSONALITY = 25;
inline constexpr WORD DC_PRINTRATE = 26;
inline constexpr WORD DC_PRINTRATEUNIT = 27;
inline constexpr WORD DC_PRINTERMEM = 28;
inline constexpr WORD DC_MEDIAREADY = 29;
inline constexpr WORD DC_PRINTRATEPPM = 31;
inline constexpr WORD DC_NUP = 33;
inline constexpr DWORD DCTT_BITMAP = 0x1;
inline constexpr DWORD DCTT_DOWNLOAD = 0x2;
inline constexpr DWORD PRINTRATEUNIT_PPM = 1;

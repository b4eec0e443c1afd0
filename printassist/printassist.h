// printassist.so: the functions printer-driver user interfaces bind by name
// (LoadLibrary("printassist.dll") and GetProcAddress), with their pointer
// types. All are extern "C", take and give ANSI texts (bytes of the
// process's ANSI code page) and run on the caller's thread; the dialogs
// they open are modal and run their own message loop.
//
// A stdcall-decorated name "_Name@N" is exported as "Name"; GetProcAddress
// finds it under either form (platform/win32/module.h).
//
// Differences from the Windows library: the platform counts as a current
// NT, so the Windows 9x and NT 4.0 branches never run (a printer handle is
// always used where one is given); there is no IPX name space, so devices
// reached only through NetWare queues are not found; a box record's link is
// a 64-bit pointer (see PrintAssistBoxRecord).
#pragma once

#include "platform/base/export.h"
#include "platform/win32/types.h"

extern "C" {

// Sizes of the caller's buffers, terminator included.
#define PRINTASSIST_ADDRESS_SIZE 260     // GetController*, _GetShortPathNameFromDll@8
#define PRINTASSIST_ADDRBK_SIZE 16       // GetIPAddressForAddrBk
#define PRINTASSIST_DEPT_CODE_SIZE 6     // IsValidDeptCodeZel, _ValidateDepartmentCode@4
#define PRINTASSIST_CAPABILITY_SIZE 5    // AbvPrinterCheck
#define PRINTASSIST_DIN1_SIZE 256        // the block of _ValidateDIN1@4
#define PRINTASSIST_LOGIN_TEXT_SIZE 64   // user and password of _IsQuimbarellUser@20/16
#define PRINTASSIST_DISPLAY_TIME_SIZE 514  // display texts of the time exports
#define PRINTASSIST_SECONDS_TIME_SIZE 24   // seconds and compact texts
#define PRINTASSIST_PAGE_LIST_SIZE 481   // page list of _TabPrinting@28: 80 entries
#define PRINTASSIST_IMAGE_SHIFT_SIZE 32  // image-shift text of _TabPrinting@28

// One box of GetBoxInfo's list: a fixed global block, zero-filled, that the
// caller frees with GlobalFree (each record of the list). The last record
// of a list is all zeros. The texts keep the original's offsets; the link
// is a native pointer, so a record is 144 bytes (136 on 32-bit Windows).
struct PrintAssistBoxRecord {
  char szBoxNumber[64];  // terminated
  char szBoxName[68];    // at most 67 bytes and a terminator
  struct PrintAssistBoxRecord* pNext;
};

// --- Printer to device address ---

// The device address of the printer behind the caller's open spooler
// handle, into `address` (260 bytes): 1 found, 0 not (buffer untouched).
MFD_EXPORT int GetControllerAddress(HANDLE printer, int family, char* address);
// The same for the printer given by handle, else by name.
MFD_EXPORT int GetControllerAddressforFax9x(int family, char* address, char* printer_name,
                                            HANDLE printer);
// The dotted address of a printer's device for the address book, into
// `address` (16 bytes, always terminated inside them): 1 with the address,
// or with "000.000.000.000" when the printer is not found (or the name is
// null); 0 when a host name was found but does not resolve, or `address`
// is null. A name ending in "," is taken as the address and loses the comma.
MFD_EXPORT int GetIPAddressForAddrBk(char* printer_name, char* address);
// 1 a device of the families answers at `host`, 0 another device, 2 no
// answer (or no host, an unresolvable one). Waits up to 10 s (twice).
MFD_EXPORT int IsZelmarchPrinter(char* host);
// _GetShortPathNameFromDll@8: GetShortPathNameA(long_path, short_path, 260);
// Linux has no short names, so an existing path comes back as it is.
MFD_EXPORT DWORD GetShortPathNameFromDll(const char* long_path, char* short_path);

// --- Device queries over SNMP (family: decimal text, e.g. "7") ---

// 1 the device knows `code` (in and out, 6 bytes); 0 it does not and the
// user cancelled the re-entry dialog; 2 the device did not answer (message
// shown); -1 no device address. Re-entered codes stay in `code`.
MFD_EXPORT int IsValidDeptCodeZel(char* printer_name, char* family, char* code, HANDLE printer);
// 1 enforced; 0 not, or no answer; -1 no device address.
MFD_EXPORT int IsDeptCodeEnforced(char* printer_name, char* family, HANDLE printer);
// 1 enforced; 0 otherwise.
MFD_EXPORT int IsUserAccountenforced(char* printer_name, char* family, HANDLE printer);
// 1 enabled; 0 otherwise; -1 no device address.
MFD_EXPORT int IsBlackFreeModeEnabled(char* printer_name, char* family, HANDLE printer);
// Writes "f" fax "m" mail, each flag "t" or "f", into `capability` (5 bytes);
// what cannot be learned is offered ("t"). Always 0.
MFD_EXPORT int AbvPrinterCheck(char* printer_name, char* family, char* capability, HANDLE printer);
// The device's boxes from the second row of its box table on, as a list of
// records in `*list`; rows read minus one, -1 on failure (`*list` untouched).
MFD_EXPORT int GetBoxInfo(char* printer_name, int family, PrintAssistBoxRecord** list,
                          HANDLE printer);
// The same records (without links, 132 bytes each, the last all zeros)
// written to the file `path`.
MFD_EXPORT int GetBoxInfo9x(char* printer_name, char* family, char* path, void* ignored);
// 0 the password opens box `box`; 1 the user cancelled the re-entry
// dialog; -1 no address or a failed request. A re-entered password goes to
// `password_out` (five characters, no terminator after five).
MFD_EXPORT int CheckBoxPassword(char* printer_name, char* family, char* box, char* password,
                                char* password_out, HANDLE printer);
// 0 box 0 opens without a password; 1 otherwise (or no answer).
MFD_EXPORT int GetBoxStatus(char* printer_name, char* family, HANDLE printer);

// --- Code dialogs ---

// _ValidateDepartmentCode@4: dialog 4003 with `code` (in and out, 6 bytes):
// 1 on OK with the new five digits in `code`, 0 on Cancel.
MFD_EXPORT int ValidateDepartmentCode(char* code);
// _ValidateDIN@4: dialog 4001 with `din` (in and out, 6 bytes): 1 on OK
// with the new five digits, 0 on Cancel.
MFD_EXPORT int ValidateDIN(char* din);
// _ValidateDIN1@4: dialog 4001, empty: 1 on OK with `*din` set to a new
// 256-byte block from malloc holding the DIN (the caller frees it with
// free); 0 on Cancel with `*din` untouched.
MFD_EXPORT int ValidateDIN1(char** din);

// --- Device login ---

// _IsQuimbarellUser@20: finds the printer's device and shows the login
// dialog; each press of its OK button asks the device's login service
// (access mode 2: administrator rights, else a plain check). 1 when the
// device accepted, with the user name and password in `user` and
// `password` (PRINTASSIST_LOGIN_TEXT_SIZE bytes each, terminated); also 1,
// with nothing shown and the outputs untouched, when the printer's device
// is not found (there is no device login to pass); 0 on Cancel or with a
// null output.
MFD_EXPORT int IsQuimbarellUser(char* user, char* password, char* printer_name, void* ignored,
                                int access_mode);
// _IsQuimbarellUser16@20: the same with the mode read through a pointer;
// a printer whose device is not found shows message 5013 first.
MFD_EXPORT int IsQuimbarellUser16(char* user, char* password, char* printer_name, void* ignored,
                                  int* access_mode);

// --- Schedule and time texts ---

// Display texts are the user's short date, a space and the time without
// seconds (at most PRINTASSIST_DISPLAY_TIME_SIZE bytes with the
// terminator); seconds texts "T" and the seconds since 1970; compact texts
// "YYYYMMDD HHMM".

// _ScheduleDateTime@12: the scheduled-time dialog (range mode 1: dates up
// to one month ahead, else up to 17 January 2038). 1 on OK with the chosen
// minute's texts; 0 on Cancel with the texts of now.
MFD_EXPORT int ScheduleDateTime(char* display, char* seconds, int range_mode);
// _ScheduleDateTime16@8: the same (dates up to 2038) with a compact text.
MFD_EXPORT int ScheduleDateTime16(char* display, char* date_time);
// _GetCurrentTimeS@4: the display text of now. Always 1.
MFD_EXPORT int GetCurrentTimeS(char* display);
// _GetCurrentTimePJL@4: the seconds text of now, seconds included. Always 1.
MFD_EXPORT int GetCurrentTimePJL(char* seconds);

// --- Tab printing ---

// _TabPrinting@28: tab types 1 to 3 choose one stock for the whole job
// (the primary tab dialog); any other type also the pages on tab sheets
// (the tab printing dialog), whose list ("3,5I,12", at most
// PRINTASSIST_PAGE_LIST_SIZE bytes with the terminator) goes to
// `page_list` on OK, or the input list on Cancel. The stock and paper
// source indexes and the image-shift text ("0.500in,12820.513",
// PRINTASSIST_IMAGE_SHIFT_SIZE bytes) come back in place. Always 1.
MFD_EXPORT int TabPrinting(int tab_type, char* page_list, int* tab_manufacturer,
                           int* paper_source, char* image_shift, char* input_pages,
                           char* printer_name);
// _GetInserterPaperSelected@12: the inserter paper-size dialog starting at
// `preselected`. 1 on OK with the size and the face-inserted flag (0 or 1);
// 0 on Cancel, outputs untouched.
MFD_EXPORT int GetInserterPaperSelected(int* paper_size, int* insert_inverted, int preselected);

// Pointer types for GetProcAddress.
typedef int (*PFN_GetControllerAddress)(HANDLE, int, char*);
typedef int (*PFN_GetControllerAddressforFax9x)(int, char*, char*, HANDLE);
typedef int (*PFN_GetIPAddressForAddrBk)(char*, char*);
typedef int (*PFN_IsZelmarchPrinter)(char*);
typedef DWORD (*PFN_GetShortPathNameFromDll)(const char*, char*);
typedef int (*PFN_IsValidDeptCodeZel)(char*, char*, char*, HANDLE);
typedef int (*PFN_IsDeptCodeEnforced)(char*, char*, HANDLE);
typedef int (*PFN_IsUserAccountenforced)(char*, char*, HANDLE);
typedef int (*PFN_IsBlackFreeModeEnabled)(char*, char*, HANDLE);
typedef int (*PFN_AbvPrinterCheck)(char*, char*, char*, HANDLE);
typedef int (*PFN_GetBoxInfo)(char*, int, PrintAssistBoxRecord**, HANDLE);
typedef int (*PFN_GetBoxInfo9x)(char*, char*, char*, void*);
typedef int (*PFN_CheckBoxPassword)(char*, char*, char*, char*, char*, HANDLE);
typedef int (*PFN_GetBoxStatus)(char*, char*, HANDLE);
typedef int (*PFN_ValidateDepartmentCode)(char*);
typedef int (*PFN_ValidateDIN)(char*);
typedef int (*PFN_ValidateDIN1)(char**);
typedef int (*PFN_IsQuimbarellUser)(char*, char*, char*, void*, int);
typedef int (*PFN_IsQuimbarellUser16)(char*, char*, char*, void*, int*);
typedef int (*PFN_ScheduleDateTime)(char*, char*, int);
typedef int (*PFN_ScheduleDateTime16)(char*, char*);
typedef int (*PFN_GetCurrentTimeS)(char*);
typedef int (*PFN_GetCurrentTimePJL)(char*);
typedef int (*PFN_TabPrinting)(int, char*, int*, int*, char*, char*, char*);
typedef int (*PFN_GetInserterPaperSelected)(int*, int*, int);

}  // extern "C"

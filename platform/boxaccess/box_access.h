// The device's box-access library (HvdBoxAcs): its connection context, its
// records and its 25 cdecl functions, built as bin/HvdBoxAcs.so for callers
// that bind the functions by name.
//
// This is a stand-in: it speaks an HTTP service of this project (JSON
// records, raw page bodies; see tests/peers/boxdevice) to a simulated
// device, never to a real one. Two settings: BOX_SERVICE_PORT replaces the
// context's port, BOX_SERVICE_TIMEOUT_MS may shorten the context's time-out.
//
// Conventions: a status result is 0 or an error code; a pointer result is
// NULL on failure with the code in the thread's last error (0 on success).
// Every array, bitmap and raw page is a fresh GMEM_FIXED global block that
// the caller frees with GlobalFree (sized exactly: an empty list is a block
// of 0 bytes, not NULL); each call gets its own, so calls from
// several threads on one context never share a result. Texts are
// NUL-terminated in the process's ANSI code page. A reply whose fields are
// missing, of the wrong type, nested deeper than 32 levels or disagree with each other or with its length
// is refused with ERROR_HTTP_INVALID_SERVER_RESPONSE; outputs stay untouched
// on failure.
//
// Codes of the library itself: 12029 refused connection, 12002 time-out
// (the device sent nothing for the time-out, or a reply trickled on past
// twice the time-out, at least 5 s, plus 1 s per 16 KiB received), 12031
// connection lost, 1223 fetch cancelled, 6 context not open, 87 bad
// argument, 80 output file exists; the others come from the device (2 not
// found, 1216 wrong box password, 20 document changed since it was listed,
// 32 locked by another client, 1630 no engine information).
#pragma once

#include <cstddef>

#include "platform/base/export.h"
#include "platform/win32/memory.h"
#include "platform/win32/types.h"

inline constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
inline constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
inline constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
inline constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
inline constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
inline constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
inline constexpr DWORD ERROR_BOX_DOCUMENT_CHANGED = 20;
inline constexpr DWORD ERROR_BOX_WRONG_PASSWORD = 1216;
inline constexpr DWORD ERROR_BOX_NO_ENGINE_INFORMATION = 1630;

// The caller sets the address, port (8080) and time-out (60000 ms); the
// bytes between belong to the library.
struct BOX_CONNECTION_CONTEXT {
  char address[256];
  DWORD port;
  DWORD open_marker;   // the library's: non-zero while open
  char client_id[40];  // the library's: names this connection's locks
  BYTE library_rest[468];
  DWORD timeout_ms;
  BYTE reserved[16];
};
static_assert(sizeof(BOX_CONNECTION_CONTEXT) == 792);
static_assert(offsetof(BOX_CONNECTION_CONTEXT, port) == 256);
static_assert(offsetof(BOX_CONNECTION_CONTEXT, timeout_ms) == 772);

// An element of the box list.
struct BOX_RECORD {
  DWORD number;
  char name[256];
  SYSTEMTIME time;
  DWORD reserved;
  DWORD protection;  // 1: the box has a password
};
static_assert(sizeof(BOX_RECORD) == 284);
static_assert(offsetof(BOX_RECORD, time) == 260);
static_assert(offsetof(BOX_RECORD, protection) == 280);

// A folder or document below a parent; also the result of the folder and
// document property calls.
struct BOX_COLLECTION_ENTRY {
  DWORD kind;  // 0 folder, 1 document
  DWORD number;
  char name[256];
  SYSTEMTIME created;
  SYSTEMTIME modified;
  DWORD ready;
  DWORD documents;     // folder: documents it holds
  SYSTEMTIME stored;   // document: when the device stored it
  DWORD pages;
  DWORD size;
  DWORD colour_mode;   // 0, 1, 2, 3, 10
  DWORD attribute;     // 0, 1, 2, 10
  DWORD revision;      // the library's: checked by the ...WithPropCheck calls
  DWORD stored_time;   // the library's: device time it was stored
  BYTE reserved[260];
};
static_assert(sizeof(BOX_COLLECTION_ENTRY) == 604);
static_assert(offsetof(BOX_COLLECTION_ENTRY, name) == 8);
static_assert(offsetof(BOX_COLLECTION_ENTRY, created) == 264);
static_assert(offsetof(BOX_COLLECTION_ENTRY, modified) == 280);
static_assert(offsetof(BOX_COLLECTION_ENTRY, ready) == 296);
static_assert(offsetof(BOX_COLLECTION_ENTRY, documents) == 300);
static_assert(offsetof(BOX_COLLECTION_ENTRY, stored) == 304);
static_assert(offsetof(BOX_COLLECTION_ENTRY, pages) == 320);
static_assert(offsetof(BOX_COLLECTION_ENTRY, size) == 324);
static_assert(offsetof(BOX_COLLECTION_ENTRY, colour_mode) == 328);
static_assert(offsetof(BOX_COLLECTION_ENTRY, attribute) == 332);

inline constexpr DWORD kBoxColourKindBitmap = 99;  // writer argument for DIB pages
inline constexpr DWORD kBoxColourKindGrey = 1;
inline constexpr DWORD kBoxColourKindColour = 3;

// A page of a document. The library keeps where the page lives (box,
// folder, document, box password) in bytes the caller does not read, so
// the page calls need only the record.
struct BOX_PAGE_RECORD {
  DWORD number;
  DWORD box;         // the library's
  DWORD folder;      // the library's
  DWORD document;    // the library's
  DWORD reserved1;
  DWORD size;        // page data size in bytes
  char password[256];  // the library's: the box password, ANSI
  BYTE reserved2[256];
  DWORD colour_mode;
  DWORD attribute;
  DWORD colour_kind;  // raw pages: 1 grey, 3 colour
  BYTE reserved3[260];
  DWORD x_resolution;  // tenths of a dot per inch
  DWORD y_resolution;
  DWORD width;
  DWORD height;
  DWORD paper_size;
  DWORD reserved4;
};
static_assert(sizeof(BOX_PAGE_RECORD) == 832);
static_assert(offsetof(BOX_PAGE_RECORD, size) == 20);
static_assert(offsetof(BOX_PAGE_RECORD, colour_mode) == 536);
static_assert(offsetof(BOX_PAGE_RECORD, attribute) == 540);
static_assert(offsetof(BOX_PAGE_RECORD, colour_kind) == 544);
static_assert(offsetof(BOX_PAGE_RECORD, x_resolution) == 808);
static_assert(offsetof(BOX_PAGE_RECORD, paper_size) == 824);

// The box property result.
struct BOX_PROPERTY {
  DWORD number;
  char name[256];
  BYTE reserved1[256];
  SYSTEMTIME created;
  DWORD state;
  DWORD protection;
  DWORD capacity;     // second number of the capacity line
  DWORD used;         // first number of the capacity line
  SYSTEMTIME modified;
  DWORD size_kb;
  DWORD count;
  char text[256];
};
static_assert(sizeof(BOX_PROPERTY) == 828);
static_assert(offsetof(BOX_PROPERTY, created) == 516);
static_assert(offsetof(BOX_PROPERTY, state) == 532);
static_assert(offsetof(BOX_PROPERTY, capacity) == 540);
static_assert(offsetof(BOX_PROPERTY, modified) == 548);
static_assert(offsetof(BOX_PROPERTY, text) == 572);

// Engine information 0.
struct BOX_ENGINE_INFO {
  char device_name[256];
  BYTE reserved[768];
  DWORD device_time;
};
static_assert(sizeof(BOX_ENGINE_INFO) == 1028);
static_assert(offsetof(BOX_ENGINE_INFO, device_time) == 1024);

// Names an open TIFF or PDF writer; all zero when none is open (the last
// page call zeroes it).
struct BOX_WRITER_STATE {
  DWORD marker;
  DWORD kind;
  ULONGLONG id;
};
static_assert(sizeof(BOX_WRITER_STATE) == 16);

extern "C" {

MFD_EXPORT DWORD HvdBoxOpenConnection(BOX_CONNECTION_CONTEXT* context);
MFD_EXPORT DWORD HvdBoxCloseConnection(BOX_CONNECTION_CONTEXT* context);
MFD_EXPORT BOX_RECORD* HvdBoxGetBoxList(BOX_CONNECTION_CONTEXT* context, DWORD* count,
                                        BOX_RECORD** records);
MFD_EXPORT DWORD HvdBoxGetBoxProperty(BOX_CONNECTION_CONTEXT* context, DWORD box,
                                      const char* password, BOX_PROPERTY* area);
MFD_EXPORT DWORD HvdBoxGetFolderProperty(BOX_CONNECTION_CONTEXT* context, DWORD box,
                                         const char* password, DWORD folder,
                                         BOX_COLLECTION_ENTRY* area);
MFD_EXPORT DWORD HvdBoxGetDocumentProperty(BOX_CONNECTION_CONTEXT* context, DWORD box,
                                           const char* password, DWORD folder, DWORD document,
                                           BOX_COLLECTION_ENTRY* area);
MFD_EXPORT BOX_COLLECTION_ENTRY* HvdBoxGetCollection(BOX_CONNECTION_CONTEXT* context, DWORD box,
                                                     const char* password, DWORD parent,
                                                     DWORD* count,
                                                     BOX_COLLECTION_ENTRY** collection);
// `time_bound` NULL: every entry; else the documents the device stored at
// or after that device time (folders are always listed).
MFD_EXPORT BOX_COLLECTION_ENTRY* HvdBoxGetCollectionByTime(
    BOX_CONNECTION_CONTEXT* context, DWORD box, const char* password, DWORD parent,
    DWORD* count, BOX_COLLECTION_ENTRY** collection, const DWORD* time_bound);
// Non-zero on success; 0 with the code in the last error.
MFD_EXPORT BOOL HvdBoxGetPagePropertyList(BOX_CONNECTION_CONTEXT* context, DWORD box,
                                          const char* password, DWORD folder, DWORD document,
                                          BOX_PAGE_RECORD** records, int* count);
MFD_EXPORT DWORD HvdBoxGetPageProperty(BOX_CONNECTION_CONTEXT* context, DWORD box,
                                       const char* password, DWORD folder, DWORD document,
                                       DWORD page, BOX_PAGE_RECORD* area);
MFD_EXPORT HGLOBAL HvdBoxGetThumbnailBmp(BOX_CONNECTION_CONTEXT* context,
                                         const BOX_PAGE_RECORD* page);
// The same with a cancel event, as a page fetch takes (this system's own
// addition): a set `cancel` ends the fetch within 100 ms with 1223, so a
// window's thread that stops a thumbnail loader never waits for the device.
// `cancel` may be NULL.
MFD_EXPORT HGLOBAL HvdBoxGetThumbnailBmpEx(BOX_CONNECTION_CONTEXT* context,
                                           const BOX_PAGE_RECORD* page, HANDLE cancel);
// A packed DIB of the page (1-bit, 8-bit grey or 24-bit); `shrink` halves
// width, height and resolution. `*progress` goes from 0 to 100 and
// `progress_event` is set after each step; a set `cancel` ends the fetch
// within 100 ms with 1223. Either handle and `progress` may be NULL.
// `*progress` is stored atomically, for a reader on another thread
// (mfd::SharedCounter).
MFD_EXPORT HGLOBAL HvdBoxGetPageBmp(BOX_CONNECTION_CONTEXT* context, const BOX_PAGE_RECORD* page,
                                    BOOLEAN shrink, HANDLE cancel, HANDLE progress_event,
                                    int* progress);
// The page as a baseline JPEG stream (GlobalSize gives its length).
MFD_EXPORT HGLOBAL HvdBoxGetPageRaw(BOX_CONNECTION_CONTEXT* context, const BOX_PAGE_RECORD* page,
                                    HANDLE cancel, HANDLE progress_event, int* progress);
MFD_EXPORT DWORD HvdBoxLockDocument(BOX_CONNECTION_CONTEXT* context, DWORD box,
                                    const char* password, DWORD folder, DWORD document);
MFD_EXPORT DWORD HvdBoxUnlockDocument(BOX_CONNECTION_CONTEXT* context, DWORD box,
                                      const char* password, DWORD folder, DWORD document,
                                      DWORD changed);
MFD_EXPORT DWORD HvdBoxLockDocumentWithPropCheck(BOX_CONNECTION_CONTEXT* context, DWORD box,
                                                 const char* password, DWORD folder,
                                                 const BOX_COLLECTION_ENTRY* document);
MFD_EXPORT DWORD HvdBoxDeleteDocument(BOX_CONNECTION_CONTEXT* context, DWORD box,
                                      const char* password, DWORD folder, DWORD document);
MFD_EXPORT DWORD HvdBoxDeletePages(BOX_CONNECTION_CONTEXT* context, DWORD box,
                                   const char* password, DWORD folder, DWORD document,
                                   DWORD count, const DWORD* page_numbers);
MFD_EXPORT DWORD HvdBoxDeleteDocumentWithPropCheck(BOX_CONNECTION_CONTEXT* context, DWORD box,
                                                   const char* password, DWORD folder,
                                                   const BOX_COLLECTION_ENTRY* document);
MFD_EXPORT DWORD HvdBoxGetEngineInfo(BOX_CONNECTION_CONTEXT* context, DWORD number,
                                     BOX_ENGINE_INFO* area);

// Writers. `exists` 0: the file must not exist yet (80 when it does); 1: it
// is replaced. Pages are written as they come into a hidden file beside
// the target, which takes the target's name when the last page is added
// (or a NULL image is passed with `last` 1), so a failed page never leaves
// a damaged file and memory holds one page whatever the page count. A
// document larger than BOX_DOCUMENT_MAX_BYTES (default 2 GiB, at most
// 9999999999) fails with 223, and every page after a page the writer failed
// fails with that page's code. Should the target, once named, not be the
// file written (another user swapped the hidden file), the finish fails
// with 5. The pixel size comes from the image itself.
// The folder of `path` is held from the creation on by a descriptor of the
// library's own, and every later step (the hidden file, its rename, its
// removal) acts by name inside it: a caller may name the folder
// "/proc/self/fd/N/name" and close N at once, and a folder renamed or
// swapped for a link meanwhile changes nothing. Search rights on the
// folder suffice (one its user may write but not list takes files). A name
// taken by what a file cannot replace (a folder; in a sticky folder,
// another user's entry) is refused at the creation with 5, before any page.
MFD_EXPORT DWORD HvdCreateTiffFile(const char* path, BOOLEAN exists, BOX_WRITER_STATE* state);
MFD_EXPORT DWORD HvdAddPageToTiff(HGLOBAL image, DWORD colour_kind, DWORD x_dpi, DWORD y_dpi,
                                  DWORD width, DWORD height, DWORD quality,
                                  BOX_WRITER_STATE* state, BOOLEAN last);
MFD_EXPORT DWORD HvdCreatePDFFile(const char* path, BOOLEAN exists, BOX_WRITER_STATE* state);
MFD_EXPORT DWORD HvdAddPageToPDF(HGLOBAL image, DWORD colour_kind, DWORD x_dpi, DWORD y_dpi,
                                 DWORD width, DWORD height, DWORD quality,
                                 BOX_WRITER_STATE* state, BOOLEAN last);
MFD_EXPORT DWORD HvdSaveBmpToJpeg(HGLOBAL bitmap, const char* path, DWORD quality,
                                  BOOLEAN exists);
// Drops an open TIFF or PDF with the pages written so far: the target stays
// as it was (a failed download must not replace the user's file with part
// of a document). The state names no writer afterwards. 6 when the file
// was finished or dropped meanwhile through another copy of the state.
MFD_EXPORT DWORD HvdDiscardFile(BOX_WRITER_STATE* state);

}  // extern "C"

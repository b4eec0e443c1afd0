// The exports of boxlib.so, the document-box client: the browser run
// modally, and what the TWAIN data source reads afterwards (the chosen
// pages, their bitmaps, names and flags) and tears down (unlock, delete,
// close). boxlaunch binds fnSHLIBGetLoadLibrary and fnExportSharedLibrary
// with GetProcAddress; boxscan links nine of these names at load time.
//
// Names are undecorated and extern "C"; Linux has no ordinals and no
// stdcall, so the functions that are stdcall on 32-bit Windows are plain C
// functions here.
#pragma once

#include <cstddef>

#include "platform/boxaccess/box_access.h"
#include "platform/win32/types.h"

extern "C" {

// One page the user chose, in list order. On 32-bit Windows the node is 20
// bytes; here the two pointers widen it, but the field order is the
// interface's and is checked below.
struct SHLIB_PAGE_NODE {
  DWORD folder;                  // folder number when the list was built
  DWORD document;                // document number when the list was built
  DWORD page;                    // page number (the page record's number)
  BOX_PAGE_RECORD* page_record;  // a malloc'ed copy of the page's record
  SHLIB_PAGE_NODE* next;         // NULL at the end
};

// Runs the browser with `mode` (0 stand-alone, 1 TWAIN) and no parent;
// answers its modal result.
int fnExportSharedLibrary(int mode);
// The back end's QXLang.dll handle, or NULL when it could not be loaded.
HMODULE fnSHLIBGetLoadLibrary();
// Deletes what was transferred: the whole document, or the chosen pages.
// 1 when deleted, 0 when not, after a lost connection, or on any failure.
int fnSHLIBDeleteDoc();
// The node's page as a packed DIB in global memory that the caller owns;
// NULL on failure. A lost or unreachable device latches the lost state.
HGLOBAL fnSHLIBPageDownLoadingBmp(SHLIB_PAGE_NODE* node, HANDLE cancel, HANDLE progress_event,
                                  int* progress);
// The chosen pages (owned by boxlib; read only) and their count (-1 until
// the first transfer).
SHLIB_PAGE_NODE* fnSHLIBGetSelectedPages();
int fnSHLIBGetTotalPages();
// Lock and unlock the chosen document: 1 on success, else 0. After a lost
// connection unlock answers 1 without a call.
int fnSHLIBLockDocument();
int fnSHLIBUnLockDocument(int changed);
// Closes the connection: 1 on success; after a lost connection 1 without a
// call.
int fnSHLIBCloseConnection();
// The document and folder names in process-heap blocks the caller frees
// with HeapFree (an empty folder name is a one-byte block). 1; 0 with both
// outputs NULL when a block could not be had.
int fnSHLIBGetDocAndFolderName(char** document, char** folder);
// 1 when the user transferred a whole document, else 0.
int fnIsDoc();

}  // extern "C"

// The launcher's probe of a running browser, sent to each top-level window:
// the browser answers it with this same number.
inline constexpr UINT WM_SHLIB_INSTANCE_PROBE = 9998;

// boxscan reads the nodes: the order of the fields is fixed.
static_assert(offsetof(SHLIB_PAGE_NODE, folder) == 0);
static_assert(offsetof(SHLIB_PAGE_NODE, document) == 4);
static_assert(offsetof(SHLIB_PAGE_NODE, page) == 8);
static_assert(offsetof(SHLIB_PAGE_NODE, page_record) > offsetof(SHLIB_PAGE_NODE, page));
static_assert(offsetof(SHLIB_PAGE_NODE, next) ==
              offsetof(SHLIB_PAGE_NODE, page_record) + sizeof(BOX_PAGE_RECORD*));

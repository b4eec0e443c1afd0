// The state the browser shares with the rest of boxlib: one browser per
// process, so these live as long as the library does. Written and read on
// the browser's thread, except where a field says otherwise.
#pragma once

#include <atomic>
#include <string>

#include "boxclient/devices/device_list.h"
#include "platform/boxaccess/box_access.h"
#include "platform/win32/thread_checker.h"

// What list 4005 shows.
enum BrowserLevelKind : int {
  kLevelBoxes = 0,
  kLevelBoxTop = 1,
  kLevelFolder = 2,
  kLevelPages = 3,
};

struct SHLIBBrowserState {
  SHLIBBrowserState() = default;
  SHLIBBrowserState(const SHLIBBrowserState&) = delete;
  SHLIBBrowserState& operator=(const SHLIBBrowserState&) = delete;

  int browser_level = kLevelBoxes;  // BrowserLevel
  int current_box_index = -1;       // CurrentBoxIndex
  int sort_column = -1;             // SortColumn: a sort code, -1 unsorted
  bool sort_ascending = true;       // SortAscending
  bool list_selection_active = false;  // ListSelectionActive
  bool auto_download_active = false;   // AutoDownloadActive
  int auto_download_page_count = 0;    // AutoDownloadPageCount: the document being copied
  unsigned minutes_since_poll = 1;     // MinutesSincePoll: 0 stops the countdown
  int transfer_answer = 0;             // TransferAnswer
  bool large_list_fallback = false;    // LargeListFallback
  bool list_item_inserted = false;     // ListItemInserted: a row not yet counted
  // DownloadState: 1 completed, 2 stopped or failed; the download engine's thread writes it.
  std::atomic<int> download_state{0};
  std::atomic<bool> download_cancelled{false};  // DownloadCancelled: the user stopped it
  int download_format_index = 0;                // DownloadFormatIndex: 1 to 4
  // The current device, the device discovery's choice, the remembered
  // view, ShrinkToHalf and the thumbnail size (device_list.h).
  DeviceListTexts device;
  // TempFolderPath, reached through the folder's held descriptor: every
  // file of the browser is written through it.
  std::string temp_folder_path;
  std::string temp_folder_shown;  // the same folder by name, for the user and other programs
  std::string download_target_path;       // DownloadTargetPath
  std::string download_target_extension;  // DownloadTargetExtension
  int compression_choice = 0;  // CompressionChoice: the save-as dialog's row
  std::string property_folder_name;       // PropertyFolderName
  int property_page_index = 0;   // PropertyPageIndex: 0-based
  bool sheet_help_shown = false;  // SheetHelpShown: F1 in the property sheet
};

// The browser state of the loaded library, on the browser's thread (a
// check catches any other).
SHLIBBrowserState& TheBrowserState();
// Its check, which BrowserThreadScope binds to the browser's thread.
mfd::win32::ThreadChecker& BrowserStateThread();

// The record attached to every folder and document item of the tree and to
// the folder and document rows of list 4005.
struct SHLIB_TREE_ITEM {
  int box = 0;
  int folder = 0;    // 0 at the box's top level; a folder carries its own
  int document = 0;  // 0 for a folder
  int reserved = 0;
  BOX_COLLECTION_ENTRY* record = nullptr;  // the item's collection record
  // A document: its PageList (owned, NULL until loaded); a folder: its
  // collection, borrowed from the collection cache.
  void* contents = nullptr;
  int row = 0;            // list rows: the row's index
  WORD filled = 0xFFFF;   // a list row's record: 1 once the loader filled it
};

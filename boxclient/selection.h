// What the browser last chose, kept for the exports as long as the library
// is loaded: the names, the whole-document flag, the chosen pages and the
// connection-lost latch. The box, folder and document numbers and the box
// password live in the back end's BoxSelection, whose calls read them.
//
// Threads: the selection belongs to one thread, the first that reads or
// writes it: the browser's, which is the exports' caller's too (the browser
// is modal on the caller's thread and closed before the exports read what
// it chose); a check catches any other. Only the page fetch runs on the
// data source's page thread: it reaches just the fetch outcome, whose
// fields are atomic.
#pragma once

#include <atomic>
#include <string>

#include "boxclient/boxlib.h"
#include "platform/win32/memory.h"
#include "platform/win32/thread_checker.h"

// Largest number of pages one delete call of the device takes.
inline constexpr std::size_t kMaxPagesPerDelete = 1010;

struct SHLIBSelectionState {
  SHLIBSelectionState() = default;
  SHLIBSelectionState(const SHLIBSelectionState&) = delete;
  SHLIBSelectionState& operator=(const SHLIBSelectionState&) = delete;

  // Folder name first, then document name: the order they are built in.
  std::string folder_name;  // empty at the box's top level
  std::string document_name;
  BYTE whole_document = 0;
  SHLIB_PAGE_NODE* pages = nullptr;
  int page_total = -1;  // -1 until the first transfer
};

// What the page fetches left, for the exports that come after them.
struct SHLIBFetchOutcome {
  // Set by a page fetch that lost the device; cleared only by unloading.
  std::atomic<bool> connection_lost{false};
  std::atomic<HGLOBAL> last_page_bitmap{nullptr};
};

// The selection of the loaded library (built after the back end, torn down
// before it), on its one thread.
SHLIBSelectionState& TheSelection();
// The checks of the selection and of ADSettings (ad_settings.h), which
// BrowserThreadScope binds to the browser's thread.
mfd::win32::ThreadChecker& SelectionThread();
mfd::win32::ThreadChecker& ADSettingsThread();
// The fetch outcome of the loaded library, on any thread.
SHLIBFetchOutcome& TheFetchOutcome();

// Builds the library's state in its order (the back end first) when the
// library loads, tying it to no thread.
void BuildLibraryState();
// Frees the selection's page list when the library unloads, on the thread
// that unloads it (no other uses the library then).
void ReleaseSelectedPagesAtUnload();

// A node for `record` with a malloc'ed copy of it, or NULL when memory ran
// out. The caller links it into a list that FreePageList frees.
SHLIB_PAGE_NODE* NewPageNode(DWORD folder, DWORD document, const BOX_PAGE_RECORD& record);
// Frees `node` and the rest of its list, each node's record copy with it.
void FreePageList(SHLIB_PAGE_NODE* node);
// Replaces the selection's page list (the old one freed) and its total.
void ReplaceSelectedPages(SHLIB_PAGE_NODE* head);

// Whether a back-end code means the device is lost or unreachable.
bool IsConnectionLost(DWORD code);

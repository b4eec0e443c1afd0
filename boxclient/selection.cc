#include "boxclient/selection.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "boxclient/autodownload/ad_settings.h"
#include "boxclient/backend_data.h"
#include "platform/win32/thread_checker.h"

namespace {

// The library's state in the order it is built when the library loads;
// each piece is torn down in reverse order when it unloads.
class LibraryState {
 public:
  SHLIBSelectionState& selection() {
    selection_thread_.Check();
    return selection_;
  }
  ADSettingsRecord& ad_settings() {
    ad_settings_thread_.Check();
    return ad_settings_;
  }
  SHLIBFetchOutcome& fetch_outcome() { return fetch_outcome_; }
  mfd::win32::ThreadChecker& selection_thread() { return selection_thread_; }
  mfd::win32::ThreadChecker& ad_settings_thread() { return ad_settings_thread_; }
  // For the library's unload only: no other thread uses the library then.
  SHLIBSelectionState& unchecked_selection() { return selection_; }

 private:
  // 1. The back end (loads QXLang.dll).
  CSHLIBBackEndData& back_end_ = TheBackEnd();
  // 2. The automatic-download settings.
  ADSettingsRecord ad_settings_;
  // 3. The wizard's text kept between its pages takes its place here.
  // 4. The selection: folder name, then document name.
  SHLIBSelectionState selection_;
  SHLIBFetchOutcome fetch_outcome_;
  // The wizard, its summary and the browser fill and read the settings on
  // the browser's thread; a run copies them there before its thread starts.
  mfd::win32::ThreadChecker ad_settings_thread_{"ADSettings()"};
  mfd::win32::ThreadChecker selection_thread_{"TheSelection()"};
  // 5. The browser's device list (TheDeviceList) comes next: boxlib.so
  // builds it right after this state when it loads.
};

LibraryState& TheLibraryState() {
  static LibraryState state;
  return state;
}

}  // namespace

SHLIBSelectionState& TheSelection() { return TheLibraryState().selection(); }

ADSettingsRecord& ADSettings() { return TheLibraryState().ad_settings(); }

SHLIBFetchOutcome& TheFetchOutcome() { return TheLibraryState().fetch_outcome(); }

mfd::win32::ThreadChecker& SelectionThread() { return TheLibraryState().selection_thread(); }

mfd::win32::ThreadChecker& ADSettingsThread() { return TheLibraryState().ad_settings_thread(); }

void BuildLibraryState() { TheLibraryState(); }

void ReleaseSelectedPagesAtUnload() {
  SHLIBSelectionState& selection = TheLibraryState().unchecked_selection();
  FreePageList(selection.pages);
  selection.pages = nullptr;
}

SHLIB_PAGE_NODE* NewPageNode(DWORD folder, DWORD document, const BOX_PAGE_RECORD& record) {
  auto* copy = static_cast<BOX_PAGE_RECORD*>(std::malloc(sizeof record));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, &record, sizeof record);
  auto* node = new (std::nothrow) SHLIB_PAGE_NODE{folder, document, record.number, copy, nullptr};
  if (node == nullptr) std::free(copy);
  return node;
}

// A loop rather than the rest-of-the-list recursion, so a long list cannot
// run the stack out; every node and record copy is freed all the same.
void FreePageList(SHLIB_PAGE_NODE* node) {
  while (node != nullptr) {
    SHLIB_PAGE_NODE* next = node->next;
    std::free(node->page_record);
    delete node;
    node = next;
  }
}

void ReplaceSelectedPages(SHLIB_PAGE_NODE* head) {
  SHLIBSelectionState& selection = TheSelection();
  FreePageList(selection.pages);
  selection.pages = head;
  int total = 0;
  for (const SHLIB_PAGE_NODE* node = head; node != nullptr; node = node->next) ++total;
  selection.page_total = total;
}

bool IsConnectionLost(DWORD code) {
  switch (code) {
    case 12002:  // time-out
    case 12004:  // internal error of the transport
    case 12029:  // cannot connect
    case 12031:  // connection reset
    case 4319:   // device not ready
      return true;
    default:
      return false;
  }
}

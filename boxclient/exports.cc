// The exports of boxlib.so (boxlib.h), its resource tables and its module
// object. Every export that calls the back end uses an error record of its
// own and discards it before returning.

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <vector>

#include "boxclient/autodownload/summary_resources.h"
#include "boxclient/autodownload/wizard_resources.h"
#include "boxclient/backend_data.h"
#include "boxclient/boxlib.h"
#include "boxclient/browser/browser_thread_scope.h"
#include "boxclient/browser/property_resources.h"
#include "boxclient/browser/shared_library_dialog.h"
#include "boxclient/devices/device_dialog_resources.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/selection.h"
#include "boxclient/shared_library_app.h"
#include "platform/base/export.h"
#include "platform/ui/dialog.h"
#include "platform/win32/boundary.h"
#include "platform/win32/memory.h"

namespace {

// The library's state is built at load in its fixed order (the back end and
// the selection first, then the browser's device list) and torn down in
// reverse at unload: function-local statics end in reverse order of their
// building.
const bool kStateBuilt = [] {
  BuildLibraryState();
  BuildDeviceList();
  return true;
}();

CSharedLibraryApp theApp;

// Deletes the chosen pages in calls of at most kMaxPagesPerDelete page
// numbers, the highest numbers first: the device numbers a document's pages
// afresh after a delete, and the lower numbers keep theirs. Stops at the
// first call that fails. 1 once a call deleted pages, even when a later one
// failed: the caller's unlock then tells the device the document changed.
// 0 when nothing was deleted.
int DeleteSelectedPages(const SHLIB_PAGE_NODE* head) {
  std::vector<DWORD> numbers;
  for (const SHLIB_PAGE_NODE* node = head; node != nullptr; node = node->next) {
    numbers.push_back(node->page);
  }
  if (numbers.empty()) return 0;
  std::sort(numbers.begin(), numbers.end(), std::greater<>());
  std::array<DWORD, kMaxPagesPerDelete> batch;
  std::size_t done = 0;
  while (done < numbers.size()) {
    const std::size_t count = std::min(batch.size(), numbers.size() - done);
    std::copy_n(numbers.begin() + static_cast<std::ptrdiff_t>(done), count, batch.begin());
    CSHLIBException error;
    if (TheBackEnd().DeletePages(static_cast<DWORD>(count), batch.data(), &error) != 1) break;
    done += count;
  }
  return done > 0 ? 1 : 0;
}

// A process-heap copy of `text` with its terminator, or NULL.
char* HeapCopy(const std::string& text) {
  auto* block = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, text.size() + 1));
  if (block != nullptr) std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

// The resource table `build` gives (a span), through the export guard: a
// table that cannot be built reads as none, with a count of 0.
template <class Build>
auto Table(const char* where, Build build, std::size_t* count) {
  using Pointer = typename std::invoke_result_t<Build&>::pointer;
  *count = 0;
  return mfd::Guard(where, Pointer{nullptr}, [&] {
    const auto table = build();
    *count = table.size();
    return table.data();
  });
}

// The library's own resources followed by those of its device dialogs, its
// property pages and its automatic download's summary dialogs.
template <class T>
std::vector<T> Joined(std::initializer_list<std::span<const T>> tables) {
  std::vector<T> joined;
  for (const std::span<const T> table : tables) joined.insert(joined.end(), table.begin(), table.end());
  return joined;
}

std::span<const DialogResource> AllDialogs() {
  static const std::vector<DialogResource> dialogs =
      Joined({mfd::boxlib::DialogTable(), DeviceDialogTable(), mfd::boxlib::PropertyDialogTable(),
              SummaryDialogTable(), WizardDialogTable()});
  return dialogs;
}

std::span<const BitmapResource> AllBitmaps() {
  static const std::vector<BitmapResource> bitmaps =
      Joined({mfd::boxlib::BitmapTable(), DeviceBitmapTable(), mfd::boxlib::PropertyBitmapTable(),
              SummaryBitmapTable()});
  return bitmaps;
}

}  // namespace

extern "C" {

MFD_EXPORT int fnExportSharedLibrary(int mode) {
  return mfd::Guard("fnExportSharedLibrary", -1, [&] {
    const BrowserThreadScope browser_thread;
    mfd::boxlib::BoxlibResourceScope resources;
    CSHLIBSharedLibrary browser(mode, nullptr);
    return static_cast<int>(browser.DoModal());
  });
}

MFD_EXPORT HMODULE fnSHLIBGetLoadLibrary() {
  return mfd::Guard("fnSHLIBGetLoadLibrary", HMODULE{nullptr},
                    [] { return TheBackEnd().GetLangModule(); });
}

MFD_EXPORT int fnSHLIBDeleteDoc() {
  return mfd::Guard("fnSHLIBDeleteDoc", 0, [] {
    const BrowserThreadScope browser_thread;
    if (TheFetchOutcome().connection_lost) return 0;
    const SHLIBSelectionState& selection = TheSelection();
    if (selection.whole_document == 1) {
      CSHLIBException error;
      CSHLIBBackEndData& back_end = TheBackEnd();
      return back_end.DeleteDocument(back_end.selection().document, &error) == 1 ? 1 : 0;
    }
    return DeleteSelectedPages(selection.pages);
  });
}

MFD_EXPORT HGLOBAL fnSHLIBPageDownLoadingBmp(SHLIB_PAGE_NODE* node, HANDLE cancel,
                                             HANDLE progress_event, int* progress) {
  return mfd::Guard("fnSHLIBPageDownLoadingBmp", HGLOBAL{nullptr}, [&] {
    SHLIBFetchOutcome& outcome = TheFetchOutcome();
    CSHLIBException error;
    HGLOBAL bitmap = TheBackEnd().GetPageBmp(node != nullptr ? node->page_record : nullptr,
                                             cancel, progress_event, progress, &error);
    if (IsConnectionLost(error.GetCode())) outcome.connection_lost = true;
    outcome.last_page_bitmap = bitmap;
    return bitmap;
  });
}

MFD_EXPORT SHLIB_PAGE_NODE* fnSHLIBGetSelectedPages() {
  return mfd::Guard("fnSHLIBGetSelectedPages", static_cast<SHLIB_PAGE_NODE*>(nullptr),
                    [] {
                      const BrowserThreadScope browser_thread;
                      return TheSelection().pages;
                    });
}

MFD_EXPORT int fnSHLIBGetTotalPages() {
  return mfd::Guard("fnSHLIBGetTotalPages", 0, [] {
    const BrowserThreadScope browser_thread;
    return TheSelection().page_total;
  });
}

MFD_EXPORT int fnSHLIBLockDocument() {
  return mfd::Guard("fnSHLIBLockDocument", 0, [] {
    CSHLIBBackEndData& back_end = TheBackEnd();
    CSHLIBException error;
    return back_end.LockDocument(back_end.selection().document, back_end.selection().folder,
                                 &error);
  });
}

MFD_EXPORT int fnSHLIBUnLockDocument(int changed) {
  return mfd::Guard("fnSHLIBUnLockDocument", 0, [&] {
    if (TheFetchOutcome().connection_lost) return 1;
    CSHLIBBackEndData& back_end = TheBackEnd();
    CSHLIBException error;
    return back_end.UnlockDocument(back_end.selection().document, back_end.selection().folder,
                                   changed != 0 ? 1 : 0, &error);
  });
}

MFD_EXPORT int fnSHLIBCloseConnection() {
  return mfd::Guard("fnSHLIBCloseConnection", 0, [] {
    if (TheFetchOutcome().connection_lost) return 1;
    CSHLIBException error;
    return TheBackEnd().CloseConnection(&error) == 1 && error.GetCode() == 0 ? 1 : 0;
  });
}

MFD_EXPORT int fnSHLIBGetDocAndFolderName(char** document, char** folder) {
  return mfd::Guard("fnSHLIBGetDocAndFolderName", 0, [&] {
    if (document == nullptr || folder == nullptr) return 0;
    const BrowserThreadScope browser_thread;
    const SHLIBSelectionState& selection = TheSelection();
    *document = HeapCopy(selection.document_name);
    *folder = HeapCopy(selection.folder_name);
    if (*document != nullptr && *folder != nullptr) return 1;
    HeapFree(GetProcessHeap(), 0, *document);
    HeapFree(GetProcessHeap(), 0, *folder);
    *document = nullptr;
    *folder = nullptr;
    return 0;
  });
}

MFD_EXPORT int fnIsDoc() {
  return mfd::Guard("fnIsDoc", 0, [] {
    const BrowserThreadScope browser_thread;
    return TheSelection().whole_document;
  });
}

// The templates, bitmaps, clip, menu, keys, tool bar and icon of the library,
// found through its handle.
MFD_EXPORT const DialogResource* MfdDialogTable(std::size_t* count) {
  return Table("MfdDialogTable", [] { return AllDialogs(); }, count);
}
MFD_EXPORT const BitmapResource* MfdBitmapTable(std::size_t* count) {
  return Table("MfdBitmapTable", [] { return AllBitmaps(); }, count);
}
MFD_EXPORT const AnimationResource* MfdAnimationTable(std::size_t* count) {
  return Table("MfdAnimationTable", [] { return mfd::boxlib::AnimationTable(); }, count);
}
MFD_EXPORT const MenuResource* MfdMenuTable(std::size_t* count) {
  return Table("MfdMenuTable", [] { return mfd::boxlib::MenuTable(); }, count);
}
MFD_EXPORT const AcceleratorResource* MfdAcceleratorTable(std::size_t* count) {
  return Table("MfdAcceleratorTable", [] { return mfd::boxlib::AcceleratorTable(); }, count);
}
MFD_EXPORT const ToolBarResource* MfdToolBarTable(std::size_t* count) {
  return Table("MfdToolBarTable", [] { return mfd::boxlib::ToolBarTable(); }, count);
}
MFD_EXPORT const IconResource* MfdIconTable(std::size_t* count) {
  return Table("MfdIconTable", [] { return mfd::boxlib::IconTable(); }, count);
}

}  // extern "C"

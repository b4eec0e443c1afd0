// boxlib's exports in a process of their own, for the tests: the
// connection-lost latch lasts as long as the library is loaded, so each
// run is one load. The selection is set here as the browser would leave it.
//
//   boxlib_exports_probe latch          fetch page 1 of document 2 (the test
//                                       made the device fail it), then
//                                       unlock, delete, close, fetch page 2,
//                                       unlock, close, delete
//   boxlib_exports_probe whole D        delete document D whole
//   boxlib_exports_probe pages D [N]    lock document D, choose all its pages
//                                       (and page N besides), delete them
//   boxlib_exports_probe names DOC [F]  the names' heap blocks
//   boxlib_exports_probe library        boxlib.so loaded by name: its eleven
//                                       exports, its language module and its
//                                       browser run and closed
//   boxlib_exports_probe boxes          the connecting box shown and the
//                                       About box opened (message boxes
//                                       answered with OK)
//   boxlib_exports_probe threads MODE   boxlib.so's browser of MODE opened
//                                       and closed on one thread, then on
//                                       another, then its page total asked
//                                       for on a third
//   boxlib_exports_probe overlap MODE   boxlib.so's browser of MODE open on
//                                       one thread while another asks
//                                       fnIsDoc, then closed
//
// The device is 127.0.0.1 on BOX_SERVICE_PORT, box 1. Writes one line per
// result, then "end"; exit code 0 when it ran to its end.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "boxclient/about_box.h"
#include "boxclient/backend_data.h"
#include "boxclient/boxlib.h"
#include "boxclient/connection_dialog.h"
#include "boxclient/devices/device_dialog_resources.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "boxclient/selection.h"
#include "platform/base/sanitizers.h"
#include "platform/ui/automation.h"
#include "platform/win32/memory.h"
#include "platform/win32/module.h"

#if MFD_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

namespace {

namespace automation = mfd::ui::automation;
constexpr std::chrono::seconds kWait{10};

void Line(const std::string& name, long value) { std::printf("%s %ld\n", name.c_str(), value); }

bool Connect(DWORD document) {
  CSHLIBException error;
  if (TheBackEnd().OpenConnection("127.0.0.1", &error) != 1) {
    Line("open failed", static_cast<long>(error.GetCode()));
    return false;
  }
  TheBackEnd().selection() = BoxSelection{1, "", 0, document};
  return true;
}

// All pages of `document` as the chosen list (plus page `extra`, when not
// 0), as the browser builds it.
void ChooseAllPages(DWORD document, DWORD extra) {
  CSHLIBException error;
  BoxBlock<BOX_PAGE_RECORD> records;
  const int count = TheBackEnd().GetPagePropertyList(document, 0, 1, &error, &records);
  std::vector<BOX_PAGE_RECORD> chosen(records.get(), records.get() + count);
  if (extra != 0) {
    chosen.push_back(chosen.front());
    chosen.back().number = extra;
  }
  SHLIB_PAGE_NODE* head = nullptr;
  SHLIB_PAGE_NODE** tail = &head;
  for (const BOX_PAGE_RECORD& record : chosen) {
    *tail = NewPageNode(0, document, record);
    tail = &(*tail)->next;
  }
  ReplaceSelectedPages(head);
  TheSelection().whole_document = 0;
}

std::string Fetched(SHLIB_PAGE_NODE* node) {
  HGLOBAL bitmap = fnSHLIBPageDownLoadingBmp(node, nullptr, nullptr, nullptr);
  if (bitmap == nullptr) return "none";
  GlobalFree(bitmap);
  return "bitmap";
}

void Latch() {
  if (!Connect(2)) return;
  ChooseAllPages(2, 0);
  SHLIB_PAGE_NODE* first = fnSHLIBGetSelectedPages();
  std::printf("fetch %s\n", Fetched(first).c_str());
  Line("unlock", fnSHLIBUnLockDocument(0));
  Line("delete", fnSHLIBDeleteDoc());
  Line("close", fnSHLIBCloseConnection());
  std::printf("fetch %s\n", Fetched(first->next).c_str());
  Line("unlock", fnSHLIBUnLockDocument(1));
  Line("close", fnSHLIBCloseConnection());
  Line("delete", fnSHLIBDeleteDoc());
}

void Whole(DWORD document) {
  if (!Connect(document)) return;
  TheSelection().whole_document = 1;
  Line("isdoc", fnIsDoc());
  Line("delete", fnSHLIBDeleteDoc());
}

void Pages(DWORD document, DWORD extra) {
  if (!Connect(document)) return;
  ChooseAllPages(document, extra);
  Line("total", fnSHLIBGetTotalPages());
  Line("lock", fnSHLIBLockDocument());
  Line("delete", fnSHLIBDeleteDoc());
}

// The size HeapAlloc gave a block: exact under AddressSanitizer, else the
// text's length with its terminator.
long BlockSize(const char* block) {
#if MFD_ADDRESS_SANITIZER
  return static_cast<long>(__sanitizer_get_allocated_size(block));
#else
  return static_cast<long>(std::strlen(block) + 1);
#endif
}

void Names(const char* document, const char* folder) {
  TheSelection().document_name = document;
  TheSelection().folder_name = folder;
  char* document_block = reinterpret_cast<char*>(1);
  char* folder_block = reinterpret_cast<char*>(1);
  Line("names", fnSHLIBGetDocAndFolderName(&document_block, &folder_block));
  std::printf("document [%s] %ld\n", document_block, BlockSize(document_block));
  std::printf("folder [%s] %ld\n", folder_block, BlockSize(folder_block));
  Line("freed", HeapFree(GetProcessHeap(), 0, document_block) &&
                    HeapFree(GetProcessHeap(), 0, folder_block));
}

void Library() {
  HMODULE library = LoadLibrary("boxlib.dll");
  if (library == nullptr) {
    std::printf("boxlib not loaded\n");
    return;
  }
  const char* const names[] = {
      "fnExportSharedLibrary",     "fnSHLIBGetLoadLibrary",  "fnSHLIBDeleteDoc",
      "fnSHLIBPageDownLoadingBmp", "fnSHLIBGetSelectedPages", "fnSHLIBGetTotalPages",
      "fnSHLIBLockDocument",       "fnSHLIBUnLockDocument",  "fnSHLIBCloseConnection",
      "fnSHLIBGetDocAndFolderName", "fnIsDoc"};
  int found = 0;
  for (const char* name : names) {
    if (GetProcAddress(library, name) != nullptr) ++found;
  }
  Line("exports", found);
  // The library's own pictures and clip, found through its handle.
  int resources = 0;
  for (UINT id : {mfd::boxlib::kAboutBannerBitmap, mfd::boxlib::kAboutStandAloneBitmap,
                  mfd::boxlib::kAboutTwainBitmap}) {
    if (FindBitmapResource(id, library) != nullptr) ++resources;
  }
  if (FindAnimationResource(mfd::boxlib::kDownloadClip, library) != nullptr) ++resources;
  if (FindDialogResource(mfd::boxlib::kAboutTemplate, library) != nullptr) ++resources;
  if (FindDialogResource(mfd::boxlib::kConnectingTemplate, library) != nullptr) ++resources;
  // The device dialogs' templates and picture come with the library's own.
  if (FindDialogResource(kDeviceListDialog, library) != nullptr) ++resources;
  if (FindDialogResource(kPasswordDialog, library) != nullptr) ++resources;
  if (FindBitmapResource(kDeviceBitmap, library) != nullptr) ++resources;
  // The browser's menu, keys, tool bar and status icons.
  if (FindMenuResource(mfd::boxlib::kBrowserMenu, library) != nullptr) ++resources;
  if (FindAcceleratorResource(mfd::boxlib::kBrowserAccelerators, library) != nullptr) ++resources;
  if (FindToolBarResource(mfd::boxlib::kBrowserToolBar, library) != nullptr) ++resources;
  if (FindBitmapResource(mfd::boxlib::kStatusErrorBitmap, library) != nullptr) ++resources;
  Line("resources", resources);
  auto language = reinterpret_cast<HMODULE (*)()>(GetProcAddress(library, "fnSHLIBGetLoadLibrary"));
  auto total = reinterpret_cast<int (*)()>(GetProcAddress(library, "fnSHLIBGetTotalPages"));
  auto pages = reinterpret_cast<SHLIB_PAGE_NODE* (*)()>(GetProcAddress(library, "fnSHLIBGetSelectedPages"));
  const bool has_language = language != nullptr && language() != nullptr;
  std::printf("language %s\n", has_language ? "loaded" : "none");
  if (total != nullptr) Line("total", total());
  if (pages != nullptr) Line("pages", pages() != nullptr);
  auto browse = reinterpret_cast<int (*)(int)>(GetProcAddress(library, "fnExportSharedLibrary"));
  if (browse != nullptr) {
    std::string tree = "none";
    std::thread closer([&] {
      // Without the language library the browser says so first.
      if (!has_language) {
        auto box = automation::AnswerMessageBox(IDOK, kWait);
        if (box.ok()) std::printf("box %s\n", box->text.c_str());
      }
      auto window = automation::WaitForDialog(mfd::boxlib::kBrowserTemplate, kWait);
      if (!window.ok()) return;
      auto visible = automation::IsVisible(*window, mfd::boxlib::kIdTree);
      if (visible.ok() && *visible) tree = "shown";
      (void)automation::Close(*window);
    });
    Line("browser", browse(0));
    closer.join();
    std::printf("tree %s\n", tree.c_str());
  }
  FreeLibrary(library);
}

// Answers the message boxes that show until `done`, noting each.
std::vector<std::string> AnswerBoxesUntil(const std::atomic<bool>& done) {
  std::vector<std::string> boxes;
  while (!done) {
    auto box = automation::AnswerMessageBox(IDOK, std::chrono::milliseconds(50));
    if (box.ok()) boxes.push_back("box " + box->caption + ": " + box->text);
  }
  return boxes;
}

void Boxes() {
  RegisterResourceTables(mfd::boxlib::DialogTable(), {}, mfd::boxlib::BitmapTable());
  std::atomic<bool> done{false};
  std::string connecting;
  std::string about;
  std::thread ui([&] {
    CConnectionDialog box;
    if (box.Create()) {
      box.ShowWindow(SW_SHOW);
      connecting = box.GetDlgItemText(mfd::boxlib::kIdConnectingText);
      box.DestroyWindow();
    }
    CSHLIBAboutBox dialog(0);
    std::thread closer([&] {
      auto window = automation::WaitForDialog(mfd::boxlib::kAboutTemplate, kWait);
      if (!window.ok()) return;
      auto caption = automation::GetWindowText(*window);
      if (caption.ok()) about = *caption;
      (void)automation::Click(*window, IDOK);
    });
    dialog.DoModal();
    closer.join();
    done = true;
  });
  const std::vector<std::string> boxes = AnswerBoxesUntil(done);
  ui.join();
  std::printf("connecting [%s]\n", connecting.c_str());
  std::printf("about [%s]\n", about.c_str());
  for (const std::string& box : boxes) std::printf("%s\n", box.c_str());
}

// The browser of `mode` through the library's export: the boxes its set-up
// shows, what it shows, then its result once closed.
void Browse(int mode) {
  HMODULE library = LoadLibrary("boxlib.dll");
  auto browse = library != nullptr
                    ? reinterpret_cast<int (*)(int)>(GetProcAddress(library, "fnExportSharedLibrary"))
                    : nullptr;
  if (browse == nullptr) {
    std::printf("boxlib not loaded\n");
    return;
  }
  std::atomic<bool> done{false};
  std::vector<std::string> shown;
  std::thread closer([&] {
    while (!done) {
      auto box = automation::AnswerMessageBox(IDOK, std::chrono::milliseconds(50));
      if (box.ok()) shown.push_back("box " + box->text);
      auto window = automation::WaitForDialog(mfd::boxlib::kBrowserTemplate,
                                              std::chrono::milliseconds(50));
      if (!window.ok()) continue;
      auto visible = automation::IsVisible(*window, mfd::boxlib::kIdTree);
      if (!visible.ok() || !*visible) continue;
      auto title = automation::GetWindowText(*window);
      shown.push_back("title " + (title.ok() ? *title : "?"));
      auto transfer = automation::GetText(*window, mfd::boxlib::kIdTransferButton);
      shown.push_back("transfer " + (transfer.ok() ? *transfer : "?"));
      auto download = automation::GetMenuItem(*window, mfd::boxlib::kCmdAutoDownloadStart);
      shown.push_back(std::string("download ") + (download.ok() && download->exists ? "1" : "0"));
      auto tree = automation::GetTree(*window, mfd::boxlib::kIdTree);
      shown.push_back("root " + (tree.ok() && !tree->empty() ? tree->front().text : "none"));
      (void)automation::Close(*window);
      return;
    }
  });
  const int result = browse(mode);
  done = true;
  closer.join();
  for (const std::string& line : shown) std::printf("%s\n", line.c_str());
  Line("browser", result);
  FreeLibrary(library);
}

// The library stays loaded across the threads, so its state is the same.
void BrowseOnThreads(int mode) {
  HMODULE library = LoadLibrary("boxlib.dll");
  auto total = library != nullptr
                   ? reinterpret_cast<int (*)()>(GetProcAddress(library, "fnSHLIBGetTotalPages"))
                   : nullptr;
  if (total == nullptr) {
    std::printf("boxlib not loaded\n");
    return;
  }
  for (int opening = 0; opening < 2; ++opening) std::thread([mode] { Browse(mode); }).join();
  int pages = 0;
  std::thread([&] { pages = total(); }).join();
  Line("total", pages);
  FreeLibrary(library);
}

// While the browser runs on the main thread, the thread that finds its
// window asks whether the selection is a whole document.
void AskWhileBrowsing(int mode) {
  HMODULE library = LoadLibrary("boxlib.dll");
  auto browse = library != nullptr
                    ? reinterpret_cast<int (*)(int)>(GetProcAddress(library, "fnExportSharedLibrary"))
                    : nullptr;
  auto is_document = library != nullptr
                         ? reinterpret_cast<int (*)()>(GetProcAddress(library, "fnIsDoc"))
                         : nullptr;
  if (browse == nullptr || is_document == nullptr) {
    std::printf("boxlib not loaded\n");
    return;
  }
  std::atomic<bool> done{false};
  int asked = -1;
  std::thread asker([&] {
    while (!done) {
      (void)automation::AnswerMessageBox(IDOK, std::chrono::milliseconds(50));
      auto window = automation::WaitForDialog(mfd::boxlib::kBrowserTemplate,
                                              std::chrono::milliseconds(50));
      if (!window.ok()) continue;
      auto visible = automation::IsVisible(*window, mfd::boxlib::kIdTree);
      if (!visible.ok() || !*visible) continue;
      asked = is_document();
      (void)automation::Close(*window);
      return;
    }
  });
  const int result = browse(mode);
  done = true;
  asker.join();
  Line("isdoc", asked);
  Line("browser", result);
  FreeLibrary(library);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  auto number = [&](int i) { return argc > i ? static_cast<DWORD>(std::atol(argv[i])) : DWORD{0}; };
  if (what == "latch") Latch();
  if (what == "whole") Whole(number(2));
  if (what == "pages") Pages(number(2), number(3));
  if (what == "names") Names(argc > 2 ? argv[2] : "", argc > 3 ? argv[3] : "");
  if (what == "library") Library();
  if (what == "boxes") Boxes();
  if (what == "browse") Browse(static_cast<int>(number(2)));
  if (what == "threads") BrowseOnThreads(static_cast<int>(number(2)));
  if (what == "overlap") AskWhileBrowsing(static_cast<int>(number(2)));
  std::printf("end\n");
  return 0;
}

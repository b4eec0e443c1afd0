// boxlib's exports against the simulated device, each run in a process of
// its own (boxlib_exports_probe) since the connection-lost latch lasts as
// long as the library stays loaded; the module object and the page list in
// this process.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/selection.h"
#include "boxclient/shared_library_app.h"
#include "platform/registry/registry.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "platform/win32/thread_checker.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/build_folder_links.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"

namespace exports_test {

constexpr const char* kOffice = "127.0.0.1";

// The probe's output for `arguments`, run from `folder`.
std::string Probe(const std::vector<std::string>& arguments,
                  const std::filesystem::path& folder = mfd::test::ProgramDir()) {
  const mfd::test::ProgramRun run = mfd::test::RunProgram(folder / "boxlib_exports_probe", arguments);
  EXPECT_TRUE(run.ended) << run.errors;
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  return run.output;
}

// The probe's output for `command`, run from a folder of links to the
// build's libraries named `name`, without QXLang.dll unless
// `language_library`.
std::string ProbeInFolder(const char* name, bool language_library, const std::string& command) {
  const std::filesystem::path folder = mfd::test::BuildFolderLinks(name, {"boxlib_exports_probe"});
  if (!language_library && !std::filesystem::remove(folder / "QXLang.so")) {
    ADD_FAILURE() << "QXLang.so was not in " << folder;
    return {};
  }
  return Probe({command}, folder);
}

// What the probe prints for `command` from a folder with the language
// library and from one without it.
struct LanguageOutputs {
  std::string with_library;
  std::string without_library;
};

void ExpectLanguageOutputs(const std::string& command, const LanguageOutputs& expected) {
  SCOPED_TRACE(command);
  EXPECT_EQ(ProbeInFolder("withlanguage", true, command), expected.with_library);
  EXPECT_EQ(ProbeInFolder("nolanguage", false, command), expected.without_library);
}

// The same against `peer`.
std::string Probe(const mfd::test::BoxDevicePeer& peer, const std::vector<std::string>& arguments,
                  const std::filesystem::path& folder = mfd::test::ProgramDir()) {
  setenv("BOX_SERVICE_PORT", std::to_string(peer.port()).c_str(), 1);
  return Probe(arguments, folder);
}

std::vector<mfd::test::BoxDevicePeer::Device> Office() { return {{kOffice, "office"}}; }

std::string Text(UINT id) {
  mfd::win32::Library language("QXLang.dll");
  return mfd::win32::LoadStringText(language.get(), id).value_or("");
}

// The device list as a discovery left it, choosing the office device, for
// the browser's set-up.
void ListOffice() {
  const mfd::registry::Key key = mfd::registry::Key::Create(HKEY_CURRENT_USER, kDeviceListKey);
  key.SetString("Name0", "Office");
  key.SetString("Address0", kOffice);
  key.SetString("Last Selected IP", kOffice);
  key.SetString("Last Selected Name", "Office");
}

struct Request {
  std::string method;
  std::string path;
  std::string numbers;  // the query's page numbers, if any
};

std::vector<Request> Requests(mfd::test::BoxDevicePeer& peer) {
  std::vector<Request> requests;
  const nlohmann::json log = nlohmann::json::parse(peer.Log(kOffice));
  for (const auto& r : log["requests"]) {
    requests.push_back({r["method"].get<std::string>(), r["path"].get<std::string>(),
                        r["query"].value("numbers", std::string())});
  }
  return requests;
}

std::size_t CountNumbers(const std::string& numbers) {
  return numbers.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(numbers.begin(), numbers.end(), ','));
}

// A document of `pages` small pages in box 1.
testing::AssertionResult AddDocument(mfd::test::BoxDevicePeer& peer, int number, int pages) {
  nlohmann::json page = {{"generate", {{"kind", "bw"}, {"width", 8}, {"height", 8}}}};
  nlohmann::json document = {{"number", number}, {"name", "Long"},
                             {"pages", nlohmann::json::array()}};
  for (int i = 0; i < pages; ++i) document["pages"].push_back(page);
  return peer.Control(kOffice, "document", nlohmann::json{{"box", 1}, {"document", document}}.dump());
}

// The number of pages document `number` of box 1 still has.
int PagesLeft(const mfd::test::BoxDevicePeer& peer, int number) {
  setenv("BOX_SERVICE_PORT", std::to_string(peer.port()).c_str(), 1);
  CSHLIBBackEndData back_end;
  CSHLIBException error;
  if (back_end.OpenConnection(kOffice, &error) != 1) return -1;
  BoxBlock<BOX_PAGE_RECORD> records;
  return back_end.GetPagePropertyList(static_cast<DWORD>(number), 0, 1, &error, &records);
}

TEST(BoxlibExports, LostConnectionLatchesForTheLibrarysLife) {
  mfd::test::BoxDevicePeer peer(Office());
  ASSERT_TRUE(peer.running());
  ASSERT_TRUE(peer.Control(kOffice, "fault", R"({"operation": "image", "code": 12029, "count": 1})"));
  EXPECT_EQ(Probe(peer, {"latch"}),
            "fetch none\nunlock 1\ndelete 0\nclose 1\n"
            // A later fetch that works leaves the latch set.
            "fetch bitmap\nunlock 1\nclose 1\ndelete 0\nend\n");
  const std::vector<Request> requests = Requests(peer);
  std::vector<std::string> after_first_image;
  bool seen = false;
  for (const Request& r : requests) {
    if (seen) after_first_image.push_back(r.method + " " + r.path);
    if (!seen && r.path.ends_with("/pages/1/image")) seen = true;
  }
  ASSERT_TRUE(seen);
  // The second fetch is the only request after the failed one.
  EXPECT_EQ(after_first_image, std::vector<std::string>{"GET /boxes/1/documents/2/pages/2/image"});
}

TEST(BoxlibExports, WholeDocumentDeleteFollowsTheDevice) {
  mfd::test::BoxDevicePeer peer(Office());
  ASSERT_TRUE(peer.running());
  ASSERT_TRUE(peer.Control(kOffice, "lock", R"({"box": 1, "document": 3, "client": "other"})"));
  const struct {
    const char* what;
    const char* document;
    const char* output;
  } rows[] = {
      {"deleted", "1", "isdoc 1\ndelete 1\nend\n"},
      // Held by another client: the device refuses.
      {"locked elsewhere", "3", "isdoc 1\ndelete 0\nend\n"},
      {"no such document", "77", "isdoc 1\ndelete 0\nend\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(Probe(peer, {"whole", row.document}), row.output);
  }
  int deletes = 0;
  for (const Request& r : Requests(peer)) deletes += r.method == "DELETE" ? 1 : 0;
  EXPECT_EQ(deletes, 3);
}

TEST(BoxlibExports, LongPageListsGoInCallsOfAtMost1010) {
  mfd::test::BoxDevicePeer peer(Office());
  ASSERT_TRUE(peer.running());
  const struct {
    const char* what;
    int document;
    int pages;
    const char* extra;  // a page the document does not have, or "0"
    const char* output;
    std::vector<std::size_t> calls;  // page numbers per delete call
    int left;
    const char* fault = nullptr;  // the device's fault for the deletes
  } rows[] = {
      {"exactly 1010", 50, 1010, "0", "delete 1\n", {1010}, 0},
      {"1500", 51, 1500, "0", "delete 1\n", {1010, 490}, 0},
      // The highest numbers go first, so the unknown page fails the first
      // call and nothing more is asked.
      {"1500 and one unknown", 52, 1500, "9999", "delete 0\n", {1010}, 1500},
      // The first call deleted pages: the caller hears that the document
      // changed, though the rest stay.
      {"1500, the second call refused", 53, 1500, "0", "delete 1\n", {1010, 490}, 490,
       R"({"operation": "delete", "code": 5, "count": 1, "skip": 1})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(AddDocument(peer, row.document, row.pages));
    if (row.fault != nullptr) {
      ASSERT_TRUE(peer.Control(kOffice, "fault", row.fault));
    }
    const std::size_t skip = Requests(peer).size();
    const int total = row.pages + (std::string(row.extra) == "0" ? 0 : 1);
    EXPECT_EQ(Probe(peer, {"pages", std::to_string(row.document), row.extra}),
              "total " + std::to_string(total) + "\nlock 1\n" + row.output + "end\n");
    std::vector<std::size_t> calls;
    const std::vector<Request> requests = Requests(peer);
    for (std::size_t i = skip; i < requests.size(); ++i) {
      if (requests[i].method == "DELETE" && requests[i].path.ends_with("/pages")) {
        calls.push_back(CountNumbers(requests[i].numbers));
      }
    }
    EXPECT_EQ(calls, row.calls);
    EXPECT_EQ(PagesLeft(peer, row.document), row.left);
  }
}

// Process-heap blocks with their terminators: a document at the box's top
// level has a one-byte folder block. Under AddressSanitizer the probe reads
// each block's exact size, and a block not freed with HeapFree is a leak.
TEST(BoxlibExports, NamesComeInHeapBlocks) {
  EXPECT_EQ(Probe({"names", "Letter", ""}),
            "names 1\ndocument [Letter] 7\nfolder [] 1\nfreed 1\nend\n");
  EXPECT_EQ(Probe({"names", "Memo", "Projects"}),
            "names 1\ndocument [Memo] 5\nfolder [Projects] 9\nfreed 1\nend\n");
}

// boxlib.so loaded by name: the eleven exports and its own templates,
// pictures and clip, and without QXLang.dll its
// language module is NULL and the caller goes on; its browser comes from
// its own tables (template, menu, keys, tool bar), says that the language
// library is missing, and closing it answers 0.
TEST(BoxlibExports, LoadedByNameWithAndWithoutTheLanguageLibrary) {
  mfd::test::BoxDevicePeer peer(Office());
  ASSERT_TRUE(peer.running());
  setenv("BOX_SERVICE_PORT", std::to_string(peer.port()).c_str(), 1);
  ListOffice();
  ExpectLanguageOutputs(
      "library", {.with_library = "exports 11\nresources 13\nlanguage loaded\ntotal -1\npages 0\nbrowser 0\n"
                                  "tree shown\nend\n",
                  .without_library = "exports 11\nresources 13\nlanguage none\ntotal -1\npages 0\n"
                                     "box Loading QXLang.dll is failed\nbrowser 0\ntree shown\nend\n"});
}

// The caller's browser sets itself up: the device the discovery chose,
// connected, its name at the tree's root, each mode's title, transfer text
// and File menu; closed, it answers 0.
TEST(BoxlibExports, TheBrowserSetsItselfUpInEachMode) {
  mfd::test::BoxDevicePeer peer(Office());
  ListOffice();
  const struct {
    const char* mode;
    UINT title;
    UINT transfer;
    const char* download;
  } rows[] = {{"0", 6, 18, "1"}, {"1", 35, 37, "0"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode);
    EXPECT_EQ(Probe(peer, {"browse", row.mode}),
              "title " + Text(row.title) + "\ntransfer " + Text(row.transfer) + "\ndownload " +
                  row.download + "\nroot Office\nbrowser 0\nend\n");
  }
}

// The one-thread state follows the browser, not the first thread that
// touched it: opened and closed on one thread, the browser opens again on
// another, and a third asks for the selection (with checks on, the asan
// and tsan presets, a check bound for the library's life ended the probe).
TEST(BoxlibExports, TheBrowserOpensAgainOnAnotherThread) {
  mfd::test::BoxDevicePeer peer(Office());
  ListOffice();
  const std::string browsed = "title " + Text(6) + "\ntransfer " + Text(18) +
                              "\ndownload 1\nroot Office\nbrowser 0\n";
  EXPECT_EQ(Probe(peer, {"threads", "0"}), browsed + browsed + "total -1\nend\n");
}

// The browser open on one thread and fnIsDoc called on another while it
// runs: with checks on (the asan and tsan presets) the export's start ends
// the probe naming the first state it would have taken over, instead of
// binding the browser's checks to itself and detaching them at its end;
// with NDEBUG the export answers and the browser closes as usual.
TEST(BoxlibExports, AnExportOnAnotherThreadWhileTheBrowserRunsIsCaught) {
  mfd::test::BoxDevicePeer peer(Office());
  ListOffice();
  setenv("BOX_SERVICE_PORT", std::to_string(peer.port()).c_str(), 1);
  const mfd::test::ProgramRun run =
      mfd::test::RunProgram(mfd::test::ProgramDir() / "boxlib_exports_probe", {"overlap", "0"});
  ASSERT_TRUE(run.ended) << run.errors;
  if (!mfd::win32::kThreadChecksOn) {
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.output, "isdoc 0\nbrowser 0\nend\n");
    return;
  }
  EXPECT_EQ(run.exit_code, 128 + SIGABRT) << run.output;
  EXPECT_THAT(run.errors,
              testing::HasSubstr("thread check failed: TheBrowserState() belongs to sequence"));
}

// No device anywhere: the discovery finds no server, the browser says it
// has no device and answers IDCANCEL.
TEST(BoxlibExports, TheBrowserWithoutADeviceAnswersCancel) {
  EXPECT_EQ(Probe({"browse", "0"}),
            "box " + Text(149) + "\nbox " + Text(222) + "\nbrowser 2\nend\n");
}

// Without QXLang.dll the connecting box shows the loader's error and no
// text, and the About box says the library is missing and keeps its
// template's caption.
TEST(BoxlibDialogs, WithAndWithoutTheLanguageLibrary) {
  mfd::win32::Library language("QXLang.dll");
  const std::string connecting = mfd::win32::LoadStringText(language.get(), 520).value_or("");
  const std::string caption = mfd::win32::LoadStringText(language.get(), 6).value_or("");
  ASSERT_FALSE(connecting.empty());
  ExpectLanguageOutputs(
      "boxes", {.with_library = "connecting [" + connecting + "]\nabout [" + caption + "]\nend\n",
                .without_library = "connecting []\nabout [About]\nbox Error: Error In Loading String\n"
                                   "box Error: Loading QXLang.dll is failed\nend\n"});
}

// The module object frees the chosen pages with their record copies (a
// leak or a double free fails under AddressSanitizer).
TEST(BoxlibModule, ExitFreesTheChosenPages) {
  BOX_PAGE_RECORD record{};
  SHLIB_PAGE_NODE* head = nullptr;
  for (DWORD page = 3; page > 0; --page) {
    record.number = page;
    SHLIB_PAGE_NODE* node = NewPageNode(0, 2, record);
    ASSERT_NE(node, nullptr);
    node->next = head;
    head = node;
  }
  ReplaceSelectedPages(head);
  EXPECT_EQ(TheSelection().page_total, 3);
  EXPECT_EQ(TheSelection().pages->page_record->number, 1u);
  EXPECT_EQ(TheSelection().pages->next->page, 2u);
  CSharedLibraryApp app;
  EXPECT_EQ(app.ExitInstance(), 0);
  EXPECT_EQ(TheSelection().pages, nullptr);
  EXPECT_EQ(app.ExitInstance(), 0);  // nothing left to free
}

}  // namespace exports_test

// The box-access library against the simulated device service on loopback.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/boxaccess/box_access.h"
#include "platform/boxaccess/tests/box_test_support.h"
#include "platform/dib/dib.h"
#include "platform/win32/sync.h"

namespace mfd::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kOffice = kOfficeAddress;
constexpr const char* kTwoZero = "127.0.0.2";

// Starts both devices for each test. The tests steer them through peer_ and make their calls on
// context_, which they use as an open connection to the office device.
class BoxAccessTest : public BoxConnectionTest {
 protected:
  BoxAccessTest() : BoxConnectionTest({{kOffice, "office"}, {kTwoZero, "twozero"}}) {}

  // The listed entry of `document` below `parent` of box 1.
  BOX_COLLECTION_ENTRY Listed(DWORD document, DWORD parent = 0) {
    DWORD count = 0;
    BOX_COLLECTION_ENTRY* entries = nullptr;
    GlobalBlock block(HvdBoxGetCollection(&context_, 1, "", parent, &count, &entries));
    EXPECT_TRUE(block) << GetLastError();
    for (DWORD i = 0; block && i < count; ++i) {
      // Folders are skipped, so one that shares the document's number is not taken for it. The
      // entry is returned by value because the block it lies in goes away with this function.
      if (entries[i].kind != 0 && entries[i].number == document) return entries[i];
    }
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded and
    // a zeroed entry goes back; the test carries on with it.
    ADD_FAILURE() << "document " << document << " not listed";
    return {};
  }

  // A failed call is recorded as a test failure, and the caller then works on with whatever the
  // record holds, zero at first.
  BOX_PAGE_RECORD Page(DWORD document, DWORD page, DWORD folder = 0) {
    BOX_PAGE_RECORD record{};
    EXPECT_EQ(HvdBoxGetPageProperty(&context_, 1, "", folder, document, page, &record), 0u);
    return record;
  }
};

// The code a pointer result leaves: 0 with a block (freed), else the last
// error.
template <typename Call>
DWORD PointerCode(Call call) {
  // A value that no call here should leave behind: it shows whether the call set the last error
  // itself.
  SetLastError(0xDEAD);
  GlobalBlock block(call());
  // A block with a last error other than 0 gives 0xBAD, so a success that forgets to clear the
  // error fails its row. The result is worked out before the block's destructor runs, so freeing
  // it cannot disturb the error.
  return block ? (GetLastError() == 0 ? 0 : 0xBAD) : GetLastError();
}

TEST_F(BoxAccessTest, EveryFunctionSucceedsAndFailsWithItsDocumentedCodes) {
  // Never opened, for the rows that expect an invalid handle.
  BOX_CONNECTION_CONTEXT closed = ContextFor(peer_, kOffice);
  BOX_CONNECTION_CONTEXT nobody = ContextFor(peer_, "127.0.0.9");  // nothing listens there
  BOX_CONNECTION_CONTEXT no_engine = ContextFor(peer_, kTwoZero);
  ASSERT_EQ(HvdBoxOpenConnection(&no_engine), 0u);
  BOX_CONNECTION_CONTEXT bad_address = ContextFor(peer_, "127.0.0.1/boxes?x=");
  BOX_PROPERTY box{};
  BOX_COLLECTION_ENTRY entry{};
  BOX_ENGINE_INFO engine{};
  BOX_PAGE_RECORD page = Page(2, 1);
  BOX_PAGE_RECORD colour_page = Page(2, 3);
  BOX_PAGE_RECORD missing_page = page;
  // A real page record pointed at a document the box does not have, so the fetch gets as far as
  // the device and fails there.
  missing_page.document = 99;
  DWORD count = 0;
  int page_count = 0;
  BOX_RECORD* boxes = nullptr;
  BOX_COLLECTION_ENTRY* entries = nullptr;
  BOX_PAGE_RECORD* pages = nullptr;
  DWORD bound = 4500;
  // The rows pass their own count with this array: 1 means page 1 only, 2 means both, and 0 tests
  // the refusal of an empty list.
  DWORD two_pages[] = {1, 2};
  // Another client holds document 2 during the whole table, which is what the rows expecting 32
  // rely on.
  ASSERT_TRUE(peer_.Control(kOffice, "lock", R"({"box": 1, "document": 2, "client": "other"})"));
  // Both entries are listed before any row runs, so that the calls with a check compare against a
  // state from before the table's own changes.
  BOX_COLLECTION_ENTRY letter = Listed(1);
  BOX_COLLECTION_ENTRY nested = Listed(13, 12);
  BOX_CONNECTION_CONTEXT* c = &context_;

  // The call is kept as a function and made in the loop below, so building the table does nothing
  // to the device.
  struct Row {
    const char* what;
    std::function<DWORD()> call;
    DWORD expected;
  };
  // The rows share one device and must stay in this order. Document 1 is locked, unlocked,
  // unlocked again to get 158, locked once more with the check, stripped of page 1 under that lock
  // and then deleted; the row after that expects it gone. A row moved or removed changes what the
  // later ones meet.
  const Row rows[] = {
      {"open", [&] { BOX_CONNECTION_CONTEXT fresh = ContextFor(peer_, kOffice); return HvdBoxOpenConnection(&fresh); }, 0},
      {"open, nothing listens", [&] { return HvdBoxOpenConnection(&nobody); }, ERROR_INTERNET_CANNOT_CONNECT},
      // An address that would change the request's URL.
      {"open, bad address", [&] { return HvdBoxOpenConnection(&bad_address); }, ERROR_INVALID_PARAMETER},
      {"open, no context", [&] { return HvdBoxOpenConnection(nullptr); }, ERROR_INVALID_PARAMETER},
      {"close, never opened", [&] { return HvdBoxCloseConnection(&closed); }, ERROR_INVALID_HANDLE},
      {"box list", [&] { return PointerCode([&] { return HvdBoxGetBoxList(c, &count, &boxes); }); }, 0},
      {"box list, no count", [&] { return PointerCode([&] { return HvdBoxGetBoxList(c, nullptr, &boxes); }); }, ERROR_INVALID_PARAMETER},
      {"box list, not open", [&] { return PointerCode([&] { return HvdBoxGetBoxList(&closed, &count, &boxes); }); }, ERROR_INVALID_HANDLE},
      {"box property", [&] { return HvdBoxGetBoxProperty(c, 2, "secret", &box); }, 0},
      // An ANSI (code page 1252) password of a box whose password the device keeps in UTF-8.
      {"box property, password beyond ASCII", [&] { return HvdBoxGetBoxProperty(c, 4, "Gr\xFC\xDF" "e", &box); }, 0},
      {"box property, wrong password", [&] { return HvdBoxGetBoxProperty(c, 2, "guess", &box); }, ERROR_BOX_WRONG_PASSWORD},
      {"box property, no such box", [&] { return HvdBoxGetBoxProperty(c, 9, "", &box); }, ERROR_FILE_NOT_FOUND},
      {"folder property", [&] { return HvdBoxGetFolderProperty(c, 1, "", 12, &entry); }, 0},
      {"folder property, no such folder", [&] { return HvdBoxGetFolderProperty(c, 1, "", 99, &entry); }, ERROR_FILE_NOT_FOUND},
      {"document property", [&] { return HvdBoxGetDocumentProperty(c, 1, "", 10, 11, &entry); }, 0},
      {"document property, wrong folder", [&] { return HvdBoxGetDocumentProperty(c, 1, "", 0, 11, &entry); }, ERROR_FILE_NOT_FOUND},
      {"collection", [&] { return PointerCode([&] { return HvdBoxGetCollection(c, 1, "", 10, &count, &entries); }); }, 0},
      {"collection, wrong password", [&] { return PointerCode([&] { return HvdBoxGetCollection(c, 2, "", 0, &count, &entries); }); }, ERROR_BOX_WRONG_PASSWORD},
      {"collection, no such folder", [&] { return PointerCode([&] { return HvdBoxGetCollection(c, 1, "", 77, &count, &entries); }); }, ERROR_FILE_NOT_FOUND},
      {"collection by time", [&] { return PointerCode([&] { return HvdBoxGetCollectionByTime(c, 1, "", 0, &count, &entries, &bound); }); }, 0},
      {"collection by time, no out", [&] { return PointerCode([&] { return HvdBoxGetCollectionByTime(c, 1, "", 0, &count, nullptr, &bound); }); }, ERROR_INVALID_PARAMETER},
      {"page list", [&] { BOOL ok = HvdBoxGetPagePropertyList(c, 1, "", 0, 2, &pages, &page_count); if (ok) GlobalFree(pages); return ok ? 0 : GetLastError(); }, 0},
      {"page list, document not ready", [&] { return HvdBoxGetPagePropertyList(c, 1, "", 0, 4, &pages, &page_count) ? 0 : GetLastError(); }, ERROR_ACCESS_DENIED},
      {"page property", [&] { BOX_PAGE_RECORD r; return HvdBoxGetPageProperty(c, 1, "", 0, 2, 10, &r); }, 0},
      {"page property, no such page", [&] { BOX_PAGE_RECORD r; return HvdBoxGetPageProperty(c, 1, "", 0, 2, 11, &r); }, ERROR_FILE_NOT_FOUND},
      {"thumbnail", [&] { return PointerCode([&] { return HvdBoxGetThumbnailBmp(c, &page); }); }, 0},
      {"thumbnail, no record", [&] { return PointerCode([&] { return HvdBoxGetThumbnailBmp(c, nullptr); }); }, ERROR_INVALID_PARAMETER},
      {"page bitmap", [&] { return PointerCode([&] { return HvdBoxGetPageBmp(c, &page, 0, nullptr, nullptr, nullptr); }); }, 0},
      {"page bitmap, page gone", [&] { return PointerCode([&] { return HvdBoxGetPageBmp(c, &missing_page, 0, nullptr, nullptr, nullptr); }); }, ERROR_FILE_NOT_FOUND},
      {"raw page", [&] { return PointerCode([&] { return HvdBoxGetPageRaw(c, &colour_page, nullptr, nullptr, nullptr); }); }, 0},
      // The device keeps 1-bit pages as bitmaps only.
      {"raw page of a 1-bit page", [&] { return PointerCode([&] { return HvdBoxGetPageRaw(c, &page, nullptr, nullptr, nullptr); }); }, ERROR_NOT_SUPPORTED},
      {"lock", [&] { return HvdBoxLockDocument(c, 1, "", 0, 1); }, 0},
      {"lock, held by another client", [&] { return HvdBoxLockDocument(c, 1, "", 0, 2); }, 32},
      {"unlock", [&] { return HvdBoxUnlockDocument(c, 1, "", 0, 1, 0); }, 0},
      {"unlock, not locked", [&] { return HvdBoxUnlockDocument(c, 1, "", 0, 1, 0); }, 158},
      {"lock with check", [&] { return HvdBoxLockDocumentWithPropCheck(c, 1, "", 0, &letter); }, 0},
      {"lock with check, no entry", [&] { return HvdBoxLockDocumentWithPropCheck(c, 1, "", 0, nullptr); }, ERROR_INVALID_PARAMETER},
      {"delete pages, lock held", [&] { return HvdBoxDeletePages(c, 1, "", 0, 1, 1, two_pages); }, 0},
      {"delete pages, no such page", [&] { return HvdBoxDeletePages(c, 1, "", 0, 1, 2, two_pages); }, ERROR_INVALID_PARAMETER},
      {"delete pages, locked by another", [&] { return HvdBoxDeletePages(c, 1, "", 0, 2, 1, two_pages); }, 32},
      {"delete pages, none", [&] { return HvdBoxDeletePages(c, 1, "", 0, 1, 0, two_pages); }, ERROR_INVALID_PARAMETER},
      {"delete document", [&] { return HvdBoxDeleteDocument(c, 1, "", 0, 1); }, 0},
      {"delete document, gone", [&] { return HvdBoxDeleteDocument(c, 1, "", 0, 1); }, ERROR_FILE_NOT_FOUND},
      {"delete with check", [&] { return HvdBoxDeleteDocumentWithPropCheck(c, 1, "", 12, &nested); }, 0},
      {"delete with check, locked by another", [&] { BOX_COLLECTION_ENTRY e = Listed(2); return HvdBoxDeleteDocumentWithPropCheck(c, 1, "", 0, &e); }, 32},
      {"engine information", [&] { return HvdBoxGetEngineInfo(c, 0, &engine); }, 0},
      {"engine information, none offered", [&] { return HvdBoxGetEngineInfo(&no_engine, 0, &engine); }, ERROR_BOX_NO_ENGINE_INFORMATION},
      {"engine information, no area", [&] { return HvdBoxGetEngineInfo(c, 0, nullptr); }, ERROR_INVALID_PARAMETER},
      {"close", [&] { BOX_CONNECTION_CONTEXT fresh = ContextFor(peer_, kOffice); HvdBoxOpenConnection(&fresh); return HvdBoxCloseConnection(&fresh); }, 0},
  };
  for (const Row& row : rows) {
    // Names the row in a failure message, since every row fails at the same line. EXPECT lets the
    // remaining rows run.
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.call(), row.expected);
  }
  // The record was filled by a row of the table. The later row for the device without engine
  // information was given the same record, so these lines also check that its failure left these
  // two fields alone.
  EXPECT_EQ(engine.device_time, 5000u);
  EXPECT_STREQ(engine.device_name, "Office device");
  HvdBoxCloseConnection(&no_engine);
}

TEST_F(BoxAccessTest, RecordsCarryTheDevicesFieldsAtTheirOffsets) {
  DWORD count = 0;
  BOX_RECORD* boxes = nullptr;
  GlobalBlock box_block(HvdBoxGetBoxList(&context_, &count, &boxes));
  ASSERT_TRUE(box_block);
  // The block is fixed, so the handle returned and the record pointer handed out are the same
  // address, and freeing one frees the other.
  EXPECT_EQ(box_block.get(), boxes);
  ASSERT_EQ(count, 5u);
  // The size is exact, with no spare bytes behind the last record.
  EXPECT_EQ(GlobalSize(box_block.get()), 5 * sizeof(BOX_RECORD));
  // The literal is split because a hex escape takes in every hex digit that follows, and the "be"
  // of the name would be read as part of it.
  EXPECT_STREQ(boxes[4].name, "\xDC" "berweisungen");  // in the ANSI code page
  EXPECT_STREQ(boxes[1].name, "Protected box");
  EXPECT_EQ(boxes[1].protection, 1u);
  EXPECT_EQ(boxes[0].protection, 0u);
  EXPECT_EQ(boxes[2].number, 0u);
  EXPECT_EQ(boxes[0].time.wYear, 2026);
  EXPECT_EQ(boxes[0].time.wDayOfWeek, 2);  // 1 December 2026 is a Tuesday

  BOX_COLLECTION_ENTRY* entries = nullptr;
  GlobalBlock many(HvdBoxGetCollection(&context_, 3, "", 0, &count, &entries));
  ASSERT_TRUE(many);
  // Documents 100 to 500, both included, make 401 entries, and the first and last are checked to
  // show that the list is whole and in order.
  ASSERT_EQ(count, 401u);
  EXPECT_EQ(entries[0].number, 100u);
  EXPECT_EQ(entries[400].number, 500u);
  EXPECT_STREQ(entries[400].name, "Fax 401");

  GlobalBlock empty(HvdBoxGetCollection(&context_, 0, "", 0, &count, &entries));
  ASSERT_TRUE(empty);  // box 0 holds nothing: an empty block, not a failure
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(GlobalSize(empty.get()), 0u);

  BOX_COLLECTION_ENTRY folder = {};
  ASSERT_EQ(HvdBoxGetFolderProperty(&context_, 1, "", 10, &folder), 0u);
  EXPECT_EQ(folder.kind, 0u);
  EXPECT_EQ(folder.documents, 1u);
  // Document 2 is the one with pages of several depths that the bitmap tests below use too.
  BOX_COLLECTION_ENTRY mixed = Listed(2);
  EXPECT_EQ(mixed.pages, 10u);
  EXPECT_EQ(mixed.colour_mode, 2u);
  EXPECT_EQ(mixed.attribute, 10u);
  EXPECT_EQ(mixed.ready, 1u);
  BOX_COLLECTION_ENTRY letter = Listed(1);
  EXPECT_EQ(letter.created.wHour, 10);
  EXPECT_EQ(letter.created.wSecond, 30);

  BOX_PAGE_RECORD* pages = nullptr;
  int page_count = 0;
  ASSERT_TRUE(HvdBoxGetPagePropertyList(&context_, 1, "", 0, 2, &pages, &page_count));
  // The list comes back through the out pointer and is the caller's to free, so it is given an
  // owner as soon as the call is known to have succeeded.
  GlobalBlock page_block(pages);
  ASSERT_EQ(page_count, 10);
  EXPECT_EQ(GlobalSize(pages), 10 * sizeof(BOX_PAGE_RECORD));
  EXPECT_EQ(pages[0].width, 37u);
  EXPECT_EQ(pages[0].height, 29u);
  // Resolutions are in tenths of a dot per inch: the bitmap of this same page is expected to have
  // 7874 pixels per metre, which is 200 dpi, for the 2000 here.
  EXPECT_EQ(pages[0].x_resolution, 2000u);
  EXPECT_EQ(pages[5].x_resolution, 3000u);
  EXPECT_EQ(pages[2].colour_mode, 2u);
  EXPECT_EQ(pages[2].colour_kind, kBoxColourKindColour);
  EXPECT_EQ(pages[3].colour_kind, kBoxColourKindGrey);
  EXPECT_EQ(pages[9].paper_size, 4u);

  BOX_PROPERTY box{};
  ASSERT_EQ(HvdBoxGetBoxProperty(&context_, 2, "secret", &box), 0u);
  EXPECT_STREQ(box.name, "Protected box");
  EXPECT_EQ(box.protection, 1u);
  EXPECT_EQ(box.count, 1u);
}

TEST_F(BoxAccessTest, EachOperationIsOneRequestToItsResource) {
  BOX_PAGE_RECORD* pages = nullptr;
  int count = 0;
  // The password is given here only; the image call further down passes just the record and still
  // has to reach the protected box.
  ASSERT_TRUE(HvdBoxGetPagePropertyList(&context_, 2, "secret", 0, 1, &pages, &count));
  GlobalBlock page_block(pages);
  GlobalBlock image(HvdBoxGetPageBmp(&context_, &pages[0], 0, nullptr, nullptr, nullptr));
  ASSERT_TRUE(image);
  ASSERT_EQ(HvdBoxLockDocument(&context_, 2, "secret", 0, 1), 0u);
  ASSERT_EQ(HvdBoxUnlockDocument(&context_, 2, "secret", 0, 1, 0), 0u);
  // The log is taken after the last call, so it holds the whole run, the opening included.
  auto log = nlohmann::json::parse(peer_.Log(kOffice));
  std::vector<std::string> requests;
  for (const auto& request : log["requests"]) {
    requests.push_back(request["method"].get<std::string>() + " " + request["path"].get<std::string>());
  }
  // The comparison is of the full list, so an extra request, such as a second look at the device
  // or a retry, fails the test just as a missing one does. The first line comes from opening the
  // connection. Lock and unlock are the same resource with different methods.
  EXPECT_EQ(requests, (std::vector<std::string>{
                          "GET /device",
                          "GET /boxes/2/documents/1/pages",
                          "GET /boxes/2/documents/1/pages/1/image",
                          "POST /boxes/2/documents/1/lock",
                          "DELETE /boxes/2/documents/1/lock",
                      }));
  // The page record carries its box's password to the page fetch; every
  // request names this connection's client, never another's.
  std::string client = log["requests"][1]["client"].get<std::string>();
  // The client name is taken from one request and must be 32 characters long; the loop then
  // compares all requests with it, the opening one included.
  EXPECT_EQ(client.size(), 32u);
  for (const auto& request : log["requests"]) EXPECT_EQ(request["client"], client);
}

TEST_F(BoxAccessTest, ABoxNumberedZeroTwiceIsListedAsTheDeviceHasIt) {
  BOX_CONNECTION_CONTEXT two_zero = ContextFor(peer_, kTwoZero);
  ASSERT_EQ(HvdBoxOpenConnection(&two_zero), 0u);
  DWORD count = 0;
  BOX_RECORD* boxes = nullptr;
  GlobalBlock block(HvdBoxGetBoxList(&two_zero, &count, &boxes));
  ASSERT_TRUE(block);
  // A block alone does not prove success to a caller that looks at the last error, so it must have
  // been cleared.
  EXPECT_EQ(GetLastError(), 0u);
  ASSERT_EQ(count, 3u);
  // Both boxes numbered 0 must be there in the device's order; a library that kept boxes by number
  // would lose one of them.
  EXPECT_EQ(boxes[0].number, 0u);
  EXPECT_EQ(boxes[1].number, 0u);
  EXPECT_STREQ(boxes[1].name, "Second");
  EXPECT_EQ(boxes[2].number, 5u);
  HvdBoxCloseConnection(&two_zero);
}

TEST_F(BoxAccessTest, ADocumentChangedSinceItWasListedIsRefusedWith20) {
  BOX_COLLECTION_ENTRY listed = Listed(1);
  // The document keeps its number and gets a new name and content, so the number alone cannot show
  // the change; only comparing it with the listed entry can.
  ASSERT_TRUE(peer_.Control(kOffice, "document",
                            R"({"box": 1, "document": {"number": 1, "name": "Letter, rescanned",
                                 "pages": [{"image": "pages/letter.pbm"}]}})"));
  // Both refusals must leave the document in place and unlocked, as it is listed and locked again
  // below.
  EXPECT_EQ(HvdBoxLockDocumentWithPropCheck(&context_, 1, "", 0, &listed), ERROR_BOX_DOCUMENT_CHANGED);
  EXPECT_EQ(HvdBoxDeleteDocumentWithPropCheck(&context_, 1, "", 0, &listed), ERROR_BOX_DOCUMENT_CHANGED);
  // Listed again, it may be locked, and a delete of pages under the lock
  // changes it for whoever listed it before.
  BOX_COLLECTION_ENTRY relisted = Listed(1);
  ASSERT_EQ(HvdBoxLockDocumentWithPropCheck(&context_, 1, "", 0, &relisted), 0u);
  // The last argument is 1 here, where the other tests pass 0. The listing taken before the unlock
  // is out of date after it, which the next check relies on.
  ASSERT_EQ(HvdBoxUnlockDocument(&context_, 1, "", 0, 1, 1), 0u);
  EXPECT_EQ(HvdBoxLockDocumentWithPropCheck(&context_, 1, "", 0, &relisted), ERROR_BOX_DOCUMENT_CHANGED);
}

TEST_F(BoxAccessTest, AListingByTimeHoldsOnlyWhatWasStoredSinceTheBound) {
  BOX_ENGINE_INFO before{};
  ASSERT_EQ(HvdBoxGetEngineInfo(&context_, 0, &before), 0u);
  // The clock is moved before the document is added, so its stored time lies after the bound and
  // that of the older documents before it.
  ASSERT_TRUE(peer_.Control(kOffice, "clock", R"({"advance": 60})"));
  ASSERT_TRUE(peer_.Control(kOffice, "document",
                            R"({"box": 1, "document": {"number": 50, "name": "New fax",
                                 "pages": [{"image": "pages/grey.pgm", "colour_mode": 1}]}})"));
  // One past the first reading T, so that something stored at T itself is left out, while the new
  // fax, stored from T + 60 on, is in.
  DWORD bound = before.device_time + 1;
  DWORD count = 0;
  BOX_COLLECTION_ENTRY* entries = nullptr;
  GlobalBlock block(HvdBoxGetCollectionByTime(&context_, 1, "", 0, &count, &entries, &bound));
  ASSERT_TRUE(block);
  std::vector<DWORD> documents;
  for (DWORD i = 0; i < count; ++i) {
    // Only documents are collected, so the result does not depend on whether a listing by time
    // names folders.
    if (entries[i].kind != 0) documents.push_back(entries[i].number);
  }
  EXPECT_EQ(documents, std::vector<DWORD>{50});
  // Without a bound the same call lists the whole level, which shows that the short list above
  // came from the bound and not from the box.
  GlobalBlock all(HvdBoxGetCollectionByTime(&context_, 1, "", 0, &count, &entries, nullptr));
  ASSERT_TRUE(all);
  EXPECT_EQ(count, 6u);  // folder 10 and documents 1, 2, 3, 4, 50
  BOX_ENGINE_INFO after{};
  ASSERT_EQ(HvdBoxGetEngineInfo(&context_, 0, &after), 0u);
  // An exact match, so the device's clock must move only when it is told to.
  EXPECT_EQ(after.device_time, before.device_time + 60);
}

TEST_F(BoxAccessTest, TwoThreadsFetchPagesOnOneContext) {
  BOX_PAGE_RECORD* pages = nullptr;
  int count = 0;
  ASSERT_TRUE(HvdBoxGetPagePropertyList(&context_, 1, "", 0, 2, &pages, &count));
  GlobalBlock page_block(pages);
  // Both threads count into these, so they are atomic.
  std::atomic<int> fetched{0};
  std::atomic<int> failed{0};
  // Run by both threads at once on one context and one shared array of records. Three rounds make
  // the two overlap for longer than a single pass would.
  auto fetch_all = [&] {
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < count; ++i) {
        // Pages of mode 0 and 1 are fetched as bitmaps and the others raw, so the two kinds of
        // fetch also run against each other. The last error belongs to the calling thread, which
        // lets each thread judge its own fetch.
        bool bitmap = pages[i].colour_mode <= 1;
        GlobalBlock image(bitmap ? HvdBoxGetPageBmp(&context_, &pages[i], 0, nullptr, nullptr, nullptr)
                                 : HvdBoxGetPageRaw(&context_, &pages[i], nullptr, nullptr, nullptr));
        (image && GetLastError() == 0 ? fetched : failed)++;
      }
    }
  };
  std::thread first(fetch_all), second(fetch_all);
  // Both threads must have ended before the counts are read and before the page block, which they
  // still read from, is freed.
  first.join();
  second.join();
  EXPECT_EQ(failed.load(), 0);
  // Two threads, three rounds and the document's ten pages make 60.
  EXPECT_EQ(fetched.load(), 2 * 3 * count);
}

TEST_F(BoxAccessTest, ACancelEndsASlowPageWithin100Milliseconds) {
  ASSERT_TRUE(peer_.Control(kOffice, "fault", R"({"operation": "image", "delay_ms": 400, "steps": 50})"));
  BOX_PAGE_RECORD page = Page(3, 1);
  // Both events reset themselves when a wait succeeds. For the progress event this means that each
  // successful wait below uses up one signal.
  win32::ScopedHandle cancel(CreateEvent(nullptr, FALSE, FALSE, nullptr));
  win32::ScopedHandle progress_event(CreateEvent(nullptr, FALSE, FALSE, nullptr));
  int progress_value = -1;
  std::atomic<bool> done{false};
  // Not null to begin with, so the null expected at the end must have come from the call.
  HGLOBAL result = reinterpret_cast<HGLOBAL>(1);
  DWORD code = 0;
  Clock::time_point returned;
  // The last error is kept per thread, so it is read on the thread that made the call. The time is
  // taken there as well, which keeps the wait for the join out of the measurement.
  std::thread fetch([&] {
    result = HvdBoxGetPageBmp(&context_, &page, 0, cancel.get(), progress_event.get(), &progress_value);
    code = GetLastError();
    returned = Clock::now();
    done = true;
  });
  // Two steps: the fetch is under way.
  for (int steps = 0; steps < 2;) {
    // The limit of 30 seconds only keeps a fetch that never reports progress from hanging the
    // test.
    ASSERT_EQ(WaitForSingleObject(progress_event.get(), 30000), WAIT_OBJECT_0);
    ++steps;
  }
  // Taken before the event is set, so the measured time covers the whole way from the cancel to
  // the return.
  Clock::time_point cancelled = Clock::now();
  SetEvent(cancel.get());
  fetch.join();
  // These values were written by the other thread and may be read only after the join.
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(code, ERROR_CANCELLED);
  EXPECT_LT(returned - cancelled, 100ms);
  EXPECT_GE(progress_value, 0);
  // Below 100, so the fetch was ended on its way and had not simply finished before the cancel.
  EXPECT_LT(progress_value, 100);
}

TEST_F(BoxAccessTest, AConnectionCutInAPageIsLostConnection) {
  // The count of 1 makes the fault apply to a single image request, which leaves the second fetch
  // to succeed on the same context.
  ASSERT_TRUE(peer_.Control(kOffice, "fault", R"({"operation": "image", "cut_after": 100, "count": 1})"));
  BOX_PAGE_RECORD page = Page(3, 1);
  // Cleared first, so the code checked below is the one this fetch left.
  SetLastError(0);
  GlobalBlock image(HvdBoxGetPageBmp(&context_, &page, 0, nullptr, nullptr, nullptr));
  EXPECT_FALSE(image);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_CONNECTION_RESET);
  // The next fetch is served whole.
  GlobalBlock again(HvdBoxGetPageBmp(&context_, &page, 0, nullptr, nullptr, nullptr));
  EXPECT_TRUE(again);
}

// The client ports the device saw the page images asked from.
std::vector<int> ImagePorts(BoxDevicePeer& peer) {
  std::vector<int> ports;
  const auto log = nlohmann::json::parse(peer.Log(kOffice));
  for (const auto& request : log["requests"]) {
    const std::string path = request["path"].get<std::string>();
    // One port for each image request, in the order of the log. Two requests from the same port
    // came over the same connection, and a new port means a new connection. Other requests are
    // left out, as they would shift the positions the tests compare.
    if (path.ends_with("/image")) ports.push_back(request["port"].get<int>());
  }
  return ports;
}

TEST_F(BoxAccessTest, PagesComeOnTheConnectionTheDeviceKeepsUntilItIsCut) {
  BOX_PAGE_RECORD page = Page(2, 1);
  for (int i = 0; i < 3; ++i) {
    GlobalBlock image(HvdBoxGetPageBmp(&context_, &page, 0, nullptr, nullptr, nullptr));
    ASSERT_TRUE(image) << GetLastError();
  }
  ASSERT_TRUE(peer_.Control(kOffice, "fault", R"({"operation": "image", "cut_after": 100, "count": 1})"));
  // The fourth image request. It must fail, but it still goes out on the connection the first
  // three used.
  GlobalBlock cut(HvdBoxGetPageBmp(&context_, &page, 0, nullptr, nullptr, nullptr));
  EXPECT_FALSE(cut);
  GlobalBlock after(HvdBoxGetPageBmp(&context_, &page, 0, nullptr, nullptr, nullptr));
  EXPECT_TRUE(after) << GetLastError();
  const std::vector<int> ports = ImagePorts(peer_);
  ASSERT_EQ(ports.size(), 5u);
  // Positions 1 to 3 are the second and third whole pages and the cut one; all share the first
  // page's port. Position 4 is the fetch after the cut and must have a port of its own.
  for (int i = 1; i < 4; ++i) EXPECT_EQ(ports[i], ports[0]) << i;
  EXPECT_NE(ports[4], ports[0]);
}

TEST(BoxAccessClosingDeviceTest, EachPageComesOnANewConnection) {
  // This test starts its own device because the closing behaviour is chosen by the second
  // argument, which the shared fixture does not pass.
  BoxDevicePeer peer({{kOffice, "office"}}, true);
  ASSERT_TRUE(peer.running());
  BOX_CONNECTION_CONTEXT context = ContextFor(peer, kOffice);
  ASSERT_EQ(HvdBoxOpenConnection(&context), 0u);
  BOX_PAGE_RECORD page{};
  ASSERT_EQ(HvdBoxGetPageProperty(&context, 1, "", 0, 2, 1, &page), 0u);
  for (int i = 0; i < 3; ++i) {
    GlobalBlock image(HvdBoxGetPageBmp(&context, &page, 0, nullptr, nullptr, nullptr));
    EXPECT_TRUE(image) << GetLastError();
  }
  HvdBoxCloseConnection(&context);
  const std::vector<int> ports = ImagePorts(peer);
  ASSERT_EQ(ports.size(), 3u);
  // Neighbours are compared and the first and third are not, since the system may hand out a port
  // again once it is free.
  EXPECT_NE(ports[0], ports[1]);
  EXPECT_NE(ports[1], ports[2]);
}

TEST_F(BoxAccessTest, ASilentDeviceTimesOut) {
  // context_ is already in use as an open connection, so the new limit has to take effect for
  // requests made after the opening.
  setenv("BOX_SERVICE_TIMEOUT_MS", "700", 1);
  ASSERT_TRUE(peer_.Control(kOffice, "fault", R"({"operation": "boxes", "silent": true})"));
  DWORD count = 0;
  BOX_RECORD* boxes = nullptr;
  Clock::time_point start = Clock::now();
  GlobalBlock block(HvdBoxGetBoxList(&context_, &count, &boxes));
  auto waited = Clock::now() - start;
  EXPECT_FALSE(block);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
  // The lower bound shows that the call really waited for the limit and did not fail for another
  // reason; the upper one is wide so that a busy machine does not fail the test.
  EXPECT_GE(waited, 700ms);
  EXPECT_LT(waited, 30s);
}

TEST_F(BoxAccessTest, ServiceFaultsComeBackAsTheirCodes) {
  ASSERT_TRUE(peer_.Control(kOffice, "fault", R"({"operation": "lock", "code": 1238, "count": 1})"));
  // The number the service sends comes back unchanged. The fault counts for one request, so the
  // same call then succeeds, which also shows that the failed one left no lock behind.
  EXPECT_EQ(HvdBoxLockDocument(&context_, 1, "", 0, 1), 1238u);
  EXPECT_EQ(HvdBoxLockDocument(&context_, 1, "", 0, 1), 0u);
  // The office device offers this information in the other tests; switched off, it must answer as
  // a device that never had any.
  ASSERT_TRUE(peer_.Control(kOffice, "engine", R"({"available": false})"));
  BOX_ENGINE_INFO engine{};
  EXPECT_EQ(HvdBoxGetEngineInfo(&context_, 0, &engine), ERROR_BOX_NO_ENGINE_INFORMATION);
}

// --- bitmaps

struct DibView {
  BITMAPINFOHEADER header;
  std::vector<std::uint32_t> palette;
  const std::uint8_t* bits;
  std::size_t size;
};

DibView ViewOf(HGLOBAL block) {
  // The handle of a fixed block is its address, so it is read without GlobalLock.
  auto* bytes = static_cast<const std::uint8_t*>(block);
  DibView view{};
  std::memcpy(&view.header, bytes, sizeof view.header);
  // The block's own size is the limit given to the parser, so a header that promises more than was
  // delivered is caught here. If parsing fails, the failure is recorded and `bits` stays null.
  auto parsed = dib::ParsePackedDib({bytes, GlobalSize(block)});
  EXPECT_TRUE(parsed.ok());
  if (parsed) {
    view.palette = parsed->format.palette;
    view.bits = parsed->bits.data();
  }
  view.size = GlobalSize(block);
  return view;
}

TEST_F(BoxAccessTest, OneBitPagesAreTheFixturesPixels) {
  BOX_PAGE_RECORD page = Page(2, 1);
  // Unlike the events of the cancel test this one is reset by hand, so a signal set during the
  // fetch is still there for the check after it.
  win32::ScopedHandle progress_event(CreateEvent(nullptr, TRUE, FALSE, nullptr));
  int progress = -1;
  GlobalBlock image(HvdBoxGetPageBmp(&context_, &page, 0, nullptr, progress_event.get(), &progress));
  ASSERT_TRUE(image);
  EXPECT_EQ(progress, 100);
  // A wait of 0 only asks for the state: the event must already be set when the call returns.
  EXPECT_EQ(WaitForSingleObject(progress_event.get(), 0), WAIT_OBJECT_0);
  DibView dib = ViewOf(image.get());
  EXPECT_EQ(dib.header.biSize, 40u);
  EXPECT_EQ(dib.header.biBitCount, 1);
  // Index 0 is black and index 1 white, the reverse of a PBM file, where a 1 bit is black.
  EXPECT_EQ(dib.palette, (std::vector<std::uint32_t>{0x000000, 0xFFFFFF}));
  EXPECT_EQ(dib.header.biXPelsPerMeter, 7874);  // 200 dpi
  PnmImage fixture = ReadPnm(BoxDevicePeer::FixtureFile("office/pages/letter.pbm"));
  ASSERT_EQ(dib.header.biWidth, fixture.width);
  ASSERT_EQ(dib.header.biHeight, fixture.height);
  // Bitmap rows are padded to 4 bytes: a width of 37 gives (37 + 31) / 32 = 2 words, so 8 bytes.
  std::size_t stride = ((fixture.width + 31) / 32) * 4;
  for (int y = 0; y < fixture.height; ++y) {
    // The bitmap is stored from the bottom up and the fixture from the top down, so for 29 rows
    // the fixture's row 0 is compared with the bitmap's row 28.
    const std::uint8_t* row = dib.bits + stride * (fixture.height - 1 - y);
    for (int x = 0; x < fixture.width; ++x) {
      // The leftmost pixel is the highest bit of a byte: pixel 9 is in byte 1 under the mask 0x40.
      bool black = fixture.rows[y * fixture.stride() + x / 8] & (0x80 >> (x % 8));
      // Inverted because of the palette checked above.
      bool dib_black = !(row[x / 8] & (0x80 >> (x % 8)));
      // ASSERT, so that a bitmap that is wrong throughout stops at its first pixel and does not
      // report each one.
      ASSERT_EQ(dib_black, black) << x << "," << y;
    }
  }
}

TEST_F(BoxAccessTest, BitmapsHaveTheDepthOfTheirPageAndShrinkToHalf) {
  struct Case {
    DWORD page;
    BOOLEAN shrink;
    int bits;
    std::size_t colours;
    LONG width, height, pels;
  };
  // An odd side is rounded up when halved, so 37 by 29 becomes 19 by 15. The pixels per metre are
  // halved as well, from 7874 to 3937, which keeps the page's size on paper.
  const Case cases[] = {
      {1, 0, 1, 2, 37, 29, 7874},
      {1, 1, 1, 2, 19, 15, 3937},
      {2, 0, 8, 256, 32, 24, 7874},
      {2, 1, 8, 256, 16, 12, 3937},
      {3, 0, 24, 0, 30, 20, 7874},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " shrink " << int(c.shrink));
    BOX_PAGE_RECORD page = Page(2, c.page);
    GlobalBlock image(HvdBoxGetPageBmp(&context_, &page, c.shrink, nullptr, nullptr, nullptr));
    ASSERT_TRUE(image);
    DibView dib = ViewOf(image.get());
    EXPECT_EQ(dib.header.biBitCount, c.bits);
    EXPECT_EQ(dib.palette.size(), c.colours);
    EXPECT_EQ(dib.header.biWidth, c.width);
    EXPECT_EQ(dib.header.biHeight, c.height);
    EXPECT_EQ(dib.header.biXPelsPerMeter, c.pels);
    std::size_t stride = ((c.width * c.bits + 31) / 32) * 4;
    // Header, four bytes for each palette colour and the padded rows, with nothing behind them.
    // For the 24-bit page a row is (30 * 24 + 31) / 32 * 4 = 92 bytes, so the block is 40 + 0 + 92
    // * 20 = 1880 bytes.
    EXPECT_EQ(dib.size, 40 + 4 * c.colours + stride * c.height);
  }
  // Shrunk, a 1-bit pixel is black when any of its four was.
  BOX_PAGE_RECORD page = Page(2, 1);
  GlobalBlock full(HvdBoxGetPageBmp(&context_, &page, 0, nullptr, nullptr, nullptr));
  GlobalBlock half(HvdBoxGetPageBmp(&context_, &page, 1, nullptr, nullptr, nullptr));
  ASSERT_TRUE(full && half);
  DibView f = ViewOf(full.get()), h = ViewOf(half.get());
  // Counts rows as they are stored, from the bottom, in both bitmaps. No flip is needed as long as
  // the two are read the same way.
  auto black = [](const DibView& d, int x, int y) {
    std::size_t stride = ((d.header.biWidth + 31) / 32) * 4;
    return !(d.bits[stride * y + x / 8] & (0x80 >> (x % 8)));
  };
  for (int y = 0; y < h.header.biHeight; ++y) {
    for (int x = 0; x < h.header.biWidth; ++x) {
      bool any = false;
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          // At an odd size the last column and row have no partner and are paired with themselves:
          // for x = 18 the columns are 36 and 37, and 37 is brought back to 36. As rows count from
          // the bottom, the one left alone is the top one.
          int fx = std::min<int>(2 * x + dx, f.header.biWidth - 1);
          int fy = std::min<int>(2 * y + dy, f.header.biHeight - 1);
          any |= black(f, fx, fy);
        }
      }
      ASSERT_EQ(black(h, x, y), any) << x << "," << y;
    }
  }
}

TEST_F(BoxAccessTest, ThumbnailsAndRawPages) {
  BOX_PAGE_RECORD large = Page(3, 1);
  GlobalBlock thumbnail(HvdBoxGetThumbnailBmp(&context_, &large));
  ASSERT_TRUE(thumbnail);
  DibView dib = ViewOf(thumbnail.get());
  EXPECT_EQ(dib.header.biBitCount, 1);
  // The page is fitted into 96 by 96; the exact size depends on its shape, so only the limit is
  // checked.
  EXPECT_LE(dib.header.biWidth, 96);
  EXPECT_LE(dib.header.biHeight, 96);

  struct Case {
    DWORD page;
    int components;
  };
  // Pages 3 and 5 hold three components and page 4, the grey one, holds a single one.
  for (Case c : {Case{3, 3}, Case{4, 1}, Case{5, 3}}) {
    SCOPED_TRACE(c.page);
    BOX_PAGE_RECORD page = Page(2, c.page);
    int progress = -1;
    // Set to a value that is not 0, so the check below shows that a successful fetch clears the
    // last error.
    SetLastError(0xDEAD);
    GlobalBlock raw(HvdBoxGetPageRaw(&context_, &page, nullptr, nullptr, &progress));
    ASSERT_TRUE(raw);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(progress, 100);
    std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "raw.jpg";
    {
      // The stream lives in a block of its own, so that the file is closed and fully written
      // before the tool reads it.
      std::ofstream out(file, std::ios::binary);
      out.write(static_cast<const char*>(raw.get()), static_cast<std::streamsize>(GlobalSize(raw.get())));
    }
    std::string header;
    // The block is judged by an independent decoder. The first two characters of its output tell
    // the kind of image: P6 is colour and P5 is grey, which gives the number of components without
    // parsing the JPEG here.
    ASSERT_EQ(RunTool("djpeg -pnm " + file.string() + " | head -c 2", &header), 0);
    EXPECT_EQ(header, c.components == 3 ? "P6" : "P5");
  }
}

}  // namespace
}  // namespace mfd::test

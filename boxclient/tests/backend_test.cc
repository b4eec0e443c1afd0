// The back end's wrappers against the simulated device service: outcomes,
// the checked deletes step by step, the page fetch rules and calls from two
// threads at once.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "boxclient/backend_data.h"
#include "tests/peers/boxdevice/box_device_peer.h"

namespace backend_test {

// Starts a simulated device, points a back end at it and compares three things: the wrapper's
// return value, the code left in the CSHLIBException and, for the deletes, the requests the device
// logged. The peer is declared before the back end, so it is destroyed after it. Setup calls come
// first, then injected faults, then the log length is noted, and only then does the call under
// test run; this keeps setup requests out of the checks. The shrink and writer argument rules are
// pure decisions and need no device.
constexpr const char* kOffice = "127.0.0.1";
constexpr const char* kTwoZero = "127.0.0.2";

// A back end connected to the device at `address` of `peer`.
testing::AssertionResult Connect(const mfd::test::BoxDevicePeer& peer, const char* address,
                                 CSHLIBBackEndData* back_end) {
  // The port travels through the process environment, so it must be set before OpenConnection. The
  // final 1 overwrites an earlier value; without it, a later peer would be looked for on the port
  // of the first one.
  setenv("BOX_SERVICE_PORT", std::to_string(peer.port()).c_str(), 1);
  CSHLIBException error;
  if (back_end->OpenConnection(address, &error) != 1) {
    return testing::AssertionFailure() << "open failed with " << error.GetCode();
  }
  return testing::AssertionSuccess();
}

// A back end connected to the office device of `peer` with document
// `document` of box 1 selected (0: none).
testing::AssertionResult OpenOffice(const mfd::test::BoxDevicePeer& peer, DWORD document,
                                    CSHLIBBackEndData* back_end) {
  if (!peer.running()) return testing::AssertionFailure() << "the device service did not start";
  testing::AssertionResult connected = Connect(peer, kOffice, back_end);
  // The selection is written only after a successful open. Wrappers that take no box argument,
  // such as GetPageProperty(1, &error), work on this selection.
  if (connected) back_end->selection() = BoxSelection{1, "", 0, document};
  return connected;
}

// The requests the device served as "METHOD path" lines.
std::vector<std::string> Requests(mfd::test::BoxDevicePeer& peer, const char* address) {
  // The whole log since the peer started comes back, in the order served. A test that cares about
  // one call notes the size before it and cuts off that many lines afterwards.
  std::vector<std::string> lines;
  const nlohmann::json log = nlohmann::json::parse(peer.Log(address));
  for (const auto& r : log["requests"]) {
    lines.push_back(r["method"].get<std::string>() + " " + r["path"].get<std::string>());
  }
  return lines;
}

// The "changed" argument of each unlock at `lock_path` that the device
// served after its first `skip` requests.
std::vector<std::string> UnlocksChanged(mfd::test::BoxDevicePeer& peer, const char* address,
                                        std::size_t skip, const std::string& lock_path) {
  std::vector<std::string> changed;
  const nlohmann::json log = nlohmann::json::parse(peer.Log(address));
  // The index runs over the raw log, which has one entry per line of Requests(), so a size taken
  // from Requests() can serve as `skip`.
  for (std::size_t i = skip; i < log["requests"].size(); ++i) {
    const nlohmann::json& r = log["requests"][i];
    if (r["method"] == "DELETE" && r["path"] == lock_path) {
      // An unlock without the argument is recorded as "none", which keeps it apart from an unlock
      // that was not sent at all, where the list gets no element.
      changed.push_back(r["query"].value("changed", "none"));
    }
  }
  return changed;
}

// Whole lines are compared, so "DELETE /boxes/1/documents/2" does not match a delete of that
// document's pages.
bool Served(const std::vector<std::string>& requests, const std::string& line) {
  for (const std::string& r : requests) {
    if (r == line) return true;
  }
  return false;
}

// The entry of document `number` at the top of the selected box.
BOX_COLLECTION_ENTRY ListedDocument(CSHLIBBackEndData* back_end, DWORD number) {
  CSHLIBException error;
  DWORD count = 0;
  back_end->GetCollection(0, &count, &error);
  for (DWORD i = 0; i < count; ++i) {
    const BOX_COLLECTION_ENTRY* entry =
        CSHLIBBackEndData::GetCollectionItem(back_end->current_collection(), count, i);
    // The folder check comes first so that a folder carrying the same number is not taken for the
    // document. The entry is returned by value, so the caller's copy does not depend on the back
    // end's current collection.
    if (!CSHLIBBackEndData::IsFolder(entry) && entry->number == number) return *entry;
  }
  // ASSERT macros cannot be used in a function that returns a value. The failure is recorded, and
  // the caller goes on with a zeroed entry.
  ADD_FAILURE() << "document " << number << " not listed";
  return {};
}

TEST(BackEndWrappers, RecordTheirOutcomes) {
  mfd::test::BoxDevicePeer peer({{kOffice, "office"}, {kTwoZero, "twozero"}});
  ASSERT_TRUE(peer.running());
  CSHLIBBackEndData back_end;
  ASSERT_TRUE(Connect(peer, kOffice, &back_end));
  CSHLIBBackEndData two_zero;
  ASSERT_TRUE(Connect(peer, kTwoZero, &two_zero));
  back_end.selection() = BoxSelection{1, "", 0, 2};
  // Another client's lock on document 3 is what makes the later lock row fail with 32, while
  // document 1 stays free for the lock and unlock rows.
  ASSERT_TRUE(peer.Control(kOffice, "lock", R"({"box": 1, "document": 3, "client": "other"})"));

  DWORD count = 0;
  BoxBlock<BOX_RECORD> boxes;
  BoxBlock<BOX_PAGE_RECORD> pages;
  struct Row {
    const char* what;
    // Wrappers signal success differently, some by 1, some by a non-null pointer, the page list by
    // its count of 10. The lambda reduces this to one bool.
    std::function<bool(CSHLIBException*)> call;  // true: the wrapper reported success
    DWORD code;
  };
  // The rows share the two back ends and run in order. The unlock of document 1 needs the lock
  // taken two rows earlier, and the overlong address comes last because it calls OpenConnection on
  // the back end the other rows use.
  const Row rows[] = {
      {"box list", [&](CSHLIBException* e) { return back_end.GetBoxList(&count, &boxes, e) != nullptr; }, 0},
      // Two boxes numbered 0: the list comes all the same.
      {"box list with two boxes 0", [&](CSHLIBException* e) { return two_zero.GetBoxList(&count, &boxes, e) != nullptr && count == 3; }, 1379},
      {"box property", [&](CSHLIBException* e) { return back_end.GetBoxProperty(2, "secret", e) == 1; }, 0},
      {"box property, wrong password", [&](CSHLIBException* e) { return back_end.GetBoxProperty(2, "guess", e) == 1; }, 1216},
      {"collection", [&](CSHLIBException* e) { return back_end.GetCollection(0, &count, e) != nullptr; }, 0},
      {"page list", [&](CSHLIBException* e) { return back_end.GetPagePropertyList(2, 0, 1, e, &pages) == 10; }, 0},
      {"page property", [&](CSHLIBException* e) { return back_end.GetPageProperty(3, e) != nullptr; }, 0},
      {"page property, no such page", [&](CSHLIBException* e) { return back_end.GetPageProperty(11, e) != nullptr; }, 2},
      {"thumbnail, no record", [&](CSHLIBException* e) { return back_end.GetThumbnailBmp(nullptr, e) != nullptr; }, 87},
      {"lock", [&](CSHLIBException* e) { return back_end.LockDocument(1, 0, e) == 1; }, 0},
      {"lock, held by another client", [&](CSHLIBException* e) { return back_end.LockDocument(3, 0, e) == 1; }, 32},
      {"unlock", [&](CSHLIBException* e) { return back_end.UnlockDocument(1, 0, 0, e) == 1; }, 0},
      {"engine information", [&](CSHLIBException* e) { return back_end.GetEngineInfo(e, 0) == 1; }, 0},
      {"engine information, none", [&](CSHLIBException* e) { return two_zero.GetEngineInfo(e, 0) == 1; }, 1630},
      // The context's field holds 255 characters and the terminator.
      {"open, address of 256 characters", [&](CSHLIBException* e) { return back_end.OpenConnection(std::string(256, '1').c_str(), e) == 1; }, 87},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CSHLIBException error;
    // The error object starts with a wrong code and file name. A wrapper that succeeded without
    // touching it would leave 0xBAD, so the checks below prove that success is recorded too.
    error.Set("poison", 1, 0xBAD);
    // 1379 is the one non-zero code here that accompanies a usable result.
    EXPECT_EQ(row.call(&error), row.code == 0 || row.code == 1379);
    EXPECT_EQ(error.GetCode(), row.code);
    EXPECT_EQ(error.file(), "SHLIBBackEndData");
  }
  // Page 3 was read successfully and page 11 was then refused; the refusal must leave the earlier
  // record in the back end's field.
  EXPECT_EQ(back_end.page_property().number, 3u);
}

TEST(BackEndWrappers, DocumentZeroAsksTheDeviceNothing) {
  mfd::test::BoxDevicePeer peer{{{kOffice, "office"}}};
  ASSERT_TRUE(peer.running());
  CSHLIBBackEndData back_end;
  ASSERT_TRUE(Connect(peer, kOffice, &back_end));
  // Counted after connecting, so requests made by the open itself do not matter.
  const std::size_t before = Requests(peer, kOffice).size();
  CSHLIBException error;
  BoxBlock<BOX_PAGE_RECORD> pages;
  EXPECT_EQ(back_end.GetPagePropertyList(0, 0, 1, &error, &pages), 0);
  EXPECT_EQ(error.GetCode(), 87u);
  EXPECT_EQ(Requests(peer, kOffice).size(), before);
}

TEST(BackEndWrappers, CheckedPageDeleteStepByStep) {
  struct Row {
    const char* what;
    std::vector<const char*> faults;
    int lock_held;
    int result;
    DWORD code;
    bool locked, deleted;  // requests the device served
    std::vector<std::string> unlocks;  // the changed argument of each unlock served
  };
  // The changed argument tells the device whether the delete went through, not whether the whole
  // call succeeds. In the last row the delete is accepted, so the unlock carries "1", yet its
  // refusal makes the call return 0 with code 158.
  const Row rows[] = {
      {"all succeed: unlocked as changed", {}, 0, 1, 0, true, true, {"1"}},
      {"lock held by the caller", {}, 1, 1, 0, false, true, {"1"}},
      {"lock refused: no delete, no unlock", {R"({"operation": "lock", "code": 32, "count": 1})"}, 0, 0, 32, true, false, {}},
      {"delete refused: unlocked unchanged, the delete's code", {R"({"operation": "delete", "code": 5, "count": 1})"}, 0, 0, 5, true, true, {"0"}},
      {"delete and unlock refused: the unlock's code",
       {R"({"operation": "delete", "code": 5, "count": 1})", R"({"operation": "unlock", "code": 158, "count": 1})"}, 0, 0, 158, true, true, {"0"}},
      {"unlock refused after the delete", {R"({"operation": "unlock", "code": 158, "count": 1})"}, 0, 0, 158, true, true, {"1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new device for each row, since a deleted page, a remaining lock or an unused fault would
    // otherwise carry over into the next one.
    mfd::test::BoxDevicePeer peer{{{kOffice, "office"}}};
    CSHLIBBackEndData back_end;
    ASSERT_TRUE(OpenOffice(peer, 2, &back_end));
    const BOX_COLLECTION_ENTRY entry = ListedDocument(&back_end, 2);
    // This lock is taken before the log length is noted. The row therefore expects no lock request
    // from the delete, but still expects the delete to unlock at its end.
    if (row.lock_held != 0) {
      CSHLIBException locking;
      ASSERT_EQ(back_end.LockDocumentChecked(0, &locking, &entry), 1);
    }
    // Faults go in after the setup. With a count of 1, a lock fault set earlier could be used up
    // by a setup request instead of the call under test.
    for (const char* fault : row.faults) ASSERT_TRUE(peer.Control(kOffice, "fault", fault));
    const std::size_t before = Requests(peer, kOffice).size();
    const DWORD pages[] = {4};
    CSHLIBException error;
    EXPECT_EQ(back_end.DeletePagesChecked(1, pages, &error, &entry, row.lock_held), row.result);
    EXPECT_EQ(error.GetCode(), row.code);
    std::vector<std::string> served = Requests(peer, kOffice);
    served.erase(served.begin(), served.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(Served(served, "POST /boxes/1/documents/2/lock"), row.locked);
    EXPECT_EQ(Served(served, "DELETE /boxes/1/documents/2/pages"), row.deleted);
    EXPECT_EQ(UnlocksChanged(peer, kOffice, before, "/boxes/1/documents/2/lock"), row.unlocks);
  }
}

TEST(BackEndWrappers, CheckedDocumentDeleteUnlocksFirstWhenLocked) {
  struct Row {
    const char* what;
    const char* fault;
    int locked;
    int result;
    DWORD code;
    bool deleted;
  };
  // The order is the reverse of the page delete: the caller's lock is released before the delete,
  // so a refused unlock stops the call with the document still there.
  const Row rows[] = {
      {"not locked", nullptr, 0, 1, 0, true},
      {"locked: unlock, then delete", nullptr, 1, 1, 0, true},
      {"unlock refused: nothing deleted", R"({"operation": "unlock", "code": 158, "count": 1})", 1, 0, 158, false},
      {"delete refused", R"({"operation": "delete", "code": 32, "count": 1})", 0, 0, 32, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    mfd::test::BoxDevicePeer peer{{{kOffice, "office"}}};
    CSHLIBBackEndData back_end;
    ASSERT_TRUE(OpenOffice(peer, 0, &back_end));
    const BOX_COLLECTION_ENTRY entry = ListedDocument(&back_end, 1);
    CSHLIBException error;
    if (row.locked) {
      ASSERT_EQ(back_end.LockDocument(1, 0, &error), 1);
    }
    if (row.fault != nullptr) {
      ASSERT_TRUE(peer.Control(kOffice, "fault", row.fault));
    }
    const std::size_t before = Requests(peer, kOffice).size();
    EXPECT_EQ(back_end.DeleteDocumentChecked(&error, &entry, row.locked), row.result);
    EXPECT_EQ(error.GetCode(), row.code);
    std::vector<std::string> served = Requests(peer, kOffice);
    served.erase(served.begin(), served.begin() + static_cast<std::ptrdiff_t>(before));
    // The unlock carries "0" because nothing has been deleted at that point. It is expected in the
    // refused row too, as the device logs a request it turns down.
    EXPECT_EQ(UnlocksChanged(peer, kOffice, before, "/boxes/1/documents/1/lock"),
              row.locked != 0 ? std::vector<std::string>{"0"} : std::vector<std::string>{});
    EXPECT_EQ(Served(served, "DELETE /boxes/1/documents/1"), row.deleted);
  }
}

TEST(PageFetchRules, ShrinkRule) {
  struct Row {
    DWORD colour_mode;
    int override_value;
    bool shrink_to_half;
    bool shrinks;
  };
  // Only colour modes 0 and 1 can shrink. For them an override of -1 leaves the choice to
  // shrink_to_half, 100 forces shrinking and other values prevent it. So {1, 100, false} shrinks,
  // while {2, 100, true} does not, as the mode is ruled out whatever the settings say.
  const Row rows[] = {
      {0, -1, true, true},     {1, -1, true, true},    {0, -1, false, false},
      {1, -100, true, false},  // the save-as dialog said no
      {1, 100, false, true},   // the save-as dialog said yes
      {0, 5, true, false},     // any other override: no
      {2, 100, true, false},   {2, -1, true, false},   {3, 100, true, false},
      {10, 100, true, false},
  };
  CSHLIBBackEndData back_end;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.colour_mode << " " << row.override_value << " "
                                    << row.shrink_to_half);
    // Both settings are written for every row because the rows share one back end.
    back_end.set_shrink_override(row.override_value);
    back_end.set_shrink_to_half(row.shrink_to_half);
    EXPECT_EQ(back_end.ShouldShrink(row.colour_mode), row.shrinks);
  }
}

TEST(PageFetchRules, WriterArguments) {
  const struct {
    int compression;
    // 3 and -1 lie outside the values with a quality of their own and get 50, the same as 0.
    DWORD quality;
  } qualities[] = {{0, 50}, {1, 100}, {2, 15}, {3, 50}, {-1, 50}};
  for (const auto& q : qualities) EXPECT_EQ(CSHLIBBackEndData::QualityOf(q.compression), q.quality);
  BOX_PAGE_RECORD page{};
  // The record's kind stays 3 throughout. Modes 0 and 1 override it with 99, and the other modes
  // pass it on unchanged.
  page.colour_kind = 3;
  for (DWORD mode : {0u, 1u}) {
    page.colour_mode = mode;
    EXPECT_EQ(CSHLIBBackEndData::ColourKindOf(page), 99u);
  }
  for (DWORD mode : {2u, 3u, 10u}) {
    page.colour_mode = mode;
    EXPECT_EQ(CSHLIBBackEndData::ColourKindOf(page), 3u);
  }
}

// A page of 2000 tenths is written at 200 dpi: the TIFF says so.
TEST(PageFetchRules, ResolutionInTenthsWritesDotsPerInch) {
  mfd::test::BoxDevicePeer peer{{{kOffice, "office"}}};
  CSHLIBBackEndData back_end;
  ASSERT_TRUE(OpenOffice(peer, 2, &back_end));
  CSHLIBException error;
  BOX_PAGE_RECORD* page = back_end.GetPageProperty(1, &error);
  ASSERT_NE(page, nullptr);
  // Guards the premise of the test: 2000 tenths divided by 10 gives the 200 looked for in the
  // output.
  ASSERT_EQ(page->x_resolution, 2000u);
  HGLOBAL image = back_end.GetPageBmp(page, nullptr, nullptr, nullptr, &error);
  ASSERT_NE(image, nullptr) << error.GetCode();
  const std::string path = testing::TempDir() + "/dpi.tif";
  BOX_WRITER_STATE state{};
  ASSERT_EQ(back_end.CreateTiffFile(path.c_str(), 1, &error, &state), 1);
  ASSERT_EQ(back_end.AddPageToTiff(image, page, 0, 0, 0, &error, &state), 1) << error.GetCode();
  // The closing call brings no image and no record, just the 1 ahead of the error argument. The
  // same `state` has to go through the create call and both add calls.
  ASSERT_EQ(back_end.AddPageToTiff(nullptr, nullptr, 0, 0, 1, &error, &state), 1) << error.GetCode();
  // The block from GetPageBmp belongs to the caller, and adding it to the file does not release
  // it.
  GlobalFree(image);
  // Error output is merged in, so if tiffinfo cannot run or read the file, its message appears in
  // the failed expectation.
  std::string command = "tiffinfo " + path + " 2>&1";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
  }
  EXPECT_NE(output.find("Resolution: 200, 200 pixels/inch"), std::string::npos) << output;
}

// Page workers and a listing thread at once each get their own results.
TEST(BackEndThreads, FetchingAndListingAtOnceKeepTheirOwnResults) {
  mfd::test::BoxDevicePeer peer{{{kOffice, "office"}}};
  CSHLIBBackEndData back_end;
  ASSERT_TRUE(OpenOffice(peer, 2, &back_end));
  // The workers pass their selection explicitly instead of relying on the one stored in the back
  // end, which all threads share.
  const BoxSelection mixed{1, "", 0, 2};
  const BoxSelection nested{1, "", 12, 0};
  constexpr int kRounds = 15;
  std::vector<std::string> failures;
  std::mutex failures_lock;
  auto fail = [&](std::string what) {
    std::lock_guard<std::mutex> hold(failures_lock);
    failures.push_back(std::move(what));
  };
  auto fetch_pages = [&](DWORD first) {
    for (int round = 0; round < kRounds; ++round) {
      // The workers start at 1 and 4, so they ask for pages 1 to 3 and 4 to 6, while the main
      // thread asks for page 10. No number is shared, so a record that ended up with the wrong
      // thread shows by its number.
      const DWORD number = first + static_cast<DWORD>(round % 3);
      CSHLIBException error;
      BOX_PAGE_RECORD page{};
      if (back_end.GetPageProperty(mixed, number, &error, &page) == nullptr || page.number != number) {
        fail("page " + std::to_string(number));
        // Without a valid record there is nothing to fetch a bitmap for.
        continue;
      }
      HGLOBAL image = back_end.GetPageBmp(&page, nullptr, nullptr, nullptr, &error);
      if (image == nullptr || error.GetCode() != 0) fail("bitmap of page " + std::to_string(number));
      // Freed even when an error code came with it, so a failing round does not leak the block.
      if (image != nullptr) GlobalFree(image);
    }
  };
  auto list = [&] {
    for (int round = 0; round < kRounds; ++round) {
      CSHLIBException error;
      CollectionList top, below;
      back_end.GetCollectionByTime(mixed, 0, nullptr, &error, &top);
      back_end.GetCollectionByTime(nested, 12, nullptr, &error, &below);
      // The two listings differ in length on this device, so equal counts mean that one thread's
      // result replaced another.
      if (top.count == below.count || top.entries == nullptr || below.entries == nullptr) {
        fail("collections mixed up");
      }
    }
  };
  // The lambdas capture locals by reference, so the threads must be joined before this scope ends.
  std::thread first(fetch_pages, 1), second(fetch_pages, 4), third(list);
  // The browser's thread meanwhile fills its own fields.
  for (int round = 0; round < kRounds; ++round) {
    CSHLIBException error;
    // This form without a record argument fills the back end's own field, so only this one thread
    // uses it here.
    BOX_PAGE_RECORD* property = back_end.GetPageProperty(10, &error);
    if (property == nullptr || property->number != 10) fail("browser's page property");
  }
  // All three joins precede the check, which is why `failures` can be read below without its
  // mutex.
  first.join();
  second.join();
  third.join();
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(failures.empty()) << failures.front();
}

}  // namespace backend_test

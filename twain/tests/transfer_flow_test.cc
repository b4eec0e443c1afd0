// The transfers on the real box client against the simulated device, run
// by boxscan_transfer_probe (the choice set as the browser's transfer
// leaves it): pixels compared with the fixture pages, the end of the
// transfers with and without the delete, a lost connection, Cancel and a
// close in state 6, each checked in the device's request log; and the
// same through the browser as a TWAIN application meets it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/base/sanitizers.h"
#include "platform/ui/automation.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/assert_ok.h"
#include "tests/support/message_boxes.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"
#include "twain/tests/twain_fixture.h"

namespace transfer_flow_test {

constexpr const char* kOffice = "127.0.0.1";
namespace automation = mfd::ui::automation;
// The browser's names for the office device, its box 1 and a page row.
constexpr const char* kDeviceItem = "Office";
constexpr const char* kBoxItem = "001 Open box";
constexpr const char* kThirdPageRow = "Page 3";
// Rows of the office box's top level and pages of its "Mixed" document.
constexpr std::size_t kBoxRows = 5;
constexpr std::size_t kMixedPages = 10;

// The pixel data of a binary PNM file after its header and comments.
struct Pnm {
  std::vector<std::string> header;
  std::string pixels;
};

Pnm ReadPnm(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Pnm pnm;
  std::size_t at = 0;
  const std::size_t fields = data.rfind("P4", 0) == 0 ? 3 : 4;
  while (pnm.header.size() < fields && at < data.size()) {
    if (std::isspace(static_cast<unsigned char>(data[at]))) {
      ++at;
    } else if (data[at] == '#') {
      at = data.find('\n', at);
    } else {
      const std::size_t end = data.find_first_of(" \t\r\n", at);
      pnm.header.push_back(data.substr(at, end - at));
      at = end;
    }
  }
  if (at < data.size()) pnm.pixels = data.substr(at + 1);
  return pnm;
}

// One request of the device's log: "METHOD path[ changed=C][ numbers=N]".
std::vector<std::string> Requests(const std::string& log) {
  std::vector<std::string> requests;
  const auto json = nlohmann::json::parse(log, nullptr, false);
  if (json.is_discarded()) return requests;
  for (const auto& request : json["requests"]) {
    std::string line =
        request["method"].get<std::string>() + " " + request["path"].get<std::string>();
    for (const char* field : {"changed", "numbers"}) {
      if (request["query"].contains(field)) {
        line += std::string(" ") + field + "=" + request["query"][field].get<std::string>();
      }
    }
    requests.push_back(line);
  }
  return requests;
}

// The requests from the first lock on (the probe's choice made).
std::vector<std::string> AfterLock(const std::vector<std::string>& requests) {
  auto lock = std::find_if(requests.begin(), requests.end(),
                           [](const std::string& r) { return r.rfind("POST", 0) == 0; });
  return {lock == requests.end() ? lock : lock + 1, requests.end()};
}

class TransferFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer_.running());
    setenv("BOX_SERVICE_PORT", std::to_string(peer_.port()).c_str(), 1);
    pages_ = mfd::test::SandboxDir() / "pages";
    std::filesystem::create_directories(pages_);
  }

  // The probe's output lines; the run must end by itself with code 0
  // (under AddressSanitizer that includes its leak check).
  std::string Probe(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin() + 2, pages_.string());
    const mfd::test::ProgramRun run =
        mfd::test::RunProgram(mfd::test::ProgramDir() / "boxscan_transfer_probe", arguments);
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    return run.output;
  }

  std::vector<std::string> DeviceRequests() { return AfterLock(Requests(peer_.Log(kOffice))); }

  mfd::test::BoxDevicePeer peer_{
      std::vector<mfd::test::BoxDevicePeer::Device>{{kOffice, "office"}}};
  std::filesystem::path pages_;
};

// Document 2's pages 1-3 are the fixture's 1-bit, 8-bit grey and 24-bit
// colour images. Native and memory transfers give them back pixel for
// pixel: the memory rows top first with red and blue exchanged, the grey
// rows as they are, the 1-bit page with a two-entry colour table natively
// and with 0 for black in memory.
TEST_F(TransferFlow, PagesArriveAsTheDeviceHoldsThem) {
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    const char* fixture;
  } rows[] = {
      {"1 bit, native", {"2", "1"}, "office/pages/letter.pbm"},
      {"8-bit grey, native", {"2", "2"}, "office/pages/grey.pgm"},
      {"24 bits, native", {"2", "3"}, "office/pages/colour.ppm"},
      // The page's colour 0 is white; rows come with 0 for black.
      {"1 bit, memory", {"2", "1", "--memory", "100"}, "office/pages/letter.pbm"},
      {"1 bit, source's buffers",
       {"2", "1", "--memory", "100", "--source-buffers"},
       "office/pages/letter.pbm"},
      {"8-bit grey, memory", {"2", "2", "--memory", "100"}, "office/pages/grey.pgm"},
      // Buffers of three rows and a bit: several buffers, the last short.
      {"24 bits, memory", {"2", "3", "--memory", "300"}, "office/pages/colour.ppm"},
      // The source's own buffer, freed with the page (the leak check of
      // the sanitizer build sees it).
      {"24 bits, source's buffers",
       {"2", "3", "--memory", "300", "--source-buffers"},
       "office/pages/colour.ppm"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(pages_ / "page1.pnm");
    const std::string output = Probe(row.arguments);
    EXPECT_NE(output.find("xfer 6\npage 1\npending 0\n"), std::string::npos) << output;
    const Pnm got = ReadPnm(pages_ / "page1.pnm");
    const Pnm expected = ReadPnm(mfd::test::BoxDevicePeer::FixtureFile(row.fixture));
    EXPECT_EQ(got.header, expected.header);
    EXPECT_TRUE(got.pixels == expected.pixels) << "pixels differ";
  }
}

TEST_F(TransferFlow, BufferSmallerThanARowIsRefused) {
  // Page 3 is 30 pixels of 24 bits: rows of 92 bytes.
  const std::string output = Probe({"2", "3", "--memory", "91"});
  EXPECT_NE(output.find("xfer 1 condition 10\n"), std::string::npos) << output;
}

// Two of five chosen pages go before CAP_XFERCOUNT ends the transfers; the
// user's delete would remove pages never delivered, so nothing is deleted
// and the document is unlocked unchanged.
TEST_F(TransferFlow, TransferCountEndsEarlyAndNothingIsDeleted) {
  const std::string output = Probe({"2", "1,2,3,4,5", "--count", "2", "--delete"});
  EXPECT_NE(output.find("page 1\npending 1\n"), std::string::npos) << output;
  EXPECT_NE(output.find("page 2\npending 0\nevent 4 258\nend\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("page 3"), std::string::npos);
  const std::vector<std::string> expected = {"GET /boxes/1/documents/2/pages/1/image",
                                             "GET /boxes/1/documents/2/pages/2/image",
                                             "DELETE /boxes/1/documents/2/lock changed=0"};
  EXPECT_EQ(DeviceRequests(), expected);
}

TEST_F(TransferFlow, WholeDocumentIsUnlockedThenDeletedOnce) {
  const std::string output = Probe({"1", "whole", "--delete"});
  EXPECT_NE(output.find("page 1\npending 0\nevent 4 258\nend\n"), std::string::npos) << output;
  const std::vector<std::string> expected = {"GET /boxes/1/documents/1/pages/1/image",
                                             "DELETE /boxes/1/documents/1/lock changed=0",
                                             "DELETE /boxes/1/documents/1"};
  EXPECT_EQ(DeviceRequests(), expected);
}

TEST_F(TransferFlow, ChosenPagesAreDeletedThenUnlockedChanged) {
  const std::string output = Probe({"2", "1,2", "--delete"});
  EXPECT_NE(output.find("page 2\npending 0\n"), std::string::npos) << output;
  const std::vector<std::string> expected = {"GET /boxes/1/documents/2/pages/1/image",
                                             "GET /boxes/1/documents/2/pages/2/image",
                                             "DELETE /boxes/1/documents/2/pages numbers=2,1",
                                             "DELETE /boxes/1/documents/2/lock changed=1"};
  EXPECT_EQ(DeviceRequests(), expected);
}

// The connection breaks in the middle of the page: the user is told (text
// 334), and the transfers end without another call to the device.
TEST_F(TransferFlow, ALostConnectionEndsTheTransfers) {
  ASSERT_TRUE(peer_.Control(kOffice, "fault", R"({"operation": "image", "cut_after": 100})"));
  auto answered = std::async(std::launch::async, [] {
    return mfd::test::AnswerBox(twain_fixture::Text(355).c_str(), IDOK);
  });
  const std::string output = Probe({"2", "3,4"});
  EXPECT_TRUE(answered.get()) << "no message box";
  // The close request of a failed enabling goes through the manager.
  EXPECT_EQ(output, "begin 0\nevent 5 0\nend\n");
  const std::vector<std::string> expected = {"GET /boxes/1/documents/2/pages/3/image"};
  EXPECT_EQ(DeviceRequests(), expected);
}

// Cancel clicked while the page is on its way: the fetch stops, no
// failure is reported, the document is unlocked and a close requested.
TEST_F(TransferFlow, CancelDuringTheFetchStopsIt) {
  ASSERT_TRUE(
      peer_.Control(kOffice, "fault", R"({"operation": "image", "delay_ms": 20000, "steps": 1})"));
  const auto start = std::chrono::steady_clock::now();
  const std::string output = Probe({"2", "3,4", "--cancel-in-fetch"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15))
      << "the fetch was waited out";
  EXPECT_EQ(output, "begin 0\nevent 4 258\nend\n");
  const std::vector<std::string> requests = DeviceRequests();
  EXPECT_EQ(
      std::count(requests.begin(), requests.end(), "DELETE /boxes/1/documents/2/lock changed=0"),
      1);
  // The cut-off image request is logged only if the device finished it.
  EXPECT_LE(
      std::count_if(requests.begin(), requests.end(),
                    [](const std::string& r) { return r.find("/image") != std::string::npos; }),
      1);
}

// Escape in the progress window while a page waits for the application:
// the transfer answers TWRC_CANCEL and a close is requested.
TEST_F(TransferFlow, EscapeWhenReadyCancels) {
  const std::string output = Probe({"2", "1,2", "--cancel-when-ready"});
  EXPECT_NE(output.find("event 4 258\nxfer 3\npending 0\n"), std::string::npos) << output;
  const std::vector<std::string> requests = DeviceRequests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back(), "DELETE /boxes/1/documents/2/lock changed=0");
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "GET /boxes/1/documents/2/pages/2/image"),
            0);
}

TEST_F(TransferFlow, ClosingInStateSixUnlocksAndCloses) {
  const std::string output = Probe({"2", "1,2", "--close"});
  EXPECT_NE(output.find("close 0\n"), std::string::npos) << output;
  const std::vector<std::string> expected = {"GET /boxes/1/documents/2/pages/1/image",
                                             "DELETE /boxes/1/documents/2/lock changed=0"};
  EXPECT_EQ(DeviceRequests(), expected);
}


// The whole round as a TWAIN application meets it: twainhost's host enables
// boxscan through the manager, the browser shows the office device and a
// user chooses there and answers the transfer question; the pages arrive
// and the device sees what the answer asked for, in order.
class BrowserTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer_.running());
    twain_fixture::ListOffice(peer_);
    options_.folder = mfd::test::SandboxDir() / "browser_pages";
    std::filesystem::create_directories(options_.folder);
  }

  // The host's enabling and transfers while `choose` works the browser.
  mfd::test::TransferRun Run(const std::function<void(HWND)>& choose) {
    mfd::test::TwainHost host;
    EXPECT_EQ(host.OpenSource(twain_fixture::SourcePath()), TWRC_SUCCESS);
    mfd::test::TransferRun run = mfd::ui::test::RunUi<mfd::test::TransferRun>(
        [&] { return host.EnableAndTransfer(options_); },
        [&] {
          auto browser = automation::WaitForDialog(mfd::boxlib::kBrowserTemplate,
                                                   std::chrono::seconds(30));
          ASSERT_OK(browser);
          choose(*browser);
          // A choice that failed leaves the browser to be closed.
          if (HasFailure()) (void)automation::Close(*browser);
        },
        std::chrono::seconds(90));
    TW_USERINTERFACE ui{};
    EXPECT_EQ(host.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(host.CloseSource(), TWRC_SUCCESS);
    return run;
  }

  // A row to choose and how many rows its level shows once loaded.
  struct Row {
    std::string name;
    std::size_t level_rows;
  };

  // The row's index once its whole level is in the list: a row chosen while
  // the loader still adds rows loses its commands at the next row.
  static int RowOf(HWND browser, const Row& wanted) {
    int row = -1;
    mfd::test::WaitUntil(
        [&] {
          auto rows = automation::GetItems(browser, mfd::boxlib::kIdContentList);
          if (!rows.ok() || rows->size() != wanted.level_rows) return false;
          auto found = std::find(rows->begin(), rows->end(), wanted.name);
          row = found != rows->end() ? static_cast<int>(found - rows->begin()) : -1;
          return row >= 0;
        },
        std::chrono::seconds(30), std::chrono::milliseconds(20));
    return row;
  }

  // The box chosen in the tree; in its list each of `rows` but the last
  // opened with a double click, the last selected; then Transfer answered
  // `answer`.
  static testing::AssertionResult Choose(HWND browser, const std::vector<Row>& rows, int answer) {
    if (!mfd::test::WaitUntil(
            [&] {
              return automation::SelectTreeItem(browser, mfd::boxlib::kIdTree,
                                                {kDeviceItem, kBoxItem})
                  .ok();
            },
            std::chrono::seconds(30), std::chrono::milliseconds(20))) {
      return testing::AssertionFailure() << "no box in the tree";
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int index = RowOf(browser, rows[i]);
      if (index < 0) return testing::AssertionFailure() << "no row " << rows[i].name;
      if (i + 1 < rows.size()) {
        RETURN_FAILURE_IF_NOT_OK(
            automation::DoubleClickItem(browser, mfd::boxlib::kIdContentList, index));
      } else {
        RETURN_FAILURE_IF_NOT_OK(automation::Select(browser, mfd::boxlib::kIdContentList, index));
      }
    }
    RETURN_FAILURE_IF_NOT_OK(automation::Click(browser, mfd::boxlib::kIdTransferButton));
    RETURN_FAILURE_IF_NOT_OK(automation::AnswerMessageBox(answer, std::chrono::seconds(30)));
    return testing::AssertionSuccess();
  }

  std::vector<std::string> DeviceRequests() { return AfterLock(Requests(peer_.Log(kOffice))); }

  mfd::test::BoxDevicePeer peer_{
      std::vector<mfd::test::BoxDevicePeer::Device>{{kOffice, "office"}}};
  mfd::test::TransferOptions options_;
};

// A whole document chosen and transferred with Yes: its page arrives as
// the device holds it, then the document is unlocked and deleted once.
TEST_F(BrowserTransfer, WholeDocumentWithYesArrivesThenIsUnlockedAndDeleted) {
  const mfd::test::TransferRun run = Run([](HWND browser) {
    ASSERT_TRUE(Choose(browser, {{"Letter", kBoxRows}}, IDYES));
  });
  EXPECT_TRUE(run.error.empty()) << run.error;
  ASSERT_EQ(run.pages.size(), 1u);
  // The browser's shrink to half, on unless the user turned it off, gives
  // the 37 x 29 black-and-white page at half its size.
  const std::vector<std::string> shrunk = {"P4", "19", "15"};
  EXPECT_EQ(ReadPnm(run.pages[0]).header, shrunk);
  const std::vector<std::string> requests = {"GET /boxes/1/documents/1/pages/1/image",
                                             "DELETE /boxes/1/documents/1/lock changed=0",
                                             "DELETE /boxes/1/documents/1"};
  EXPECT_EQ(DeviceRequests(), requests);
}

// The same with No: the page arrives and the document stays, unlocked.
TEST_F(BrowserTransfer, WholeDocumentWithNoIsOnlyUnlocked) {
  const mfd::test::TransferRun run = Run([](HWND browser) {
    ASSERT_TRUE(Choose(browser, {{"Letter", kBoxRows}}, IDNO));
  });
  EXPECT_TRUE(run.error.empty()) << run.error;
  EXPECT_EQ(run.pages.size(), 1u);
  const std::vector<std::string> requests = {"GET /boxes/1/documents/1/pages/1/image",
                                             "DELETE /boxes/1/documents/1/lock changed=0"};
  EXPECT_EQ(DeviceRequests(), requests);
}

// One page of a document chosen in its pages view, with Yes: the colour
// page arrives as the device holds it, then it is deleted and the
// document unlocked as changed.
TEST_F(BrowserTransfer, ChosenPageWithYesIsDeletedAndUnlockedChanged) {
  const mfd::test::TransferRun run = Run([](HWND browser) {
    ASSERT_TRUE(Choose(browser, {{"Mixed", kBoxRows}, {kThirdPageRow, kMixedPages}}, IDYES));
  });
  EXPECT_TRUE(run.error.empty()) << run.error;
  ASSERT_EQ(run.pages.size(), 1u);
  const Pnm got = ReadPnm(run.pages[0]);
  const Pnm expected = ReadPnm(mfd::test::BoxDevicePeer::FixtureFile("office/pages/colour.ppm"));
  EXPECT_EQ(got.header, expected.header);
  EXPECT_TRUE(got.pixels == expected.pixels) << "pixels differ";
  const std::vector<std::string> requests = {"GET /boxes/1/documents/2/pages/3/image",
                                             "DELETE /boxes/1/documents/2/pages numbers=3",
                                             "DELETE /boxes/1/documents/2/lock changed=1"};
  EXPECT_EQ(DeviceRequests(), requests);
}

}  // namespace transfer_flow_test

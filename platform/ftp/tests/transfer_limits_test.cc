// Requests to a hostile server end at the transfer limit and deadline: a
// server of the test's own (hostile_ftpserver.py beside this file) sends a
// file or listing without end, or drips it a byte at a time.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/base/sanitizers.h"
#include "platform/ftp/internet.h"
#include "platform/ftp/tests/ftp_folders.h"
#include "platform/win32/error.h"
#include "tests/peers/peer_process.h"
#include "tests/support/child_memory.h"
#include "tests/support/deadline.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"

namespace transfer_limits_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using mfd::test::ChildRun;

constexpr std::size_t kMiB = std::size_t{1} << 20;

// The hostile server, serving `root` to anna:secret; `listing` is "normal",
// "endless" or "drip".
class HostileServer {
 public:
  HostileServer(const fs::path& root, const std::string& listing) {
    const fs::path log = fs::path(testing::TempDir()) / "hostile_ftpserver.log";
    const fs::path script = mfd::test::SourceDir() / "platform/ftp/tests/hostile_ftpserver.py";
    running_ = process_.Start({"/usr/bin/python3", script.string(), "--root", root.string(),
                               "--account", "anna:secret", "--listing", listing},
                              log) &&
               process_.WaitUntilReady([&] { return ReadPort(log); });
  }

  bool running() const { return running_; }
  std::uint16_t port() const { return port_; }

 private:
  // The port from the server's "serving 127.0.0.1 PORT" line.
  bool ReadPort(const fs::path& log) {
    std::ifstream file(log);
    std::string word, address;
    unsigned port = 0;
    if (!(file >> word >> address >> port) || word != "serving") return false;
    port_ = static_cast<std::uint16_t>(port);
    return true;
  }

  mfd::test::PeerProcess process_;
  std::uint16_t port_ = 0;
  bool running_ = false;
};

// How a call ended, as a child process reports it through a pipe.
struct Ending {
  bool succeeded = false;
  DWORD error = 0;
  char text[256] = {};           // InternetGetLastResponseInfo
  bool then_fetched = false;     // a book downloaded after the failure
};

// The thread's last error and response text, after a call that returned
// `succeeded`.
Ending EndingOf(bool succeeded) {
  Ending ending;
  ending.succeeded = succeeded;
  ending.error = GetLastError();
  DWORD length = sizeof ending.text;
  DWORD ignored = 0;
  InternetGetLastResponseInfo(&ignored, ending.text, &length);
  return ending;
}

// Runs `call` in a forked child, so that its peak memory is its own.
ChildRun<Ending> RunInChild(const std::function<Ending()>& call) {
  return mfd::test::RunInChild(call, std::chrono::seconds(40), 2048 * kMiB);
}

class TransferLimitsTest : public ftp_folders::FtpFoldersTest {
 protected:
  void SetUp() override {
    FtpFoldersTest::SetUp();
    mfd::test::WriteFileBytes(served_ / "plain.csv", "name,address\r\n");
  }

  void TearDown() override { Close(); }

  // Serves the folder with the given listing, in place of any server and
  // connection before.
  testing::AssertionResult Serve(const std::string& listing) {
    Close();
    server_.reset();
    server_ = std::make_unique<HostileServer>(served_, listing);
    if (!server_->running()) return testing::AssertionFailure() << "hostile server did not start";
    setenv("FTP_SERVER_PORT", std::to_string(server_->port()).c_str(), 1);
    return testing::AssertionSuccess();
  }

  // Logs in to the server (in the calling process: a forked child makes its
  // own connection, as the parent's control connection is not its to use).
  testing::AssertionResult Connect() {
    Close();
    session_ = InternetOpen(nullptr, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    connection_ = InternetConnect(session_, "127.0.0.1", INTERNET_DEFAULT_FTP_PORT, "anna",
                                  "secret", INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 1);
    if (connection_ == nullptr) {
      return testing::AssertionFailure() << "login failed: " << GetLastError();
    }
    return testing::AssertionSuccess();
  }

  void Close() {
    if (connection_ != nullptr) InternetCloseHandle(connection_);
    if (session_ != nullptr) InternetCloseHandle(session_);
    connection_ = session_ = nullptr;
  }

  bool Get(const char* remote, const fs::path& local) {
    return FtpGetFile(connection_, remote, local.c_str(), FALSE, FILE_ATTRIBUTE_NORMAL,
                      FTP_TRANSFER_TYPE_BINARY, 1);
  }

  // A search of the login folder; true when it found something.
  bool List() {
    WIN32_FIND_DATA data{};
    HINTERNET find = FtpFindFirstFile(connection_, "*", &data, INTERNET_FLAG_RELOAD, 1);
    if (find == nullptr) return false;
    InternetCloseHandle(find);
    return true;
  }

  std::unique_ptr<HostileServer> server_;
  HINTERNET session_ = nullptr;
  HINTERNET connection_ = nullptr;
};

// An endless download or listing ends at the limit with an error that says
// so, holding about the limit in memory; the local file is left as it was
// and the connection serves the next request.
TEST_F(TransferLimitsTest, EndlessDownloadAndListingStopAtTheSizeLimit) {
  constexpr std::size_t kLimit = kMiB;
  // The test process, libcurl and twice the limit while the reply grows.
  constexpr std::uint64_t kPeakBound = kLimit + 64 * kMiB;
  struct Case {
    const char* what;
    const char* listing;
    bool download;
  };
  const Case cases[] = {
      {"download", "normal", true},
      {"listing", "endless", false},
  };
  const fs::path local = local_ / "Adrftp.csv";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Serve(c.listing));
    mfd::test::WriteFileBytes(local, "the book of yesterday");
    const ChildRun<Ending> run = RunInChild([&] {
      setenv("FTP_MAX_TRANSFER_BYTES", std::to_string(kLimit).c_str(), 1);
      if (!Connect()) return EndingOf(false);
      Ending ending = EndingOf(c.download ? Get("endless.csv", local) : List());
      ending.then_fetched = Get("plain.csv", local_ / "plain.csv");
      return ending;
    });
    ASSERT_TRUE(run.report) << run.failure;
    const Ending& ending = *run.report;
    EXPECT_FALSE(ending.succeeded);
    EXPECT_EQ(ending.error, ERROR_FILE_TOO_LARGE);
    EXPECT_STREQ(ending.text,
                 "the transfer exceeded the limit of 1048576 bytes (FTP_MAX_TRANSFER_BYTES)");
    if (!MFD_ADDRESS_SANITIZER) {
      EXPECT_LT(static_cast<std::uint64_t>(run.memory.peak_kib) * 1024, kPeakBound);
    }
    EXPECT_EQ(mfd::test::ReadFileBytes(local), "the book of yesterday");
    EXPECT_TRUE(ending.then_fetched) << "the connection serves the next request";
    EXPECT_EQ(mfd::test::ReadFileBytes(local_ / "plain.csv"), "name,address\r\n");
  }
}

// The limit is the largest reply taken: not one byte more.
TEST_F(TransferLimitsTest, AReplyUpToTheLimitIsTakenWhole) {
  setenv("FTP_MAX_TRANSFER_BYTES", "1000", 1);
  struct Case {
    std::size_t size;
    bool taken;
  };
  const Case cases[] = {{999, true}, {1000, true}, {1001, false}};
  for (const Case& c : cases) {
    mfd::test::WriteFileBytes(served_ / (std::to_string(c.size) + ".csv"), std::string(c.size, 'b'));
  }
  ASSERT_TRUE(Serve("normal"));
  ASSERT_TRUE(Connect());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const fs::path local = local_ / "out.csv";
    fs::remove(local);
    SetLastError(0);
    EXPECT_EQ(Get((std::to_string(c.size) + ".csv").c_str(), local), c.taken);
    if (c.taken) {
      EXPECT_EQ(fs::file_size(local), c.size);
    } else {
      EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);
      EXPECT_FALSE(fs::exists(local));
    }
  }
}

// Memory that runs out while a reply grows fails the call; it does not end
// the process (an exception must not cross libcurl's C code).
TEST_F(TransferLimitsTest, MemoryRunningOutFailsTheDownloadAndNotTheProcess) {
  if (MFD_ADDRESS_SANITIZER) GTEST_SKIP() << "the sanitizer's allocator ends the process itself";
  ASSERT_TRUE(Serve("normal"));
  const ChildRun<Ending> run = RunInChild([&] {
    setenv("FTP_MAX_TRANSFER_BYTES", std::to_string(std::uint64_t{1} << 40).c_str(), 1);
    if (!Connect()) return EndingOf(false);
    const rlimit data{256 * kMiB, 256 * kMiB};
    setrlimit(RLIMIT_DATA, &data);
    return EndingOf(Get("endless.csv", local_ / "out.csv"));
  });
  ASSERT_TRUE(run.report) << run.failure;
  const Ending& ending = *run.report;
  EXPECT_FALSE(ending.succeeded);
  EXPECT_EQ(ending.error, ERROR_NOT_ENOUGH_MEMORY);
}

// A server that drips a byte at a time, always just fast enough for the
// low-speed limit, is cut off by the deadline.
TEST_F(TransferLimitsTest, ADrippingServerIsCutOffByTheDeadline) {
  ASSERT_TRUE(Serve("drip"));
  ASSERT_TRUE(Connect());
  setenv("FTP_TRANSFER_TIMEOUT_S", "2", 1);
  struct Case {
    const char* what;
    std::function<bool()> call;
  };
  const Case cases[] = {
      {"download", [&] { return Get("drip.csv", local_ / "out.csv"); }},
      {"listing", [&] { return List(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const mfd::test::CallDeadline hang_guard(c.what, std::chrono::seconds(30));
    const auto start = Clock::now();
    SetLastError(0);
    EXPECT_FALSE(c.call());
    const auto took = Clock::now() - start;
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
    EXPECT_GT(took, std::chrono::milliseconds(1900)) << "not before the deadline";
    EXPECT_LT(took, std::chrono::seconds(15));
    char text[256];
    DWORD length = sizeof text, error = 0;
    ASSERT_TRUE(InternetGetLastResponseInfo(&error, text, &length));
    EXPECT_EQ(error, ERROR_INTERNET_TIMEOUT);
    EXPECT_STREQ(text, "the transfer did not end within its limit of 2 s (FTP_TRANSFER_TIMEOUT_S)");
  }
  // The next request reconnects and is served.
  ASSERT_TRUE(Get("plain.csv", local_ / "out.csv")) << GetLastError();
  EXPECT_EQ(mfd::test::ReadFileBytes(local_ / "out.csv"), "name,address\r\n");
}

// A size setting that is not a positive number leaves the default of
// 8 MiB; a good one raises it.
TEST_F(TransferLimitsTest, ABadSizeSettingFallsBackToTheDefault) {
  constexpr std::size_t kDefault = 8 * kMiB;
  mfd::test::WriteFileBytes(served_ / "big.csv", std::string(kDefault + 1, 'b'));
  ASSERT_TRUE(Serve("normal"));
  ASSERT_TRUE(Connect());
  struct Case {
    const char* value;
    bool taken;
  };
  const Case cases[] = {
      {"", false},
      {"abc", false},
      {"0", false},
      {"-5", false},   // strtoull would take it as a huge number
      {"+5", false},   // signs and blanks are not digits
      {" 5", false},
      {"12x", false},
      {"18446744073709551616", false},  // one over 64 bits
      {"8388609", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    setenv("FTP_MAX_TRANSFER_BYTES", c.value, 1);
    SetLastError(0);
    EXPECT_EQ(Get("big.csv", local_ / "out.csv"), c.taken);
    if (c.taken) continue;
    EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);
    char text[256];
    DWORD length = sizeof text, error = 0;
    ASSERT_TRUE(InternetGetLastResponseInfo(&error, text, &length));
    EXPECT_STREQ(text, "the transfer exceeded the limit of 8388608 bytes (FTP_MAX_TRANSFER_BYTES)");
  }
}

// The response text's buffer contract, and its reset by a request that
// succeeds.
TEST_F(TransferLimitsTest, LastResponseInfoReportsSizesAndLeavesOutputsOnFailure) {
  setenv("FTP_MAX_TRANSFER_BYTES", "1000", 1);
  mfd::test::WriteFileBytes(served_ / "1001.csv", std::string(1001, 'b'));
  ASSERT_TRUE(Serve("normal"));
  ASSERT_TRUE(Connect());
  ASSERT_FALSE(Get("1001.csv", local_ / "out.csv"));
  const std::string expected =
      "the transfer exceeded the limit of 1000 bytes (FTP_MAX_TRANSFER_BYTES)";

  DWORD error = 77;
  DWORD length = 0;
  EXPECT_FALSE(InternetGetLastResponseInfo(&error, nullptr, &length));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(length, expected.size() + 1) << "the terminator counts";
  EXPECT_EQ(error, 77u);

  char text[128];
  std::memset(text, '#', sizeof text);
  length = static_cast<DWORD>(expected.size());  // one short: no room for the terminator
  EXPECT_FALSE(InternetGetLastResponseInfo(&error, text, &length));
  EXPECT_EQ(length, expected.size() + 1);
  EXPECT_EQ(text[0], '#');

  length = static_cast<DWORD>(expected.size() + 1);
  ASSERT_TRUE(InternetGetLastResponseInfo(&error, text, &length));
  EXPECT_EQ(std::string(text), expected);
  EXPECT_EQ(length, expected.size());
  EXPECT_EQ(error, ERROR_FILE_TOO_LARGE);
  EXPECT_EQ(text[expected.size() + 1], '#') << "nothing written past the terminator";

  // Another thread has a last response of its own.
  std::thread([] {
    char other[8] = "x";
    DWORD other_length = sizeof other, other_error = 5;
    EXPECT_TRUE(InternetGetLastResponseInfo(&other_error, other, &other_length));
    EXPECT_EQ(other_length, 0u);
    EXPECT_EQ(other_error, 0u);
  }).join();

  ASSERT_TRUE(Get("plain.csv", local_ / "out.csv"));
  length = sizeof text;
  ASSERT_TRUE(InternetGetLastResponseInfo(&error, text, &length));
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(error, 0u);
}

}  // namespace transfer_limits_test

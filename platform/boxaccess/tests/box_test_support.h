// Helpers of the box-access tests: a context opened on the simulated
// device, owners of the library's global blocks, fixture images and the
// image validators.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/boxaccess/box_access.h"
#include "tests/peers/boxdevice/box_device_peer.h"

namespace mfd::test {

struct GlobalFreer {
  void operator()(void* block) const { GlobalFree(block); }
};
using GlobalBlock = std::unique_ptr<void, GlobalFreer>;

// A context for the device at `address` as callers fill it (port 8080,
// 60 s); BOX_SERVICE_PORT sends it to the peer's port.
inline BOX_CONNECTION_CONTEXT ContextFor(const BoxDevicePeer& peer, const std::string& address) {
  setenv("BOX_SERVICE_PORT", std::to_string(peer.port()).c_str(), 1);
  BOX_CONNECTION_CONTEXT context{};
  address.copy(context.address, sizeof context.address - 1);
  context.port = 8080;
  context.timeout_ms = 60000;
  return context;
}

// A test with a connection to the device at `kOfficeAddress` of a simulated
// box service that serves `devices`, opened before each test and closed
// after it.
inline constexpr const char* kOfficeAddress = "127.0.0.1";

class BoxConnectionTest : public testing::Test {
 protected:
  explicit BoxConnectionTest(std::vector<BoxDevicePeer::Device> devices) : peer_(std::move(devices)) {}

  void SetUp() override {
    ASSERT_TRUE(peer_.running());
    context_ = ContextFor(peer_, kOfficeAddress);
    ASSERT_EQ(HvdBoxOpenConnection(&context_), 0u);
  }
  void TearDown() override { HvdBoxCloseConnection(&context_); }

  BoxDevicePeer peer_;
  BOX_CONNECTION_CONTEXT context_{};
};

// A binary PBM, PGM or PPM fixture: kind 4, 5 or 6, rows as stored.
struct PnmImage {
  int kind = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rows;
  std::size_t stride() const {
    return kind == 4 ? (width + 7) / 8 : static_cast<std::size_t>(width) * (kind == 6 ? 3 : 1);
  }
};
PnmImage ReadPnm(const std::filesystem::path& path);

// A packed 1-bit DIB of `width` x `height` white pixels.
std::string BilevelDib(int width, int height);

// A grey progressive JPEG of `side` x `side` mid-grey pixels whose last scan
// is repeated `repeats` more times. kSpectral scans (no successive
// approximation) repeat without a word from libjpeg; a repeated
// kRefinement scan is corrupt data, which libjpeg only warns about.
// kSimple is libjpeg's own script (6 scans) with nothing repeated.
enum class ScanScript { kSimple, kSpectral, kRefinement };
std::string ProgressiveJpeg(int side, ScanScript script, int repeats = 0);

// Writes `bytes` to a new file of the test's temporary folder; its path.
std::string WriteTempFile(const std::string& name, const std::string& bytes);

// Runs a shell command line (`limit` at most); its exit status, its output in
// `*output` when given.
int RunTool(const std::string& command, std::string* output = nullptr,
            std::chrono::seconds limit = std::chrono::seconds(30));

}  // namespace mfd::test

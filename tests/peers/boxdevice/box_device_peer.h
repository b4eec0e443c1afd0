// The simulated device box service (the boxdevice program beside this file)
// for tests of the box-access library: one simulated device per loopback
// address, each from a fixture folder of fixtures/, all on one free port.
// Started by the constructor, stopped by the destructor.
//
//   BoxDevicePeer peer({{"127.0.0.1", "office"}, {"127.0.0.2", "twozero"}});
//   ASSERT_TRUE(peer.running());
//   peer.Control("127.0.0.1", "fault", R"({"operation": "image", "cut_after": 100})");
//
// Bundled fixtures: "office" (box 1 open with documents 1-4 and folders
// 10 > 12 nested, document 2 of ten mixed pages, document 3 of a large
// page; box 2 protected by "secret"; box 0; box 3 of 401 documents) and
// "twozero" (two boxes numbered 0, no engine information).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/peers/peer_process.h"

namespace mfd::test {

class BoxDevicePeer {
 public:
  struct Device {
    std::string address;  // 127.0.0.N
    std::string fixture;  // a folder of fixtures/
  };

  // A device that closes each connection after its reply when
  // `close_connections`; by default it keeps them open.
  explicit BoxDevicePeer(std::vector<Device> devices, bool close_connections = false);
  ~BoxDevicePeer() = default;
  BoxDevicePeer(const BoxDevicePeer&) = delete;
  BoxDevicePeer& operator=(const BoxDevicePeer&) = delete;

  bool running() const { return running_; }
  std::uint16_t port() const { return port_; }

  // POSTs `json` to the control resource `what` of the device at `address`
  // (document, clock, lock, fault, engine, password, box); fails unless it
  // answers 200.
  testing::AssertionResult Control(const std::string& address, const std::string& what,
                                   const std::string& json);
  // The requests the device served, as the control log's JSON text.
  std::string Log(const std::string& address);

  // A fixture file's path (fixtures/<relative>).
  static std::filesystem::path FixtureFile(const std::string& relative);

 private:
  testing::AssertionResult Start();

  std::vector<Device> devices_;
  bool close_connections_ = false;
  std::filesystem::path log_file_;
  std::uint16_t port_ = 0;
  bool running_ = false;
  PeerProcess process_;
};

}  // namespace mfd::test

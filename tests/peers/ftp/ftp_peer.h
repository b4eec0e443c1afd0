// An FTP server (the ftpserver program beside this file) serving a folder
// of the test's to the given accounts on 127.0.0.1 at a free port. Refused
// logins are answered at once. Started by the constructor, stopped by the
// destructor.
//
//   FtpPeer peer(folder, {{"anna", "secret"}, {"bert", "word"}});
//   ASSERT_TRUE(peer.running());
//   ... connect to 127.0.0.1:peer.port() ...
//   EXPECT_EQ(peer.Events(), (std::vector<std::string>{"login anna", "sent adr1.csv"}));
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/peers/peer_process.h"

namespace mfd::test {

class FtpPeer {
 public:
  struct Account {
    std::string user;
    std::string password;
  };

  FtpPeer(std::filesystem::path root, std::vector<Account> accounts);
  FtpPeer(const FtpPeer&) = delete;
  FtpPeer& operator=(const FtpPeer&) = delete;

  bool running() const { return running_; }
  std::uint16_t port() const { return port_; }

  // What the server saw so far, one event a line: "login USER",
  // "refused USER", "sent NAME".
  std::vector<std::string> Events() const;
  // True once `event` is among them (the server notes a transfer when its
  // data connection closes, a moment after the client may have seen the
  // end); false after `limit`.
  bool WaitForEvent(const std::string& event,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

 private:
  testing::AssertionResult Start();

  std::filesystem::path root_;
  std::vector<Account> accounts_;
  std::filesystem::path log_file_;
  std::filesystem::path events_file_;
  std::uint16_t port_ = 0;
  bool running_ = false;
  PeerProcess process_;
};

}  // namespace mfd::test

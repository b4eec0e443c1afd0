// The hostile LDAP server of raw_directory.h run as the program
// rawdirectory, for tests that fork: a child forked from a program with
// threads of its own must not start threads (the thread sanitizer ends
// it), and the in-process server is such a thread. Stopped by the
// destructor.
//
//   mfd::test::RawDirectoryProcess flood(mfd::test::RawDirectory::Behaviour::kFlood);
//   ASSERT_TRUE(flood.listening());
//   ... fork a child that queries 127.0.0.1:flood.port() ...
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/peers/ldap/raw_directory.h"
#include "tests/peers/peer_process.h"

namespace mfd::test {

class RawDirectoryProcess {
 public:
  // Starts the program and waits until it listens; ADD_FAILURE and
  // listening() false when it does not.
  explicit RawDirectoryProcess(RawDirectory::Behaviour behaviour);
  RawDirectoryProcess(const RawDirectoryProcess&) = delete;
  RawDirectoryProcess& operator=(const RawDirectoryProcess&) = delete;

  bool listening() const { return port_ != 0; }
  std::uint16_t port() const { return port_; }
  // The size limit of the last search request; -1 before one came.
  int last_size_limit() const;

 private:
  // The words of the program's report lines that start with `word`.
  std::vector<std::vector<std::string>> Lines(const std::string& word) const;

  std::filesystem::path log_;
  std::uint16_t port_ = 0;
  PeerProcess process_;
};

}  // namespace mfd::test

// Runs docmon_standin (docmon_standin.cc), our stand-in for the outside
// document monitor, for a test: it waits on "KVDOCMON_MONITOR_DOCUMENT" and
// reports each submission record it reads as a line
// "identifier, Address, Printer".
//
//   mfd::test::DocMonStandIn monitor;
//   ASSERT_TRUE(monitor.Start());
//   ... a server submits a document ...
//   ASSERT_TRUE(monitor.WaitForLines(1));
//   EXPECT_EQ(monitor.Lines()[0], "job-1, 10.1.2.3, Office printer");
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/peers/peer_process.h"

namespace mfd::test {

class DocMonStandIn {
 public:
  DocMonStandIn() = default;
  ~DocMonStandIn() { Stop(); }
  DocMonStandIn(const DocMonStandIn&) = delete;
  DocMonStandIn& operator=(const DocMonStandIn&) = delete;

  // Starts it and waits (at most 20 s) until its event exists.
  testing::AssertionResult Start();
  // Ends it at once (nothing broadcast).
  void Stop();
  // Asks it to broadcast "CORVANTIS_DocMon_Exit" and end; true when it
  // ended within `limit`.
  bool RequestExit(std::chrono::milliseconds limit = std::chrono::seconds(20));
  bool Running() { return process_.Running(); }

  // The lines it has reported so far.
  std::vector<std::string> Lines() const;
  // Waits (at most `limit`) until it has reported at least `count` lines.
  bool WaitForLines(std::size_t count,
                    std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

 private:
  PeerProcess process_;
  std::filesystem::path output_;
};

}  // namespace mfd::test

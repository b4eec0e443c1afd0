// The switch scan of the servers' command lines.

#include <gtest/gtest.h>

#include "mgmtshared/servermodule/server_switch.h"

namespace mfd::mgmt {
namespace {

// The rows fix both ends of the match: what stands before a switch is passed over, but one
// character after it, even a blank, makes the comparison with the whole rest fail.
TEST(ScanServerSwitches, ASwitchCountsOnlyAsTheLastThingOnTheLine) {
  struct Row {
    const char* line;
    ServerSwitch expected;
    // Shown in the trace of a failing row; empty where the line speaks for itself.
    const char* reason;
  } rows[] = {
      {"/RegServer", ServerSwitch::kRegServer, ""},
      {"-regserver", ServerSwitch::kRegServer, "any case"},
      {"-REGSERVER", ServerSwitch::kRegServer, "any case"},
      {"/UnregServer", ServerSwitch::kUnregServer, ""},
      {"-unREGserver", ServerSwitch::kUnregServer, "any case"},
      {"-Embedding /RegServer", ServerSwitch::kRegServer, "earlier tokens are passed over"},
      {"-Embedding", ServerSwitch::kNone, "COM's start runs the server"},
      {"", ServerSwitch::kNone, "no switch"},
      {"/RegServer x", ServerSwitch::kNone, "a token after the switch"},
      {"/RegServer ", ServerSwitch::kNone, "a trailing blank"},
      {"RegServer", ServerSwitch::kNone, "without an introducer it is no switch"},
      {"//RegServer", ServerSwitch::kRegServer, "the second introducer starts the token"},
      {"-x-UnregServer", ServerSwitch::kUnregServer, "an introducer inside a token"},
      {"/RegServers", ServerSwitch::kNone, "the whole rest must match"},
      {"/Régserver", ServerSwitch::kNone, "only ASCII letters fold"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.line) + ": " + row.reason);
    EXPECT_EQ(ScanServerSwitches(row.line), row.expected);
  }
}

// COM's token ends at a blank, so others may follow it. "-Embedding /RegServer" is therefore true
// here and kRegServer in the scan above; the two scans do not exclude each other.
TEST(StartedForClient, FindsComsEmbeddingTokenAnywhereOnTheLine) {
  struct Row {
    const char* line;
    bool expected;
  } rows[] = {
      {"-Embedding", true},
      {"/embedding", true},
      {"-Embedding /RegServer", true},
      {"x -EMBEDDING", true},
      {"", false},
      {"Embedding", false},
      {"-Embeddings", false},
      {"-Embed", false},
      {"/RegServer", false},
  };
  // EXPECT_EQ does not stop the loop, so one run reports each failing row, named by its trace.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(StartedForClient(row.line), row.expected);
  }
}

// What a person types gets the usage line; what COM and installers pass
// starts the server.
TEST(StartedByHand, OnlyWithoutSwitchAndEmbeddingToken) {
  // "/RegServer now" counts as by hand because "RegServer now" equals no switch name, and
  // "Embedding" because it has no introducer. The help arguments are true here too, although
  // CheckServerStart answers them before it asks.
  struct Row {
    const char* line;
    bool by_hand;
  } rows[] = {
      {"", true},
      {"--help", true},
      {"/?", true},
      {"-h", true},
      {"/RegServer now", true},
      {"Embedding", true},
      {"-Embedding", false},
      {"/RegServer", false},
      {"-unregserver", false},
      {"-Embedding /RegServer", false},
      {"x /embedding", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(StartedByHand(row.line), row.by_hand);
  }
}

}  // namespace
}  // namespace mfd::mgmt

// discover_devices' own options, run as a person runs the program: the
// probes' time-out and retries it sets for one run, and bad values refused.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "platform/registry/registry.h"
#include "tests/support/test_env.h"

namespace {

constexpr char kProbeSettingsKey[] = "Software\\QUELT\\Vandrix QUELT Client";

struct Outcome {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string output;
  std::chrono::steady_clock::duration elapsed{};
};

// Runs discover_devices with `arguments` (a deadline of 120 s).
Outcome RunProgram(const std::string& arguments) {
  const std::string command = std::string("timeout 120 ") +
                              (mfd::test::ProgramDir() / "discover_devices").string() + " " +
                              arguments + " 2>&1";
  Outcome outcome;
  const auto start = std::chrono::steady_clock::now();
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    outcome.output.append(buffer, n);
  }
  const int status = pclose(pipe);
  outcome.elapsed = std::chrono::steady_clock::now() - start;
  if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  return outcome;
}

// Over addresses where nothing answers, a run takes the time-out once per
// try: at least (retries + 1) x 0.2 s, and far less than the default 2 x 50 s.
TEST(DiscoverDevicesOptions, TimeoutAndRetriesBoundARunOverSilentAddresses) {
  // No agent listens on this port.
  ::setenv("SNMP_AGENT_PORT", std::to_string(mfd::test::FreeUdpPort()).c_str(), 1);
  mfd::registry::Key key = mfd::registry::Key::Create(HKEY_CURRENT_USER, kProbeSettingsKey);
  ASSERT_TRUE(key);
  // The person's own value, 60 s a try: a run that kept it would take 2 minutes.
  ASSERT_EQ(key.SetDword("TimeOut", 6000), ERROR_SUCCESS);

  struct Case {
    const char* options;
    std::chrono::milliseconds at_least;
  };
  const Case cases[] = {
      {"--timeout 20", std::chrono::milliseconds(400)},
      {"--timeout 20 --retries 2", std::chrono::milliseconds(600)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const Outcome outcome =
        RunProgram(std::string("--register --range 127.0.9.1::127.0.9.16 --wait 60 ") + c.options);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("0 device(s) found"), std::string::npos) << outcome.output;
    EXPECT_GE(outcome.elapsed, c.at_least);
    // Process start and registration included: a loaded machine (or a
    // sanitizer build) takes seconds for them alone.
    EXPECT_LT(outcome.elapsed, std::chrono::seconds(60));
    // Set for the run only.
    EXPECT_EQ(key.GetDword("TimeOut"), 6000u);
    EXPECT_FALSE(key.GetType("Retries").has_value());
  }
}

// A bad option is named with what it takes, before the usage.
TEST(DiscoverDevicesOptions, BadValuesAreRefusedWithTheOption) {
  struct Case {
    const char* options;
    const char* problem;
  };
  const Case cases[] = {
      // No wait at all, not a number, negative, above an hour.
      {"--timeout 0", "--timeout takes hundredths of a second from 1 to 360000, not \"0\""},
      {"--timeout 20x", "--timeout takes hundredths of a second from 1 to 360000, not \"20x\""},
      {"--timeout -5", "--timeout takes hundredths of a second from 1 to 360000, not \"-5\""},
      {"--timeout 360001", "--timeout takes hundredths of a second"},
      // Above the SNMP layer's bound.
      {"--retries 101", "--retries takes a count from 0 to 100, not \"101\""},
      {"--wait 0", "--wait takes whole seconds from 1 to 86400, not \"0\""},
      {"--wait 5s", "--wait takes whole seconds from 1 to 86400, not \"5s\""},
      {"--retries", "--retries needs a value"},
      {"--colour red", "unknown option \"--colour\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const Outcome outcome = RunProgram(std::string("--range 127.0.9.1::127.0.9.2 ") + c.options);
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_EQ(outcome.output.rfind(std::string("discover_devices: ") + c.problem, 0), 0u)
        << outcome.output;
    EXPECT_NE(outcome.output.find("usage:"), std::string::npos) << outcome.output;
  }
  const Outcome no_range = RunProgram("--timeout 20");
  EXPECT_EQ(no_range.status, 1);
  EXPECT_EQ(no_range.output.rfind("discover_devices: --range is missing\n", 0), 0u)
      << no_range.output;
}

TEST(DiscoverDevicesOptions, HelpPrintsTheUsageAndEnds) {
  const Outcome outcome = RunProgram("--help");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_EQ(outcome.output.rfind("usage: discover_devices", 0), 0u) << outcome.output;
}

// A range the person mistyped ends the run at once with the rule it breaks,
// before any device is asked.
TEST(DiscoverDevicesOptions, BadRangesAreRefusedWithTheirRule) {
  struct Case {
    const char* range;
    const char* rule;
  };
  const Case cases[] = {
      {"10.0.0.5::10.0.0.1", "the first address comes after the last"},
      {"10.0.0.300::10.0.0.301", "\"10.0.0.300\" is no IPv4 address"},
      {"10.0.0.1::10.0.0", "\"10.0.0\" is no IPv4 address"},
      {"10.0.0.1:10.0.0.2", "two addresses joined by \"::\""},
      {"10.0.0.0::10.1.0.0", "at most 65,536 addresses; this one holds 65537"},
      {"0.0.0.0::255.255.255.255", "at most 65,536 addresses"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    const Outcome outcome = RunProgram(std::string("--range ") + c.range);
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find(std::string("bad range ") + c.range), std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find(c.rule), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find("Discovering"), std::string::npos) << outcome.output;
  }
}

// A registry folder the hives refuse ends the run at once with its reason,
// before anything is registered.
TEST(DiscoverDevicesOptions, AnUnusableRegistryFolderIsRefusedWithItsReason) {
  const std::filesystem::path sandbox = mfd::test::SandboxDir();
  std::ofstream(sandbox / "a file") << "x";
  std::filesystem::create_directory(sandbox / "shared");
  std::filesystem::permissions(sandbox / "shared", std::filesystem::perms::all);
  struct Case {
    std::filesystem::path root;
    const char* reason;
  };
  const Case cases[] = {
      {sandbox / "a file", "is not a folder"},
      {sandbox / "shared", "is open to other users"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root.string());
    ::setenv("REGISTRY_ROOT", c.root.c_str(), 1);
    const Outcome outcome = RunProgram("--register --range 127.0.9.1::127.0.9.2");
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("discover_devices: the registry folder cannot be used: " +
                                  c.root.string() + " " + c.reason),
              std::string::npos)
        << outcome.output;
  }
}

}  // namespace

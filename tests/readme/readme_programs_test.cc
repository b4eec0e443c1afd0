// The README's programs run as a person runs them, each with a deadline:
// every program of bin/ and every script answers --help; the discovery of
// "Try each part", against the simulated devices its peer script starts,
// finds them all; and a refusal says why and what to do.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/peers/peer_process.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using mfd::test::ProgramRun;
using mfd::test::RunProgram;
using std::chrono::seconds;

constexpr char kBuildFolder[] = "build/default/bin/";

std::string FileText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Section(const std::string& title) {
  const std::string all = FileText(mfd::test::SourceDir() / "README.md");
  const std::size_t start = all.find("\n## " + title + "\n");
  if (start == std::string::npos) return {};
  const std::size_t end = all.find("\n## ", start + 1);
  return all.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The README's command line that begins with `start` (indented as code), its
// build folder made this build's; empty when there is none.
std::string ReadmeCommand(const std::string& section, const std::string& start) {
  for (std::string line : Lines(Section(section))) {
    const std::size_t text = line.find_first_not_of(' ');
    if (text != 4 || line.compare(text, start.size(), start) != 0) continue;
    line = line.substr(text);
    const std::string bin = mfd::test::ProgramDir().string() + "/";
    for (std::size_t at = line.find(kBuildFolder); at != std::string::npos;
         at = line.find(kBuildFolder, at + bin.size())) {
      line.replace(at, sizeof kBuildFolder - 1, bin);
    }
    return line;
  }
  return {};
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A command line of the README run by bash, as a person's shell runs it.
ProgramRun RunShellLine(const std::string& line, std::chrono::milliseconds limit) {
  return RunProgram("/bin/bash", {"-c", line}, limit);
}

// The programs of bin/ that a person may start: every program the build
// delivers there (the list CMake wrote for this test).
std::vector<fs::path> DeliveredPrograms() {
  std::vector<fs::path> programs;
  for (const std::string& line : Lines(FileText(MFD_DELIVERED_PROGRAMS))) {
    if (!line.empty()) programs.emplace_back(line);
  }
  return programs;
}

// The scripts the README names.
std::set<std::string> ReadmeScripts() {
  const std::string readme = FileText(mfd::test::SourceDir() / "README.md");
  std::set<std::string> scripts;
  for (std::size_t at = readme.find("scripts/"); at != std::string::npos;
       at = readme.find("scripts/", at + 1)) {
    const std::size_t end = readme.find_first_of(" `)\n,", at);
    const std::string name = readme.substr(at, end - at);
    const fs::path path = mfd::test::SourceDir() / name;
    if (fs::is_regular_file(path) && ::access(path.c_str(), X_OK) == 0) scripts.insert(name);
  }
  return scripts;
}

// --help of a program or script: its usage on standard output, exit 0, at
// once, without a display (the window programs do not open one for it).
testing::AssertionResult AnswersHelp(const fs::path& program) {
  const ProgramRun run = RunProgram(
      "/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", program.string(), "--help"},
      seconds(30));
  if (!run.ended) return testing::AssertionFailure() << "did not end within 30 s";
  if (run.exit_code != 0) {
    return testing::AssertionFailure() << "exit code " << run.exit_code << ": " << run.errors;
  }
  if (run.output.rfind("usage: ", 0) != 0) {
    return testing::AssertionFailure() << "no usage: " << run.output;
  }
  return testing::AssertionSuccess();
}

TEST(ReadmePrograms, EveryProgramAndScriptAnswersHelp) {
  const std::vector<fs::path> programs = DeliveredPrograms();
  ASSERT_FALSE(programs.empty());
  std::set<std::string> in_bin;
  for (const fs::path& program : programs) {
    // A build step built elsewhere is no program of bin/.
    if (program.parent_path() != mfd::test::ProgramDir()) continue;
    in_bin.insert(program.filename().string());
    EXPECT_TRUE(AnswersHelp(program)) << program;
  }
  for (const char* named : {"discover_devices", "regsvr32", "rundll32", "mgmthost", "booklaunch",
                            "boxlaunch", "twainhost", "reg", "printer_sheets"}) {
    EXPECT_TRUE(in_bin.contains(named)) << named << " is not a delivered program";
  }
  EXPECT_FALSE(in_bin.contains("make_cover_overlays")) << "a build step among the programs";
  const std::set<std::string> scripts = ReadmeScripts();
  for (const char* named : {"scripts/run", "scripts/test", "scripts/setup", "scripts/peers/snmp"}) {
    EXPECT_TRUE(scripts.contains(named)) << named;
  }
  for (const std::string& script : scripts) {
    EXPECT_TRUE(AnswersHelp(mfd::test::SourceDir() / script)) << script;
  }
}

// The options a --help text's usage lines name: the first line and the
// lines after it that begin with the program's name again (reg's verbs).
std::vector<std::string> UsageOptions(const std::string& help) {
  static const std::regex kOption(R"((^|[\s\[|])(--?[A-Za-z][\w-]*|/[A-Za-z]\w*))");
  const std::vector<std::string> lines = Lines(help);
  std::vector<std::string> options;
  if (lines.empty()) return options;
  const std::string program = Words(lines.front()).size() > 1 ? Words(lines.front())[1] : "";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> words = Words(lines[i]);
    if (i > 0 && (words.empty() || words.front() != program)) break;
    for (auto it = std::sregex_iterator(lines[i].begin(), lines[i].end(), kOption);
         it != std::sregex_iterator(); ++it) {
      const std::string option = (*it)[2].str();
      if (option.find('/', 1) == std::string::npos) options.push_back(option);
    }
  }
  return options;
}

// Whether a line of `help` past its usage lines begins with `option`: the
// option's own line, saying what it does.
bool ExplainsOption(const std::string& help, const std::string& option) {
  for (const std::string& line : Lines(help)) {
    const std::vector<std::string> words = Words(line);
    if (line.rfind("usage: ", 0) != 0 && !words.empty() && words.front() == option &&
        words.size() > 1) {
      return true;
    }
  }
  return false;
}

// Every option a program's or script's --help shows in its usage has a
// line of its own there that says what it does.
TEST(ReadmePrograms, EveryOptionOfAHelpIsExplained) {
  std::vector<fs::path> helped;
  for (const fs::path& program : DeliveredPrograms()) {
    if (program.parent_path() == mfd::test::ProgramDir()) helped.push_back(program);
  }
  for (const std::string& script : ReadmeScripts()) {
    helped.push_back(mfd::test::SourceDir() / script);
  }
  std::size_t options = 0;
  for (const fs::path& program : helped) {
    SCOPED_TRACE(program.string());
    const ProgramRun run = RunProgram(
        "/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", program.string(), "--help"},
        seconds(30));
    ASSERT_TRUE(run.ended);
    for (const std::string& option : UsageOptions(run.output)) {
      ++options;
      EXPECT_TRUE(ExplainsOption(run.output, option))
          << option << " has no line of its own:\n" << run.output;
    }
  }
  EXPECT_GT(options, 0u) << "no option found in any usage";
}

// A missing or extra argument: each script prints its usage (what --help
// prints) on standard error and ends with exit code 2, as bash's own
// message for an unset parameter would not.
TEST(ReadmePrograms, ScriptsRefuseBadArgumentsWithTheirUsage) {
  const struct {
    const char* script;
    std::vector<std::string> arguments;
  } cases[] = {
      {"scripts/main-job", {}},
      {"scripts/main-job", {""}},
      {"scripts/main-job", {"build/default/bin", "more"}},
      {"scripts/test", {"--repeat"}},
      {"scripts/test", {"--fast"}},
      {"scripts/run", {"now"}},
      {"scripts/setup", {"now"}},
      {"scripts/peers/snmp", {"10.0.0.1"}},
      {"scripts/peers/snmp", {"127.0.9.1", "more"}},
      {"scripts/peers/cups", {"127.0.9.1", "more"}},
      {"scripts/peers/boxdevice", {"127.0.10.1", "tests/peers/boxdevice/fixtures/office", "more"}},
  };
  for (const auto& c : cases) {
    const fs::path script = mfd::test::SourceDir() / c.script;
    SCOPED_TRACE(c.script + (c.arguments.empty() ? std::string(" (no argument)")
                                                 : " " + c.arguments.front()));
    const ProgramRun help = RunProgram(script, {"--help"}, seconds(30));
    ASSERT_TRUE(help.ended);
    ASSERT_EQ(help.output.rfind("usage: ", 0), 0u) << help.output;
    EXPECT_TRUE(mfd::test::EndsWithUsage(script, c.arguments, help.output));
  }
}

// A peer script of the README as a person starts it: in the foreground of
// a terminal, printing the variable to export; stopped (SIGTERM) at the
// end, or with Ctrl+C (Interrupt).
class PeerScript {
 public:
  // Starts scripts/peers/`name` and waits for its "export `variable`=" line.
  testing::AssertionResult Start(const std::string& name, const std::string& variable) {
    const fs::path log = mfd::test::SandboxDir() / (name + "-peer.log");
    log_ = log;
    const fs::path script = mfd::test::SourceDir() / "scripts/peers" / name;
    if (!process_.StartAsTerminalCommand({script.string()}, log)) {
      return testing::AssertionFailure() << name << " did not start";
    }
    const bool ready = process_.WaitUntilReady([&] {
      value_ = ValueIn(FileText(log), "export " + variable + "=");
      if (!value_) usleep(100'000);
      return value_.has_value();
    });
    if (!ready) return testing::AssertionFailure() << "no " << variable << ": " << FileText(log);
    assignment_ = variable + "=" + *value_;
    return testing::AssertionSuccess();
  }
  // "VARIABLE=value", for env(1).
  const std::string& assignment() const { return assignment_; }
  // What Ctrl+C in its terminal does.
  mfd::test::PeerProcess::Interruption Interrupt() { return process_.Interrupt(seconds(30)); }
  // What it printed so far.
  std::string Log() const { return FileText(log_); }

 private:
  static std::optional<std::string> ValueIn(const std::string& output, const std::string& start) {
    const std::size_t at = output.find(start);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t end = output.find('\n', at);
    if (end == std::string::npos) return std::nullopt;
    return output.substr(at + start.size(), end - at - start.size());
  }

  mfd::test::PeerProcess process_;
  fs::path log_;
  std::optional<std::string> value_;
  std::string assignment_;
};

// The servers registered with the README's line, then its discovery
// command: the six simulated devices are listed, each with the status it
// answered.
TEST(ReadmePrograms, TheDiscoveryOfTryEachPartListsTheSimulatedDevices) {
  PeerScript devices;
  ASSERT_TRUE(devices.Start("snmp", "SNMP_AGENT_PORT"));
  const std::string registration = ReadmeCommand("Try each part", "for server in");
  const std::string discovery = ReadmeCommand("Try each part", "build/default/bin/discover_devices");
  ASSERT_FALSE(registration.empty());
  ASSERT_FALSE(discovery.empty());

  const ProgramRun registered = RunShellLine(registration, seconds(120));
  ASSERT_TRUE(registered.ended);
  ASSERT_EQ(registered.exit_code, 0) << registered.errors;

  std::vector<std::string> arguments = {devices.assignment()};
  for (const std::string& word : Words(discovery)) arguments.push_back(word);
  const ProgramRun run = RunProgram("/usr/bin/env", arguments, seconds(120));
  ASSERT_TRUE(run.ended) << run.output;
  ASSERT_EQ(run.exit_code, 0) << run.output << run.errors;
  EXPECT_NE(run.output.find("6 device(s) found"), std::string::npos) << run.output;
  // The main job's table, as the README names its columns.
  std::string readme = FileText(mfd::test::SourceDir() / "README.md");
  readme = std::regex_replace(readme, std::regex("\\s+"), " ");
  std::smatch columns;
  ASSERT_TRUE(std::regex_search(readme, columns,
                                std::regex("with the columns ((?:[A-Z][a-z]+, )*[A-Z][a-z]+) and "
                                           "([A-Z][a-z]+)")))
      << "the README names no columns of the main job";
  std::vector<std::string> named;
  for (std::string word : Words(columns[1].str())) {
    if (word.back() == ',') word.pop_back();
    named.push_back(word);
  }
  named.push_back(columns[2].str());
  const std::size_t header = run.output.find("\nAddress ");
  ASSERT_NE(header, std::string::npos) << run.output;
  EXPECT_EQ(Words(run.output.substr(header + 1, run.output.find('\n', header + 1) - header - 1)),
            named);
  for (int device = 1; device <= 6; ++device) {
    const std::string address = "127.0.9." + std::to_string(device);
    const std::size_t row = run.output.find("\n" + address + " ");
    ASSERT_NE(row, std::string::npos) << address << " is not listed:\n" << run.output;
    const std::string line = run.output.substr(row + 1, run.output.find('\n', row + 1) - row - 1);
    EXPECT_EQ(line.find("no answer"), std::string::npos) << line;
  }
}

// Without the registration, the README's discovery says which registration
// is missing and the line that does it.
TEST(ReadmePrograms, AnUnregisteredControlIsNamedWithTheLineThatRegistersIt) {
  const std::string discovery = ReadmeCommand("Try each part", "build/default/bin/discover_devices");
  ASSERT_FALSE(discovery.empty());
  const ProgramRun run = RunProgram(Words(discovery).front(), {"--range", "127.0.9.1::127.0.9.1"},
                                    seconds(60));
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.errors.find("the management-interface control is not registered in the registry "
                            "at " + (mfd::test::SandboxDir() / "registry").string()),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("for server in snmpelem discsvc mgtctl; do " +
                            mfd::test::ProgramDir().string() + "/regsvr32 "),
            std::string::npos)
      << run.errors;
}

// A registry folder open to other users: regsvr32 says so, not just the
// code the server's registration answered.
TEST(ReadmePrograms, RegsvrNamesARefusedRegistryFolder) {
  const fs::path shared = mfd::test::SandboxDir() / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all);
  const ProgramRun run = RunProgram(
      "/usr/bin/env", {"REGISTRY_ROOT=" + shared.string(),
                       (mfd::test::ProgramDir() / "regsvr32").string(),
                       (mfd::test::ProgramDir() / "mgtctl.so").string()},
      seconds(60));
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exit_code, 5);
  EXPECT_NE(run.errors.find("failed: 0x"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find(shared.string() + " is open to other users"), std::string::npos)
      << run.errors;
}

// printer_sheets on the CUPS queue of scripts/peers/cups: its driver has no
// sheets, and the line says so instead of an error number.
TEST(ReadmePrograms, PrinterSheetsOnACupsQueueSaysItsDriverHasNoSheets) {
  PeerScript cups;
  ASSERT_TRUE(cups.Start("cups", "CUPS_SERVER"));
  for (const char* sheet : {"document", "device"}) {
    SCOPED_TRACE(sheet);
    const ProgramRun run = RunProgram(
        "/usr/bin/env", {cups.assignment(), "UI_BACKEND=headless",
                         (mfd::test::ProgramDir() / "printer_sheets").string(), "Office", sheet},
        seconds(60));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.errors.rfind("printer_sheets: \"Office\" has no sheets: its driver \"", 0), 0u)
        << run.errors;
    EXPECT_NE(run.errors.find("has no user-interface library"), std::string::npos) << run.errors;
    EXPECT_EQ(run.output, "");
  }
}

// The CUPS peer's queue is ready as a person's would be: idle, not disabled
// for a backend that is missing.
TEST(ReadmePrograms, TheCupsPeersQueueIsIdle) {
  PeerScript cups;
  ASSERT_TRUE(cups.Start("cups", "CUPS_SERVER"));
  const ProgramRun run =
      RunProgram("/usr/bin/env", {cups.assignment(), "lpstat", "-p", "Office"}, seconds(60));
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(run.output.rfind("printer Office is idle.", 0), 0u) << run.output << run.errors;
}

// Each peer script ended with Ctrl+C, as the README has a person end it:
// exit code 0, nothing it started left running, and no traceback.
TEST(ReadmePrograms, EachPeerScriptEndsCleanlyOnCtrlC) {
  const struct {
    const char* name;
    const char* variable;
  } peers[] = {{"snmp", "SNMP_AGENT_PORT"},
               {"boxdevice", "BOX_SERVICE_PORT"},
               {"cups", "CUPS_SERVER"}};
  for (const auto& peer : peers) {
    SCOPED_TRACE(peer.name);
    PeerScript script;
    ASSERT_TRUE(script.Start(peer.name, peer.variable));
    const mfd::test::PeerProcess::Interruption ended = script.Interrupt();
    EXPECT_TRUE(ended.ended) << script.Log();
    EXPECT_EQ(ended.exit_code, 0) << script.Log();
    EXPECT_FALSE(ended.group_left) << "a process it started outlived it";
    EXPECT_EQ(script.Log().find("Traceback"), std::string::npos) << script.Log();
  }
}

// twainhost's transfer shows the source's browser: without a display it
// ends at once with one line instead of waiting for a choice nobody makes.
TEST(ReadmePrograms, TwainhostWithoutADisplayEndsWithOneLine) {
  struct Case {
    std::vector<std::string> environment;  // what env(1) changes
    const char* names;                     // the display the line names
  };
  const Case cases[] = {
      {{"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "UI_BACKEND"}, "DISPLAY is not set"},
      // A display number no server has.
      {{"-u", "WAYLAND_DISPLAY", "-u", "UI_BACKEND", "DISPLAY=:59999"}, "DISPLAY=:59999"},
  };
  const fs::path pages = mfd::test::SandboxDir() / "pages";
  fs::create_directory(pages);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    std::vector<std::string> arguments = c.environment;
    for (const std::string& word : {(mfd::test::ProgramDir() / "twainhost").string(),
                                    (mfd::test::ProgramDir() / "boxscan.so").string(),
                                    std::string("--out"), pages.string()}) {
      arguments.push_back(word);
    }
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun run = RunProgram("/usr/bin/env", arguments, seconds(60));
    ASSERT_TRUE(run.ended) << "it waited for a browser nobody sees";
    EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(30));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.errors, std::string("twainhost: no display could be opened (") + c.names +
                              ") for the source's browser\n");
    EXPECT_EQ(run.output, "");
  }
}

// A source twainhost cannot open is refused with the condition's name.
TEST(ReadmePrograms, TwainhostNamesTheCondition) {
  const fs::path missing = mfd::test::SandboxDir() / "missing.ds";
  const ProgramRun run =
      RunProgram(mfd::test::ProgramDir() / "twainhost", {missing.string()}, seconds(60));
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.errors.rfind("twainhost: cannot open " + missing.string() + ": TWCC_", 0), 0u)
      << run.errors;
}

}  // namespace

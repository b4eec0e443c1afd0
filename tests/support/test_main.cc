// main() of every test program: makes a sandbox folder for this process,
// and in it a fresh one for every test, with the test's registry (the user's
// locale values, and the folder of the local COM servers it registers, which
// is kept per registry root), temporary and profile folders. What a test
// sets in the environment (code page, locale, time zone, the runtime folder,
// a peer's port) is put back when it ends: as its suite's SetUpTestSuite
// left it, and after the suite as the program's global set-up left it; the
// display, which the toolkit connects to once, stays. Between tests, where
// SetUpTestSuite runs, the folders are the process's, so that files a suite
// makes for its peers stay while its tests run.
//
// The runtime folder is the process's: the named objects' shared wake-up
// word and the window socket of the process are bound to it once per
// process. The locale is C unless a test sets another
// (tests/support/test_locales.h), and no print server is seen unless a test
// starts one (tests/peers/cups).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "tests/support/test_env.h"

namespace mfd::test {
void SetSandboxDir(const std::filesystem::path& dir);
}

namespace {

constexpr const char* kLocaleVariables[] = {
    "LANG",       "LANGUAGE",     "LC_ALL",      "LOCPATH",        "LC_CTYPE",
    "LC_NUMERIC", "LC_TIME",      "LC_COLLATE",  "LC_MONETARY",    "LC_MESSAGES",
    "LC_PAPER",   "LC_NAME",      "LC_ADDRESS",  "LC_TELEPHONE",   "LC_MEASUREMENT",
    "LC_IDENTIFICATION"};

// Every test program starts in the C locale, whatever the shell runs in.
void ResetLocale() {
  for (const char* name : kLocaleVariables) ::unsetenv(name);
}

// The whole environment at one moment, to be put back later.
class Environment {
 public:
  static bool ProcessWide(std::string_view name) {
    return name == "DISPLAY" || name == "WAYLAND_DISPLAY";
  }

  static Environment Now() {
    Environment now;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view text(*entry);
      const std::size_t equals = text.find('=');
      if (equals == std::string_view::npos) continue;
      now.values_.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return now;
  }

  // Leaves the display alone: the toolkit connects to it once per process,
  // whichever test started it (tests/peers/xvfb).
  void Restore() const {
    const Environment now = Now();
    for (const auto& [name, value] : now.values_) {
      if (!values_.contains(name) && !ProcessWide(name)) ::unsetenv(name.c_str());
    }
    for (const auto& [name, value] : values_) {
      if (ProcessWide(name)) continue;
      const auto it = now.values_.find(name);
      if (it == now.values_.end() || it->second != value) ::setenv(name.c_str(), value.c_str(), 1);
    }
  }

 private:
  std::map<std::string, std::string> values_;
};

bool KeepSandbox() { return std::getenv("KEEP_TEST_SANDBOX") != nullptr; }

void RemoveTree(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// Makes the registry, temporary and profile folders of a sandbox in `dir`
// and points the environment (and SandboxDir()) at them.
void EnterSandbox(const std::filesystem::path& dir) {
  for (const char* sub : {"registry", "tmp", "home"}) {
    std::filesystem::create_directories(dir / sub);
  }
  ::setenv("REGISTRY_ROOT", (dir / "registry").c_str(), 1);
  ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  ::setenv("HOME", (dir / "home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir / "home" / ".config").c_str(), 1);
  ::unsetenv("USERPROFILE");
  mfd::test::SetSandboxDir(dir);
}

// The process's sandbox and its runtime folder. Others may pass through the
// sandbox to the folders a test opens to its peers (a peer that drops root),
// never list it.
std::filesystem::path MakeProcessSandbox() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "mfdtest.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  const std::filesystem::path dir = pattern;
  using std::filesystem::perms;
  std::filesystem::permissions(dir, perms::owner_all | perms::group_exec | perms::others_exec);
  std::filesystem::create_directories(dir / "run");
  std::filesystem::create_directories(dir / "cups");
  // The runtime folder must be closed to others to be used.
  std::filesystem::permissions(dir / "run", perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
  EnterSandbox(dir);
  ResetLocale();
  // No print server unless a test starts one (tests/peers/cups): the
  // machine's CUPS server, client.conf and lpoptions stay out of sight.
  ::setenv("CUPS_SERVER", (dir / "run" / "no-cups-server").c_str(), 1);
  ::setenv("CUPS_SERVERROOT", (dir / "cups").c_str(), 1);
  ::unsetenv("LPDEST");
  ::unsetenv("PRINTER");
  // Test displays have no session bus: the toolkit must neither look for its
  // accessibility bridge nor for its settings service (set here, before any
  // thread, as the rendering backend does not change the environment of a
  // process that runs threads).
  ::setenv("NO_AT_BRIDGE", "1", 1);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  return dir;
}

// Gives every test a sandbox of its own (removed when it ends) and puts the
// environment back after it: as the suite's set-up left it after each test,
// as the program's global set-up left it after each suite.
class FreshSandboxPerTest : public testing::EmptyTestEventListener {
 public:
  explicit FreshSandboxPerTest(std::filesystem::path process) : process_(std::move(process)) {}

  // After the global environments' set-up.
  void OnEnvironmentsSetUpEnd(const testing::UnitTest&) override {
    process_environment_ = Environment::Now();
  }

  void OnTestSuiteStart(const testing::TestSuite&) override { suite_environment_.reset(); }

  void OnTestStart(const testing::TestInfo&) override {
    // The first test of a suite comes right after its SetUpTestSuite.
    if (!suite_environment_) suite_environment_ = Environment::Now();
    current_ = process_ / ("test." + std::to_string(++count_));
    EnterSandbox(current_);
  }

  void OnTestEnd(const testing::TestInfo&) override {
    suite_environment_->Restore();
    mfd::test::SetSandboxDir(process_);
    if (!KeepSandbox()) RemoveTree(current_);
  }

  void OnTestSuiteEnd(const testing::TestSuite&) override {
    if (process_environment_) process_environment_->Restore();
  }

 private:
  std::filesystem::path process_;
  std::filesystem::path current_;
  unsigned count_ = 0;
  std::optional<Environment> process_environment_;
  std::optional<Environment> suite_environment_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const std::filesystem::path sandbox = MakeProcessSandbox();
  testing::UnitTest::GetInstance()->listeners().Append(new FreshSandboxPerTest(sandbox));
  int result = RUN_ALL_TESTS();
  if (!KeepSandbox()) RemoveTree(sandbox);
  return result;
}

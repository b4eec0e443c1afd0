// main() of every test program: makes a sandbox folder for this process,
// and in it a fresh one for every test, with the test's registry (the user's
// locale values, and the folder of the local COM servers it registers, which
// is kept per registry root), temporary and profile folders; the locale
// settings of the environment (code page, language, time zone) are put back
// as the process started. Between tests, where SetUpTestSuite runs, the
// folders are the process's, so that files a suite makes for its peers stay
// while its tests run.
//
// The runtime folder stays the process's: the named objects' shared wake-up
// word and the window socket of the process are bound to it once per
// process. The locale is C unless a test sets another
// (tests/support/test_locales.h), and no print server is seen unless a test
// starts one (tests/peers/cups).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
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
    "LC_IDENTIFICATION", "ANSI_CODEPAGE", "TZ"};

// Every test program starts in the C locale, whatever the shell runs in.
void ResetLocale() {
  for (const char* name : kLocaleVariables) {
    if (std::string_view(name) != "ANSI_CODEPAGE" && std::string_view(name) != "TZ") {
      ::unsetenv(name);
    }
  }
}

// The locale settings of the environment as the process started.
class LocaleVariables {
 public:
  LocaleVariables() {
    for (const char* name : kLocaleVariables) {
      const char* value = std::getenv(name);
      if (value != nullptr) start_[name] = value;
    }
  }
  void Restore() const {
    for (const char* name : kLocaleVariables) {
      const auto it = start_.find(name);
      const char* now = std::getenv(name);
      if (it == start_.end()) {
        if (now != nullptr) ::unsetenv(name);
      } else if (now == nullptr || it->second != now) {
        ::setenv(name, it->second.c_str(), 1);
      }
    }
  }

 private:
  std::map<std::string, std::string> start_;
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
  return dir;
}

// Gives every test a sandbox of its own (removed when it ends) and the
// locale settings the process started with.
class FreshSandboxPerTest : public testing::EmptyTestEventListener {
 public:
  explicit FreshSandboxPerTest(std::filesystem::path process) : process_(std::move(process)) {}

  void OnTestStart(const testing::TestInfo&) override {
    current_ = process_ / ("test." + std::to_string(++count_));
    EnterSandbox(current_);
    locale_.Restore();
  }

  void OnTestEnd(const testing::TestInfo&) override {
    EnterSandbox(process_);
    locale_.Restore();
    if (!KeepSandbox()) RemoveTree(current_);
  }

 private:
  std::filesystem::path process_;
  std::filesystem::path current_;
  unsigned count_ = 0;
  LocaleVariables locale_;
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

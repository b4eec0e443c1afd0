// main() of every test program: makes a sandbox folder for this process and
// points the registry root, the temporary, home and runtime folders at it;
// the locale is C.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/test_env.h"

namespace mfd::test {
void SetSandboxDir(const std::filesystem::path& dir);
}

namespace {

// Every test starts in the C locale, whatever the shell runs in; a test
// that wants another sets it (tests/support/test_locales.h).
void ResetLocale() {
  for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LOCPATH", "LC_CTYPE", "LC_NUMERIC",
                           "LC_TIME", "LC_COLLATE", "LC_MONETARY", "LC_MESSAGES", "LC_PAPER",
                           "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT",
                           "LC_IDENTIFICATION"}) {
    ::unsetenv(name);
  }
}

std::filesystem::path MakeSandbox() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "mfdtest.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  std::filesystem::path dir = pattern;
  for (const char* sub : {"registry", "tmp", "home", "run", "cups"}) {
    std::filesystem::create_directories(dir / sub);
  }
  // The runtime folder must be closed to others to be used.
  std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
  ::setenv("REGISTRY_ROOT", (dir / "registry").c_str(), 1);
  ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  ::setenv("HOME", (dir / "home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir / "home" / ".config").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
  ::unsetenv("USERPROFILE");
  ResetLocale();
  // No print server unless a test starts one (tests/peers/cups): the
  // machine's CUPS server, client.conf and lpoptions stay out of sight.
  ::setenv("CUPS_SERVER", (dir / "run" / "no-cups-server").c_str(), 1);
  ::setenv("CUPS_SERVERROOT", (dir / "cups").c_str(), 1);
  ::unsetenv("LPDEST");
  ::unsetenv("PRINTER");
  return dir;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::filesystem::path sandbox = MakeSandbox();
  mfd::test::SetSandboxDir(sandbox);
  int result = RUN_ALL_TESTS();
  if (std::getenv("KEEP_TEST_SANDBOX") == nullptr) {
    std::error_code ignored;
    std::filesystem::remove_all(sandbox, ignored);
  }
  return result;
}

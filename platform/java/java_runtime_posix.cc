/*
 * Judges the installed Java runtime from the environment and files on disk, without starting Java.
 * CheckRuntime finds a home folder, reads the version text from its release file and passes it to
 * VersionAccepted; the step that fails decides which RuntimeCheck value comes back. JavaProgram
 * yields the program path, and its PATH walk also supplies the home folder when JAVA_HOME is not
 * set. Nothing is cached, so a changed environment shows at the next call.
 */
#include "platform/java/java_runtime.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/win32/folders.h"

namespace mfd::java {
namespace {

namespace fs = std::filesystem;

// A variable set to an empty string counts as unset, so an empty JAVA_HOME falls through to PATH.
std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// The runtime's home: JAVA_HOME, else the folder above the `bin` folder of
// the `java` found on PATH (links followed).
std::optional<fs::path> RuntimeHome() {
  if (auto home = Environment("JAVA_HOME")) return fs::path(*home);
  const std::optional<std::string> program = JavaProgram();
  if (!program) return std::nullopt;
  std::error_code error;
  // With /usr/bin/java a link to /opt/jdk/bin/java, the home is /opt/jdk; the unresolved path
  // would give /usr, which holds no release file of the runtime.
  const fs::path real = fs::canonical(*program, error);
  if (error) return std::nullopt;
  return real.parent_path().parent_path();
}

// JAVA_VERSION="..." of the release file; nullopt when it has none.
std::optional<std::string> ReleaseVersion(const fs::path& home) {
  std::ifstream release(home / "release");
  for (std::string line; std::getline(release, line);) {
    constexpr std::string_view kKey = "JAVA_VERSION=";
    // The key includes the equals sign, so a line such as JAVA_VERSION_DATE=... does not match.
    if (!line.starts_with(kKey)) continue;
    std::string value = line.substr(kKey.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    // A lone quote mark is both front and back, so the size test keeps it from passing as a quoted
    // pair. An unquoted value is returned as it stands.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return std::nullopt;
}

// The numbers at the start of a version, up to three ("1.4.2_03" gives
// 1, 4, 2; "17" gives 17).
std::vector<long> VersionNumbers(std::string_view version) {
  std::vector<long> numbers;
  while (numbers.size() < 3 && !version.empty()) {
    long value = 0;
    const auto [end, error] = std::from_chars(version.data(), version.data() + version.size(), value);
    // Text that is no number, or a number too large for long, ends the list; the numbers read
    // before it are kept.
    if (error != std::errc()) break;
    numbers.push_back(value);
    version.remove_prefix(static_cast<std::size_t>(end - version.data()));
    if (version.empty() || version.front() != '.') break;
    version.remove_prefix(1);
  }
  return numbers;
}

}  // namespace

std::string ConverterJarPath() {
  return (fs::path(win32::SystemFolder()) / kConverterJar).string();
}

std::string ConverterLogPath() {
  return (fs::path(win32::ProfileFolder()) / "bookview" / "ErrorLog.log").string();
}

std::optional<std::string> JavaProgram() {
  if (auto home = Environment("JAVA_HOME")) return (fs::path(*home) / "bin" / "java").string();
  const std::optional<std::string> path = Environment("PATH");
  if (!path) return std::nullopt;
  std::string_view rest = *path;
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    if (!folder.empty()) {
      const fs::path candidate = fs::path(folder) / "java";
      std::error_code error;
      // A folder named java can pass the X_OK test too, hence the regular-file test. The
      // error_code overload makes an unreadable entry a miss instead of an exception.
      if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
        return candidate.string();
      }
    }
    // Tested after the lookup, so that the last folder, which has no colon behind it, is still
    // tried.
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

std::optional<bool> VersionAccepted(std::string_view version) {
  const std::vector<long> n = VersionNumbers(version);
  if (n.empty()) return std::nullopt;
  const long major = n[0];
  // Numbers left out count as 0: "1.4" is judged as 1.4.0 and refused, while "1.5" passes on its
  // minor number alone.
  const long minor = n.size() > 1 ? n[1] : 0;
  const long micro = n.size() > 2 ? n[2] : 0;
  if (major != 1) return major > 1;
  if (minor != 4) return minor > 4;
  return micro >= 2;
}

RuntimeCheck CheckRuntime() {
  const std::optional<fs::path> home = RuntimeHome();
  if (!home) return RuntimeCheck::kMissingOrOld;
  std::error_code error;
  // Without this test a JAVA_HOME naming no folder would fail later, at the release file, and be
  // reported as kUnreadable.
  if (!fs::is_directory(*home, error)) return RuntimeCheck::kMissingOrOld;
  const std::optional<std::string> version = ReleaseVersion(*home);
  if (!version) return RuntimeCheck::kUnreadable;
  const std::optional<bool> accepted = VersionAccepted(*version);
  if (!accepted) return RuntimeCheck::kUnreadable;
  return *accepted ? RuntimeCheck::kAccepted : RuntimeCheck::kMissingOrOld;
}

}  // namespace mfd::java

/*
 * Stands in for the desktop's opener with a generated shell script that DESKTOP_OPENER points to,
 * and reads back what the script was given. The script appends to a record file under the sandbox
 * directory, which must be set before construction, and the destructor puts the variable back.
 */
#include "tests/support/recording_opener.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/support/test_env.h"

namespace mfd::test {

RecordingOpener::RecordingOpener(int exit_code) {
  const std::filesystem::path dir = SandboxDir() / "opener";
  std::filesystem::create_directories(dir);
  record_ = dir / "calls";
  std::filesystem::remove(record_);  // an earlier opener's calls
  const std::filesystem::path script = dir / "record-open";
  // Each call: its argument count, then each argument, all ended by NUL, so
  // blanks and line breaks stay inside an argument.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" >> '" << record_.string()
                        << "'\nexit " << exit_code << "\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  // Copied into a string because the setenv below may invalidate the pointer; the flag tells a
  // variable set to an empty string from one not set.
  if (const char* old = std::getenv("DESKTOP_OPENER")) {
    had_setting_ = true;
    old_setting_ = old;
  }
  ::setenv("DESKTOP_OPENER", script.c_str(), 1);
}

RecordingOpener::~RecordingOpener() {
  if (had_setting_) {
    ::setenv("DESKTOP_OPENER", old_setting_.c_str(), 1);
  } else {
    ::unsetenv("DESKTOP_OPENER");
  }
}

std::vector<std::vector<std::string>> RecordingOpener::Calls() const {
  std::ifstream in(record_, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> fields;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\0', at);
    // A last field without its NUL is dropped.
    if (end == std::string::npos) break;
    fields.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::vector<std::vector<std::string>> calls;
  for (std::size_t i = 0; i < fields.size();) {
    // The count marks where a call ends: one call with the argument "a b" is recorded as "1", "a
    // b", and a call without arguments as "0", which yields an empty vector.
    const std::size_t count = std::stoul(fields[i++]);
    std::vector<std::string> call;
    for (std::size_t k = 0; k < count && i < fields.size(); ++k) call.push_back(fields[i++]);
    calls.push_back(std::move(call));
  }
  return calls;
}

}  // namespace mfd::test

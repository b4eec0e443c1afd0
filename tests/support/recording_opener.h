// The desktop's opener for tests: a script in the test's sandbox that the
// setting DESKTOP_OPENER names while the object lives (ShellExecute, help).
// It writes down the arguments of each call and opens nothing, so a test that
// opens help or a link neither shows a real viewer nor depends on one being
// installed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mfd::test {

class RecordingOpener {
 public:
  // `exit_code`: what the opener answers (nonzero: it could not open).
  // One opener at a time: a new one starts with no calls.
  explicit RecordingOpener(int exit_code = 0);
  ~RecordingOpener();
  RecordingOpener(const RecordingOpener&) = delete;
  RecordingOpener& operator=(const RecordingOpener&) = delete;

  // The arguments of each call so far, in order.
  std::vector<std::vector<std::string>> Calls() const;

 private:
  std::filesystem::path record_;
  std::string old_setting_;
  bool had_setting_ = false;
};

}  // namespace mfd::test

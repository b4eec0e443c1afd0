/*
 * Starts the rawdirectory program and learns of its state from the report lines in its log. The
 * constructor waits for the "port" line and takes the port from it; last_size_limit() reads the
 * newest "search" line. Both go through Lines(), which reads the log anew on each call.
 */
#include "tests/peers/ldap/raw_directory_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/test_env.h"

namespace mfd::test {

RawDirectoryProcess::RawDirectoryProcess(RawDirectory::Behaviour behaviour) {
  const std::string name(RawDirectory::NameOf(behaviour));
  log_ = SandboxDir() / ("rawdirectory-" + name + ".log");
  if (!process_.Start({(ProgramDir() / "rawdirectory").string(), name}, log_)) {
    ADD_FAILURE() << "cannot start rawdirectory";
    return;
  }
  const bool ready = process_.WaitUntilReady([this] {
    const auto lines = Lines("port");
    if (!lines.empty() && lines[0].size() == 2) {
      // port_ is set only here, so it stays 0, and listening() false, if the report never comes.
      port_ = static_cast<std::uint16_t>(std::stoi(lines[0][1]));
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return false;
  });
  if (!ready) ADD_FAILURE() << "rawdirectory did not listen; its log is " << log_;
}

int RawDirectoryProcess::last_size_limit() const {
  const auto searches = Lines("search");
  if (searches.empty() || searches.back().size() != 3) return -1;
  return std::stoi(searches.back()[1]);
}

std::vector<std::vector<std::string>> RawDirectoryProcess::Lines(const std::string& word) const {
  std::vector<std::vector<std::string>> lines;
  std::ifstream log(log_);
  for (std::string line; std::getline(log, line);) {
    // getline() reaches the end of the file only on a line without its newline. Without this check
    // "port 40123" could be read as "port 40".
    if (log.eof()) break;  // a line still being written
    std::istringstream words(line);
    std::vector<std::string> split;
    for (std::string each; words >> each;) split.push_back(each);
    if (!split.empty() && split[0] == word) lines.push_back(std::move(split));
  }
  return lines;
}

}  // namespace mfd::test

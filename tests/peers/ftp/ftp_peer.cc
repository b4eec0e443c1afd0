/*
 * Runs a Python FTP server as a child process and reads back what it reports through a file. The
 * constructor sets the log and event paths, then has RetryOnPortClash() call Start(), whose
 * outcome becomes running_. The test learns of logins and transfers through the events file alone:
 * the server is given its path, and Events() reads it afresh on each call, which WaitForEvent()
 * repeats until its limit.
 */
#include "tests/peers/ftp/ftp_peer.h"

#include <algorithm>
#include <fstream>

#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace mfd::test {
namespace {

const std::filesystem::path kHere = FTP_PEER_DIR;

}  // namespace

FtpPeer::FtpPeer(std::filesystem::path root, std::vector<Account> accounts)
    : root_(std::move(root)), accounts_(std::move(accounts)) {
  log_file_ = std::filesystem::path(testing::TempDir()) / "ftpserver.log";
  events_file_ = std::filesystem::path(testing::TempDir()) / "ftpserver.events";
  testing::AssertionResult started = RetryOnPortClash([&] { return Start(); });
  running_ = started;
  if (!started) ADD_FAILURE() << started.message();
}

testing::AssertionResult FtpPeer::Start() {
  port_ = FreeTcpPort();
  std::error_code ignored;
  // Drops the events of an earlier server or try: the path stays the same, so Events() would
  // report them as this server's. A file that is not there is no error here.
  std::filesystem::remove(events_file_, ignored);
  // The system Python: pyftpdlib is its package.
  std::vector<std::string> argv = {"/usr/bin/python3", (kHere / "ftpserver").string(),
                                   "--port", std::to_string(port_),
                                   "--root", root_.string(),
                                   "--events", events_file_.string()};
  for (const Account& account : accounts_) {
    argv.push_back("--account");
    argv.push_back(account.user + ":" + account.password);
  }
  if (!process_.Start(argv, log_file_)) return testing::AssertionFailure() << "cannot start ftpserver";
  if (!process_.WaitUntilReady([&] { return process_.Accepts(port_); })) {
    return testing::AssertionFailure() << "ftpserver does not serve on port " << port_;
  }
  return testing::AssertionSuccess();
}

std::vector<std::string> FtpPeer::Events() const {
  std::vector<std::string> events;
  std::ifstream file(events_file_);
  // A file that does not exist yet gives no lines, so the result is then empty.
  for (std::string line; std::getline(file, line);) events.push_back(line);
  return events;
}

bool FtpPeer::WaitForEvent(const std::string& event, std::chrono::milliseconds limit) const {
  return WaitUntil(
      [&] {
        const std::vector<std::string> events = Events();
        return std::find(events.begin(), events.end(), event) != events.end();
      },
      limit, std::chrono::milliseconds(20));
}

}  // namespace mfd::test

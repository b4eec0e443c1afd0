// A peer is ready only when it serves its port itself: a port found free may
// meanwhile be another test's, and that peer's answers must not pass for ours.

#include "tests/peers/peer_process.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/support/test_env.h"

namespace mfd::test {
namespace {

// A socket of the test's own listening on 127.0.0.1:port, not inherited
// by the peers it starts.
class Listener {
 public:
  explicit Listener(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                 ::listen(fd_, 4) == 0;
  }
  ~Listener() {
    if (fd_ >= 0) ::close(fd_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  bool listening() const { return listening_; }

 private:
  int fd_;
  bool listening_ = false;
};

std::vector<std::string> PythonListeningOn(std::uint16_t port) {
  return {"/usr/bin/python3", "-c",
          "import socket, time\n"
          "s = socket.socket()\n"
          "s.bind(('127.0.0.1', " + std::to_string(port) + "))\n"
          "s.listen()\n"
          "time.sleep(60)\n"};
}

TEST(PeerProcessTest, APortServedByAnotherProcessIsNotTheStartedPeers) {
  const std::uint16_t taken = FreeTcpPort();
  Listener other(taken);
  ASSERT_TRUE(other.listening());
  PeerProcess late;  // has not bound its port yet, and cannot
  ASSERT_TRUE(late.Start(PythonListeningOn(taken), testing::TempDir() + "/late.log"));
  EXPECT_FALSE(late.WaitUntilReady([&] { return late.Accepts(taken); }))
      << "the other process's socket was taken for the peer's";

  const std::uint16_t free = FreeTcpPort();
  PeerProcess own;
  ASSERT_TRUE(own.Start(PythonListeningOn(free), testing::TempDir() + "/own.log"));
  EXPECT_TRUE(own.WaitUntilReady([&] { return own.Accepts(free); }));
}

// Ctrl+C reaches the command's whole group, as in a terminal; a child that
// outlives the command is told, and killed.
TEST(PeerProcessTest, InterruptEndsTheCommandAndTellsOfAChildLeftRunning) {
  const struct {
    const char* what;
    const char* command;
    int exit_code;
    bool group_left;
  } cases[] = {
      {"killed by SIGINT", "echo ready; exec sleep 300", 130, false},
      {"ends, its child ignores SIGINT",
       "trap 'exit 0' INT; (trap '' INT; exec sleep 300) & echo ready; wait", 0, true},
      {"ends after stopping its child",
       "(trap '' INT; exec sleep 300) & child=$!; trap 'kill $child; wait $child; exit 0' INT; "
       "echo ready; wait",
       0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string log = testing::TempDir() + "/interrupted.log";
    PeerProcess command;
    ASSERT_TRUE(command.StartAsTerminalCommand({"/bin/bash", "-c", c.command}, log));
    ASSERT_TRUE(command.WaitUntilReady([&] {
      std::ifstream in(log);
      std::string line;
      return std::getline(in, line) && line == "ready";
    }));
    const pid_t pid = command.pid();
    const PeerProcess::Interruption ended = command.Interrupt(std::chrono::seconds(10));
    EXPECT_TRUE(ended.ended);
    EXPECT_EQ(ended.exit_code, c.exit_code);
    EXPECT_EQ(ended.group_left, c.group_left);
    EXPECT_FALSE(command.Running());
    EXPECT_NE(::kill(-pid, 0), 0) << "the group outlived Interrupt";
  }
}

}  // namespace
}  // namespace mfd::test

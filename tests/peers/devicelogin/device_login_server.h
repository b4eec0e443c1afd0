// The login service of a device, for tests: no real one exists to test
// against. Listens on TCP port 6666 (the port the components use, fixed)
// of a loopback address of its own (127.N.M.1), so tests running at the
// same time never meet. Each connection is one exchange: an 8-digit length
// prefix, then the request with its terminating NUL; the server checks
// both, records them, and answers as the test told it. Stopped by the
// destructor.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/peers/loopback_listener.h"

namespace mfd::test {

class DeviceLoginServer {
 public:
  static constexpr int kPort = 6666;

  enum class Answer {
    kReply,       // the reply at once, in one segment
    kSplitReply,  // the reply in two segments 100 ms apart
    kLateReply,   // the reply after the delay
    kSilent,      // nothing; the connection stays open until the client goes
  };

  struct Exchange {
    std::string prefix;   // the 8 bytes before the request
    std::string request;  // without its NUL
    // The prefix is 8 decimal digits counting the request and its NUL, and
    // the request came whole and ended with a NUL.
    bool well_formed = false;
  };

  // Fails the calling test (ADD_FAILURE) and leaves running() false when no
  // loopback address could be bound.
  DeviceLoginServer();
  ~DeviceLoginServer();
  DeviceLoginServer(const DeviceLoginServer&) = delete;
  DeviceLoginServer& operator=(const DeviceLoginServer&) = delete;

  bool running() const { return listener_.listening(); }
  // The dotted address the service listens on.
  const std::string& address() const { return address_; }

  // How the next exchanges are answered (kReply with "" until told).
  void AnswerWith(Answer how, std::string reply,
                  std::chrono::milliseconds delay = std::chrono::milliseconds(0));

  // The exchanges so far.
  std::vector<Exchange> exchanges();
  // Waits until `count` exchanges have come, at most `limit`.
  bool WaitForExchanges(std::size_t count, std::chrono::milliseconds limit);

 private:
  void Serve();
  void Handle(int connection);

  std::string address_;
  LoopbackListener listener_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Answer answer_ = Answer::kReply;
  std::string reply_;
  std::chrono::milliseconds delay_{0};
  std::vector<Exchange> exchanges_;
  std::thread thread_;
};

}  // namespace mfd::test

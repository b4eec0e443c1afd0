// The listening socket of a test server that runs on threads of its own
// inside the test program, and the one switch that stops those threads:
// once Stop() is called every wait below returns false at once, however the
// client behaves, so the server's destructor can join them.
//
//   LoopbackListener listener;
//   if (!listener.Listen("127.0.0.1", 0)) ...;  // a port the system picks
//   for (int client; (client = listener.Accept()) >= 0; ::close(client)) {
//     while (listener.WaitReadable(client)) ...;
//   }
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace mfd::test {

class LoopbackListener {
 public:
  LoopbackListener();
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  // Listens on `address`:`port` (0: a free port the system picks) instead
  // of where it listened before. False, errno saying why, when it cannot.
  bool Listen(const std::string& address, std::uint16_t port);
  bool listening() const { return listener_ >= 0; }
  std::uint16_t port() const { return port_; }

  // The next client's connection, closed by the caller; -1 once stopped.
  int Accept();
  // Until `fd` has bytes to read or its peer closed it (true), the server
  // stops or `limit` passes (false).
  bool WaitReadable(int fd, std::optional<std::chrono::milliseconds> limit = std::nullopt);
  // Until `fd` takes more bytes (true) or the server stops (false).
  bool WaitWritable(int fd);
  // Waits `pause`: false when the server stopped meanwhile.
  bool Pause(std::chrono::milliseconds pause);
  bool stopping() const;
  // Ends every wait, now and from now on; from any thread, any number of
  // times.
  void Stop();

 private:
  bool Wait(int fd, short events, int limit_ms);

  int listener_ = -1;
  std::uint16_t port_ = 0;
  int stop_pipe_[2] = {-1, -1};
};

}  // namespace mfd::test

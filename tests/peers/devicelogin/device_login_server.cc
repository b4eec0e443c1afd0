#include "tests/peers/devicelogin/device_login_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>

namespace mfd::test {

namespace {

// How long the server waits for a client's next bytes before it gives up
// on the exchange.
constexpr int kReadLimitMs = 5000;

// Binds port 6666 of a random 127.N.M.1: -1 when no address was free.
int BindLoopbackListener(std::string& address) {
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<int> part(1, 254);
  for (int attempt = 0; attempt < 20; ++attempt) {
    address = "127." + std::to_string(part(random)) + "." + std::to_string(part(random)) + ".1";
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(DeviceLoginServer::kPort);
    inet_pton(AF_INET, address.c_str(), &local.sin_addr);
    if (bind(listener, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
        listen(listener, 8) == 0) {
      return listener;
    }
    close(listener);
  }
  return -1;
}

// Reads exactly `size` bytes unless the client stops sending or closes.
std::string ReadUpTo(int connection, std::size_t size) {
  std::string data;
  while (data.size() < size) {
    pollfd entry{connection, POLLIN, 0};
    if (poll(&entry, 1, kReadLimitMs) <= 0) break;
    char chunk[512];
    const ssize_t got = recv(connection, chunk, std::min(sizeof chunk, size - data.size()), 0);
    if (got <= 0) break;
    data.append(chunk, static_cast<std::size_t>(got));
  }
  return data;
}

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  return true;
}

void SendText(int connection, const std::string& text) {
  send(connection, text.data(), text.size(), MSG_NOSIGNAL);
}

}  // namespace

DeviceLoginServer::DeviceLoginServer() {
  listener_ = BindLoopbackListener(address_);
  if (listener_ < 0 || pipe2(stop_pipe_, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "the device login service could not listen: " << std::strerror(errno);
    return;
  }
  thread_ = std::thread([this] { Serve(); });
}

DeviceLoginServer::~DeviceLoginServer() {
  if (thread_.joinable()) {
    const char stop = 's';
    (void)!write(stop_pipe_[1], &stop, 1);
    changed_.notify_all();
    thread_.join();
  }
  for (int fd : {listener_, stop_pipe_[0], stop_pipe_[1]}) {
    if (fd >= 0) close(fd);
  }
}

void DeviceLoginServer::AnswerWith(Answer how, std::string reply,
                                   std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  answer_ = how;
  reply_ = std::move(reply);
  delay_ = delay;
}

std::vector<DeviceLoginServer::Exchange> DeviceLoginServer::exchanges() {
  std::lock_guard lock(mutex_);
  return exchanges_;
}

bool DeviceLoginServer::WaitForExchanges(std::size_t count, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return exchanges_.size() >= count; });
}

bool DeviceLoginServer::Stopping() {
  pollfd entry{stop_pipe_[0], POLLIN, 0};
  return poll(&entry, 1, 0) > 0;
}

void DeviceLoginServer::Serve() {
  for (;;) {
    pollfd entries[2] = {{listener_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (poll(entries, 2, -1) < 0 && errno != EINTR) return;
    if ((entries[1].revents & POLLIN) != 0) return;
    if ((entries[0].revents & POLLIN) == 0) continue;
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    Handle(connection);
    close(connection);
  }
}

void DeviceLoginServer::Handle(int connection) {
  Exchange exchange;
  exchange.prefix = ReadUpTo(connection, 8);
  if (exchange.prefix.size() == 8 && AllDigits(exchange.prefix)) {
    const std::size_t length = std::stoul(exchange.prefix);
    exchange.request = ReadUpTo(connection, length);
    exchange.well_formed = length > 0 && exchange.request.size() == length &&
                           exchange.request.back() == '\0';
    if (exchange.well_formed) exchange.request.pop_back();
  }
  Answer answer;
  std::string reply;
  std::chrono::milliseconds delay;
  {
    std::lock_guard lock(mutex_);
    exchanges_.push_back(exchange);
    answer = answer_;
    reply = reply_;
    delay = delay_;
  }
  changed_.notify_all();
  if (!exchange.well_formed) return;
  switch (answer) {
    case Answer::kReply:
      SendText(connection, reply);
      break;
    case Answer::kSplitReply:
      SendText(connection, reply.substr(0, reply.size() / 2));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      SendText(connection, reply.substr(reply.size() / 2));
      break;
    case Answer::kLateReply: {
      pollfd entry{stop_pipe_[0], POLLIN, 0};
      if (poll(&entry, 1, static_cast<int>(delay.count())) == 0) SendText(connection, reply);
      break;
    }
    case Answer::kSilent: {
      // Until the client gives up (or the server stops).
      pollfd entries[2] = {{connection, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
      while (!Stopping() && poll(entries, 2, -1) > 0) {
        if ((entries[1].revents & POLLIN) != 0) break;
        char byte;
        if (recv(connection, &byte, 1, 0) <= 0) break;
      }
      break;
    }
  }
}

}  // namespace mfd::test

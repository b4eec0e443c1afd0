/*
 * Plays a device's login service on a loopback address picked at random. One thread accepts
 * connections and handles them one after the other: it reads prefix and request, records the
 * exchange, wakes waiting tests and answers as last told. The mutex guards the scripted answer and
 * the recorded exchanges, which the test's thread and the serving thread share.
 */
#include "tests/peers/devicelogin/device_login_server.h"

#include <gtest/gtest.h>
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
constexpr std::chrono::milliseconds kReadLimit{5000};

// Listens on port 6666 of a random 127.N.M.1: false when no address was
// free.
bool ListenOnOwnAddress(LoopbackListener& listener, std::string& address) {
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<int> part(1, 254);
  for (int attempt = 0; attempt < 20; ++attempt) {
    // Both parts run from 1 to 254, which gives 64516 addresses, so a clash is rare and 20
    // attempts are plenty.
    address = "127." + std::to_string(part(random)) + "." + std::to_string(part(random)) + ".1";
    if (listener.Listen(address, DeviceLoginServer::kPort)) return true;
  }
  return false;
}

// Reads exactly `size` bytes unless the client stops sending or closes, or
// the server stops.
std::string ReadUpTo(LoopbackListener& listener, int connection, std::size_t size) {
  std::string data;
  while (data.size() < size) {
    // The limit applies to each wait, not to the whole read: every piece that arrives starts it
    // afresh.
    if (!listener.WaitReadable(connection, kReadLimit)) break;
    char chunk[512];
    // Never asks for more than is missing, so reading the prefix leaves the request's bytes in the
    // socket.
    const ssize_t got = recv(connection, chunk, std::min(sizeof chunk, size - data.size()), 0);
    if (got <= 0) break;
    data.append(chunk, static_cast<std::size_t>(got));
  }
  return data;
}

// Needed before stoul, which would accept leading blanks or a sign and throw on text without a
// number.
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
  if (!ListenOnOwnAddress(listener_, address_)) {
    ADD_FAILURE() << "the device login service could not listen: " << std::strerror(errno);
    return;
  }
  thread_ = std::thread([this] { Serve(); });
}

DeviceLoginServer::~DeviceLoginServer() {
  listener_.Stop();
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// Handle copies these settings once it has read a request, so they also apply to an exchange still
// being read.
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
  // True at once when enough exchanges are already recorded; at the time limit the count decides.
  return changed_.wait_for(lock, limit, [&] { return exchanges_.size() >= count; });
}

void DeviceLoginServer::Serve() {
  for (int connection; (connection = listener_.Accept()) >= 0; close(connection)) {
    Handle(connection);
  }
}

void DeviceLoginServer::Handle(int connection) {
  Exchange exchange;
  exchange.prefix = ReadUpTo(listener_, connection, 8);
  if (exchange.prefix.size() == 8 && AllDigits(exchange.prefix)) {
    const std::size_t length = std::stoul(exchange.prefix);
    exchange.request = ReadUpTo(listener_, connection, length);
    // For "hello" the prefix is "00000006" and 6 bytes follow, the last a NUL. The tests for
    // length and size come first, so back() is never called on an empty string.
    exchange.well_formed = length > 0 && exchange.request.size() == length &&
                           exchange.request.back() == '\0';
    if (exchange.well_formed) exchange.request.pop_back();
  }
  Answer answer;
  std::string reply;
  std::chrono::milliseconds delay;
  {
    // Recorded before the answer goes out, so a client that has its reply finds the exchange
    // listed. The lock is released before any sending or waiting, which would otherwise block the
    // test's calls.
    std::lock_guard lock(mutex_);
    exchanges_.push_back(exchange);
    answer = answer_;
    reply = reply_;
    delay = delay_;
  }
  changed_.notify_all();
  // A malformed exchange is recorded but gets no reply; the connection just closes.
  if (!exchange.well_formed) return;
  switch (answer) {
    case Answer::kReply:
      SendText(connection, reply);
      break;
    case Answer::kSplitReply:
      // With an odd size the second part is the longer: 5 bytes go out as 2 and 3.
      SendText(connection, reply.substr(0, reply.size() / 2));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      SendText(connection, reply.substr(reply.size() / 2));
      break;
    case Answer::kLateReply:
      // Nothing is sent when the server stops during the delay.
      if (listener_.Pause(delay)) SendText(connection, reply);
      break;
    case Answer::kSilent:
      // Until the client gives up (or the server stops).
      while (listener_.WaitReadable(connection)) {
        char byte;
        if (recv(connection, &byte, 1, 0) <= 0) break;
      }
      break;
  }
}

}  // namespace mfd::test

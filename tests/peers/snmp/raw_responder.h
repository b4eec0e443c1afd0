// A hand-made SNMP responder for tests of what real agents never send:
// broken, foreign, repeated or flooding answers. It answers every datagram
// that reaches its socket with the datagrams its callback builds from the
// request's id, until destroyed (at most 60 s). Bind it to 0.0.0.0 to
// receive broadcasts sent from the same network namespace; with sources it
// answers from several local addresses, so one responder stands for
// several devices, and it counts the requests each address was sent.
//
//   mfd::test::RawResponder twice([](long id) {
//     std::string answer = mfd::test::SnmpAnswer("public", id, "KORALT");
//     return std::vector<std::string>{answer, answer};
//   });
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mfd::test {

// BER pieces: a TLV (short or two-byte long length) and an INTEGER.
std::string BerTlv(unsigned char tag, const std::string& content);
std::string BerInteger(long value);

// An SNMPv1 GetResponse binding `oid` (dotted) to the OCTET STRING `text`.
std::string SnmpAnswer(const std::string& community, long request_id, const std::string& text,
                       int error_status = 0, const std::string& oid = "1.3.6.1.2.1.1.5.0");

// Reads one TLV at pos; false when it does not fit.
bool ReadBerTlv(const std::string& data, std::size_t& pos, unsigned char& tag,
                std::string& content);
// The request id of an SNMP message, -1 when it has none.
long SnmpRequestId(const std::string& request);

class RawResponder {
 public:
  using Builder = std::function<std::vector<std::string>(long request_id)>;
  // Binds `address` (dotted IPv4) on `port` (0: a free one).
  explicit RawResponder(Builder make_answers, const std::string& address = "127.0.0.1",
                        std::uint16_t port = 0);
  ~RawResponder();
  RawResponder(const RawResponder&) = delete;
  RawResponder& operator=(const RawResponder&) = delete;

  // Waits this long between the datagrams of one request's answers, so a
  // flood does not overrun the receiver's socket buffer.
  void set_pace(std::chrono::microseconds pace) { pace_ = pace; }
  // Sends the answers to each request from these local addresses (dotted
  // IPv4, each present on an interface) in turn; empty (the default): from
  // the address the request came to.
  void set_sources(std::vector<std::string> sources);

  bool bound() const { return port_ != 0; }
  std::uint16_t port() const { return port_; }
  int requests() const { return requests_; }
  // The requests that were sent to `address` (a broadcast counts under
  // 255.255.255.255).
  int requests_to(const std::string& address) const;

 private:
  void Serve();

  Builder make_answers_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<std::chrono::microseconds> pace_{std::chrono::microseconds(0)};
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> sources_;
  std::map<std::string, int> requests_to_;
  std::thread thread_;
};

}  // namespace mfd::test

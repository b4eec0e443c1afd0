// Snmp::get_batch: one GET to many addresses from one socket.
//
// Every address gets a request of its own (its own request id), encoded
// when it is first sent and kept until it is answered or its tries are
// spent, so a retry sends the same bytes. First tries leave in address order
// at the given rate and retries, in the order they fell due, at the same rate
// paced apart (see Pacer); all tries of one batch share one time-out, so the
// tries waiting for an answer form a queue in the order they were sent and
// the oldest is always the next to expire. Answers are
// decoded and checked (version, community) by ParseAnswerDatagram and
// matched by request id; an id no longer waited for (an old or repeated
// answer, or none of ours) is dropped. Only encoding and decoding take the
// library lock; sending, receiving and waiting do not.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <vector>

#include "platform/snmp/netsnmp_bridge.h"
#include "platform/snmp/snmp.h"

namespace mfd::snmp_internal {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kLongestWait = std::chrono::milliseconds(50);
// Sends are paced in slices: a wait for the next send lasts at least this
// long and then sends what fell due, so the loop wakes a thousand times a
// second rather than once per request.
constexpr auto kSendSlice = std::chrono::milliseconds(1);
// How far the sender catches up after it was held up (a busy machine): the
// rate holds on average without long bursts.
constexpr auto kLongestCatchUp = std::chrono::milliseconds(5);

// An answer dropped at a full receive buffer makes its device look silent,
// so the buffer holds the answers of a burst: everything first tries and
// retries (two streams at the rate) bring in while a busy machine keeps the
// loop from reading, at a small datagram's kernel bookkeeping each.
constexpr double kBurstSeconds = 0.2;
constexpr double kBytesPerAnswer = 1024;
constexpr int kLeastReceiveBuffer = 4 << 20;
constexpr int kMostReceiveBuffer = 64 << 20;

int ReceiveBufferFor(unsigned long rate) {
  if (rate == 0) return kMostReceiveBuffer;  // unpaced: as much as we ask for at all
  const double bytes = 2.0 * static_cast<double>(rate) * kBurstSeconds * kBytesPerAnswer;
  return static_cast<int>(std::clamp<double>(bytes, kLeastReceiveBuffer, kMostReceiveBuffer));
}

class BatchSocket {
 public:
  explicit BatchSocket(unsigned long rate)
      : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
    if (fd_ >= 0) SizeReceiveBuffer(ReceiveBufferFor(rate));
  }
  ~BatchSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  BatchSocket(const BatchSocket&) = delete;
  BatchSocket& operator=(const BatchSocket&) = delete;
  int fd() const { return fd_; }

 private:
  // The forced size may pass the system's cap (net.core.rmem_max) but needs
  // privileges; without them the plain request is cut to that cap. Either
  // way a smaller buffer only costs answers, so failures stay quiet.
  void SizeReceiveBuffer(int bytes) {
    if (::setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) == 0) return;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  }

  int fd_;
};

// One stream of sends at a rate. First tries and retries each get one, so
// neither holds the other back: a retry falls due one time-out after its
// first try, so retries come due at the pace first tries left and their own
// pacer seldom delays them, while first tries keep their pace whatever is
// retried, and the last address is asked after addresses / rate seconds. One
// shared pacer would make every retry cost a first try its turn (retries
// first held the last first try of a /16 back by all the retries before
// it; first tries first would hold retries back until every address was
// asked). The price is up to twice the rate on the wire while both run.
class Pacer {
 public:
  Pacer(unsigned long rate, Clock::time_point start)
      : interval_(rate == 0 ? Clock::duration::zero()
                            : std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(1.0 / static_cast<double>(rate)))),
        next_(start) {}

  bool Due(Clock::time_point now) const { return next_ <= now; }
  Clock::time_point next() const { return next_; }
  // A late loop sends what fell due, but never runs ahead of the rate.
  void Sent(Clock::time_point now) { next_ = std::max(next_ + interval_, now - kLongestCatchUp); }

 private:
  const Clock::duration interval_;
  Clock::time_point next_;
};

// One address of the batch.
struct Slot {
  sockaddr_in to{};
  long request_id = 0;
  int tries = 0;
  bool done = false;                   // answered, or given up
  std::vector<std::uint8_t> datagram;  // kept while an answer is awaited
};

class Batch {
 public:
  Batch(const Pdu& pdu, long version, const OctetStr& community, const SnmpTarget& target,
        unsigned long rate, std::vector<BatchAnswer>& answers)
      : pdu_(pdu),
        version_(version),
        community_(community),
        timeout_(std::chrono::microseconds(
            std::max<long>(1, static_cast<long>(target.get_timeout())) * 10000L)),
        tries_(target.get_retry() + 1),
        rate_(rate),
        answers_(answers) {}

  // Queues address `index` (an IPv4 or UDP address).
  void Add(std::size_t index, const Address& address) {
    Slot& slot = slots_[index];
    slot.to.sin_family = AF_INET;
    slot.to.sin_port = htons(address.port() != 0 ? address.port() : AgentPort());
    std::memcpy(&slot.to.sin_addr, address.ip_bytes().data(), 4);
    fresh_.push_back(index);
    ++unsettled_;
  }

  void Resize(std::size_t count) { slots_.resize(count); }

  int Run(int fd, const std::function<bool()>& stop,
          const std::function<void(std::size_t, int)>& settled) {
    settled_ = &settled;
    const Clock::time_point start = Clock::now();
    Pacer first_tries(rate_, start);
    Pacer retries(rate_, start);
    while (unsettled_ > 0) {
      if (stop && stop()) break;
      Clock::time_point now = Clock::now();
      ExpireTries(now);
      if (SendDue(fd, now, resend_, retries)) SendDue(fd, now, fresh_, first_tries);
      Clock::time_point wake = now + kLongestWait;
      for (const auto& [queue, pacer] : {std::pair{&fresh_, &first_tries}, {&resend_, &retries}}) {
        if (!queue->empty()) wake = std::min(wake, std::max(pacer->next(), now + kSendSlice));
      }
      if (!waiting_.empty()) wake = std::min(wake, waiting_.front().deadline);
      if (!WaitAndReceive(fd, wake)) return SNMP_CLASS_TL_FAILED;
    }
    return SNMP_CLASS_SUCCESS;
  }

 private:
  struct Try {
    Clock::time_point deadline;
    std::size_t index;
    int attempt;  // the slot's try this deadline belongs to
  };

  // Moves expired tries to the retry queue or ends them.
  void ExpireTries(Clock::time_point now) {
    while (!waiting_.empty() && waiting_.front().deadline <= now) {
      const Try expired = waiting_.front();
      waiting_.pop_front();
      Slot& slot = slots_[expired.index];
      if (slot.done || slot.tries != expired.attempt) continue;
      if (slot.tries < tries_) {
        resend_.push_back(expired.index);
      } else {
        Finish(expired.index, SNMP_CLASS_TIMEOUT);
      }
    }
  }

  // Sends what `pacer` lets go of `queue`; false when the socket takes no
  // more for now.
  bool SendDue(int fd, Clock::time_point now, std::deque<std::size_t>& queue, Pacer& pacer) {
    while (!queue.empty() && pacer.Due(now)) {
      const std::size_t index = queue.front();
      Slot& slot = slots_[index];
      if (slot.done || (slot.datagram.empty() && !Encode(index))) {
        queue.pop_front();
        continue;
      }
      const ssize_t sent = ::sendto(fd, slot.datagram.data(), slot.datagram.size(), 0,
                                    reinterpret_cast<const sockaddr*>(&slot.to), sizeof slot.to);
      if (sent < 0 && (errno == EAGAIN || errno == ENOBUFS || errno == EINTR)) return false;
      queue.pop_front();
      if (sent < 0) {
        Finish(index, SNMP_CLASS_TL_FAILED);
        continue;
      }
      ++slot.tries;
      waiting_.push_back({now + timeout_, index, slot.tries});
      pacer.Sent(now);
    }
    return true;
  }

  bool Encode(std::size_t index) {
    Slot& slot = slots_[index];
    const int status = EncodeGet(pdu_, version_, community_, slot.request_id, slot.datagram);
    if (status != SNMP_CLASS_SUCCESS) {
      Finish(index, status);
      return false;
    }
    by_id_[slot.request_id] = index;
    return true;
  }

  bool WaitAndReceive(int fd, Clock::time_point wake) {
    const auto left = std::max(Clock::duration::zero(), wake - Clock::now());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timespec wait{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    pollfd ready{fd, POLLIN, 0};
    const int n = ::ppoll(&ready, 1, &wait, nullptr);
    if (n < 0 && errno != EINTR) return false;
    if (n <= 0) return true;
    for (;;) {
      const ssize_t got = ::recv(fd, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
      if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ||
                          errno == ECONNREFUSED;
      Take(std::span<const std::uint8_t>(buffer_.data(), static_cast<std::size_t>(got)));
    }
  }

  void Take(std::span<const std::uint8_t> datagram) {
    Result<Pdu> answer = ParseAnswerDatagram(datagram, version_, community_);
    if (!answer.ok()) return;
    auto it = by_id_.find(static_cast<long>(answer->get_request_id()));
    if (it == by_id_.end()) return;  // not ours, or answered already
    const std::size_t index = it->second;
    const int status = answer->get_error_status();
    answers_[index].pdu = std::move(*answer);
    Finish(index, status != SNMP_ERROR_SUCCESS ? status : SNMP_CLASS_SUCCESS);
  }

  void Finish(std::size_t index, int status) {
    Slot& slot = slots_[index];
    answers_[index].status = status;
    if (!slot.datagram.empty()) by_id_.erase(slot.request_id);
    slot.datagram = {};
    if (slot.done) return;
    --unsettled_;
    slot.done = true;
    if (*settled_) (*settled_)(index, status);
  }

  const Pdu& pdu_;
  const long version_;
  const OctetStr community_;
  const Clock::duration timeout_;
  const int tries_;
  const unsigned long rate_;
  std::vector<BatchAnswer>& answers_;
  std::vector<Slot> slots_;
  std::deque<std::size_t> fresh_;
  std::deque<std::size_t> resend_;
  std::deque<Try> waiting_;
  std::unordered_map<long, std::size_t> by_id_;
  std::size_t unsettled_ = 0;  // addresses neither answered nor given up
  const std::function<void(std::size_t, int)>* settled_ = nullptr;
  std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(65536);
};

}  // namespace
}  // namespace mfd::snmp_internal

using namespace mfd::snmp_internal;

int Snmp::get_batch(const Pdu& pdu, const SnmpTarget& target,
                    const std::vector<GenAddress>& addresses, unsigned long rate,
                    std::vector<BatchAnswer>& answers, const std::function<bool()>& stop,
                    const std::function<void(std::size_t, int)>& settled) {
  if (!ready_) return SNMP_CLASS_RESOURCE_UNAVAIL;
  const CTarget* community_target = dynamic_cast<const CTarget*>(&target);
  if (community_target == nullptr) return SNMP_CLASS_INVALID_TARGET;
  if (pdu.get_vb_count() == 0) return SNMP_CLASS_INVALID_PDU;
  for (const Vb& vb : pdu.vbs()) {
    if (!vb.valid()) return SNMP_CLASS_INVALID_OID;
  }
  BatchSocket socket(rate);
  if (socket.fd() < 0) return SNMP_CLASS_TL_FAILED;
  answers.assign(addresses.size(), BatchAnswer{});
  const long version = target.get_version() == version2c ? SNMP_VERSION_2c : SNMP_VERSION_1;
  Batch batch(pdu, version, community_target->readcommunity(), target, rate, answers);
  batch.Resize(addresses.size());
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    switch (addresses[i].get_type()) {
      case Address::type_ip:
      case Address::type_udp:
        batch.Add(i, addresses[i]);
        break;
      case Address::type_ipx:
        answers[i].status = SNMP_CLASS_TL_UNSUPPORTED;
        break;
      case Address::type_invalid:
        answers[i].status = SNMP_CLASS_INVALID_ADDRESS;
        break;
    }
  }
  return batch.Run(socket.fd(), mfd::snmp::WithThreadStop(stop), settled);
}

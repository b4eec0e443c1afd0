/*
 * Answers LDAP clients with hand-encoded BER, well formed but extreme where the chosen behaviour
 * asks for it. The server's thread runs Serve(), which passes one client at a time to Converse();
 * that cuts the byte stream into messages, and Answer() records each bind or search before
 * replying to it. The helpers at the top build replies from the inside out and take requests apart
 * with NextTlv(). The test's thread reads what was recorded through atomics and, for strings,
 * under received_mutex_.
 */
#include "tests/peers/ldap/raw_directory.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <string_view>
#include <utility>

namespace mfd::test {
namespace {

// BER tags of the LDAP messages used here (RFC 4511, section 4).
constexpr unsigned char kSequence = 0x30;
constexpr unsigned char kSet = 0x31;
constexpr unsigned char kInteger = 0x02;
constexpr unsigned char kOctetString = 0x04;
constexpr unsigned char kEnumerated = 0x0a;
constexpr unsigned char kBindRequest = 0x60;
constexpr unsigned char kBindResponse = 0x61;
constexpr unsigned char kUnbindRequest = 0x42;
constexpr unsigned char kSearchRequest = 0x63;
constexpr unsigned char kSearchResultEntry = 0x64;
constexpr unsigned char kSearchResultDone = 0x65;

constexpr int kSuccessCode = 0;
constexpr int kTimeLimitExceededCode = 3;

// SendFlood() gathers about this much before it sends, and SendHugeEntry() sends this much at a
// time, so neither holds its whole reply in memory.
constexpr std::size_t kChunk = 64 * 1024;

// A BER length: one byte below 128, else a byte 0x80 plus the count of length bytes, then those
// bytes, highest first. 300 is 0x12c, so it becomes 82 01 2c.
std::string Length(std::size_t n) {
  if (n < 0x80) return std::string(1, static_cast<char>(n));
  std::string bytes;
  for (; n != 0; n >>= 8) bytes.insert(bytes.begin(), static_cast<char>(n & 0xff));
  return static_cast<char>(0x80 | bytes.size()) + bytes;
}

std::string Header(unsigned char tag, std::size_t length) {
  return static_cast<char>(tag) + Length(length);
}

std::string Tlv(unsigned char tag, std::string_view content) {
  return Header(tag, content.size()) + std::string(content);
}

// The size of a whole TLV from its content's length alone, so that SendHugeEntry() can declare
// sizes without building the content.
std::size_t TlvSize(std::size_t content_length) {
  return 1 + Length(content_length).size() + content_length;
}

// Two's complement in the fewest bytes, highest first. The loop stops once only sign bits are
// left; if the top bit of the first byte then disagrees with the sign, one more byte is put in
// front. 128 gives 80, which would read as negative, so it becomes 00 80; -129 gives 7f and
// becomes ff 7f.
std::string Integer(unsigned char tag, long value) {
  std::string bytes;
  do {
    bytes.insert(bytes.begin(), static_cast<char>(value & 0xff));
    value >>= 8;
  } while (value != 0 && value != -1);
  if ((value == 0) != ((bytes[0] & 0x80) == 0)) {
    bytes.insert(bytes.begin(), static_cast<char>(value == 0 ? 0 : 0xff));
  }
  return Tlv(tag, bytes);
}

std::string Message(long id, const std::string& operation) {
  return Tlv(kSequence, Integer(kInteger, id) + operation);
}

std::string Result(long id, unsigned char tag, int code) {
  return Message(id, Tlv(tag, Integer(kEnumerated, code) + Tlv(kOctetString, "") +
                                  Tlv(kOctetString, "")));
}

std::string Attribute(std::string_view type, std::string_view value) {
  return Tlv(kSequence, Tlv(kOctetString, type) + Tlv(kSet, Tlv(kOctetString, value)));
}

// One TLV at `pos` of `data`; false (pos unchanged) when it is not whole.
bool NextTlv(std::string_view data, std::size_t& pos, unsigned char& tag,
             std::string_view& content) {
  // Reads on a copy of `pos`, so a message still arriving can be tried again from its start. `tag`
  // may have changed even when the result is false.
  std::size_t at = pos;
  if (data.size() - at < 2) return false;
  tag = static_cast<unsigned char>(data[at++]);
  std::size_t length = static_cast<unsigned char>(data[at++]);
  if (length & 0x80) {
    const std::size_t count = length & 0x7f;
    // A count of 0 is BER's indefinite form, which LDAP does not allow. Four bytes are enough for
    // lengths up to 4 GiB less one.
    if (count == 0 || count > 4 || data.size() - at < count) return false;
    length = 0;
    for (std::size_t i = 0; i < count; ++i) {
      length = length << 8 | static_cast<unsigned char>(data[at++]);
    }
  }
  if (data.size() - at < length) return false;
  content = data.substr(at, length);
  pos = at + length;
  return true;
}

// Starts from -1 when the top bit is set, which extends the sign: ff 7f goes from -1 to -1 to
// -129. Empty content gives 0.
long IntegerValue(std::string_view content) {
  long value = content.empty() || (content[0] & 0x80) == 0 ? 0 : -1;
  for (unsigned char byte : content) value = value << 8 | byte;
  return value;
}

// The primitive parts of a filter in their order: every filter choice is
// built of attribute names and values, nested in constructed choices.
void FilterValues(unsigned char tag, std::string_view content, std::vector<std::string>& values) {
  constexpr unsigned char kConstructed = 0x20;
  // BER marks a constructed element by this bit of its tag. A presence test such as (cn=*) is
  // primitive itself, so its content, the attribute name, is taken directly.
  if ((tag & kConstructed) == 0) {
    values.emplace_back(content);
    return;
  }
  std::size_t pos = 0;
  unsigned char inner_tag = 0;
  std::string_view inner;
  while (NextTlv(content, pos, inner_tag, inner)) FilterValues(inner_tag, inner, values);
}

// One table for both directions: a name that NameOf() gives for a command line is found again by
// Named().
constexpr std::pair<RawDirectory::Behaviour, std::string_view> kBehaviourNames[] = {
    {RawDirectory::Behaviour::kSilent, "silent"},
    {RawDirectory::Behaviour::kTimeLimit, "time-limit"},
    {RawDirectory::Behaviour::kFlood, "flood"},
    {RawDirectory::Behaviour::kHugeValue, "huge-value"},
    {RawDirectory::Behaviour::kEmpty, "empty"},
};

}  // namespace

std::string_view RawDirectory::NameOf(Behaviour behaviour) {
  for (const auto& [known, name] : kBehaviourNames) {
    if (known == behaviour) return name;
  }
  return {};
}

std::optional<RawDirectory::Behaviour> RawDirectory::Named(std::string_view name) {
  for (const auto& [behaviour, known] : kBehaviourNames) {
    if (known == name) return behaviour;
  }
  return std::nullopt;
}

RawDirectory::RawDirectory(Behaviour behaviour, SearchSeen search_seen)
    : behaviour_(behaviour), search_seen_(std::move(search_seen)) {
  // Without a listener no thread is started; listening() tells the caller, and the destructor has
  // nothing to join.
  if (!listener_.Listen("127.0.0.1", 0)) return;
  std::promise<void> started;
  std::future<void> running = started.get_future();
  thread_ = std::thread([this, &started] {
    started.set_value();
    Serve();
  });
  // `started` is a local the thread uses by reference, so the constructor must not return before
  // the thread has set it.
  running.wait();
}

RawDirectory::~RawDirectory() {
  // The stop has to come before the join: Serve() returns only when Accept() gives a negative
  // value.
  listener_.Stop();
  if (thread_.joinable()) thread_.join();
}

void RawDirectory::Serve() {
  // The loop step closes each client after its conversation, however that ended. A second client
  // is not accepted before then.
  for (int client; (client = listener_.Accept()) >= 0; ::close(client)) {
    ++connections_;
    Converse(client);
  }
}

// Reads whole request messages and answers each until the client leaves,
// unbinds, or the server stops.
void RawDirectory::Converse(int client) {
  std::string pending;
  char buffer[4096];
  while (listener_.WaitReadable(client)) {
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t pos = 0;
    unsigned char tag = 0;
    std::string_view message;
    while (NextTlv(pending, pos, tag, message)) {
      // A silent server drops requests before Answer(), so it records nothing either:
      // last_size_limit() stays -1 and received() stays empty.
      if (behaviour_ != Behaviour::kSilent && !Answer(client, std::string(message))) return;
    }
    // Keeps the beginning of a message that is not whole yet; the next recv() adds to it. The
    // erase waits until after the loop because `message` points into `pending`.
    pending.erase(0, pos);
  }
}

// Answers one request (the content of its LDAPMessage); false ends the
// conversation.
bool RawDirectory::Answer(int client, const std::string& request) {
  std::size_t pos = 0;
  unsigned char tag = 0;
  std::string_view id_bytes, operation;
  if (!NextTlv(request, pos, tag, id_bytes) || tag != kInteger) return false;
  // Replies must carry the id of their request, as the client matches them by it.
  const long id = IntegerValue(id_bytes);
  if (!NextTlv(request, pos, tag, operation)) return false;
  if (tag == kUnbindRequest) return false;
  if (tag == kBindRequest) {
    RecordBind(operation);
    return SendAll(client, Result(id, kBindResponse, kSuccessCode));
  }
  if (tag != kSearchRequest) return true;  // an abandon, say: nothing to answer

  RecordSearch(operation);
  switch (behaviour_) {
    case Behaviour::kEmpty:
      return SendAll(client, Result(id, kSearchResultDone, kSuccessCode));
    case Behaviour::kTimeLimit:
      return SendAll(client, Result(id, kSearchResultDone, kTimeLimitExceededCode));
    case Behaviour::kFlood:
      return SendFlood(client, id);
    case Behaviour::kHugeValue:
      return SendHugeEntry(client, id);
    // Converse() does not pass a silent server's requests on; the case is here to complete the
    // switch.
    case Behaviour::kSilent:
      return true;
  }
  return false;
}

RawDirectory::Received RawDirectory::received() const {
  std::lock_guard lock(received_mutex_);
  return received_;
}

// version, name, authentication ([0] simple: the password).
void RawDirectory::RecordBind(std::string_view operation) {
  std::size_t field = 0;
  unsigned char tag = 0;
  std::string_view version, name, password;
  // A bind without both version and name leaves the earlier record as it was; one without a
  // password records an empty one.
  if (!NextTlv(operation, field, tag, version) || !NextTlv(operation, field, tag, name)) return;
  if (!NextTlv(operation, field, tag, password)) password = {};
  std::lock_guard lock(received_mutex_);
  received_.bind_name = name;
  received_.bind_password = password;
}

// baseObject, scope, derefAliases, sizeLimit, timeLimit, typesOnly, filter.
void RawDirectory::RecordSearch(std::string_view operation) {
  std::size_t field = 0;
  unsigned char tag = 0;
  std::string_view value;
  Received search;
  // The fields have no names on the wire, so their position tells them apart. The filter also
  // needs its tag, which says whether it holds parts or a value. A request cut short leaves the
  // limits it did not reach at their earlier values.
  for (int i = 0; i < 7 && NextTlv(operation, field, tag, value); ++i) {
    if (i == 0) search.search_base = value;
    if (i == 3) last_size_limit_ = static_cast<int>(IntegerValue(value));
    if (i == 4) last_time_limit_ = static_cast<int>(IntegerValue(value));
    if (i == 6) FilterValues(tag, value, search.filter_values);
  }
  {
    // Only the search's fields are replaced, so the last bind stays readable beside them.
    std::lock_guard lock(received_mutex_);
    received_.search_base = std::move(search.search_base);
    received_.filter_values = std::move(search.filter_values);
  }
  // Called after the lock is released, so the callback may itself call received() without a
  // deadlock.
  if (search_seen_) search_seen_(last_size_limit_, last_time_limit_);
}

bool RawDirectory::SendAll(int client, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (!listener_.WaitWritable(client)) return false;
    // MSG_DONTWAIT keeps the thread from blocking in send(), so waiting happens in WaitWritable()
    // alone. MSG_NOSIGNAL turns a client that has gone into an error instead of a SIGPIPE that
    // would end the process. A send may take only part of the bytes; the loop goes on from `sent`.
    const ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent,
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (n > 0) sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool RawDirectory::SendFlood(int client, long id) {
  std::string batch;
  for (int n = 1; n <= flood_entries(); ++n) {
    const std::string cn = "Person " + std::to_string(n);
    batch += Message(id, Tlv(kSearchResultEntry,
                             Tlv(kOctetString, "cn=" + cn + ",dc=example,dc=com") +
                                 Tlv(kSequence, Attribute("objectClass", "inetOrgPerson") +
                                                    Attribute("cn", cn) +
                                                    Attribute("sn", std::to_string(n)))));
    if (batch.size() >= kChunk) {
      if (!SendAll(client, batch)) return false;
      batch.clear();
    }
  }
  return SendAll(client, batch + Result(id, kSearchResultDone, kSuccessCode));
}

// One entry "cn=Huge" whose cn value declares huge_value_bytes(): the
// headers go first, the value's bytes follow chunk by chunk.
bool RawDirectory::SendHugeEntry(int client, long id) {
  const std::size_t value = huge_value_bytes();
  const std::string dn = Tlv(kOctetString, "cn=Huge,dc=example,dc=com");
  const std::string type = Tlv(kOctetString, "cn");
  // Each length covers what is nested inside it, so they are worked out from the innermost
  // outwards. The value's 268435456 bytes need a 6-byte header, so the set holds 268435462; with 6
  // bytes of its own header and 4 for the type, the attribute holds 268435472. A wrong sum here
  // would make the client misread where the entry ends.
  const std::size_t set = TlvSize(value);
  const std::size_t attribute = type.size() + TlvSize(set);
  const std::size_t attributes = TlvSize(attribute);
  const std::size_t entry = dn.size() + TlvSize(attributes);
  const std::string id_field = Integer(kInteger, id);
  const std::string headers = Header(kSequence, id_field.size() + TlvSize(entry)) + id_field +
                              Header(kSearchResultEntry, entry) + dn +
                              Header(kSequence, attributes) + Header(kSequence, attribute) +
                              type + Header(kSet, set) + Header(kOctetString, value);
  if (!SendAll(client, headers)) return false;
  const std::string chunk(kChunk, 'x');
  // 256 MiB in pieces of 64 KiB makes 4096 rounds; min() would cut the last one short if the size
  // were no multiple of kChunk.
  for (std::size_t left = value; left > 0; left -= std::min(left, kChunk)) {
    if (!SendAll(client, chunk.substr(0, std::min(left, kChunk)))) return false;
  }
  return SendAll(client, Result(id, kSearchResultDone, kSuccessCode));
}

}  // namespace mfd::test

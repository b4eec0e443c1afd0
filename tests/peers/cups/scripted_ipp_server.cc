/*
 * Plays an IPP server over plain HTTP on a loopback port. The constructor listens, points
 * CUPS_SERVER at the port and starts the accepting thread, which gives each connection a thread of
 * its own. Such a thread loops: it reads a request through a ConnectionReader, takes operation and
 * request id from the IPP header, and sends an answer built as IPP bytes and wrapped in HTTP.
 * Printers and pace are set before the threads start and only read afterwards, so they need no
 * lock. Teardown stops the listener before it joins, because that ends the waits the threads may
 * be in.
 */
#include "tests/peers/cups/scripted_ipp_server.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace mfd::test {
namespace {

// IPP's encoding (RFC 8010): delimiter and value tags, the operations and
// status codes this server knows.
constexpr char kOperationGroup = 0x01;
constexpr char kEndOfAttributes = 0x03;
constexpr char kPrinterGroup = 0x04;
constexpr char kEnumTag = 0x23;
constexpr char kTextTag = 0x41;
constexpr char kNameTag = 0x42;
constexpr char kUriTag = 0x45;
constexpr char kCharsetTag = 0x47;
constexpr char kLanguageTag = 0x48;
constexpr std::uint16_t kCupsGetPrinters = 0x4002;
constexpr std::uint16_t kSuccessful = 0x0000;
constexpr std::uint16_t kNotFound = 0x0406;
constexpr std::uint32_t kIdle = 3;

// A request header larger than this is not one libcups sends.
constexpr std::size_t kHeaderLimit = 64 * 1024;

// Appends the low `bytes` bytes of `value`, highest first: 0x4002 in 2 bytes gives 0x40 (shift 8),
// then 0x02 (shift 0).
void AddBigEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
    out += static_cast<char>((value >> shift) & 0xff);
  }
}

// Layout: tag, 2-byte name length, name, 2-byte value length, value. Both lengths must fit 16
// bits, since only the low two bytes are written.
void AddAttribute(std::string& out, char tag, std::string_view name, std::string_view value) {
  out += tag;
  AddBigEndian(out, static_cast<std::uint32_t>(name.size()), 2);
  out += name;
  AddBigEndian(out, static_cast<std::uint32_t>(value.size()), 2);
  out += value;
}

// An enum value always takes 4 bytes, so kIdle goes out as 00 00 00 03 after a value length of 4.
void AddEnum(std::string& out, std::string_view name, std::uint32_t value) {
  std::string bytes;
  AddBigEndian(bytes, value, 4);
  AddAttribute(out, kEnumTag, name, bytes);
}

std::string IppAnswer(std::uint16_t status, std::uint32_t request_id,
                      const std::vector<IppPrinter>& printers) {
  // The braces make a string of the two bytes 2 and 0 (IPP version 2.0); a string literal would
  // end at the zero byte.
  std::string out = {2, 0};
  AddBigEndian(out, status, 2);
  AddBigEndian(out, request_id, 4);
  out += kOperationGroup;
  // IPP wants charset and natural language as the first two attributes, in this order.
  AddAttribute(out, kCharsetTag, "attributes-charset", "utf-8");
  AddAttribute(out, kLanguageTag, "attributes-natural-language", "en");
  if (status == kNotFound) {
    AddAttribute(out, kTextTag, "status-message", "The printer or class was not found.");
  }
  // Each printer opens a group of its own, which is how the client tells where the next one
  // begins. An empty list adds no group.
  for (const IppPrinter& printer : printers) {
    out += kPrinterGroup;
    AddAttribute(out, kNameTag, "printer-name", printer.name);
    AddAttribute(out, kUriTag, "device-uri", printer.device_uri);
    if (!printer.info.empty()) AddAttribute(out, kTextTag, "printer-info", printer.info);
    AddEnum(out, "printer-state", kIdle);
  }
  out += kEndOfAttributes;
  return out;
}

std::string HttpAnswer(const std::string& body, bool close, std::string_view status = "200 OK") {
  return "HTTP/1.1 " + std::string(status) + "\r\n" + (close ? "Connection: close\r\n" : "") +
         "Content-Type: application/ipp\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// `body` in chunks of `chunk` bytes: hex size lines, each chunk and its
// CRLF, ended by a chunk of size 0 and an empty trailer.
std::string ChunkedHttpAnswer(std::string_view body, bool close, std::size_t chunk) {
  std::string out = std::string("HTTP/1.1 200 OK\r\n") + (close ? "Connection: close\r\n" : "") +
                    "Content-Type: application/ipp\r\nTransfer-Encoding: chunked\r\n\r\n";
  // The last chunk may be shorter: 10 bytes in chunks of 4 go out as 4, 4 and 2. `chunk` must be
  // above 0, or `at` would never advance.
  for (std::size_t at = 0; at < body.size(); at += chunk) {
    const std::string_view part = body.substr(at, chunk);
    char size[24];
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    out += size;
    out += part;
    out += "\r\n";
  }
  return out + "0\r\n\r\n";
}

std::string Lower(std::string text) {
  // The cast to unsigned char matters because tolower is undefined for negative values other than
  // EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Reads a connection's bytes as they are asked for; every wait ends when
// the server stops.
class ConnectionReader {
 public:
  ConnectionReader(int connection, LoopbackListener& listener)
      : connection_(connection), listener_(listener) {}

  // The text up to and including `delimiter`; nullopt when the client
  // closed, the server stops or `limit` bytes came without it.
  std::optional<std::string> ReadThrough(std::string_view delimiter, std::size_t limit) {
    for (;;) {
      // The buffer is searched before more is received, since an earlier read may already have
      // brought the whole text.
      if (const std::size_t at = buffer_.find(delimiter); at != std::string::npos) {
        return Take(at + delimiter.size());
      }
      if (buffer_.size() > limit || !Fill()) return std::nullopt;
    }
  }

  std::optional<std::string> ReadExactly(std::size_t size) {
    while (buffer_.size() < size) {
      if (!Fill()) return std::nullopt;
    }
    return Take(size);
  }

 private:
  // What lies beyond `size` stays in the buffer for the next read, such as body bytes that came
  // with the header.
  std::string Take(std::size_t size) {
    std::string taken = buffer_.substr(0, size);
    buffer_.erase(0, size);
    return taken;
  }

  bool Fill() {
    // Waits before recv, because a bare recv would block without noticing that the server stops.
    if (!listener_.WaitReadable(connection_)) return false;
    char chunk[4096];
    const ssize_t got = recv(connection_, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }

  int connection_;
  LoopbackListener& listener_;
  std::string buffer_;
};

struct Request {
  std::uint16_t operation = 0;
  std::uint32_t id = 0;
};

// The body of a chunked request: hex size lines, each chunk and its CRLF,
// ended by a chunk of size 0 and an empty trailer.
std::optional<std::string> ReadChunkedBody(ConnectionReader& reader) {
  std::string body;
  for (;;) {
    std::optional<std::string> line = reader.ReadThrough("\r\n", kHeaderLimit);
    if (!line) return std::nullopt;
    // Parsing ends at the first character that is no hex digit, so "1a\r\n" gives 26 and a chunk
    // extension after ';' is ignored.
    const std::size_t size = std::strtoul(line->c_str(), nullptr, 16);
    if (size == 0) return reader.ReadThrough("\r\n", kHeaderLimit) ? std::optional(body)
                                                                   : std::nullopt;
    // The 2 extra bytes are the chunk's closing CRLF; they must be consumed here, or the next size
    // line would read as empty and end the body.
    std::optional<std::string> chunk = reader.ReadExactly(size + 2);
    if (!chunk) return std::nullopt;
    body += chunk->substr(0, size);
  }
}

}  // namespace

ScriptedIppServer::ScriptedIppServer(std::vector<IppPrinter> printers, IppPace pace)
    : printers_(std::move(printers)), pace_(pace) {
  // Port 0 lets the system choose a free port, which address() then reports.
  if (!listener_.Listen("127.0.0.1", 0)) {
    ADD_FAILURE() << "the scripted IPP server could not listen: " << std::strerror(errno);
    return;
  }
  // Stays nullopt when the variable was unset, so that the destructor can unset it again instead
  // of leaving an empty value.
  if (const char* server = std::getenv("CUPS_SERVER")) previous_server_ = server;
  ::setenv("CUPS_SERVER", address().c_str(), 1);
  acceptor_ = std::thread([this] { Accept(); });
}

ScriptedIppServer::~ScriptedIppServer() {
  listener_.Stop();
  // The acceptor is joined first: after that connections_ no longer grows and can be walked
  // without the mutex.
  if (acceptor_.joinable()) acceptor_.join();
  for (std::thread& connection : connections_) connection.join();
  if (!running()) return;
  if (previous_server_) {
    ::setenv("CUPS_SERVER", previous_server_->c_str(), 1);
  } else {
    ::unsetenv("CUPS_SERVER");
  }
}

std::string ScriptedIppServer::address() const {
  return "127.0.0.1:" + std::to_string(listener_.port());
}

std::size_t ScriptedIppServer::answer_size() const {
  // Any request id will do, as it always takes 4 bytes.
  return PrintersAnswer(1).size();
}

std::string ScriptedIppServer::PrintersAnswer(std::uint32_t request_id) const {
  const bool close = pace_.close_after_answer;
  // A scripted error status wins over printers_chunk: its empty body always goes out with
  // Content-Length 0.
  if (pace_.printers_status != "200 OK") return HttpAnswer("", close, pace_.printers_status);
  const std::string body = IppAnswer(kSuccessful, request_id, printers_);
  return pace_.printers_chunk ? ChunkedHttpAnswer(body, close, *pace_.printers_chunk)
                              : HttpAnswer(body, close);
}

// Received bytes are read and dropped; left unread, they would keep the connection readable and
// hide the client's close.
void ScriptedIppServer::Hold(int connection) {
  while (listener_.WaitReadable(connection)) {
    char byte;
    if (recv(connection, &byte, 1, 0) <= 0) return;
  }
}

void ScriptedIppServer::Accept() {
  for (int connection; (connection = listener_.Accept()) >= 0;) {
    std::lock_guard lock(mutex_);
    // `connection` is captured by value because the loop variable changes with the next accept.
    // Closing here covers every way out of Serve.
    connections_.emplace_back([this, connection] {
      Serve(connection);
      close(connection);
    });
  }
}

void ScriptedIppServer::Serve(int connection) {
  ConnectionReader reader(connection, listener_);
  for (;;) {
    std::optional<std::string> header = reader.ReadThrough("\r\n\r\n", kHeaderLimit);
    if (!header) return;
    // Field names are case-insensitive in HTTP, hence the lowered copy; the leading "\r\n" in the
    // searches ties a match to the start of a line.
    const std::string fields = Lower(*header);
    // A client that sends this holds its body back until the interim answer comes, so it goes out
    // at once, whatever the pace.
    if (fields.find("\r\nexpect: 100-continue") != std::string::npos &&
        !Send(connection, "HTTP/1.1 100 Continue\r\n\r\n", std::nullopt)) {
      return;
    }
    std::optional<std::string> body;
    if (fields.find("\r\ntransfer-encoding: chunked") != std::string::npos) {
      body = ReadChunkedBody(reader);
    } else if (const std::size_t at = fields.find("\r\ncontent-length:"); at != std::string::npos) {
      // 17 is the length of "\r\ncontent-length:"; strtoul skips the blanks after it.
      body = reader.ReadExactly(std::strtoul(fields.c_str() + at + 17, nullptr, 10));
    }
    // 8 bytes are the fixed IPP header: version (2), operation (2), request id (4). A request
    // without either length field ends the connection here too.
    if (!body || body->size() < 8) return;
    ++requests_;
    Request request;
    // The casts to uint8_t keep bytes from 0x80 up from being sign-extended; 0x40 and 0x02 give
    // 0x4002.
    request.operation = static_cast<std::uint16_t>(static_cast<std::uint8_t>((*body)[2]) << 8 |
                                                   static_cast<std::uint8_t>((*body)[3]));
    for (int i = 4; i < 8; ++i) {
      request.id = request.id << 8 | static_cast<std::uint8_t>((*body)[i]);
    }
    const bool printers = request.operation == kCupsGetPrinters;
    std::string answer = printers ? PrintersAnswer(request.id)
                                  : HttpAnswer(IppAnswer(kNotFound, request.id, {}),
                                               pace_.close_after_answer);
    // A cut at or beyond the answer's size changes nothing, and the connection goes on to the next
    // request.
    const bool cut = printers && pace_.printers_cut && *pace_.printers_cut < answer.size();
    if (cut) answer.resize(*pace_.printers_cut);
    if (!Send(connection, answer, printers ? pace_.printers_drip : pace_.others_drip) ||
        pace_.close_after_answer) {
      return;
    }
    if (cut) return Hold(connection);
  }
}

bool ScriptedIppServer::Send(int connection, const std::string& bytes,
                             std::optional<std::chrono::milliseconds> drip) {
  if (!drip) {
    // MSG_NOSIGNAL turns a client that has gone into a failed send instead of a SIGPIPE that would
    // end the test process.
    return send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  for (char byte : bytes) {
    // The pause also follows the last byte; a false from it abandons the rest of the answer.
    if (send(connection, &byte, 1, MSG_NOSIGNAL) != 1 || !listener_.Pause(*drip)) return false;
  }
  return true;
}

}  // namespace mfd::test

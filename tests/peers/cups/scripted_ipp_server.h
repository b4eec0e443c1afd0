// An IPP server that answers as the test scripts it, for what a real cupsd
// never sends: queue names CUPS would refuse, device URIs with their
// passwords, an answer dripped a byte at a time, a connection closed after
// each answer. Listens on a port of
// 127.0.0.1 it picks; while it runs, CUPS_SERVER names it (restored by the
// destructor). Every CUPS-Get-Printers request is answered with the scripted
// printers, every other operation with "not found". Each connection is served
// on a thread of its own; the destructor ends them all within one pause.
//
//   ScriptedIppServer ipp({{"office", "socket://10.1.2.3"}});
//   ASSERT_TRUE(ipp.running());
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/peers/loopback_listener.h"

namespace mfd::test {

struct IppPrinter {
  std::string name;        // printer-name, sent as it stands
  std::string device_uri;  // device-uri, sent as it stands
  std::string info;        // printer-info
};

// How the answers go out. With a pause, each byte of an answer (HTTP header
// and IPP body) goes out alone, the pause after it; without, the answer goes
// out at once.
struct IppPace {
  std::optional<std::chrono::milliseconds> printers_drip;  // CUPS-Get-Printers
  std::optional<std::chrono::milliseconds> others_drip;    // every other answer
  // Each answer says "Connection: close", and the server closes after it.
  bool close_after_answer = false;
  // The HTTP status of the CUPS-Get-Printers answers; with any other than
  // "200 OK" their body is empty.
  std::string printers_status = "200 OK";
  // The CUPS-Get-Printers body goes out in chunks of this many bytes
  // (chunked transfer encoding) instead of after a Content-Length.
  std::optional<std::size_t> printers_chunk;
  // Only this many bytes of the CUPS-Get-Printers answer (HTTP header
  // included) go out; then the server says nothing more and holds the
  // connection open until the client or the server ends it (it closes at
  // once with close_after_answer).
  std::optional<std::size_t> printers_cut;
};

class ScriptedIppServer {
 public:
  explicit ScriptedIppServer(std::vector<IppPrinter> printers, IppPace pace = {});
  ~ScriptedIppServer();
  ScriptedIppServer(const ScriptedIppServer&) = delete;
  ScriptedIppServer& operator=(const ScriptedIppServer&) = delete;

  bool running() const { return listener_.listening(); }
  // "127.0.0.1:<port>", the CUPS_SERVER value.
  std::string address() const;
  // The bytes of one whole answer to CUPS-Get-Printers, HTTP header included
  // (before any printers_cut).
  std::size_t answer_size() const;
  // Requests read so far, on any connection.
  std::size_t requests() const { return requests_.load(); }

 private:
  void Accept();
  void Serve(int connection);
  std::string PrintersAnswer(std::uint32_t request_id) const;
  // Until the client closes `connection` or the server stops.
  void Hold(int connection);
  bool Send(int connection, const std::string& bytes,
            std::optional<std::chrono::milliseconds> drip);

  std::vector<IppPrinter> printers_;
  IppPace pace_;
  LoopbackListener listener_;
  std::atomic<std::size_t> requests_{0};
  std::optional<std::string> previous_server_;
  std::mutex mutex_;  // guards connections_
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace mfd::test

// A hand-made LDAP server for tests of what real directories never send: no
// answer at all, a flood of entries, one value too large to hold, every
// search refused for its time limit; and a recorder of the exact bytes a
// client sends (bind name and password, search base, filter values). It listens on 127.0.0.1 (a free port)
// and serves one connection at a time on its own thread until destroyed;
// once constructed, that thread is running and waits in poll() between
// connections (so a test may fork then: the thread holds no lock).
// Binds of any name and password succeed (except for kSilent, which never
// answers anything). Replies are hand-encoded BER (RFC 4511).
//
//   mfd::test::RawDirectory flood(mfd::test::RawDirectory::Behaviour::kFlood);
//   session = Session::Open("127.0.0.1", flood.port(), ...);
//
// A test that forks a child which starts threads runs the server as a
// process of its own instead (RawDirectoryProcess, raw_directory_process.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/peers/loopback_listener.h"

namespace mfd::test {

class RawDirectory {
 public:
  enum class Behaviour {
    kSilent,     // accepts and reads, never answers
    kTimeLimit,  // every search ends with timeLimitExceeded and no entry
    kFlood,      // every search gets flood_entries() entries, then its end
    kHugeValue,  // every search gets one entry whose cn declares huge_value_bytes()
    kEmpty,      // every search ends at once with success and no entry
  };

  // What the last requests carried, byte for byte.
  struct Received {
    std::string bind_name;
    std::string bind_password;
    std::string search_base;
    // The filter's attribute names and values in their order, e.g.
    // "(&(cn=*Ab*)(o=C))" gives {"cn", "Ab", "o", "C"}.
    std::vector<std::string> filter_values;
  };

  // Told of each search's size and time limits on the server's thread,
  // before the search is answered.
  using SearchSeen = std::function<void(int size_limit, int time_limit)>;

  explicit RawDirectory(Behaviour behaviour, SearchSeen search_seen = {});
  ~RawDirectory();
  RawDirectory(const RawDirectory&) = delete;
  RawDirectory& operator=(const RawDirectory&) = delete;

  // Entries a flood sends unless the client goes away first: past what a
  // client should keep, little for the server to make.
  static constexpr int flood_entries() { return 300000; }
  // The length a huge value declares; its bytes follow only as fast as the
  // client reads them.
  static constexpr std::size_t huge_value_bytes() { return 256u << 20; }

  // A behaviour's name on a command line ("flood") and back.
  static std::string_view NameOf(Behaviour behaviour);
  static std::optional<Behaviour> Named(std::string_view name);

  bool listening() const { return listener_.listening(); }
  std::uint16_t port() const { return listener_.port(); }
  // The size limit of the last search request; -1 before one came.
  int last_size_limit() const { return last_size_limit_; }
  // The time limit (seconds) of the last search request; -1 before one came.
  int last_time_limit() const { return last_time_limit_; }
  // Connections accepted so far.
  int connections() const { return connections_; }
  // The last bind's and the last search's contents (empty before one came).
  Received received() const;

 private:
  void Serve();
  void Converse(int client);
  bool Answer(int client, const std::string& request);
  bool SendAll(int client, const std::string& bytes);
  bool SendFlood(int client, long id);
  bool SendHugeEntry(int client, long id);
  void RecordBind(std::string_view operation);
  void RecordSearch(std::string_view operation);

  Behaviour behaviour_;
  SearchSeen search_seen_;
  LoopbackListener listener_;
  std::atomic<int> last_size_limit_{-1};
  std::atomic<int> last_time_limit_{-1};
  std::atomic<int> connections_{0};
  mutable std::mutex received_mutex_;
  Received received_;
  std::thread thread_;
};

}  // namespace mfd::test

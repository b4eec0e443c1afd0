// Frames and sockets between this user's processes.

#include "platform/win32/socket_frame.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "platform/win32/private_file.h"
#include "tests/support/other_user.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace mfd::win32 {
namespace {

namespace fs = std::filesystem;

// A folder of the sandbox that the other user can enter and write in.
fs::path FolderOpenToAll(const char* name) {
  const fs::path folder = test::SandboxDir() / name;
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::all);
  ::chmod(test::SandboxDir().c_str(), 0755);
  return folder;
}

// A connection made without this layer's client checks.
UniqueFd RawConnect(const fs::path& path) {
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    return UniqueFd();
  }
  return socket;
}

// A listener of the other user's own making, in `folder`, that takes one
// connection and reports with its exit status whether anything arrived on
// it (1), nothing did (0), or no client came in time (3).
int ServeOnceAsOtherUser(const test::OtherUser& user, const fs::path& path) {
  // The socket listens under a name of its own before it is renamed into
  // place: a client that sees the file finds it listening.
  const std::string folder = path.parent_path().string();
  const std::string name = path.filename().string();
  const std::string staged = name + ".new";
  return test::RunAsOtherUser(user, [&] {
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, staged.c_str(), sizeof(address.sun_path) - 1);
    if (::chdir(folder.c_str()) != 0 ||
        ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(staged.c_str(), 0777) != 0 || ::listen(socket.get(), 4) != 0 ||
        ::rename(staged.c_str(), name.c_str()) != 0) {
      return 4;
    }
    pollfd ready{socket.get(), POLLIN, 0};
    if (::poll(&ready, 1, 10000) != 1) return 3;
    UniqueFd connection(::accept(socket.get(), nullptr, nullptr));
    SetSocketTimeouts(connection, 5000);
    char byte = 0;
    return ::recv(connection.get(), &byte, 1, 0) > 0 ? 1 : 0;
  });
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

TEST(SocketFrameTest, LengthIsLittleEndianAndTheDecoderStaysInsideItsInput) {
  std::vector<std::uint8_t> body(0x0102, 0xAB);
  const auto frame = EncodeFrame(body);
  ASSERT_EQ(frame.size(), 4u + 0x0102);
  EXPECT_EQ(Bytes({frame[0], frame[1], frame[2], frame[3]}), Bytes({0x02, 0x01, 0, 0}));

  struct Case {
    const char* what;
    std::vector<std::uint8_t> input;
    std::uint32_t max_body;
    std::optional<ErrorKind> error;
    std::size_t body_size;
  };
  const Case cases[] = {
      {"empty body", Bytes({0, 0, 0, 0}), 16, std::nullopt, 0},
      {"body and the next frame's start", Bytes({2, 0, 0, 0, 7, 8, 1}), 16, std::nullopt, 2},
      {"body at the limit", Bytes({3, 0, 0, 0, 1, 2, 3}), 3, std::nullopt, 3},
      // Failing rows: the decoder must not read on.
      {"header cut short", Bytes({2, 0, 0}), 16, ErrorKind::kTruncated, 0},
      {"body cut short", Bytes({3, 0, 0, 0, 1, 2}), 16, ErrorKind::kTruncated, 0},
      {"over the limit", Bytes({4, 0, 0, 0, 1, 2, 3, 4}), 3, ErrorKind::kTooLarge, 0},
      {"length near 4 GB", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 1}), 0xFFFFFFFFu, ErrorKind::kTruncated, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto decoded = DecodeFrame(c.input, c.max_body);
    if (c.error) {
      ASSERT_FALSE(decoded);
      EXPECT_EQ(decoded.error().kind, *c.error);
      continue;
    }
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(decoded->body.size(), c.body_size);
    EXPECT_EQ(decoded->size, 4 + c.body_size);
    EXPECT_EQ(decoded->body.data(), c.input.data() + 4);
  }
}

// A socket folder deeper than a socket address holds (the COM layer failed
// with base folders of 37 to 40 characters) works like a short one.
TEST(SocketFrameTest, FramesCrossASocketInAFolderOfAnyDepth) {
  for (std::size_t depth : {std::size_t{10}, std::size_t{150}}) {
    SCOPED_TRACE(depth);
    const fs::path folder = test::SandboxDir() / std::string(depth, 'd');
    fs::create_directories(folder);
    const std::string name = "0123456789abcdef0123456789abcdef01234567.sock";
    auto listener = UnixListener::Listen(folder.string(), name);
    ASSERT_TRUE(listener) << listener.error().message;
    EXPECT_TRUE(fs::is_socket(folder / name));
    auto server = std::async(std::launch::async, [&] {
      auto connection = listener->Accept();
      if (!connection) return std::vector<std::uint8_t>();
      SetSocketTimeouts(*connection, 5000);
      auto request = ReceiveFrame(*connection, 1 << 20);
      if (!request) return std::vector<std::uint8_t>();
      (void)SendFrame(*connection, *request);
      return *request;
    });
    auto client = ConnectUnixSocket(folder.string(), name);
    ASSERT_TRUE(client) << client.error().message;
    SetSocketTimeouts(*client, 5000);  // the deadline of this test
    const std::vector<std::uint8_t> body(100000, 0x5A);
    ASSERT_TRUE(SendFrame(*client, body));
    auto echoed = ReceiveFrame(*client, 1 << 20);
    ASSERT_TRUE(echoed) << echoed.error().message;
    EXPECT_EQ(*echoed, body);
    EXPECT_EQ(server.get(), body);
  }
}

TEST(SocketFrameTest, ListenerLifecycleStaleSocketsAndOversizedFrames) {
  const std::string folder = test::SandboxDir().string();
  {
    auto listener = UnixListener::Listen(folder, "a.sock");
    ASSERT_TRUE(listener);
    auto waiting = std::async(std::launch::async, [&] { return listener->Accept(); });
    auto client = ConnectUnixSocket(folder, "a.sock");
    ASSERT_TRUE(client);
    auto accepted = waiting.get();
    ASSERT_TRUE(accepted);
    // The length says more than the receiver takes: refused unread.
    const std::vector<std::uint8_t> big(65, 1);
    ASSERT_TRUE(SendFrame(*client, big));
    auto refused = ReceiveFrame(*accepted, 64);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::kTooLarge);
    // Stop wakes a waiting Accept.
    auto stopped = std::async(std::launch::async, [&] { return listener->Accept(); });
    listener->Stop();
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(stopped.get().error().kind, ErrorKind::kCancelled);
  }
  EXPECT_FALSE(fs::exists(test::SandboxDir() / "a.sock")) << "removed with its listener";
  auto none = ConnectUnixSocket(folder, "a.sock");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind, ErrorKind::kNotFound);
}

TEST(SocketFrameTest, PeersOfAnotherUserAreHungUpOn) {
  auto other = test::MakeOtherUser();
  if (!other) GTEST_SKIP() << "needs root to act as a second user";
  const fs::path folder = FolderOpenToAll("open");
  auto listener = UnixListener::Listen(folder.string(), "s.sock");
  ASSERT_TRUE(listener);
  ::chmod(listener->path().c_str(), 0666);  // only the peer check stands in the way
  auto served = std::async(std::launch::async, [&] { return listener->Accept(); });
  const int answer = test::RunAsOtherUser(*other, [&] {
    auto client = RawConnect(folder / "s.sock");  // as their own program would
    if (!client) return 2;
    SetSocketTimeouts(client, 5000);
    const std::vector<std::uint8_t> body = {1};
    (void)SendFrame(client, body);
    return ReceiveFrame(client, 16) ? 1 : 0;  // hung up: no reply
  });
  EXPECT_EQ(answer, 0);
  auto own = ConnectUnixSocket(folder.string(), "s.sock");
  ASSERT_TRUE(own);
  ASSERT_EQ(served.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_TRUE(served.get()) << "the own user's connection is the one accepted";
}

// The client side checks its peer too: a socket another user put where
// this user's should be gets no byte of a request.
TEST(SocketFrameTest, AListenerOfAnotherUserIsRefusedBeforeAnythingIsSent) {
  auto other = test::MakeOtherUser();
  if (!other) GTEST_SKIP() << "needs root to act as a second user";
  const fs::path folder = FolderOpenToAll("planted");
  auto served = std::async(std::launch::async,
                           [&] { return ServeOnceAsOtherUser(*other, folder / "p.sock"); });
  mfd::test::WaitUntil([&] { return fs::is_socket(folder / "p.sock"); }, std::chrono::seconds(10));
  auto client = ConnectUnixSocket(folder.string(), "p.sock");
  ASSERT_FALSE(client);
  EXPECT_EQ(client.error().kind, ErrorKind::kInvalidArgument) << client.error().message;
  ASSERT_EQ(served.wait_for(std::chrono::seconds(15)), std::future_status::ready);
  EXPECT_EQ(served.get(), 0) << "1: bytes reached the other user; 3: no connection";
}

// A client that polls while a listener starts never finds its socket file
// unanswered, and never removes the file of a live process: each started
// listener stays reachable.
TEST(SocketFrameTest, ClientsPollingWhileListenersStartLoseNoLiveSocket) {
  constexpr int kStarts = 20000;
  const std::string folder = (test::SandboxDir() / "starts").string();
  fs::create_directories(folder);
  const std::string name = std::to_string(::getpid()) + ".sock";
  const std::string path = folder + "/" + name;
  std::atomic<int> generation{0};
  std::atomic<bool> stopping{true};
  std::atomic<bool> done{false};
  std::atomic<int> unanswered{0};
  auto poll = [&] {
    while (!done) {
      const int seen = generation;
      if (stopping) {
        std::this_thread::yield();
        continue;
      }
      struct stat info {};
      const bool present = ::lstat(path.c_str(), &info) == 0;
      auto client = ConnectUnixSocket(folder, name);
      if (client) continue;
      // What a client does with a refused socket file: only the file of
      // an ended process goes.
      RemoveUnixSocketOfEndedProcess(folder, name, ::getpid());
      if (present && !stopping && generation == seen) ++unanswered;
    }
  };
  std::thread pollers[] = {std::thread(poll), std::thread(poll)};
  int lost = 0;
  for (int i = 0; i < kStarts; ++i) {
    ++generation;
    stopping = false;
    {
      auto listener = UnixListener::Listen(folder, name);
      ASSERT_TRUE(listener) << listener.error().message;
      if (!fs::is_socket(path)) ++lost;
      stopping = true;
    }
  }
  done = true;
  for (auto& poller : pollers) poller.join();
  EXPECT_EQ(lost, 0) << "live socket files removed";
  EXPECT_EQ(unanswered, 0) << "socket files found before their listener listened";
}

TEST(SocketFrameTest, ASocketFileIsRemovedOnlyWhenItsProcessEnded) {
  const std::string folder = test::SandboxDir().string();
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const struct Case {
    const char* what;
    pid_t pid;
    bool removed;
  } cases[] = {
      {"live process", ::getpid(), false},
      {"ended process", ended, true},
      {"no process id", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = std::string("x") + std::to_string(c.pid) + ".sock";
    { std::ofstream(folder + "/" + name) << ""; }
    EXPECT_EQ(RemoveUnixSocketOfEndedProcess(folder, name, c.pid), c.removed);
    EXPECT_EQ(fs::exists(folder + "/" + name), !c.removed);
  }
}

}  // namespace
}  // namespace mfd::win32

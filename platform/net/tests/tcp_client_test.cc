// The TCP client against the device login service of tests/peers.

#include "platform/net/tcp_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/peers/devicelogin/device_login_server.h"

namespace {

using mfd::ErrorKind;
using mfd::net::TcpStream;
using mfd::test::DeviceLoginServer;
using std::chrono::milliseconds;

constexpr milliseconds kLimit{5000};
// An array rather than a pointer, so that sizeof counts the terminator, which is sent as well.
constexpr char kRequest[] = "<Request>ValidateUser</Request><UserName>u</UserName><Password>p</Password>";

// Sends one well-formed exchange and reads the answer up to its closing tag.
mfd::Result<std::string> Exchange(const DeviceLoginServer& server, milliseconds receive_limit,
                                  std::size_t max_bytes = 100) {
  mfd::Result<TcpStream> stream = TcpStream::Connect(server.address(), server.kPort, kLimit);
  if (!stream) return stream.error();
  const std::string request(kRequest, sizeof kRequest);  // with its NUL
  char prefix[9];
  // Eight digits and a terminator fill the 9 bytes. The request is 75 characters plus its NUL, so
  // the prefix reads "00000076"; it does not count itself.
  std::snprintf(prefix, sizeof prefix, "%08zu", request.size());
  if (auto sent = stream->SendAll(std::string(prefix) + request, kLimit); !sent) {
    return sent.error();
  }
  // Only the reading uses the caller's limit, so the test with the silent peer can shorten it
  // without hurrying connect or send.
  return stream->ReceiveUntil("</ReturnValue>", max_bytes, receive_limit);
}

TEST(TcpClient, ExchangesWithAPeerHoweverItAnswers) {
  struct Row {
    DeviceLoginServer::Answer answer;
    std::string reply;
    std::size_t max_bytes;
    std::string expected;
    const char* reason;
  };
  const std::string kReply = "<ReturnValue>1</ReturnValue>";
  // The rows cover the three ways ReceiveUntil ends well: terminator found, peer closed, byte
  // limit reached. In the first, "tail" is kept because a read takes what is there and nothing is
  // cut off after the terminator.
  const Row rows[] = {
      {DeviceLoginServer::Answer::kReply, kReply + "tail", 100, kReply + "tail",
       "one segment: whatever came with the terminator"},
      {DeviceLoginServer::Answer::kSplitReply, kReply, 100, kReply,
       "two segments: reads on until the terminator"},
      {DeviceLoginServer::Answer::kReply, "no tags, then the peer closes", 100,
       "no tags, then the peer closes", "the peer's close ends the answer"},
      {DeviceLoginServer::Answer::kReply, std::string(300, 'x'), 100, std::string(100, 'x'),
       "no more than the limit of bytes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    // A new server for each row, so that exchange 0 belongs to this row.
    DeviceLoginServer server;
    ASSERT_TRUE(server.running());
    server.AnswerWith(row.answer, row.reply);
    mfd::Result<std::string> answer = Exchange(server, kLimit, row.max_bytes);
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(*answer, row.expected);
    // Having the answer does not prove that the server has finished recording its side, so wait
    // before looking at the exchanges.
    ASSERT_TRUE(server.WaitForExchanges(1, kLimit));
    EXPECT_TRUE(server.exchanges()[0].well_formed);
    EXPECT_EQ(server.exchanges()[0].request, kRequest);
  }
}

TEST(TcpClient, SilentPeerTimesOutAtTheLimit) {
  DeviceLoginServer server;
  ASSERT_TRUE(server.running());
  server.AnswerWith(DeviceLoginServer::Answer::kSilent, "");
  // Taken before the connection is made, so the time measured covers at least the 300 ms of
  // reading. No upper bound is checked, which keeps a slow machine from failing the test.
  const auto start = std::chrono::steady_clock::now();
  mfd::Result<std::string> answer = Exchange(server, milliseconds(300));
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().kind, ErrorKind::kTimeout);
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(300));
}

TEST(TcpClient, RefusedAndMalformedTargets) {
  // No listener on this port of the peer's own address: refused at once.
  DeviceLoginServer server;
  ASSERT_TRUE(server.running());
  // A refusal must come back as kIo, distinct from the kTimeout of a peer that stays silent.
  mfd::Result<TcpStream> refused = TcpStream::Connect(server.address(), 6667, kLimit);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ErrorKind::kIo);
  // These fail while the text is parsed, before there is a socket, so the port plays no part.
  // Names are not looked up, and 300 does not fit in one byte.
  for (const char* text : {"", "printer.example", "300.1.1.1", "10.1"}) {
    SCOPED_TRACE(text);
    mfd::Result<TcpStream> bad = TcpStream::Connect(text, 6666, kLimit);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, ErrorKind::kInvalidArgument);
  }
}

}  // namespace

// The FTP calls against a pyftpdlib server on loopback.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ftp/internet.h"
#include "platform/ftp/tests/ftp_folders.h"
#include "platform/win32/error.h"
#include "tests/peers/ftp/ftp_peer.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using mfd::test::FtpPeer;

// Runs the WinInet-style FTP calls end to end against a running server and checks their results,
// last error codes and the local files they leave. A test puts files in `served_`, calls Serve,
// then opens a session and connects; searches and downloads share that connection, and the test
// closes the handles itself. Serve must come before Connect, because it publishes the server's
// port in FTP_SERVER_PORT, which InternetConnect reads each time and prefers to the port it is
// given. The handle and option checks need no server.
class InternetTest : public ftp_folders::FtpFoldersTest {
 protected:
  void Serve(std::vector<FtpPeer::Account> accounts) {
    peer_ = std::make_unique<FtpPeer>(served_, std::move(accounts));
    ASSERT_TRUE(peer_->running());
    setenv("FTP_SERVER_PORT", std::to_string(peer_->port()).c_str(), 1);
  }

  // A session with the manager's settings.
  HINTERNET OpenSession() {
    HINTERNET session = InternetOpen(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    // A retry count of 3 allows four attempts, since the first one is not counted as a retry.
    DWORD retries = 3, timeout = 2000;
    EXPECT_TRUE(InternetSetOption(session, INTERNET_OPTION_CONNECT_RETRIES, &retries, sizeof retries));
    EXPECT_TRUE(InternetSetOption(session, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout));
    return session;
  }

  HINTERNET Connect(HINTERNET session, const char* user, const char* password,
                    const char* server = "127.0.0.1") {
    // The default port is only a placeholder, as FTP_SERVER_PORT overrides it. Flags of 0 leave
    // out INTERNET_FLAG_PASSIVE, so listings and downloads run in active mode, where the server
    // connects back to the client.
    return InternetConnect(session, server, INTERNET_DEFAULT_FTP_PORT, user, password,
                           INTERNET_SERVICE_FTP, 0, 1);
  }

  // Names a search for `pattern` finds, in order.
  std::vector<std::string> Find(HINTERNET connection, const char* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATA data{};
    HINTERNET find = FtpFindFirstFile(connection, pattern, &data, INTERNET_FLAG_RELOAD, 1);
    // A null handle means no match or a failed request; both give an empty vector, so a caller
    // that must tell them apart has to look at the last error.
    if (find == nullptr) return names;
    // The first name is already in `data` when the search opens, so it is stored before the next
    // one is asked for.
    do {
      names.emplace_back(data.cFileName);
    } while (InternetFindNextFile(find, &data));
    // The loop ends on any FALSE; this proves that it ended because the names ran out.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(InternetCloseHandle(find));
    return names;
  }

  std::unique_ptr<FtpPeer> peer_;
};

TEST_F(InternetTest, LogsInFindsByPatternAndReplacesTheLocalFileWithTheBinaryBytes) {
  mfd::test::WriteFileBytes(served_ / "adr1.csv", "one\r\n");
  // The length is given because the literal holds a NUL: without it the string would stop after
  // the 5 bytes "two\r\n" instead of holding all 7.
  mfd::test::WriteFileBytes(served_ / "ADR2.CSV", std::string("two\r\n\x00\xff", 7));
  mfd::test::WriteFileBytes(served_ / "grp1.csv", "g\r\n");
  Serve({{"anna", "secret"}});
  HINTERNET session = OpenSession();
  HINTERNET connection = Connect(session, "anna", "secret");
  ASSERT_NE(connection, nullptr) << GetLastError();
  EXPECT_TRUE(peer_->WaitForEvent("login anna"));

  std::vector<std::string> found = Find(connection, "adr*.csv");
  // Sorting makes the check independent of the server's listing order; "ADR2.CSV" comes first
  // because capitals sort before small letters in ASCII.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"ADR2.CSV", "adr1.csv"})) << "case ignored";
  EXPECT_EQ(Find(connection, "a?r1.*"), (std::vector<std::string>{"adr1.csv"}));
  WIN32_FIND_DATA untouched{};
  // A filled-in result is reset as a whole, which would turn this size into 0, so a surviving 77
  // shows that a search without a match leaves the caller's struct alone.
  untouched.nFileSizeLow = 77;
  SetLastError(0);
  EXPECT_EQ(FtpFindFirstFile(connection, "mem*.csv", &untouched, INTERNET_FLAG_RELOAD, 1), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_EQ(untouched.nFileSizeLow, 77u);

  // The listing is read again each time: a file added later is found.
  mfd::test::WriteFileBytes(served_ / "adr3.csv", "three");
  EXPECT_EQ(Find(connection, "adr3*").size(), 1u);

  const fs::path local = local_ / "Adrftp.csv";
  // These 30 bytes are longer than the 7 downloaded, so a write that failed to replace the whole
  // file would leave a tail behind.
  mfd::test::WriteFileBytes(local, "an older and longer local file");
  ASSERT_TRUE(FtpGetFile(connection, "ADR2.CSV", local.c_str(), FALSE, FILE_ATTRIBUTE_NORMAL,
                         FTP_TRANSFER_TYPE_BINARY, 1))
      << GetLastError();
  EXPECT_EQ(mfd::test::ReadFileBytes(local), std::string("two\r\n\x00\xff", 7));
  struct stat info {};
  ASSERT_EQ(::stat(local.c_str(), &info), 0);
  // The mask drops the file type bits; what remains must be read and write for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(peer_->WaitForEvent("sent ADR2.CSV"));

  SetLastError(0);
  // With fail_if_exists set, the file left by the download above makes the call fail before
  // anything is requested from the server.
  EXPECT_FALSE(FtpGetFile(connection, "adr1.csv", local.c_str(), TRUE, FILE_ATTRIBUTE_NORMAL,
                          FTP_TRANSFER_TYPE_BINARY, 1));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

  EXPECT_TRUE(InternetCloseHandle(connection));
  EXPECT_TRUE(InternetCloseHandle(session));
  const std::vector<std::string> events = peer_->Events();
  // Four searches and one download ran since the connect, all on the control connection that
  // InternetConnect logged in.
  EXPECT_EQ(std::count(events.begin(), events.end(), "login anna"), 1) << "one login serves all";
}

TEST_F(InternetTest, NamesWithUrlCharactersAreFetchedAsTheyStand) {
  // Each name breaks a URL if left unescaped: "%41" would be decoded to "A" and ask for
  // "pctA.csv", and "#" would cut the name short. Each file contains its own name, so fetching the
  // wrong one shows in the bytes.
  const std::vector<std::string> names = {"a b.csv", "hash#1.csv", "q?x.csv", "pct%41.csv"};
  for (const std::string& name : names) mfd::test::WriteFileBytes(served_ / name, name);
  Serve({{"anna", "secret"}});
  HINTERNET session = OpenSession();
  HINTERNET connection = Connect(session, "anna", "secret");
  ASSERT_NE(connection, nullptr);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const fs::path local = local_ / "out.csv";
    ASSERT_TRUE(FtpGetFile(connection, name.c_str(), local.c_str(), FALSE, FILE_ATTRIBUTE_NORMAL,
                           FTP_TRANSFER_TYPE_BINARY, 1))
        << GetLastError();
    EXPECT_EQ(mfd::test::ReadFileBytes(local), name);
  }
  // A line break would end the command and start another.
  SetLastError(0);
  EXPECT_FALSE(FtpGetFile(connection, "x\r\nDELE a b.csv", (local_ / "x").c_str(), FALSE,
                          FILE_ATTRIBUTE_NORMAL, FTP_TRANSFER_TYPE_BINARY, 1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  // A file the server does not have leaves the local one as it was.
  const fs::path kept = local_ / "kept.csv";
  mfd::test::WriteFileBytes(kept, "kept");
  SetLastError(0);
  EXPECT_FALSE(FtpGetFile(connection, "missing.csv", kept.c_str(), FALSE, FILE_ATTRIBUTE_NORMAL,
                          FTP_TRANSFER_TYPE_BINARY, 1));
  // The server's refusal of the file becomes the extended error. The local file is written only
  // after a successful transfer, so it keeps its content.
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_EXTENDED_ERROR);
  EXPECT_EQ(mfd::test::ReadFileBytes(kept), "kept");
  InternetCloseHandle(connection);
  InternetCloseHandle(session);
}

// Why a connection fails, and how fast.
TEST_F(InternetTest, ConnectTellsARefusedAccountFromAnUnreachableServer) {
  Serve({{"anna", "secret"}});
  const mfd::test::ClosedTcpPort closed_port;
  const std::uint16_t closed = closed_port.port();
  struct Case {
    const char* what;
    const char* server;
    const char* user;
    const char* password;
    std::uint16_t port;
    DWORD error;
  };
  // A refused login is not retried; only a failed connect or a timeout is. The last two cases fail
  // the argument checks, before any connection is tried.
  const Case cases[] = {
      {"wrong password", "127.0.0.1", "anna", "wrong", peer_->port(), ERROR_INTERNET_INCORRECT_PASSWORD},
      {"unknown user", "127.0.0.1", "nobody", "x", peer_->port(), ERROR_INTERNET_INCORRECT_PASSWORD},
      {"nothing listens", "127.0.0.1", "anna", "secret", closed, ERROR_INTERNET_CANNOT_CONNECT},
      // Characters that would change the request's target.
      {"user in the server", "anna@127.0.0.1", "anna", "secret", peer_->port(), ERROR_INVALID_PARAMETER},
      {"line break in the password", "127.0.0.1", "anna", "x\r\nPASS secret", peer_->port(),
       ERROR_INVALID_PARAMETER},
  };
  HINTERNET session = OpenSession();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The port is read at each connect, so one session can serve every case.
    setenv("FTP_SERVER_PORT", std::to_string(c.port).c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    SetLastError(0);
    EXPECT_EQ(Connect(session, c.user, c.password, c.server), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
    // Even if each of the four attempts used its full 2 s connect timeout, they would take about 8
    // s, which stays under this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  }
  InternetCloseHandle(session);
}

TEST_F(InternetTest, HandlesAndOptionsAreChecked) {
  HINTERNET session = InternetOpen(nullptr, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  ASSERT_NE(session, nullptr);
  DWORD value = 5;
  SetLastError(0);
  // The length 2 differs from sizeof(DWORD), so the call fails without reading the buffer.
  EXPECT_FALSE(InternetSetOption(session, INTERNET_OPTION_CONNECT_TIMEOUT, &value, 2));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_BAD_OPTION_LENGTH);
  EXPECT_FALSE(InternetSetOption(session, 99, &value, sizeof value));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_OPTION);
  WIN32_FIND_DATA data{};
  // The session handle is open but of the wrong kind, which gives a different error from a closed
  // handle.
  EXPECT_EQ(FtpFindFirstFile(session, "*", &data, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  EXPECT_TRUE(InternetCloseHandle(session));
  // A closed handle is looked up by its address in the set of open handles and not followed. No
  // handle is opened in between, since a new object could be given the same address.
  EXPECT_FALSE(InternetCloseHandle(session));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(InternetSetOption(session, INTERNET_OPTION_CONNECT_TIMEOUT, &value, sizeof value));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace

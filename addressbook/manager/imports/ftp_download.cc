// The FTP download: the primary account's login, else the secondary one's,
// and the last plain file name listed for each export fetched.

#include "addressbook/manager/imports/ftp_download.h"

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "addressbook/manager/language.h"
#include "addressbook/manager/message_ids.h"
#include "platform/ftp/internet.h"
#include "platform/win32/error.h"
#include "platform/win32/folders.h"

namespace mfd::bookmgr {
namespace {

// Logs in to the device over FTP through WinINet and copies its CSV exports into the profile
// folder. DownloadFtpFiles sets up a session, lets Connect choose an account and runs Fetch for
// each file pattern, with LastMatch finding the remote name. One call takes either the contact
// file or the group and member files, and logs in anew. The handles close in reverse order of
// creation, so the connection goes before its session.
constexpr DWORD kConnectRetries = 3;
constexpr DWORD kConnectTimeoutMs = 2000;

// An internet handle closed with this object.
class InternetPtr {
 public:
  explicit InternetPtr(HINTERNET handle = nullptr) : handle_(handle) {}
  ~InternetPtr() {
    if (handle_ != nullptr) InternetCloseHandle(handle_);
  }
  InternetPtr(const InternetPtr&) = delete;
  InternetPtr& operator=(const InternetPtr&) = delete;
  // Leaves the source null, so that only one object closes the handle.
  InternetPtr(InternetPtr&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  InternetPtr& operator=(InternetPtr&& other) noexcept {
    // The old handle moves into `other` and is closed when that object is destroyed.
    std::swap(handle_, other.handle_);
    return *this;
  }
  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HINTERNET handle_;
};

InternetPtr Login(HINTERNET session, const std::string& address, const std::string& user,
                  const std::string& password) {
  return InternetPtr(InternetConnect(session, address.c_str(), INTERNET_DEFAULT_FTP_PORT,
                                     user.c_str(), password.c_str(), INTERNET_SERVICE_FTP, 0, 1));
}

// The primary account, else the secondary one; null after a message.
InternetPtr Connect(const Language& language, HINTERNET session, const FtpAccounts& accounts,
                    const std::string& address) {
  if (!accounts.primary_user.empty()) {
    InternetPtr connection = Login(session, address, accounts.primary_user, accounts.primary_password);
    if (connection) return connection;
    // Read at once, since a later API call may overwrite the error.
    const DWORD error = GetLastError();
    // A refused password is final only without a secondary account; otherwise control falls
    // through to the second login.
    if (error == ERROR_INTERNET_INCORRECT_PASSWORD && accounts.secondary_user.empty()) {
      language.ShowError(kMsgFtpPasswordRefused);
      return InternetPtr();
    }
    // A device that cannot be reached would not answer the secondary account either, so that login
    // is not tried.
    if (error == ERROR_INTERNET_CANNOT_CONNECT) {
      language.ShowError(kMsgFtpUnreachable);
      return InternetPtr();
    }
  }
  // Reached when neither account is set, or when the primary login failed for some other reason
  // and there is no second one to try.
  if (accounts.secondary_user.empty()) {
    language.ShowError(kMsgFtpNoLogin);
    return InternetPtr();
  }
  InternetPtr connection =
      Login(session, address, accounts.secondary_user, accounts.secondary_password);
  if (connection) return connection;
  const DWORD error = GetLastError();
  language.ShowError(error == ERROR_INTERNET_INCORRECT_PASSWORD ? kMsgFtpPasswordRefused
                     : error == ERROR_INTERNET_CANNOT_CONNECT ? kMsgFtpUnreachable
                                                               : kMsgFtpNoLogin);
  return InternetPtr();
}

// A name from the server that names a file of the login folder and nothing
// else: no folder part, no "." or "..", no control characters.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative, fall
  // below 0x20 and make names with non-ASCII letters fail.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  }
  return true;
}

// The last plain name of the listing that matches `pattern`.
std::optional<std::string> LastMatch(HINTERNET connection, const char* pattern) {
  WIN32_FIND_DATA found{};
  // The reload flag asks the server for the listing instead of a cached one, which could name
  // files of an earlier export.
  InternetPtr find(FtpFindFirstFile(connection, pattern, &found, INTERNET_FLAG_RELOAD, 1));
  if (!find) return std::nullopt;
  std::optional<std::string> last;
  // The first call has already filled `found`, so it is examined before the next entry is asked
  // for.
  do {
    // The server's listing order decides, not a date: adr1.csv followed by adr2.csv gives
    // adr2.csv.
    if (IsPlainName(found.cFileName)) last = found.cFileName;
  } while (InternetFindNextFile(find.get(), &found));
  return last;
}

bool Fetch(HINTERNET connection, const char* pattern, const std::string& local) {
  // LastMatch returns with its find handle closed, which WinINet needs before the same connection
  // can start a transfer.
  const std::optional<std::string> remote = LastMatch(connection, pattern);
  // FALSE lets a local file left from before be overwritten, and binary mode keeps the bytes and
  // line ends as the device sent them.
  return remote && FtpGetFile(connection, remote->c_str(), local.c_str(), FALSE,
                              FILE_ATTRIBUTE_NORMAL, FTP_TRANSFER_TYPE_BINARY, 1);
}

}  // namespace

bool DownloadFtpFiles(const FtpAccounts& accounts, const std::string& device_address,
                      bool contacts, std::string* contact_path, std::string* group_path,
                      std::string* member_path) {
  const Language language;
  if (!language) return false;
  const InternetPtr session(
      InternetOpen(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  DWORD retries = kConnectRetries;
  DWORD timeout = kConnectTimeoutMs;
  // Set on the session before connecting, because the connection handle made from it inherits
  // these options.
  if (!session ||
      !InternetSetOption(session.get(), INTERNET_OPTION_CONNECT_RETRIES, &retries, sizeof retries) ||
      !InternetSetOption(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout)) {
    language.ShowError(kMsgFtpFailed);
    return false;
  }
  const InternetPtr connection = Connect(language, session.get(), accounts, device_address);
  if (!connection) return false;
  const std::string profile = win32::ProfileFolder();
  if (profile.empty()) {
    language.ShowError(kMsgBadArgument);
    return false;
  }
  const std::filesystem::path folder(profile);
  struct Download {
    const char* pattern;
    const char* local;
    std::string* path;
  };
  // Only the paths of the files fetched in this call are written: contact_path when `contacts` is
  // true, otherwise group_path and member_path.
  const std::vector<Download> downloads =
      contacts ? std::vector<Download>{{"adr*.csv", kFtpContactFile, contact_path}}
               : std::vector<Download>{{"grp*.csv", kFtpGroupFile, group_path},
                                       {"mem*.csv", kFtpMemberFile, member_path}};
  // A path is set only once its file has arrived. If the member file fails after the group file,
  // group_path is already set although the call returns false.
  for (const Download& download : downloads) {
    const std::string local = (folder / download.local).string();
    if (!Fetch(connection.get(), download.pattern, local)) {
      language.ShowError(kMsgFtpFailed);
      return false;
    }
    *download.path = local;
  }
  return true;
}

}  // namespace mfd::bookmgr

// The search of an LDAP directory from the search dialog: the request read
// from the directory's registry key, and the session that runs it on a
// worker thread calling GetLDAPData of dirquery.so, which writes the entries
// to the result file; the worker reads that file, deletes it, and hands
// everything back to the dialog's thread as posted messages, so that the
// list and the boxes change on that thread only.
//
// Stopping: the dialog's Stop sets the named auto-reset event
// "LDAPFindStopEvent", which dirquery polls between entries (and consumes
// when it stops there), and the session's own stop flag. A stopped search
// ends without an error box and lists what was collected.
//
// Lifetime: the dialog must outlive the worker (it refuses to close while
// running() is true); the worker's last act is to post kSearchEndedMessage,
// after which Finish() joins it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "addressbook/manager/language.h"
#include "platform/ui/messages.h"
#include "platform/win32/sync.h"

namespace mfd::bookmgr {

inline constexpr char kStopEventName[] = "LDAPFindStopEvent";

struct LDAPSearchRequest {
  char server[256];
  char account[256];
  char password[256];
  char searchBase[256];
  char filter[7000];
  char characterSet[256];
  std::int32_t port;
  std::uint8_t ssl;
  std::int32_t searchTimeout;  // minutes
  std::int32_t matchesLimit;
  std::uint8_t securePassword;
  HWND dialog;
};

// Reads server n's settings into `request` (ANSI texts). False after a
// failure, whose message (342) was shown.
bool ReadLDAPServerSettings(const Language& language, int n, LDAPSearchRequest* request);

// Messages the worker posts to the dialog.
// A row for the top of the list; lParam: SearchResultRow* the dialog owns.
inline constexpr UINT kSearchRowMessage = WM_APP + 20;
// A box to show: wParam the language text id (0: the language library is
// missing), lParam the MB_ICON* flags.
inline constexpr UINT kSearchBoxMessage = WM_APP + 21;
// The search ended; wParam 1 when the result file was read.
inline constexpr UINT kSearchEndedMessage = WM_APP + 22;

class DirectorySearch {
 public:
  DirectorySearch() = default;
  ~DirectorySearch();
  DirectorySearch(const DirectorySearch&) = delete;
  DirectorySearch& operator=(const DirectorySearch&) = delete;

  // Creates (or opens) the stop event and resets it, then starts the worker
  // on `request`, whose `dialog` receives the messages. False when the
  // event cannot be made (nothing started).
  bool Start(std::unique_ptr<LDAPSearchRequest> request);
  // The user's Stop: the stop flag, and the event when it exists.
  void Stop();
  bool running() const { return worker_.joinable(); }
  // Joins the worker after its kSearchEndedMessage.
  void Finish();

 private:
  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
  win32::ScopedHandle event_;
};

}  // namespace mfd::bookmgr

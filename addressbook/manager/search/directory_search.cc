// The directory search's worker: dirquery's GetLDAPData run off the dialog's
// thread, its result file read into rows, and dirquery's codes as messages.

#include "addressbook/manager/search/directory_search.h"

#include <filesystem>
#include <system_error>

#include "addressbook/manager/ldap/ldap_server_store.h"
#include "addressbook/manager/message_ids.h"
#include "addressbook/manager/search/ldap_result_rows.h"
#include "addressbook/manager/search/search_row.h"
#include "common/abfiles/ldap_result_file.h"
#include "common/bookapi/dirquery.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/win32/module.h"
#include "platform/win32/text.h"

namespace mfd::bookmgr {
namespace {

// Runs one LDAP query on a background thread and reports to a window through posted messages.
// ReadLDAPServerSettings fills the connection part of a request; Start then resets the stop
// signals and hands the request to a Worker, which queries, posts rows and boxes, and finally
// posts the end message. Stop raises both a flag shared with the worker and a named event that the
// query library can see. Finish or the destructor joins the thread, and until then Start refuses
// another search.
constexpr char kDirQueryLibrary[] = "dirquery.dll";
constexpr UINT kMsgNoDirQuery = 338;
constexpr UINT kMsgNothingFound = 212;
constexpr UINT kMsgSearchFailed = 347;

template <std::size_t N>
void PutText(char (&field)[N], const std::string& utf8) {
  PutField(field, win32::ToAnsi(utf8));
}

// The message of a negative GetLDAPData result; any code outside its table
// is a failed search.
UINT MessageOfResult(int result) {
  switch (result) {
    case kLdapNoConnection: return 146;
    case kLdapBindFailed: return 147;
    case kLdapResultFileFailed: return kMsgExchangeFileNotWritten;
    case kLdapTimeLimitExceeded: return 309;
    case kLdapTimedOut: return 308;
    default: return kMsgSearchFailed;
  }
}

class Worker {
 public:
  // The dialog handle is read through request_, since the parameter has been moved from by then.
  // This relies on request_ being declared before dialog_, because members are initialised in
  // declaration order.
  Worker(std::unique_ptr<LDAPSearchRequest> request, std::shared_ptr<std::atomic<bool>> stopped)
      : request_(std::move(request)), stopped_(std::move(stopped)), dialog_(request_->dialog) {}

  void Run() {
    const bool read = Search();
    PostMessage(dialog_, kSearchEndedMessage, read ? 1 : 0, 0);
  }

 private:
  void Box(UINT id, UINT icon) { PostMessage(dialog_, kSearchBoxMessage, id, icon); }

  // A box for a failure, unless the user stopped the search.
  void FailureBox(UINT id) {
    if (!StoppedByUser()) Box(id, MB_ICONERROR);
  }

  // The session's flag, or the event still set (dirquery did not get to
  // consume it; checking consumes it here).
  bool StoppedByUser() {
    if (*stopped_) return true;
    // A failed OpenEvent leaves event_ empty, and then the flag alone decides. The zero timeout
    // makes this a test that does not block.
    return event_ && WaitForSingleObject(event_.get(), 0) == WAIT_OBJECT_0;
  }

  bool Search() {
    const Language language(true);
    if (!language) {
      Box(0, 0);
      return false;
    }
    const win32::Library dirquery(kDirQueryLibrary);
    if (!dirquery) {
      Box(kMsgNoDirQuery, MB_ICONERROR);
      return false;
    }
    const auto get = dirquery.Get<GetLDAPDataFn>("GetLDAPData");
    if (get == nullptr) {
      Box(kMsgBadArgument, MB_ICONERROR);
      return false;
    }
    event_.reset(OpenEvent(EVENT_ALL_ACCESS, FALSE, kStopEventName));
    const LDAPSearchRequest& r = *request_;
    // The call blocks this thread until the query ends. A negative result is an error code for
    // MessageOfResult; any other is used below as the number of entries to read.
    const int result = get(r.server, r.account, r.password, r.searchBase, r.filter, r.port, r.ssl,
                           r.searchTimeout, r.matchesLimit, r.securePassword, r.characterSet);
    const std::string path = abfiles::LdapResultFilePath(r.server);
    std::error_code error;
    if (result < 0) {
      FailureBox(MessageOfResult(result));
      // The error_code overload reports failure without throwing; an exception leaving the thread
      // function would end the process.
      std::filesystem::remove(path, error);
      return false;
    }
    if (!std::filesystem::is_regular_file(path, error)) {
      FailureBox(kMsgFileNotOpened);
      return false;
    }
    const Result<std::string> text = LdapResultRows::Load(path);
    // The text is already in memory, so the file is deleted before the rows are built, and also
    // when loading failed.
    std::filesystem::remove(path, error);  // a failure to delete is ignored
    if (!text.ok()) {
      FailureBox(kMsgFileNotOpened);
      return false;
    }
    ListEntries(language, *text, result);
    // A search the user stopped ends without a box, "nothing found" included.
    if (result <= 0 && !StoppedByUser()) Box(kMsgNothingFound, MB_ICONINFORMATION);
    return true;
  }

  void ListEntries(const Language& language, std::string_view text, int count) {
    LdapResultRows(language).Read(text, count, [&](std::unique_ptr<SearchResultRow> row) {
      // Ownership passes to the dialog only if the post succeeds; otherwise the unique_ptr frees
      // the row. release() does not touch the row itself, so it does not matter if the dialog has
      // already handled it.
      if (PostMessage(dialog_, kSearchRowMessage, 0, reinterpret_cast<LPARAM>(row.get()))) {
        row.release();
      }
    });
  }

  std::unique_ptr<LDAPSearchRequest> request_;
  std::shared_ptr<std::atomic<bool>> stopped_;
  HWND dialog_;
  win32::ScopedHandle event_;
};

}  // namespace

// The server name, filter and dialog handle are not set here; the caller has to supply them.
bool ReadLDAPServerSettings(const Language& language, int n, LDAPSearchRequest* request) {
  const std::optional<LdapServerSettings> s = ReadLdapServer(n);
  if (!s) {
    language.ShowError(kMsgSettingsNotWritten);
    return false;
  }
  PutText(request->password, s->password);
  PutText(request->account, s->account);
  PutText(request->characterSet, s->character_set);
  PutText(request->searchBase, s->search_base);
  request->port = 0;
  for (char c : s->port) {
    // Parsing stops at the first non-digit, so "389x" gives 389 and an empty text gives 0. The
    // size test stops after nine significant digits, at most 999,999,999, so the 32-bit port
    // cannot overflow.
    if (c < '0' || c > '9' || request->port > 99'999'999) break;
    request->port = request->port * 10 + (c - '0');
  }
  request->ssl = s->ssl == 1 ? 1 : 0;
  request->securePassword = s->secure_password == 1 ? 1 : 0;
  request->searchTimeout = static_cast<std::int32_t>(s->search_timeout);
  request->matchesLimit = static_cast<std::int32_t>(s->matches_return);
  return true;
}

DirectorySearch::~DirectorySearch() {
  // Destroying a joinable std::thread terminates the process. The join waits for the query to end
  // and does not request a stop.
  if (worker_.joinable()) worker_.join();
}

bool DirectorySearch::Start(std::unique_ptr<LDAPSearchRequest> request) {
  // A thread stays joinable after its function has returned, so Finish must run before the next
  // Start.
  if (worker_.joinable() || request == nullptr) return false;
  if (!event_) event_.reset(CreateEvent(nullptr, FALSE, FALSE, kStopEventName));
  if (!event_) return false;
  // An earlier stop may have left the event signalled, which would end the new search at once.
  ResetEvent(event_.get());
  *stopped_ = false;
  worker_ = std::thread([worker = std::make_shared<Worker>(std::move(request), stopped_)] {
    worker->Run();
  });
  return true;
}

void DirectorySearch::Stop() {
  *stopped_ = true;
  // The flag is already set at this point, so a worker whose query ends by consuming the event
  // still finds the stop recorded.
  win32::ScopedHandle event(OpenEvent(EVENT_ALL_ACCESS, FALSE, kStopEventName));
  if (event) SetEvent(event.get());
}

void DirectorySearch::Finish() {
  if (worker_.joinable()) worker_.join();
}

}  // namespace mfd::bookmgr

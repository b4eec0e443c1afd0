// The export of dirquery.so.

#include "common/bookapi/dirquery.h"

#include <memory>
#include <string>

#include "addressbook/sources/dirquery/directory_search.h"
#include "common/abfiles/ldap_result_file.h"
#include "platform/win32/boundary.h"
#include "platform/win32/trace.h"

namespace {

// Null becomes an empty string, because building a std::string from a null pointer is undefined.
std::string Text(const char* text) { return text != nullptr ? text : ""; }

// A failed connect or search returns its code before Save is reached. A bind ended by the stop
// event skips the search but still goes on to Save, with nothing appended to the writer.
int RunQuery(const mfd::dirquery::ConnectRequest& connect,
             const mfd::dirquery::SearchRequest& search) {
  using namespace mfd::dirquery;
  LdapLog log = LdapLog::Start();
  const StopEvent stop;  // before the session, which asks it while it waits
  // Locals are destroyed in reverse order, so the session goes before `stop`, which its wait
  // callback holds by reference.
  std::unique_ptr<mfd::ldap::Session> session;
  LdapResultWriter file;
  const int connected = ConnectLDAPServer(connect, stop, log, &session);
  if (connected != 0 && connected != kQueryStopped) return connected;
  if (connected == 0) {
    if (int code = SearchLDAPDirectory(*session, search, log, &file); code != 0) {
      return code;
    }
  }

  std::string path = mfd::abfiles::LdapResultFilePath(connect.server);
  if (int code = file.Save(path); code != 0) return code;
  return file.entries();
}

}  // namespace

extern "C" int GetLDAPData(const char* server, const char* account, const char* password,
                           const char* search_base, const char* filter, int port,
                           BYTE ssl, int timeout_minutes, int matches_limit,
                           BYTE secure_password, const char* character_set) {
  return mfd::Guard("GetLDAPData", kLdapSearchFailed, [&] {
    mfd::dirquery::ConnectRequest connect;
    connect.server = Text(server);
    connect.port = port;
    // Just the value 1 turns SSL on; 2 or 255 counts as off, and secure_password is read the same
    // way.
    connect.ssl = ssl == 1;
    connect.secure_password = secure_password == 1;
    connect.account = Text(account);
    connect.password = Text(password);
    connect.wait_limit = mfd::dirquery::WaitLimitOf(timeout_minutes);

    mfd::dirquery::SearchRequest search;
    search.base = Text(search_base);
    search.filter = Text(filter);
    // The same time-out bounds each wait and the server's own search: 5 minutes gives 300000 ms,
    // sent as 300 seconds.
    search.time_limit = mfd::dirquery::WaitLimitOf(timeout_minutes);
    search.matches_limit = matches_limit;
    search.character_set = Text(character_set);
    return RunQuery(connect, search);
  });
}

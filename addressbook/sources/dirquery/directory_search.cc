#include "addressbook/sources/dirquery/directory_search.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

#include "common/bookapi/dirquery.h"
#include "addressbook/sources/dirquery/value_converter.h"
#include "common/ansitext/ansi_text.h"
#include "common/kvlang/language_library.h"
#include "platform/win32/ascii.h"
#include "platform/win32/sync.h"
#include "platform/win32/text.h"
#include "platform/win32/trace.h"

namespace mfd::dirquery {
namespace {

constexpr const char* kStopEventName = "LDAPFindStopEvent";
constexpr std::size_t kMostValueBytes = 255;
// Room reserved for the result file's text before the entries come: the
// matches limit, up to what a large directory search returns.
constexpr int kMostReservedEntries = 10000;

// Where each attribute goes: the field and how many bytes of it are kept.
struct FieldTarget {
  const char* attribute;
  std::size_t offset;
  std::size_t size;
  std::size_t kept;
};

#define MFD_FIELD(attribute, member, kept) \
  FieldTarget { attribute, offsetof(LDAPResultNode, member), sizeof(LDAPResultNode::member), kept }

constexpr FieldTarget kTargets[] = {
    MFD_FIELD("givenName", first_name, 32),
    MFD_FIELD("sn", last_name, 32),
    MFD_FIELD("o", company, 64),
    MFD_FIELD("company", company, 64),
    MFD_FIELD("companyname", company, 64),
    MFD_FIELD("ou", department, 64),
    MFD_FIELD("department", department, 64),
    MFD_FIELD("mail", email_address, 256),
    MFD_FIELD("personaltitle", prefix, 5),
    MFD_FIELD("generationqualifier", suffix, 5),
    MFD_FIELD("cn", display_name, 70),
};
#undef MFD_FIELD

bool SameAttribute(const std::string& a, const char* b) { return win32::EqualsNoCase(a, b); }

// Copies at most `kept` bytes of `text` into a field of `size` bytes,
// zero-filled, never splitting a double-byte character.
void CopyKept(UINT code_page, char* field, std::size_t size, std::size_t kept,
              std::string_view text) {
  std::string bounded(text.substr(0, std::min(text.size(), kept + 1)));
  ansitext::CopyTextToField(code_page, field, std::min(size, kept + 1), bounded.c_str());
}

// The server's time limit for a wait limit: whole seconds, rounded up.
int TimeLimitSeconds(std::chrono::milliseconds limit) {
  const auto seconds = std::chrono::ceil<std::chrono::seconds>(limit).count();
  return static_cast<int>(std::clamp<decltype(seconds)>(seconds, 1, INT_MAX));
}

int SearchErrorCode(int code) {
  if (code == ldap::kTimeout) return kLdapTimedOut;
  if (code == ldap::kTimeLimitExceeded) return kLdapTimeLimitExceeded;
  return 0;
}

// The result of a failed bind: a time-out is reported as one, anything else
// the server or the connection says as a bind failure.
int BindFailure(int code) { return code == ldap::kTimeout ? kLdapTimedOut : kLdapBindFailed; }

}  // namespace

std::chrono::milliseconds WaitLimitOf(int timeout_minutes) {
  return std::chrono::minutes(timeout_minutes > 0 ? timeout_minutes : kDefaultTimeoutMinutes);
}

StopEvent::StopEvent() : handle_(OpenEvent(EVENT_ALL_ACCESS, FALSE, kStopEventName)) {}

StopEvent::~StopEvent() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

bool StopEvent::Signalled() const {
  return handle_ != nullptr && WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0;
}

bool EntryConverter::Fill(LDAPResultNode& node, const std::string& name,
                          const std::vector<std::string>& values) const {
  if (values.empty()) return true;
  if (SameAttribute(name, "facsimileTelephoneNumber")) {
    CopyKept(system_code_page, node.fax_number1, sizeof node.fax_number1, 128, values[0]);
    if (values.size() > 1) {
      CopyKept(system_code_page, node.fax_number2, sizeof node.fax_number2, 128, values[1]);
    }
    return true;
  }
  for (const FieldTarget& target : kTargets) {
    if (!SameAttribute(name, target.attribute)) continue;
    if (!has_source) return false;
    const std::string& last = values.back();
    auto converted = ConvertValue(static_cast<SourceEncoding>(source), system_code_page,
                                  std::string_view(last).substr(0, kMostValueBytes));
    if (!converted.ok()) return false;
    CopyKept(system_code_page, reinterpret_cast<char*>(&node) + target.offset, target.size,
             target.kept, *converted);
    return true;
  }
  return true;
}

int ConnectLDAPServer(const ConnectRequest& request, const StopEvent& stop, LdapLog& log,
                      std::unique_ptr<ldap::Session>* session) {
  int code = ldap::kSuccess;
  ldap::WaitLimits limits{request.wait_limit, [&stop] { return stop.Signalled(); }};
  *session = ldap::Session::Open(request.server, request.port, request.ssl, {}, &code,
                                 std::move(limits));
  log.Call(request.ssl ? "ldap_sslinit" : "ldap_open", code);
  if (*session == nullptr) return kLdapNoConnection;

  int bound = request.secure_password
                  ? (*session)->NegotiateBind()
                  : (*session)->SimpleBind(request.account, request.password);
  log.Call(request.secure_password ? "ldap_bind_s" : "ldap_simple_bind_s", bound);
  if (bound != ldap::kSuccess) {
    log.Call("ldap_unbind", (*session)->Unbind());
    session->reset();
    return bound == ldap::kUserCancelled ? kQueryStopped : BindFailure(bound);
  }
  return 0;
}

int SearchLDAPDirectory(ldap::Session& session, const SearchRequest& request, LdapLog& log,
                        LdapResultWriter* file) {
  auto unbind = [&] { log.Call("ldap_unbind", session.Unbind()); };

  // The converter is made before the search so that each entry is written
  // as it comes; without the language library the search still runs, as
  // its outcome goes first.
  EntryConverter converter;
  converter.system_code_page = win32::AnsiCodePage();
  const kvlang::LanguageLibrary language;
  if (language) {
    if (auto source = FindSourceEncoding(language.get(), request.character_set.c_str())) {
      converter.has_source = true;
      converter.source = static_cast<int>(*source);
    }
    file->Start(language.get());
    file->Reserve(static_cast<std::size_t>(std::min(std::max(1, request.matches_limit),
                                                    kMostReservedEntries)));
  }
  // After a value that cannot be converted the rest is read but not kept.
  bool unconvertible = false;
  LDAPResultNode node;
  const auto write = [&](const ldap::Entry& entry) {
    if (!language || unconvertible) return;
    node = LDAPResultNode{};
    for (const ldap::Attribute& attribute : entry.attributes) {
      if (!converter.Fill(node, attribute.name, attribute.values)) {
        Trace("SearchLDAPDirectory: a value of %s cannot be converted from \"%s\"",
              attribute.name.c_str(), request.character_set.c_str());
        unconvertible = true;
        return;
      }
    }
    file->Append(node);
  };

  const int kept = std::max(1, request.matches_limit);
  int code = session.Search(request.base, request.filter, TimeLimitSeconds(request.time_limit),
                            kept, write);
  log.Call("ldap_search_st", code);
  // Reaching the kept count and a stop both end the search with what came.
  if (code != ldap::kSuccess && code != ldap::kSizeLimitExceeded &&
      code != ldap::kUserCancelled) {
    unbind();
    int mapped = SearchErrorCode(code);
    if (mapped == 0) mapped = SearchErrorCode(session.LastError());
    return mapped != 0 ? mapped : kLdapSearchFailed;
  }
  unbind();
  if (!language) return kLdapNoLanguageLibrary;
  return unconvertible ? kLdapSearchFailed : 0;
}

}  // namespace mfd::dirquery

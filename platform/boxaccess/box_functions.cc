// The library's connection and record functions: each builds one request,
// checks the reply and copies it into fresh global blocks or the caller's
// area. Nothing is kept between calls except what the caller's context
// holds (the open marker and the client id written by the open call), so
// calls on one context may run on several threads at once.

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/boxaccess/box_access.h"
#include "platform/boxaccess/calls.h"
#include "platform/boxaccess/reply_decoder.h"
#include "platform/boxaccess/transport.h"

namespace mfd::boxaccess {
namespace {

// One JSON exchange: the code of the transport or of the service.
DWORD Call(const Endpoint& endpoint, const char* method, std::string target, const char* password,
           Reply* reply) {
  // The transport's code comes first: the reply's status is looked at only when the exchange
  // itself returned 0, so a caller that gets 0 may go on to decode the body.
  Request request;
  request.method = method;
  request.target = std::move(target);
  request.password = password;
  Transfer transfer;
  // 16 << 20 is 16,777,216 bytes, the bound on the body of a JSON reply.
  transfer.body_limit = std::size_t{16} << 20;
  if (DWORD code = Exchange(endpoint, request, transfer, reply)) return code;
  return StatusCode(*reply);
}

// Turns a decoder's result into a status code. Whatever the decoder found wrong, the caller sees
// one code, and `out` is written only on success, so the caller's area keeps its old contents
// after a refused reply.
template <typename T>
DWORD Decoded(const Result<T>& result, T* out) {
  if (!result) return ERROR_HTTP_INVALID_SERVER_RESPONSE;
  *out = *result;
  return 0;
}

std::string BoxPath(DWORD box) { return "/boxes/" + std::to_string(box); }

// Box 3, folder 2, document 7 and rest "/lock" give "/boxes/3/documents/7/lock?folder=2". The
// query is already begun here, so callers add further parameters with "&", not "?".
std::string DocumentPath(DWORD box, DWORD folder, DWORD document, const char* rest = "") {
  return BoxPath(box) + "/documents/" + std::to_string(document) + rest +
         "?folder=" + std::to_string(folder);
}

// A fresh global block of exactly `records` (an empty list is a block of 0
// bytes, which still has an address of its own).
template <typename T>
T* GlobalArray(const std::vector<T>& records) {
  // The cast holds because a GMEM_FIXED handle is the address of the memory itself; NULL is passed
  // on for the caller to report.
  auto* block = static_cast<T*>(GlobalAlloc(GMEM_FIXED, sizeof(T) * records.size()));
  // An empty vector's data() may be null, which memcpy must not be given even for 0 bytes.
  if (block && !records.empty()) std::memcpy(block, records.data(), sizeof(T) * records.size());
  return block;
}

// The terminating NUL must lie within the first 256 bytes: 255 characters fit, 256 do not. That is
// also the size of the password field in a page record, so a text accepted here is never cut by
// Locate. NULL means no password and passes.
bool PasswordFits(const char* password) {
  return !password || std::memchr(password, '\0', 256) != nullptr;
}

// The common body of the list calls: check the arguments, make one GET, decode the body, copy the
// records into a global block. `count` and `records` are written after the last step that can
// fail, so a failed call leaves both as they were and no block without an owner.
template <typename Record>
Record* ListCall(const char* where, BOX_CONNECTION_CONTEXT* context, DWORD* count, Record** records,
                 std::string target, const char* password,
                 Result<std::vector<Record>> (*decode)(std::string_view)) {
  return PointerCall(where, [&](DWORD* code) -> Record* {
    Endpoint endpoint;
    // The comma expression sets the code and then yields nullptr as the result; the failure
    // returns below use the same form.
    if (!count || !records || !PasswordFits(password)) return *code = ERROR_INVALID_PARAMETER, nullptr;
    if ((*code = OpenEndpoint(context, &endpoint))) return nullptr;
    Reply reply;
    // The move empties `target`, so this body can run only once for each ListCall.
    if ((*code = Call(endpoint, "GET", std::move(target), password, &reply))) return nullptr;
    auto list = decode(reply.body);
    if (!list) return *code = ERROR_HTTP_INVALID_SERVER_RESPONSE, nullptr;
    Record* block = GlobalArray(*list);
    if (!block) return *code = ERROR_NOT_ENOUGH_MEMORY, nullptr;
    *count = static_cast<DWORD>(list->size());
    *records = block;
    return block;
  });
}

// Where a page lives, written into the record's library bytes.
void Locate(BOX_PAGE_RECORD* page, DWORD box, const char* password, DWORD folder, DWORD document) {
  page->box = box;
  page->folder = folder;
  page->document = document;
  // The whole field is cleared first, so no bytes of an earlier password stay behind the new one,
  // and a NULL password leaves an empty text. The copy stops at 255 bytes, which keeps the last
  // byte as terminator.
  std::memset(page->password, 0, sizeof page->password);
  if (password) std::strncpy(page->password, password, sizeof page->password - 1);
}

// 32 hex digits of 4 random bits each, 128 bits in all. The text leaves 8 of the 40 bytes of
// client_id free for the terminator; a longer id must still leave room for one.
std::string NewClientId() {
  std::random_device random;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  // The mask keeps the low four bits as an index: 0x2b & 15 is 11, which picks 'b'.
  for (int i = 0; i < 32; ++i) id += kHex[random() & 15];
  return id;
}

}  // namespace
}  // namespace mfd::boxaccess

using namespace mfd::boxaccess;  // NOLINT: the exported functions below are its boundary

extern "C" {

// Opens by asking the device about itself and accepting only a reply that decodes; the decoded
// contents are not kept. Opening a context again gives it a new client id. This call and the close
// write to the context without a lock, so neither may overlap other calls on the same context.
DWORD HvdBoxOpenConnection(BOX_CONNECTION_CONTEXT* context) {
  return StatusCall("HvdBoxOpenConnection", [&]() -> DWORD {
    if (!context) return ERROR_INVALID_PARAMETER;
    // The new id is tried out on a copy, so a failed open leaves the caller's context, including
    // an earlier id and marker, unchanged.
    BOX_CONNECTION_CONTEXT trial = *context;
    std::string id = NewClientId();
    std::memset(trial.client_id, 0, sizeof trial.client_id);
    std::memcpy(trial.client_id, id.data(), id.size());
    Endpoint endpoint;
    // EndpointOf rather than OpenEndpoint, because the context need not carry the open marker yet.
    if (DWORD code = EndpointOf(trial, &endpoint)) return code;
    Reply reply;
    if (DWORD code = Call(endpoint, "GET", "/device", nullptr, &reply)) return code;
    if (!DecodeDevice(reply.body)) return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    // Only the id and the marker go back to the caller's context, and the marker goes last, once
    // the id that later requests need is in place.
    std::memcpy(context->client_id, trial.client_id, sizeof context->client_id);
    context->open_marker = kOpenMarker;
    return 0;
  });
}

// Only clears the marker: no request goes to the device, so a document lock still held is not
// given back here. Unlock documents first, while the context still counts as open.
DWORD HvdBoxCloseConnection(BOX_CONNECTION_CONTEXT* context) {
  return StatusCall("HvdBoxCloseConnection", [&]() -> DWORD {
    Endpoint endpoint;
    if (DWORD code = OpenEndpoint(context, &endpoint)) return code;
    context->open_marker = 0;
    return 0;
  });
}

// Listing the boxes takes no password; a record's protection field tells which boxes have one.
BOX_RECORD* HvdBoxGetBoxList(BOX_CONNECTION_CONTEXT* context, DWORD* count, BOX_RECORD** records) {
  return ListCall<BOX_RECORD>("HvdBoxGetBoxList", context, count, records, "/boxes", nullptr,
                              DecodeBoxList);
}

DWORD HvdBoxGetBoxProperty(BOX_CONNECTION_CONTEXT* context, DWORD box, const char* password,
                           BOX_PROPERTY* area) {
  return StatusCall("HvdBoxGetBoxProperty", [&]() -> DWORD {
    Endpoint endpoint;
    // Arguments are checked before the endpoint is made, so a bad one is reported as 87 even on a
    // context that is not open, and costs no request.
    if (!area || !PasswordFits(password)) return ERROR_INVALID_PARAMETER;
    if (DWORD code = OpenEndpoint(context, &endpoint)) return code;
    Reply reply;
    if (DWORD code = Call(endpoint, "GET", BoxPath(box), password, &reply)) return code;
    return Decoded(DecodeBoxProperty(reply.body), area);
  });
}

DWORD HvdBoxGetFolderProperty(BOX_CONNECTION_CONTEXT* context, DWORD box, const char* password,
                              DWORD folder, BOX_COLLECTION_ENTRY* area) {
  return StatusCall("HvdBoxGetFolderProperty", [&]() -> DWORD {
    Endpoint endpoint;
    if (!area || !PasswordFits(password)) return ERROR_INVALID_PARAMETER;
    if (DWORD code = OpenEndpoint(context, &endpoint)) return code;
    Reply reply;
    std::string target = BoxPath(box) + "/folders/" + std::to_string(folder);
    if (DWORD code = Call(endpoint, "GET", target, password, &reply)) return code;
    auto entry = DecodeEntry(reply.body);
    // DecodeEntry serves folders and documents alike, so the kind has to be checked here: a
    // document sent in answer to a folder query is refused before `area` is touched.
    if (!entry || entry->kind != 0) return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    *area = *entry;
    return 0;
  });
}

DWORD HvdBoxGetDocumentProperty(BOX_CONNECTION_CONTEXT* context, DWORD box, const char* password,
                                DWORD folder, DWORD document, BOX_COLLECTION_ENTRY* area) {
  return StatusCall("HvdBoxGetDocumentProperty", [&]() -> DWORD {
    Endpoint endpoint;
    if (!area || !PasswordFits(password)) return ERROR_INVALID_PARAMETER;
    if (DWORD code = OpenEndpoint(context, &endpoint)) return code;
    Reply reply;
    if (DWORD code = Call(endpoint, "GET", DocumentPath(box, folder, document), password, &reply)) {
      return code;
    }
    auto entry = DecodeEntry(reply.body);
    // The entry must be a document and the very one asked for: a reply about document 8 to a query
    // for 7 is refused.
    if (!entry || entry->kind == 0 || entry->number != document) {
      return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    }
    *area = *entry;
    return 0;
  });
}

BOX_COLLECTION_ENTRY* HvdBoxGetCollection(BOX_CONNECTION_CONTEXT* context, DWORD box,
                                          const char* password, DWORD parent, DWORD* count,
                                          BOX_COLLECTION_ENTRY** collection) {
  return ListCall<BOX_COLLECTION_ENTRY>(
      "HvdBoxGetCollection", context, count, collection,
      BoxPath(box) + "/collection?parent=" + std::to_string(parent), password, DecodeCollection);
}

BOX_COLLECTION_ENTRY* HvdBoxGetCollectionByTime(BOX_CONNECTION_CONTEXT* context, DWORD box,
                                                const char* password, DWORD parent, DWORD* count,
                                                BOX_COLLECTION_ENTRY** collection,
                                                const DWORD* time_bound) {
  std::string target = BoxPath(box) + "/collection?parent=" + std::to_string(parent);
  // NULL and a bound of 0 differ: NULL leaves the parameter out, while 0 is sent as "&since=0".
  if (time_bound) target += "&since=" + std::to_string(*time_bound);
  return ListCall<BOX_COLLECTION_ENTRY>("HvdBoxGetCollectionByTime", context, count, collection,
                                        target, password, DecodeCollection);
}

BOOL HvdBoxGetPagePropertyList(BOX_CONNECTION_CONTEXT* context, DWORD box, const char* password,
                               DWORD folder, DWORD document, BOX_PAGE_RECORD** records,
                               int* count) {
  // ListCall is given the address of the local `listed`, so it cannot notice that the caller's own
  // `count` is NULL. This return comes before ListCall, so it has to set the last error itself.
  if (!count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD listed = 0;
  BOX_PAGE_RECORD* block = ListCall<BOX_PAGE_RECORD>(
      "HvdBoxGetPagePropertyList", context, &listed, records,
      DocumentPath(box, folder, document, "/pages"), password, DecodePageList);
  // A document without pages still yields a block, so it passes here and ends as TRUE with a count
  // of 0.
  if (!block) return FALSE;
  // `block` is the same memory that `*records` now points to, so the caller sees the location
  // written here. The page calls take nothing but the record and depend on it.
  for (DWORD i = 0; i < listed; ++i) Locate(&block[i], box, password, folder, document);
  *count = static_cast<int>(listed);
  return TRUE;
}

DWORD HvdBoxGetPageProperty(BOX_CONNECTION_CONTEXT* context, DWORD box, const char* password,
                            DWORD folder, DWORD document, DWORD page, BOX_PAGE_RECORD* area) {
  return StatusCall("HvdBoxGetPageProperty", [&]() -> DWORD {
    Endpoint endpoint;
    if (!area || !PasswordFits(password)) return ERROR_INVALID_PARAMETER;
    if (DWORD code = OpenEndpoint(context, &endpoint)) return code;
    Reply reply;
    // Built by hand because the page number belongs in the path, before the query: box 3, document
    // 7, page 2 and folder 1 give "/boxes/3/documents/7/pages/2?folder=1".
    std::string target = BoxPath(box) + "/documents/" + std::to_string(document) + "/pages/" +
                         std::to_string(page) + "?folder=" + std::to_string(folder);
    if (DWORD code = Call(endpoint, "GET", target, password, &reply)) return code;
    auto record = DecodePageRecord(reply.body);
    if (!record || record->number != page) return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    *area = *record;
    // Must follow the copy, which overwrites the whole record and would wipe the location.
    Locate(area, box, password, folder, document);
    return 0;
  });
}

DWORD HvdBoxLockDocument(BOX_CONNECTION_CONTEXT* context, DWORD box, const char* password,
                         DWORD folder, DWORD document) {
  return StatusCall("HvdBoxLockDocument", [&]() -> DWORD {
    Endpoint endpoint;
    if (!PasswordFits(password)) return ERROR_INVALID_PARAMETER;
    if (DWORD code = OpenEndpoint(context, &endpoint)) return code;
    Reply reply;
    // POST on the "/lock" path takes the lock and DELETE on the same path gives it back. The
    // result is the status alone; the reply's body is not decoded.
    return Call(endpoint, "POST", DocumentPath(box, folder, document, "/lock"), password, &reply);
  });
}

DWORD HvdBoxUnlockDocument(BOX_CONNECTION_CONTEXT* context, DWORD box, const char* password,
                           DWORD folder, DWORD document, DWORD changed) {
  return StatusCall("HvdBoxUnlockDocument", [&]() -> DWORD {
    Endpoint endpoint;
    if (!PasswordFits(password)) return ERROR_INVALID_PARAMETER;
    if (DWORD code = OpenEndpoint(context, &endpoint)) return code;
    Reply reply;
    // Any non-zero `changed` is sent as 1.
    std::string target = DocumentPath(box, folder, document, "/lock") +
                         (changed ? "&changed=1" : "&changed=0");
    return Call(endpoint, "DELETE", target, password, &reply);
  });
}

DWORD HvdBoxLockDocumentWithPropCheck(BOX_CONNECTION_CONTEXT* context, DWORD box,
                                      const char* password, DWORD folder,
                                      const BOX_COLLECTION_ENTRY* document) {
  return StatusCall("HvdBoxLockDocumentWithPropCheck", [&]() -> DWORD {
    Endpoint endpoint;
    // A folder entry (kind 0) is refused here, since its number would otherwise be sent as a
    // document number.
    if (!document || document->kind == 0 || !PasswordFits(password)) return ERROR_INVALID_PARAMETER;
    if (DWORD code = OpenEndpoint(context, &endpoint)) return code;
    Reply reply;
    // The revision comes from the caller's listed entry, not from a fresh query, so the device can
    // compare it with the present one and answer 20 if the document has changed since.
    std::string target = DocumentPath(box, folder, document->number, "/lock") +
                         "&revision=" + std::to_string(document->revision);
    return Call(endpoint, "POST", target, password, &reply);
  });
}

DWORD HvdBoxDeleteDocument(BOX_CONNECTION_CONTEXT* context, DWORD box, const char* password,
                           DWORD folder, DWORD document) {
  return StatusCall("HvdBoxDeleteDocument", [&]() -> DWORD {
    Endpoint endpoint;
    if (!PasswordFits(password)) return ERROR_INVALID_PARAMETER;
    if (DWORD code = OpenEndpoint(context, &endpoint)) return code;
    Reply reply;
    // The path without "/lock" names the document itself. No revision goes along, so this request
    // does not depend on what the caller last listed.
    return Call(endpoint, "DELETE", DocumentPath(box, folder, document), password, &reply);
  });
}

DWORD HvdBoxDeletePages(BOX_CONNECTION_CONTEXT* context, DWORD box, const char* password,
                        DWORD folder, DWORD document, DWORD count, const DWORD* page_numbers) {
  return StatusCall("HvdBoxDeletePages", [&]() -> DWORD {
    Endpoint endpoint;
    // The upper bound also limits the query: 100000 numbers of at most 10 digits with commas
    // between them stay below 1.1 million characters before Escape.
    if (count == 0 || count > 100000 || !page_numbers || !PasswordFits(password)) {
      return ERROR_INVALID_PARAMETER;
    }
    if (DWORD code = OpenEndpoint(context, &endpoint)) return code;
    std::string numbers;
    for (DWORD i = 0; i < count; ++i) {
      // Pages 2, 5 and 9 become "2,5,9", in the caller's order and with duplicates kept. All go in
      // one request, so one code answers for the whole set.
      numbers += (i ? "," : "") + std::to_string(page_numbers[i]);
    }
    Reply reply;
    return Call(endpoint, "DELETE",
                DocumentPath(box, folder, document, "/pages") + "&numbers=" + Escape(numbers),
                password, &reply);
  });
}

DWORD HvdBoxDeleteDocumentWithPropCheck(BOX_CONNECTION_CONTEXT* context, DWORD box,
                                        const char* password, DWORD folder,
                                        const BOX_COLLECTION_ENTRY* document) {
  return StatusCall("HvdBoxDeleteDocumentWithPropCheck", [&]() -> DWORD {
    Endpoint endpoint;
    if (!document || document->kind == 0 || !PasswordFits(password)) return ERROR_INVALID_PARAMETER;
    if (DWORD code = OpenEndpoint(context, &endpoint)) return code;
    Reply reply;
    // Differs from the checked lock only in the method and the missing "/lock"; with that suffix,
    // DELETE would release a lock instead of deleting the document.
    std::string target = DocumentPath(box, folder, document->number) +
                         "&revision=" + std::to_string(document->revision);
    return Call(endpoint, "DELETE", target, password, &reply);
  });
}

DWORD HvdBoxGetEngineInfo(BOX_CONNECTION_CONTEXT* context, DWORD number, BOX_ENGINE_INFO* area) {
  return StatusCall("HvdBoxGetEngineInfo", [&]() -> DWORD {
    Endpoint endpoint;
    if (!area) return ERROR_INVALID_PARAMETER;
    if (DWORD code = OpenEndpoint(context, &endpoint)) return code;
    Reply reply;
    // `number` goes into the path unchecked by this call, so an unknown one is for the device to
    // refuse; whatever the number, the reply must decode as a BOX_ENGINE_INFO.
    if (DWORD code = Call(endpoint, "GET", "/engine/" + std::to_string(number), nullptr, &reply)) {
      return code;
    }
    return Decoded(DecodeEngineInfo(reply.body), area);
  });
}

}  // extern "C"

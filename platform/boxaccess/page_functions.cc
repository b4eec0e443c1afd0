// The page fetches: a packed DIB (thumbnail or page) or a raw JPEG page,
// each checked against the page's record before it is handed over.

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/base/shared_counter.h"
#include "platform/boxaccess/box_access.h"
#include "platform/boxaccess/page_images.h"
#include "platform/boxaccess/transport.h"
#include "platform/boxaccess/calls.h"
#include "platform/win32/sync.h"

namespace mfd::boxaccess {
namespace {

// GMEM_FIXED makes the returned handle the memory's own address, so memcpy can write to it without
// GlobalLock.
HGLOBAL GlobalCopy(std::span<const std::uint8_t> bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes.size());
  if (block && !bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

// The page's block as it arrived, handed over without a copy.
HGLOBAL HandOver(ReplyBody& body, DWORD* code) {
  HGLOBAL block = body.Release();
  if (!block) *code = ERROR_NOT_ENOUGH_MEMORY;
  return block;
}

// Fetches one resource of the page into `reply`.
DWORD FetchPage(BOX_CONNECTION_CONTEXT* context, const BOX_PAGE_RECORD* page, const char* what,
                const Transfer& transfer, Reply* reply) {
  // The password must have its terminator inside the array, or the string assignment further down
  // would read past the record.
  if (!page || !std::memchr(page->password, '\0', sizeof page->password)) {
    return ERROR_INVALID_PARAMETER;
  }
  Endpoint endpoint;
  if (DWORD code = OpenEndpoint(context, &endpoint)) return code;
  Request request;
  // Box 3, document 12, page 1 in folder 0 gives
  // "/boxes/3/documents/12/pages/1/thumbnail?folder=0" for a thumbnail.
  request.target = "/boxes/" + std::to_string(page->box) + "/documents/" +
                   std::to_string(page->document) + "/pages/" + std::to_string(page->number) +
                   "/" + what + "?folder=" + std::to_string(page->folder);
  request.password = page->password;
  // Two stages can fail: the exchange itself, and then the status of a reply that did arrive.
  // Callers go on only when both give 0.
  if (DWORD code = Exchange(endpoint, request, transfer, reply)) return code;
  return StatusCode(*reply);
}

// The counter is stored before the event is set, so a thread woken by the event finds 100 there.
// Either pointer may be null.
void ReportDone(const Transfer& transfer) {
  if (transfer.progress) mfd::SharedCounter::Store(transfer.progress, 100);
  if (transfer.progress_event) SetEvent(transfer.progress_event);
}

}  // namespace
}  // namespace mfd::boxaccess

using namespace mfd::boxaccess;  // NOLINT: the exported functions below are its boundary

extern "C" {

HGLOBAL HvdBoxGetThumbnailBmp(BOX_CONNECTION_CONTEXT* context, const BOX_PAGE_RECORD* page) {
  return HvdBoxGetThumbnailBmpEx(context, page, nullptr);
}

HGLOBAL HvdBoxGetThumbnailBmpEx(BOX_CONNECTION_CONTEXT* context, const BOX_PAGE_RECORD* page,
                                HANDLE cancel) {
  return PointerCall("HvdBoxGetThumbnailBmp", [&](DWORD* code) -> HGLOBAL {
    Reply reply;
    Transfer transfer{cancel};
    transfer.body_limit = kMaxThumbnailBytes;
    // A successful fetch leaves 0 in *code, so each failing return after this one sets its own
    // code, here or inside HandOver.
    if ((*code = FetchPage(context, page, "thumbnail", transfer, &reply))) return nullptr;
    if (!CheckThumbnailDib(reply.body.bytes())) {
      return *code = ERROR_HTTP_INVALID_SERVER_RESPONSE, nullptr;
    }
    return HandOver(reply.body, code);
  });
}

HGLOBAL HvdBoxGetPageBmp(BOX_CONNECTION_CONTEXT* context, const BOX_PAGE_RECORD* page,
                         BOOLEAN shrink, HANDLE cancel, HANDLE progress_event, int* progress) {
  return PointerCall("HvdBoxGetPageBmp", [&](DWORD* code) -> HGLOBAL {
    Reply reply;
    Transfer transfer{cancel, progress_event, progress};
    if ((*code = FetchPage(context, page, "image", transfer, &reply))) return nullptr;
    auto dib = reply.body.bytes();
    // The size comes from the page record; a record of 0x0 turns the size comparison off in
    // CheckPageDib.
    if (!CheckPageDib(dib, static_cast<int>(page->width), static_cast<int>(page->height))) {
      return *code = ERROR_HTTP_INVALID_SERVER_RESPONSE, nullptr;
    }
    HGLOBAL block = nullptr;
    // The shrunk image lives in a vector and has to be copied into a global block, while a
    // full-size page keeps the block it arrived in. `dib` is a view of the reply's body, so
    // ShrinkDib must run while the reply still holds it.
    if (shrink) {
      std::vector<std::uint8_t> shrunk = ShrinkDib(dib);
      if (shrunk.empty()) return *code = ERROR_HTTP_INVALID_SERVER_RESPONSE, nullptr;
      block = GlobalCopy(shrunk);
      if (!block) return *code = ERROR_NOT_ENOUGH_MEMORY, nullptr;
    } else if (!(block = HandOver(reply.body, code))) {
      return nullptr;
    }
    // Reached only once the block exists, so a failed check or allocation does not report 100
    // here.
    ReportDone(transfer);
    return block;
  });
}

HGLOBAL HvdBoxGetPageRaw(BOX_CONNECTION_CONTEXT* context, const BOX_PAGE_RECORD* page,
                         HANDLE cancel, HANDLE progress_event, int* progress) {
  return PointerCall("HvdBoxGetPageRaw", [&](DWORD* code) -> HGLOBAL {
    Reply reply;
    Transfer transfer{cancel, progress_event, progress};
    if ((*code = FetchPage(context, page, "raw", transfer, &reply))) return nullptr;
    auto header = ReadJpegHeader(reply.body.bytes());
    // The size must match exactly, even for a 0x0 record. Colour kind 0 skips the component test;
    // otherwise one component and the grey kind must go together, so a grey record with a
    // 3-component stream compares false with true and is refused.
    bool fits = header && header->width == static_cast<int>(page->width) &&
                header->height == static_cast<int>(page->height) &&
                (page->colour_kind == 0 ||
                 (header->components == 1) == (page->colour_kind == kBoxColourKindGrey));
    if (!fits) return *code = ERROR_HTTP_INVALID_SERVER_RESPONSE, nullptr;
    HGLOBAL block = HandOver(reply.body, code);
    if (!block) return nullptr;
    ReportDone(transfer);
    return block;
  });
}

}  // extern "C"

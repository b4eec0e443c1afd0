// Replies from the device service: every decoder must refuse or accept
// without reading past the body, and what it accepts must hold together
// (terminated texts, list sizes as counted, rising page numbers). Page
// bodies: a page bitmap that passes the check shrinks to a bitmap of half
// its size, a thumbnail that passes its check is a page bitmap no larger
// than any drawn, and a decoded page holds exactly its rows; a JPEG decode
// asked to stop ends stopped.

#include <cstdlib>
#include <cstring>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

#include "platform/boxaccess/page_images.h"
#include "platform/boxaccess/reply_decoder.h"
#include "platform/dib/dib.h"
#include "tests/support/fuzz_check.h"

using mfd::test::FuzzCheck;

namespace {

template <std::size_t N>
void CheckText(const char (&text)[N]) {
  FuzzCheck(std::memchr(text, '\0', N) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mfd::boxaccess;
  if (size > 1 << 16) return 0;
  std::string_view body(reinterpret_cast<const char*>(data), size);
  if (auto boxes = DecodeBoxList(body)) {
    for (const BOX_RECORD& box : *boxes) CheckText(box.name);
  }
  if (auto entries = DecodeCollection(body)) {
    for (const BOX_COLLECTION_ENTRY& entry : *entries) {
      CheckText(entry.name);
      FuzzCheck(entry.kind <= 1);
    }
  }
  if (auto pages = DecodePageList(body)) {
    for (std::size_t i = 0; i < pages->size(); ++i) {
      FuzzCheck((*pages)[i].width > 0 && (*pages)[i].height > 0);
      FuzzCheck(i == 0 || (*pages)[i].number > (*pages)[i - 1].number);
    }
  }
  if (auto box = DecodeBoxProperty(body)) {
    CheckText(box->name);
    CheckText(box->text);
  }
  if (auto info = DecodeEngineInfo(body)) CheckText(info->device_name);
  (void)DecodeEntry(body);
  (void)DecodePageRecord(body);
  if (auto code = DecodeFailureCode(body)) FuzzCheck(*code != 0);

  std::span<const std::uint8_t> bytes(data, size);
  if (CheckPageDib(bytes, 0, 0).ok()) {
    auto full = mfd::dib::ParsePackedDib(bytes);
    std::vector<std::uint8_t> half = ShrinkDib(bytes);
    auto shrunk = mfd::dib::ParsePackedDib(half);
    FuzzCheck(full.ok() && shrunk.ok() && CheckPageDib(half, 0, 0).ok());
    FuzzCheck(shrunk->format.width == (full->format.width + 1) / 2);
    FuzzCheck(shrunk->format.height == (full->format.height + 1) / 2);
  }
  if (CheckThumbnailDib(bytes).ok()) {
    auto thumbnail = mfd::dib::ParsePackedDib(bytes);
    FuzzCheck(CheckPageDib(bytes, 0, 0).ok());
    FuzzCheck(thumbnail->format.width <= kMaxThumbnailSide &&
              thumbnail->format.height <= kMaxThumbnailSide);
  }
  if (size <= 1 << 12) {  // keeps JPEG headers from asking for huge pages
    if (auto page = DecodePageImage(bytes)) {
      FuzzCheck(page->rows.size() == page->stride() * static_cast<std::size_t>(page->height));
      if (bytes[0] == 0xFF) {
        std::stop_source stop;
        stop.request_stop();
        auto stopped = DecodePageImage(bytes, stop.get_token());
        FuzzCheck(!stopped.ok() && stopped.error().kind == mfd::ErrorKind::kCancelled);
      }
    }
  }
  return 0;
}

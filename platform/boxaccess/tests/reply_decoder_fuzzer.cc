// Replies from the device service: every decoder must refuse or accept
// without reading past the body, and what it accepts must hold together
// (terminated texts, list sizes as counted, rising page numbers).

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/boxaccess/reply_decoder.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

template <std::size_t N>
void CheckText(const char (&text)[N]) {
  Check(std::memchr(text, '\0', N) != nullptr);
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
      Check(entry.kind <= 1);
    }
  }
  if (auto pages = DecodePageList(body)) {
    for (std::size_t i = 0; i < pages->size(); ++i) {
      Check((*pages)[i].width > 0 && (*pages)[i].height > 0);
      Check(i == 0 || (*pages)[i].number > (*pages)[i - 1].number);
    }
  }
  if (auto box = DecodeBoxProperty(body)) {
    CheckText(box->name);
    CheckText(box->text);
  }
  if (auto info = DecodeEngineInfo(body)) CheckText(info->device_name);
  (void)DecodeEntry(body);
  (void)DecodePageRecord(body);
  if (auto code = DecodeFailureCode(body)) Check(*code != 0);
  return 0;
}

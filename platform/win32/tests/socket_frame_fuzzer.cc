// Frames arrive from other processes: splitting any byte stream into frames
// must stay inside the input, move forward on every frame, and give back
// exactly the bytes that encoding the bodies again produces.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/win32/socket_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 65536) return 0;
  // The first byte picks the receiver's limit, as callers pass their own.
  const std::uint32_t max_body = data[0] == 0xFF ? 0xFFFFFFFFu : data[0] * 64u;
  std::span<const std::uint8_t> rest(data + 1, size - 1);
  while (!rest.empty()) {
    auto frame = mfd::win32::DecodeFrame(rest, max_body);
    if (!frame) {
      if (frame.error().kind != mfd::ErrorKind::kTruncated &&
          frame.error().kind != mfd::ErrorKind::kTooLarge) {
        std::abort();
      }
      break;
    }
    if (frame->size < mfd::win32::kFrameHeaderSize || frame->size > rest.size() ||
        frame->body.size() > max_body || frame->body.data() != rest.data() + 4) {
      std::abort();
    }
    const auto again = mfd::win32::EncodeFrame(frame->body);
    if (again.size() != frame->size ||
        !std::equal(again.begin(), again.end(), rest.begin())) {
      std::abort();
    }
    rest = rest.subspan(frame->size);
  }
  return 0;
}

// Decodes arbitrary bytes as a request frame and as a reply frame between
// UI processes. The decoders must stay inside the input (ASan catches a read
// past it), and whatever decodes must encode to the very same bytes and
// decode again to the same values.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/ui/internal/wire.h"

namespace {

using mfd::ui::internal::WireReply;
using mfd::ui::internal::WireRequest;

bool Same(const WireRequest& a, const WireRequest& b) {
  return a.op == b.op && a.hwnd == b.hwnd && a.message == b.message && a.wparam == b.wparam &&
         a.lparam == b.lparam && a.timeout_ms == b.timeout_ms && a.name == b.name &&
         a.text == b.text;
}

bool Same(const WireReply& a, const WireReply& b) {
  return a.status == b.status && a.result == b.result && a.hwnd == b.hwnd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 3 * mfd::ui::internal::kMaxWireText) return 0;
  // A copy of exactly `size` bytes, so that a read past the frame is a heap
  // overflow even when the caller's buffer is larger.
  const std::vector<std::uint8_t> frame(data, data + size);
  const std::span<const std::uint8_t> view(frame.data(), frame.size());

  if (auto request = mfd::ui::internal::DecodeRequest(view)) {
    if (request->name.size() > mfd::ui::internal::kMaxWireText ||
        request->text.size() > mfd::ui::internal::kMaxWireText) {
      __builtin_trap();
    }
    const std::vector<std::uint8_t> again = mfd::ui::internal::EncodeRequest(*request);
    if (again != frame) __builtin_trap();  // a frame has one encoding only
    auto copy = mfd::ui::internal::DecodeRequest(again);
    if (!copy || !Same(*copy, *request)) __builtin_trap();
  }
  if (auto reply = mfd::ui::internal::DecodeReply(view)) {
    const std::vector<std::uint8_t> again = mfd::ui::internal::EncodeReply(*reply);
    if (again != frame) __builtin_trap();
    auto copy = mfd::ui::internal::DecodeReply(again);
    if (!copy || !Same(*copy, *reply)) __builtin_trap();
  }
  return 0;
}

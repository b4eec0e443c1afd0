// Frames exchanged between UI processes over their Unix-domain sockets
// (internal to platform/ui). Decoding reads from a bounded view and never
// past it; a frame that does not parse is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mfd::ui::internal {

enum class WireOp : std::uint32_t {
  kPost = 1,        // post `message` to `hwnd` (0xFFFF: every top-level window)
  kSend = 2,        // send and answer the result
  kFind = 3,        // first top-level window with title `text` (and class `name`;
                    // and of WindowKind `wparam - 1` when `wparam` is not 0)
  kForeground = 4,  // SetForegroundWindow(hwnd)
  kEnum = 5,        // the top-level window at index `wparam` (status 1 past the end)
  kShow = 6,        // ShowWindow(hwnd, wparam); result: visible before
  kIsIconic = 7,    // IsIconic(hwnd) as result
};
inline constexpr std::uint32_t kLastWireOp = 7;

struct WireRequest {
  WireOp op = WireOp::kPost;
  std::uint64_t hwnd = 0;
  std::uint32_t message = 0;
  std::uint64_t wparam = 0;
  std::int64_t lparam = 0;
  std::uint32_t timeout_ms = 0;
  std::string name;  // registered message name, or class name for kFind
  std::string text;  // title for kFind
};

struct WireReply {
  std::int32_t status = 0;  // 0 done, 1 no such window / not done
  std::int64_t result = 0;
  std::uint64_t hwnd = 0;
};

inline constexpr std::size_t kMaxWireText = 4096;

std::vector<std::uint8_t> EncodeRequest(const WireRequest& request);
// Null when the frame is malformed, truncated, too large or has trailing bytes.
std::optional<WireRequest> DecodeRequest(std::span<const std::uint8_t> frame);
std::vector<std::uint8_t> EncodeReply(const WireReply& reply);
std::optional<WireReply> DecodeReply(std::span<const std::uint8_t> frame);

}  // namespace mfd::ui::internal

#include "platform/spooler/queue_name.h"

#include <algorithm>

namespace mfd::spooler {
namespace {

// Bytes of UTF-8 text (0x80 and over) are accepted as they are.
bool Refused(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte <= ' ' || byte == 0x7f) return true;
  return std::string_view("/\\?#'\"").find(c) != std::string_view::npos;
}

}  // namespace

bool IsCupsQueueName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxQueueNameBytes &&
         std::none_of(name.begin(), name.end(), Refused);
}

}  // namespace mfd::spooler

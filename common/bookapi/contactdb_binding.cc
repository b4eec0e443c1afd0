/*
 * Drives the two exports bound by the header: an Open without both pointers is refused, while
 * Close without one does nothing.
 */
#include "common/bookapi/contactdb_binding.h"

namespace mfd::contactdb {

bool ContactDbBinding::OpenWithRetry(const std::string& file, char mode) const {
  if (!HasOpenClose()) return false;
  if (open_(file.c_str(), mode) == kContactDbOk) return true;
  close_();
  return open_(file.c_str(), mode) == kContactDbOk;
}

void ContactDbBinding::Close() const {
  if (close_ != nullptr) close_();
}

}  // namespace mfd::contactdb

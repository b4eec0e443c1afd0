/*
 * Opens a contact file, closing and trying once more when the first open fails, and closes only
 * through a bound function.
 */
#include "addressbook/manager/contact_book.h"

namespace mfd::bookmgr {

bool ContactBook::OpenWithRetry(const std::string& file, char mode) const {
  if (!HasOpenClose()) return false;
  if (open_(file.c_str(), mode) == kContactDbOk) return true;
  close_();
  return open_(file.c_str(), mode) == kContactDbOk;
}

void ContactBook::Close() const {
  if (close_ != nullptr) close_();
}

}  // namespace mfd::bookmgr

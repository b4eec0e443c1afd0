// The code dialogs a driver runs directly.

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/boundary.h"
#include "printassist/code_dialogs.h"
#include "printassist/printassist.h"

extern "C" {

int ValidateDepartmentCode(char* code) {
  if (code == nullptr) return 0;
  return mfd::Guard("_ValidateDepartmentCode@4", 0,
                    [&] { return mfd::printassist::EditDepartmentCode(code) ? 1 : 0; });
}

int ValidateDIN(char* din) {
  if (din == nullptr) return 0;
  return mfd::Guard("_ValidateDIN@4", 0, [&] {
    using mfd::printassist::kDeptCodeSize;
    // The read is bounded, so a field filled to kDeptCodeSize without a terminator is not overrun.
    // When the dialog gives no number, `din` keeps what the caller put in it.
    std::optional<std::string> entered =
        mfd::printassist::EditDin(std::string(din, ::strnlen(din, kDeptCodeSize)));
    if (!entered) return 0;
    std::memcpy(din, entered->c_str(), entered->size() + 1);  // five digits and a terminator
    return 1;
  });
}

// Starts with an empty entry and hands back a new block instead of filling a caller's buffer. The
// caller owns that block, which comes from calloc and so must go back to the same C runtime's
// free. `*din` is written only on success.
int ValidateDIN1(char** din) {
  if (din == nullptr) return 0;
  return mfd::Guard("_ValidateDIN1@4", 0, [&] {
    std::optional<std::string> entered = mfd::printassist::EditDin({});
    if (!entered) return 0;
    char* block = static_cast<char*>(std::calloc(PRINTASSIST_DIN1_SIZE, 1));
    if (block == nullptr) return 0;
    std::memcpy(block, entered->c_str(), entered->size() + 1);
    *din = block;
    return 1;
  });
}

}  // extern "C"

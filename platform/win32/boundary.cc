/*
 * Rethrows the exception its caller is handling to learn its type, then traces it under the
 * boundary's name.
 */
#include "platform/win32/boundary.h"

#include <exception>

#include "platform/win32/trace.h"

namespace mfd {

void TraceBoundaryException(const char* where) noexcept {
  try {
    throw;
  } catch (const std::exception& error) {
    Trace("%s: exception: %s", where, error.what());
  } catch (...) {
    Trace("%s: exception of unknown type", where);
  }
}

}  // namespace mfd

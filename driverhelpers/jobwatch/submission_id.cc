/*
 * Writes a new GUID as lower-case text into the caller's buffer, cut to fit and ended by a null.
 */
#include "driverhelpers/jobwatch/submission_id.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/com/guid.h"
#include "platform/win32/ascii.h"

namespace mfd::jobwatch {

int MakeSubmissionId(char* destination, int size) {
  if (destination == nullptr || size <= 0) return 0;
  GUID guid;
  if (CoCreateGuid(&guid) != S_OK) return 0;
  const std::string text = mfd::win32::LowerAscii(mfd::com::GuidToString(guid, false));
  std::memset(destination, 0, static_cast<std::size_t>(size));
  // The last byte stays 0 from the memset: size 37 holds all 36 characters, size 10 the first 9.
  std::memcpy(destination, text.data(), std::min(text.size(), static_cast<std::size_t>(size - 1)));
  return 1;
}

}  // namespace mfd::jobwatch

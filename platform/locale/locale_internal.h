// Pieces shared by the files of the locale layer.
#pragma once

#include <string_view>

#include "platform/locale/locale.h"

namespace mfd::locale::internal {

// Copies `text` and its terminator into `out` as the Get*A calls answer:
// with size 0 the size needed, else the size written, or 0 with
// ERROR_INSUFFICIENT_BUFFER (nothing written) when it does not fit, or 0
// with ERROR_INVALID_PARAMETER for a negative size or a missing buffer.
int CopyOut(std::string_view text, LPSTR out, int size);

}  // namespace mfd::locale::internal

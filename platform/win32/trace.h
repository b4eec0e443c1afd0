// The trace routine the components hand their diagnostic texts to, in place
// of OutputDebugString and the debug-build trace macros: a line on standard
// error when the environment variable TRACE is set (to anything non-empty),
// nothing otherwise. Each call writes one whole line (a newline is added when
// the text has none) with the process and thread id in front, so lines of
// several threads and processes do not interleave.
#pragma once

#include <cstdarg>

#include "platform/win32/types.h"

namespace mfd {

// printf-style. Cheap when tracing is off: the text is not formatted.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TraceV(const char* format, va_list args);

// Whether TRACE is set (checked at each call).
bool TraceEnabled();

}  // namespace mfd

void OutputDebugString(LPCSTR text);
void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);

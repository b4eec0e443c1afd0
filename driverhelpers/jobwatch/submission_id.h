// A fresh job identifier.
#pragma once

namespace mfd::jobwatch {

// A new random GUID as 36 lower-case hex digits and hyphens: the
// destination (`size` bytes) is cleared and gets at most size - 1 of its
// characters. 0, with nothing written, for a null destination or a size of
// 0 or less; else 1.
int MakeSubmissionId(char* destination, int size);

}  // namespace mfd::jobwatch

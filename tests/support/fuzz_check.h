// How a fuzz target checks an invariant: a broken one ends the run at once as
// a crash, which libFuzzer and the replay main (fuzz_replay_main.cc) both
// report with the input that broke it. A gtest assertion or an exception
// would not stop libFuzzer.
#pragma once

#include <cstdlib>

namespace mfd::test {

inline void FuzzCheck(bool holds) {
  if (!holds) std::abort();
}

}  // namespace mfd::test

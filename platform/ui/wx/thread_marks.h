// What the backend keeps for each UI thread (thread-local, so no lock): the
// windows of the thread changed since they were last mirrored, and the last
// input each one handled. Change notices only mark a window; its state is
// read once when the thread runs out of work (or a mark grows old), so a
// list filled row by row is read once, not once per row.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/ui/ui_types.h"

namespace mfd::ui::wx {

struct ThreadMark {
  HWND hwnd = nullptr;
  std::uint64_t input_done = 0;
};

// On the window's thread.
void MarkChanged(HWND hwnd);
void MarkInputDone(HWND hwnd, std::uint64_t input);
void ForgetWindow(HWND hwnd);
// The marks since the last call, in the order first marked.
std::vector<ThreadMark> TakeMarks();
// True when the oldest mark is older than `age`.
bool MarksOlderThan(std::chrono::steady_clock::duration age);

}  // namespace mfd::ui::wx

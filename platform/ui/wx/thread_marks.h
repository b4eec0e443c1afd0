// What the backend keeps for each UI thread (thread-local, so no lock): the
// windows of the thread changed since they were last mirrored, and the last
// input each one handled. Change notices only mark a window; its state is
// read once the message being handled is done (the first mark posts a task
// to the thread's own queue, which runs at its next pump, PeekMessage
// included), so a list filled row by row is read once, not once per row.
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

// On the window's thread. True for the first mark since the last TakeMarks.
bool MarkChanged(HWND hwnd);
bool MarkInputDone(HWND hwnd, std::uint64_t input);
void ForgetWindow(HWND hwnd);
// The marks since the last call, in the order first marked.
std::vector<ThreadMark> TakeMarks();
// True when the oldest mark is older than `age`.
bool MarksOlderThan(std::chrono::steady_clock::duration age);

}  // namespace mfd::ui::wx

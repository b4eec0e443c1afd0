/*
 * Keeps one list of windows awaiting a read and the highest input number each has handled. Both
 * kinds of mark go through Mark; TakeMarks empties the list but keeps the input numbers.
 */
#include "platform/ui/wx/thread_marks.h"

#include <algorithm>
#include <map>
#include <utility>

namespace mfd::ui::wx {
namespace {

using Clock = std::chrono::steady_clock;

struct Marks {
  std::vector<HWND> order;
  std::map<HWND, std::uint64_t> input_done;  // every window with an input handled
  Clock::time_point oldest{};
};
thread_local Marks t_marks;

bool Mark(HWND hwnd) {
  const bool first = t_marks.order.empty();
  // Set only as the list stops being empty, so later marks cannot make the batch look younger.
  if (first) t_marks.oldest = Clock::now();
  if (std::find(t_marks.order.begin(), t_marks.order.end(), hwnd) == t_marks.order.end()) {
    t_marks.order.push_back(hwnd);
  }
  return first;
}

}  // namespace

bool MarkChanged(HWND hwnd) { return Mark(hwnd); }

bool MarkInputDone(HWND hwnd, std::uint64_t input) {
  std::uint64_t& done = t_marks.input_done[hwnd];
  // Never goes back: after 7, a late 5 leaves 7.
  done = std::max(done, input);
  return Mark(hwnd);
}

void ForgetWindow(HWND hwnd) {
  std::erase(t_marks.order, hwnd);
  t_marks.input_done.erase(hwnd);
}

std::vector<ThreadMark> TakeMarks() {
  std::vector<ThreadMark> out;
  for (HWND hwnd : std::exchange(t_marks.order, {})) {
    auto done = t_marks.input_done.find(hwnd);
    out.push_back({hwnd, done != t_marks.input_done.end() ? done->second : 0});
  }
  return out;
}

bool MarksOlderThan(Clock::duration age) {
  return !t_marks.order.empty() && Clock::now() - t_marks.oldest > age;
}

}  // namespace mfd::ui::wx

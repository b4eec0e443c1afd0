/*
 * Gives each thread a number, drawn on first use and kept in a thread-local, and lets a checker
 * compare it with the owner held in its atomic. ScopedSequence swaps that thread-local and puts it
 * back, so checks made in between see the borrowed number.
 */
#include "platform/win32/thread_checker.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace mfd::win32 {
namespace {

// 0 until the thread first asks for its sequence.
thread_local SequenceToken current_sequence = 0;

}  // namespace

SequenceToken CurrentSequence() {
  static std::atomic<SequenceToken> last{0};
  // The increment comes first, so the first token is 1 and 0 stays free for "none yet" and
  // "unbound".
  if (current_sequence == 0) current_sequence = ++last;
  return current_sequence;
}

ScopedSequence::ScopedSequence(SequenceToken sequence) : previous_(CurrentSequence()) {
  current_sequence = sequence;
}

ScopedSequence::~ScopedSequence() { current_sequence = previous_; }

bool ThreadChecker::CalledOnValidThread() const {
  const SequenceToken me = CurrentSequence();
  SequenceToken owner = 0;
  // Only an unbound checker is bound; a lost race reads the winner.
  if (owner_.compare_exchange_strong(owner, me)) return true;
  // The failed exchange has loaded the stored owner: bound to 3 and asked from 5, the answer is
  // false.
  return owner == me;
}

void ThreadChecker::BindToCurrentThread() { owner_ = CurrentSequence(); }

bool ThreadChecker::BindIfUnbound() {
  SequenceToken owner = 0;
  return owner_.compare_exchange_strong(owner, CurrentSequence());
}

void ThreadChecker::DetachFromThread() { owner_ = 0; }

void ThreadChecker::Fail() const {
  std::fprintf(stderr,
               "thread check failed: %s belongs to sequence %" PRIu64
               " but was used on sequence %" PRIu64 "\n",
               object_, owner_.load(), CurrentSequence());
  std::fflush(stderr);
  std::abort();
}

}  // namespace mfd::win32

// The apartment's queue: a mutex-guarded deque plus an eventfd that stays
// readable while calls wait. Post writes the eventfd and runs the wake
// callback; draining resets the eventfd before taking calls, so a call
// posted meanwhile leaves it readable again. The eventfd is written and
// closed only under the mutex: a poster that outlives the apartment must
// never write to a descriptor number that is already closed and reused.

#include "platform/com/apartment.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <deque>
#include <mutex>

namespace mfd::com {

struct Apartment::State {
  std::mutex mutex;
  std::deque<std::function<void()>> queue;
  std::function<void()> wake;
  bool quit = false;
  bool ended = false;
  int fd = -1;

  // Caller holds `mutex`.
  void Signal() {
    if (fd < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof(one));
  }
  void Reset() {
    std::uint64_t value;
    [[maybe_unused]] ssize_t n = ::read(fd, &value, sizeof(value));
  }
  bool Post(std::function<void()> call) {
    std::function<void()> wake_copy;
    {
      std::lock_guard lock(mutex);
      if (ended) return false;
      queue.push_back(std::move(call));
      wake_copy = wake;
      Signal();
    }
    if (wake_copy) wake_copy();
    return true;
  }
};

Apartment::Apartment() : state_(std::make_shared<State>()) {
  state_->fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

Apartment::~Apartment() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(state_->mutex);
    state_->ended = true;
    dropped.swap(state_->queue);
    state_->wake = nullptr;
    ::close(state_->fd);
    state_->fd = -1;
  }
  // Calls that never ran are destroyed here, outside the lock, so whatever
  // they hold (a reply channel) learns that they will not run.
  dropped.clear();
}

bool Apartment::Post(std::function<void()> call) { return state_->Post(std::move(call)); }

Apartment::PostFunction Apartment::Poster() const {
  std::shared_ptr<State> state = state_;
  return [state](std::function<void()> call) { return state->Post(std::move(call)); };
}

std::size_t Apartment::ProcessPendingCalls() {
  state_->Reset();
  std::size_t ran = 0;
  for (;;) {
    std::function<void()> call;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->queue.empty()) break;
      call = std::move(state_->queue.front());
      state_->queue.pop_front();
    }
    call();
    ++ran;
  }
  return ran;
}

void Apartment::SetWakeCallback(std::function<void()> wake) {
  std::lock_guard lock(state_->mutex);
  state_->wake = std::move(wake);
}

int Apartment::WakeFd() const { return state_->fd; }

void Apartment::RunUntilQuit() {
  for (;;) {
    ProcessPendingCalls();
    {
      std::lock_guard lock(state_->mutex);
      if (state_->quit) {
        state_->quit = false;
        return;
      }
    }
    pollfd entry{state_->fd, POLLIN, 0};
    ::poll(&entry, 1, -1);
  }
}

void Apartment::Quit() {
  std::lock_guard lock(state_->mutex);
  state_->quit = true;
  state_->Signal();
}

bool Apartment::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    ProcessPendingCalls();
    if (done()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{state_->fd, POLLIN, 0};
    ::poll(&entry, 1, static_cast<int>(std::min<long long>(left.count() + 1, 1 << 30)));
  }
}

void Apartment::Notify() {
  std::lock_guard lock(state_->mutex);
  state_->Signal();
}

}  // namespace mfd::com

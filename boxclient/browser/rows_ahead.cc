/*
 * Passes rows between two threads through a queue under one mutex and one condition variable. Each
 * change is made under the lock and announced to all waiters, since both sides wait on the same
 * variable for different conditions.
 */
#include "boxclient/browser/rows_ahead.h"

#include <iterator>
#include <utility>

bool RowsAhead::WaitForRoom() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stopped_ || ahead_ < limit_; });
  return !stopped_;
}

void RowsAhead::Put(LoadedRow row) {
  {
    std::lock_guard lock(mutex_);
    ready_.push_back(std::move(row));
    ++ahead_;
  }
  changed_.notify_all();
}

void RowsAhead::Finish() {
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
}

std::vector<LoadedRow> RowsAhead::Take() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return finished_ || !ready_.empty(); });
  std::vector<LoadedRow> rows(std::make_move_iterator(ready_.begin()),
                              std::make_move_iterator(ready_.end()));
  ready_.clear();
  return rows;
}

void RowsAhead::Release(std::size_t count) {
  {
    std::lock_guard lock(mutex_);
    // Take leaves ahead_ alone, so with a limit of 4 and 4 rows taken, WaitForRoom blocks until
    // Release(1) brings it to 3.
    ahead_ -= count;
  }
  changed_.notify_all();
}

void RowsAhead::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

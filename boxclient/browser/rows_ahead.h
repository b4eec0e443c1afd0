// RowsAhead: the rows the thumbnail loader's fetching thread has prepared
// ahead of the browser's insertion, handed in order to the loader's thread,
// which has the browser insert them in batches. At most `limit` rows are
// ahead at a time, counting those the browser is inserting: fetching goes
// on while rows are inserted without holding more pictures than that.
//
// Threads: one fetching side (WaitForRoom, Put, Finish) and one inserting
// side (Take, Release, Stop); every member is guarded by the mutex.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "boxclient/browser/loader_session.h"

class RowsAhead {
 public:
  explicit RowsAhead(std::size_t limit) : limit_(limit) {}
  RowsAhead(const RowsAhead&) = delete;
  RowsAhead& operator=(const RowsAhead&) = delete;

  // Fetching side. Waits until another row may be prepared: false once the
  // inserting side has stopped.
  bool WaitForRoom();
  void Put(LoadedRow row);
  // No more rows come.
  void Finish();

  // Inserting side. Waits for rows: those ready, in order; none once every
  // row has come.
  std::vector<LoadedRow> Take();
  // `count` rows taken are inserted or dropped: room for as many more.
  void Release(std::size_t count);
  // Ends the fetching side's wait for room.
  void Stop();

 private:
  const std::size_t limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<LoadedRow> ready_;
  std::size_t ahead_ = 0;  // ready, or taken and not released
  bool finished_ = false;
  bool stopped_ = false;
};

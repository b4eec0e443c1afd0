// A count or percentage that one thread writes while others read it, where
// a C interface passes the counter as an `int*` (the progress of a page
// fetch). The owner keeps a SharedCounter and hands out address(); the
// writer, which holds only that address, stores through
// SharedCounter::Store. Every access on either side is atomic, so a reader
// on another thread sees whole values and no data race arises; the order of
// other memory is not implied (pair it with an event or a lock for that).
#pragma once

#include <atomic>

namespace mfd {

class SharedCounter {
 public:
  SharedCounter() = default;
  SharedCounter(const SharedCounter&) = delete;
  SharedCounter& operator=(const SharedCounter&) = delete;

  int Load() const { return std::atomic_ref<int>(value_).load(std::memory_order_relaxed); }
  // The address a C interface takes; written only through Store.
  int* address() { return &value_; }

  // Stores `value` at `counter`, an address from address() or a plain int
  // of a caller that reads it only once the writer has finished.
  static void Store(int* counter, int value) {
    std::atomic_ref<int>(*counter).store(value, std::memory_order_relaxed);
  }

 private:
  alignas(std::atomic_ref<int>::required_alignment) mutable int value_ = 0;
};

}  // namespace mfd

// A GET-NEXT walk down one column of a device's table: each answer's
// identifier feeds the next request. It ends at the first answer outside
// the column (whole arcs), at an answer that does not move forward, or
// after `max_rows` rows, so a device that answers in a circle or without
// end cannot hold the caller.
#pragma once

#include "printassist/device_session.h"

namespace mfd::printassist {

class ColumnWalk {
 public:
  ColumnWalk(DeviceSession& device, const Oid& column, int max_rows);

  // Moves to the next row: false at the end of the column, at the row cap,
  // or when a request failed (failed()).
  bool Next();
  const Vb& row() const { return row_; }
  bool failed() const { return failed_; }

 private:
  DeviceSession& device_;
  Oid column_;
  Oid at_;
  Vb row_;
  int rows_left_;
  bool failed_ = false;
};

}  // namespace mfd::printassist

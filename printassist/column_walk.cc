/*
 * Reads a table column row by row through GET-NEXT. Position, current row and remaining count
 * change together, and only after an answer passes the column and order tests, so a rejected
 * answer leaves the last good row in place.
 */
#include "printassist/column_walk.h"

namespace mfd::printassist {

ColumnWalk::ColumnWalk(DeviceSession& device, const Oid& column, int max_rows)
    : device_(device), column_(column), at_(column), rows_left_(max_rows) {}

bool ColumnWalk::Next() {
  if (rows_left_ <= 0 || failed_) return false;
  std::optional<Vb> answer = device_.GetNext(at_);
  if (!answer) {
    failed_ = true;
    return false;
  }
  const Oid& oid = answer->get_oid();
  const bool inside = oid.len() > column_.len() && oid.nCompare(column_.len(), column_) == 0;
  if (!inside || !(at_ < oid)) return false;
  at_ = oid;
  row_ = *answer;
  --rows_left_;
  return true;
}

}  // namespace mfd::printassist

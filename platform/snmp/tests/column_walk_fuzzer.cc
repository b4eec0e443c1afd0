// Fuzz target for the column walk: the input is a stream of answers (status,
// identifier, end of view), fed while the walk asks for more. Checks: every
// row lies inside the column and follows the last one, the row count never
// passes the cap, each request continues from the last row, and a stopped
// walk takes nothing more.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/snmp/column_walk.h"
#include "platform/snmp/snmp_status.h"
#include "tests/support/fuzz_check.h"

using mfd::test::FuzzCheck;

namespace {

// Reads the input front to back; zero once it is spent.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return used_ >= size_; }
  std::uint8_t Take() { return used_ < size_ ? data_[used_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t used_ = 0;
};

const Oid kColumn("1.3.6.1.4.1.99473.2.3.50.1.3.23.1.1.2");

// An identifier near the column: some of its leading arcs, then a few small
// arcs, so loops, steps back and neighbour columns come often.
Oid MakeOid(Bytes& in) {
  const std::uint8_t shape = in.Take();
  const std::size_t kept = std::min<std::size_t>(shape & 0x1F, kColumn.len());  // 16 to 31: all
  std::vector<std::uint32_t> arcs(kColumn.arcs().begin(), kColumn.arcs().begin() + kept);
  for (int extra = shape >> 5; extra > 0; --extra) arcs.push_back(in.Take() % 24);
  Oid oid;
  for (std::uint32_t arc : arcs) oid += static_cast<unsigned long>(arc);
  return oid;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  Bytes in(data, size);
  const std::size_t max_rows = in.Take() % 64;
  mfd::snmp::ColumnWalk walk(kColumn, max_rows);
  Oid last = kColumn;
  while (!in.empty()) {
    const std::uint8_t kind = in.Take();
    static constexpr int kStatuses[] = {SNMP_CLASS_SUCCESS,      SNMP_CLASS_SUCCESS,
                                        SNMP_CLASS_SUCCESS,      SNMP_ERROR_NO_SUCH_NAME,
                                        SNMP_CLASS_TIMEOUT,      SNMP_CLASS_CANCELLED,
                                        5 /* genErr */,          SNMP_CLASS_SUCCESS};
    const int status = kStatuses[kind % 8];
    Pdu answer;
    if ((kind & 0x08) == 0) {
      Vb vb(MakeOid(in));
      if ((kind & 0x10) != 0) vb.set_raw(sNMP_SYNTAX_ENDOFMIBVIEW, 0, {}, Oid());
      answer += vb;
    }
    const bool was_stopped = walk.stopped();
    const std::size_t rows_before = walk.rows();
    const bool row = walk.Take(status, answer);
    if (was_stopped) {
      FuzzCheck(!row && walk.rows() == rows_before);
      continue;
    }
    if (row) {
      const Oid& oid = walk.row().get_oid();
      FuzzCheck(oid.len() > kColumn.len() && oid.nCompare(kColumn.len(), kColumn) == 0);
      FuzzCheck(last < oid);
      FuzzCheck(walk.request() == oid);
      FuzzCheck(walk.rows() == rows_before + 1);
      last = oid;
    } else {
      FuzzCheck(walk.stopped() && walk.rows() == rows_before);
    }
    FuzzCheck(walk.rows() <= max_rows);
    FuzzCheck(walk.request() == last);
  }
  return 0;
}

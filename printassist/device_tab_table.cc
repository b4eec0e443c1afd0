// GET-NEXT walks, one column at a time: first column .2 to count the rows,
// then each column for its field of every row.

#include "printassist/device_tab_table.h"

#include "common/ansitext/ansi_text.h"
#include "printassist/device_session.h"

namespace mfd::printassist {
namespace {

constexpr char kTable[] = "1.3.6.1.4.1.99473.2.3.50.1.3.23.1.1";
constexpr unsigned long kTimeout = 2000;  // hundredths of a second

Oid Column(int column) { return Oid((std::string(kTable) + "." + std::to_string(column)).c_str()); }

std::int32_t IntegerOf(const Vb& answer) {
  long value = 0;
  answer.get_value(value);
  return static_cast<std::int32_t>(value);
}

// At most 99 bytes, never half a double-byte character.
std::string NameOf(const Vb& answer) {
  const std::string name = Printable(answer);
  // The size passed is 100, the 99 bytes a name may have plus a terminator; the length that comes
  // back is where the name is cut.
  return name.substr(0, ansitext::FieldTextLength(ansitext::ProcessCodePage(), name.c_str(),
                                                  kMaxTabStockName + 1));
}

// The case numbers have to match the column list in ReadDeviceTabTable; a column without a case
// here is ignored and leaves its field at the default.
void Store(DeviceTabRow& row, int column, const Vb& answer) {
  switch (column) {
    case 2: row.kind = IntegerOf(answer); break;
    case 3: row.name = NameOf(answer); break;
    case 5: row.per_bank = IntegerOf(answer); break;
    case 6: row.value6 = IntegerOf(answer); break;
    case 7: row.value7 = IntegerOf(answer); break;
    case 8: row.value8 = IntegerOf(answer); break;
    case 9: row.image_shift = IntegerOf(answer); break;
  }
}

}  // namespace

// The row count is known only after a walk, so column 2 is walked twice: once to size the table,
// then again with the others to fill it. Rows are matched by their position in the walk, not by
// their index arcs.
std::optional<std::vector<DeviceTabRow>> ReadDeviceTabTable(const std::string& address,
                                                            bool ipx) {
  const GenAddress target = ipx ? GenAddress(IpxAddress(address.c_str()))
                                : GenAddress(IpAddress(address.c_str()));
  DeviceSession device(target, Timing{kTimeout});
  snmp::ColumnWalk count(Column(2), kMaxTabStocks);
  std::size_t rows = 0;
  while (device.NextRow(count)) ++rows;
  // A column without rows counts as a failure, so a returned table has at least one row.
  if (WalkFailed(count) || rows == 0) return std::nullopt;
  std::vector<DeviceTabRow> table(rows);
  for (int column : {2, 3, 5, 6, 7, 8, 9}) {
    // Capping the walk at the counted rows keeps i inside the table even if the device offers more
    // rows this time. A shorter column leaves the remaining rows at their defaults.
    snmp::ColumnWalk walk(Column(column), rows);
    for (std::size_t i = 0; device.NextRow(walk); ++i) Store(table[i], column, walk.row());
    if (WalkFailed(walk)) return std::nullopt;
  }
  return table;
}

}  // namespace mfd::printassist

// Device answers (arbitrary bytes for every text cell of a contact and a
// group row, in any of the reader's code pages) must always give exchange
// lines with exactly their number of fields and one line end, and the
// family check must take any sysObjectID text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "addressbook/sources/faxbooksnmp/device_family.h"
#include "addressbook/sources/faxbooksnmp/device_rows.h"
#include "addressbook/sources/faxbooksnmp/exchange_files.h"
#include "common/abfiles/device_book_files.h"

namespace {

using namespace mfd::faxbooksnmp;

void Check(bool ok) {
  if (!ok) std::abort();
}

// Feeds each text column the next slice of the input (its length from one
// byte of the input) and checks the line.
template <typename Row>
void FillAndCheck(std::span<const ColumnSpec> columns, std::span<const std::uint8_t>& in,
                  UINT code_page, std::size_t fields, std::string (*line_of)(const Row&, UINT)) {
  Row row{};
  for (const ColumnSpec& spec : columns) {
    if (spec.kind == CellKind::kInteger || spec.kind == CellKind::kOneTouch) {
      std::int32_t value = 0;
      for (int i = 0; i < 4 && !in.empty(); ++i) {
        value = static_cast<std::int32_t>((static_cast<std::uint32_t>(value) << 8) | in[0]);
        in = in.subspan(1);
      }
      StoreIntegerCell(spec, value, &row);
      continue;
    }
    std::size_t length = 0;
    if (!in.empty()) {
      length = std::min<std::size_t>(in[0] * 2u, in.size() - 1);
      in = in.subspan(1);
    }
    StoreTextCell(spec, in.first(length), code_page, &row);
    in = in.subspan(length);
    const char* field = reinterpret_cast<const char*>(&row) + spec.offset;
    Check(field[spec.width - 1] == '\0');
    Check(std::char_traits<char>::length(field) <= spec.kept);
  }
  std::string line = line_of(row, code_page);
  Check(mfd::abfiles::CountDeviceFieldSeparators(line) == fields);
  Check(line.find('\n') == line.size() - 1);
  Check(line.find('\r') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 8192) return 0;
  static constexpr UINT kPages[] = {1252, 932, 936, 949, 950};
  std::span<const std::uint8_t> in(data + 1, size - 1);
  UINT code_page = kPages[data[0] % std::size(kPages)];

  FamilyOfObjectId(std::string_view(reinterpret_cast<const char*>(in.data()), in.size()));
  FillAndCheck<DeviceContactRow>(ContactColumns(), in, code_page, 35, &ContactLine);
  FillAndCheck<DeviceGroupRow>(GroupColumns(), in, code_page, 9, &GroupLine);
  return 0;
}

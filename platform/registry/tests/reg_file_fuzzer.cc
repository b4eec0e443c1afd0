// Fuzzes the REGEDIT4 parser: it must stay within its input, and every value
// it reads must come back unchanged through the export form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/registry/reg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  using mfd::registry::internal::RegOperation;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<RegOperation> operations;
  std::string error;
  if (!mfd::registry::internal::ParseRegText(text, &operations, &error)) return 0;
  for (const RegOperation& op : operations) {
    if (op.kind != RegOperation::Kind::kSetValue) continue;
    std::string file = "REGEDIT4\n[HKCU\\k]\n" +
                       mfd::registry::internal::FormatRegValue(op.name, op.type, op.data) +
                       "\n";
    std::vector<RegOperation> again;
    if (!mfd::registry::internal::ParseRegText(file, &again, &error) ||
        again.size() != 2 || again[1].name != op.name || again[1].type != op.type ||
        again[1].data != op.data) {
      std::abort();
    }
  }
  return 0;
}

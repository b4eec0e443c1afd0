// Fuzz target of the box-name conversion. Input: one byte choosing the code
// page, then the device's octets. A name must fit its field (67 bytes, no
// NUL inside) and end on a character boundary of its page.
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/ansitext/ansi_text.h"
#include "printassist/queries.h"
#include "tests/support/fuzz_check.h"

using mfd::test::FuzzCheck;

namespace {

constexpr UINT kPages[] = {932, 936, 949, 950, 1252};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  const UINT code_page = kPages[data[0] % std::size(kPages)];
  std::optional<std::string> name =
      mfd::printassist::BoxNameText(std::span<const unsigned char>(data + 1, size - 1), code_page);
  if (!name) return 0;
  FuzzCheck(name->size() <= 67);
  FuzzCheck(name->find('\0') == std::string::npos);
  std::size_t at = 0;
  while (at < name->size()) {
    at += mfd::ansitext::IsLeadByte(code_page, static_cast<unsigned char>((*name)[at])) ? 2 : 1;
  }
  FuzzCheck(at == name->size());
  return 0;
}

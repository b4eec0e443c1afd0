// Fuzz target for the decoders: the first byte picks the decoder, the rest is
// its input. Checks, beyond "no crash and no read past the input":
//  - success with room for one unit per byte, and an exact failure with one
//    unit less room;
//  - U+0000 comes only from a zero byte;
//  - the page's encoder takes the decoded text back without failing, writes
//    a zero byte only for a zero unit, and its output decodes to as many units.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/codepage/codepage.h"
#include "tests/support/fuzz_check.h"

using mfd::test::FuzzCheck;

namespace {

using namespace mfd::codepage;  // NOLINT: fuzz target

using Decoder = int (*)(std::uint32_t, const char*, std::uint32_t, std::uint32_t*, char16_t*);
using Encoder = int (*)(std::uint32_t, const char16_t*, std::uint32_t, std::uint32_t*, char*);

struct Page {
  Decoder decoder;
  Encoder encoder;
  Decoder redecoder;  // reads what the encoder wrote
};

int Western(std::uint32_t n, const char16_t* in, std::uint32_t cap, std::uint32_t* len, char* out) {
  return ConvertUcs2ToAnsiPage(2, n, in, cap, len, out);
}

const Page kPages[] = {
    {DecodeUtf8, Western, nullptr},
    {DecodeShiftJis, ConvertUcs2ToShiftJis, DecodeShiftJis},
    {DecodeEucJp, ConvertUcs2ToShiftJis, DecodeShiftJis},
    {DecodeEucCn, ConvertUcs2ToGb2312, DecodeEucCn},
    {DecodeBig5, ConvertUcs2ToBig5, DecodeBig5},
    {DecodeUhc, ConvertUcs2ToUhc, DecodeUhc},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  const Page& page = kPages[data[0] % std::size(kPages)];
  const char* src = reinterpret_cast<const char*>(data + 1);
  const auto src_len = static_cast<std::uint32_t>(size - 1);

  std::vector<char16_t> units(src_len + 1);
  std::uint32_t out_bytes = 1;
  FuzzCheck(page.decoder(src_len, src, src_len * 2, &out_bytes, units.data()) == 1);
  FuzzCheck(out_bytes % 2 == 0 && out_bytes <= src_len * 2);
  const std::uint32_t n = out_bytes / 2;
  const auto zero_bytes = std::count(src, src + src_len, '\0');
  const auto zero_units = std::count(units.begin(), units.begin() + n, u'\0');
  FuzzCheck(zero_units <= zero_bytes);

  if (n > 0) {
    std::vector<char16_t> short_out(n);
    std::uint32_t short_bytes = 1;
    FuzzCheck(page.decoder(src_len, src, out_bytes - 1, &short_bytes, short_out.data()) == 0);
    FuzzCheck(short_bytes == 0);
    FuzzCheck(std::equal(short_out.begin(), short_out.end() - 1, units.begin()));
  }

  std::vector<char> encoded(out_bytes + 1);
  std::uint32_t encoded_len = 0;
  FuzzCheck(page.encoder(out_bytes, units.data(), out_bytes, &encoded_len, encoded.data()) == 1);
  FuzzCheck(encoded_len <= out_bytes);
  FuzzCheck(std::count(encoded.begin(), encoded.begin() + encoded_len, '\0') == zero_units);
  if (page.redecoder != nullptr) {
    std::vector<char16_t> again(encoded_len + 1);
    std::uint32_t again_bytes = 0;
    FuzzCheck(page.redecoder(encoded_len, encoded.data(), encoded_len * 2, &again_bytes,
                         again.data()) == 1);
    FuzzCheck(again_bytes == out_bytes);
  }
  return 0;
}

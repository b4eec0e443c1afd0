// Throughput of the code-page decoders and encoders beside glibc iconv on the
// same text: about 1 MB of each page's script (names-like runs of its
// characters between ASCII spaces), counted in bytes of the code-page text per
// second in both directions.
//
//   build/default/bin/codepage_bench

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/side_by_side.h"
#include "common/codepage/codepage.h"

namespace {

using namespace mfd::codepage;  // NOLINT: benchmark

using Decoder = int (*)(std::uint32_t, const char*, std::uint32_t, std::uint32_t*, char16_t*);
using Encoder = int (*)(std::uint32_t, const char16_t*, std::uint32_t, std::uint32_t*, char*);

// The least size of the page-encoded text. MakeText tests it only between runs, so a text ends
// slightly above 1,048,576 bytes.
constexpr std::size_t kTextBytes = 1 << 20;

// Fixes the converter's extra leading argument at 2, which gives it the Encoder signature that
// kPages needs.
int Western(std::uint32_t n, const char16_t* in, std::uint32_t cap, std::uint32_t* len, char* out) {
  return ConvertUcs2ToAnsiPage(2, n, in, cap, len, out);
}

struct Page {
  const char* name;
  const char* charset;  // iconv's name of the same page
  Decoder decoder;      // may be null
  Encoder encoder;      // may be null
  // Inclusive ranges. A last value of 0xFFFF would never end Alphabet's loop, because its char16_t
  // counter wraps to 0.
  std::vector<std::pair<char16_t, char16_t>> script;
};

const std::vector<std::pair<char16_t, char16_t>> kJapanese = {
    {0x3041, 0x3093}, {0x30A1, 0x30F6}, {0x4E00, 0x9FA0}};

// A null converter means that direction is neither used to filter the alphabet nor benchmarked.
// kJapanese is copied in here, so it must stay defined above.
const Page kPages[] = {
    {"utf8", "UTF-8", DecodeUtf8, nullptr, kJapanese},
    {"shift_jis", "CP932", DecodeShiftJis, ConvertUcs2ToShiftJis, kJapanese},
    {"euc_jp", "EUC-JP", DecodeEucJp, nullptr, kJapanese},
    {"euc_cn", "CP936", DecodeEucCn, ConvertUcs2ToGb2312, {{0x4E00, 0x9FA0}}},
    {"big5", "BIG5", DecodeBig5, ConvertUcs2ToBig5, {{0x4E00, 0x9FA0}}},
    {"uhc", "CP949", DecodeUhc, ConvertUcs2ToUhc, {{0xAC00, 0xD7A3}}},
    {"western_1252", "CP1252", nullptr, Western, {{0x00C0, 0x00FF}, {0x0061, 0x007A}}},
};

// One glibc conversion, reused for every run.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  // A copy would close the same descriptor twice.
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // iconv_open reports failure as -1 cast to iconv_t, not as null.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts all of in; returns the bytes written, or -1.
  long Convert(const void* in, std::size_t in_size, void* out, std::size_t out_size) {
    // Returns the descriptor to its initial state, so nothing left by an earlier or failed call
    // carries over into this one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = static_cast<char*>(const_cast<void*>(in));
    char* dst = static_cast<char*>(out);
    std::size_t dst_left = out_size;
    // Invalid input, a cut-off character and a full output buffer all end here; whatever was
    // already written is then disregarded.
    if (iconv(cd_, &src, &in_size, &dst, &dst_left) == static_cast<std::size_t>(-1)) return -1;
    return static_cast<long>(out_size - dst_left);
  }

 private:
  iconv_t cd_;
};

// Returns an empty string on failure, which Alphabet reads as "not in this page". The buffer
// allows four bytes per UTF-16 unit and is cut to the length written.
std::string IconvEncode(Iconv& conv, const std::u16string& text) {
  std::string out(text.size() * 4 + 4, '\0');
  long n = conv.Convert(text.data(), text.size() * 2, out.data(), out.size());
  return n < 0 ? std::string() : out.substr(0, n);
}

// The script's characters that iconv and our converters render alike.
std::u16string Alphabet(const Page& page) {
  Iconv to_page(page.charset, "UTF-16LE");
  std::u16string alphabet;
  for (auto [first, last] : page.script) {
    for (char16_t u = first; u <= last; ++u) {
      const std::u16string unit(1, u);
      const std::string bytes = IconvEncode(to_page, unit);
      if (bytes.empty()) continue;
      if (page.encoder != nullptr) {
        char ours[4];
        std::uint32_t n = 0;
        // Lengths on the UTF-16 side count bytes, so one unit is passed as 2. For U+3042 in CP932
        // both encoders must give 82 A0.
        if (!page.encoder(2, unit.data(), sizeof ours, &n, ours) || std::string(ours, n) != bytes) {
          continue;
        }
      }
      if (page.decoder != nullptr) {
        char16_t back[4];
        std::uint32_t n = 0;
        // The way back must yield exactly one unit, hence n of 2 bytes, and the same character.
        if (!page.decoder(static_cast<std::uint32_t>(bytes.size()), bytes.data(), sizeof back, &n,
                          back) ||
            n != 2 || back[0] != u) {
          continue;
        }
      }
      alphabet += u;
    }
  }
  return alphabet;
}

struct Text {
  std::u16string units;
  std::string bytes;  // the same text in the page
};

// Builds the same text on every run from a fixed seed. The alphabet must not be empty, since picks
// are taken modulo its size.
Text MakeText(const Page& page) {
  const std::u16string alphabet = Alphabet(page);
  Iconv to_page(page.charset, "UTF-16LE");
  std::vector<std::size_t> sizes;
  // Encoded sizes are looked up once per character, so the loop below can track the encoded length
  // without converting.
  for (char16_t u : alphabet) sizes.push_back(IconvEncode(to_page, std::u16string(1, u)).size());
  Text text;
  std::uint32_t seed = 12345;
  std::size_t size = 0;
  while (size < kTextBytes) {
    seed = seed * 1103515245 + 12345;
    // Runs are 2 to 7 characters long. The first step turns the seed into 3554416254; shifted
    // right by 16 that is 54236, which leaves 2 modulo 6, so the first run has 4.
    const int run = 2 + (seed >> 16) % 6;
    for (int i = 0; i < run; ++i) {
      seed = seed * 1103515245 + 12345;
      const std::size_t pick = (seed >> 8) % alphabet.size();
      text.units += alphabet[pick];
      size += sizes[pick];
    }
    text.units += u' ';
    size += 1;
  }
  text.bytes = IconvEncode(to_page, text.units);
  return text;
}

void Ours(benchmark::State& state, const Page& page, const Text& text, bool decode) {
  // One unit per encoded byte is enough, as no character here takes less than a byte.
  std::vector<char16_t> units(text.bytes.size());
  std::vector<char> bytes(text.units.size() * 2);
  const auto byte_count = static_cast<std::uint32_t>(text.bytes.size());
  const auto unit_bytes = static_cast<std::uint32_t>(text.units.size() * 2);
  for (auto _ : state) {
    std::uint32_t n = 0;
    int ok = decode ? page.decoder(byte_count, text.bytes.data(), byte_count * 2, &n, units.data())
                    : page.encoder(unit_bytes, text.units.data(), unit_bytes, &n, bytes.data());
    // Only the length is checked in the timed loop; Alphabet has already compared the characters
    // one by one.
    if (!ok || n != (decode ? unit_bytes : byte_count)) state.SkipWithError("conversion differs");
    benchmark::DoNotOptimize(n);
    // Makes the compiler treat the output buffer as read, so the writes are not optimised away.
    benchmark::ClobberMemory();
  }
  // Counts page bytes in both directions, which keeps decode and encode rates comparable.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * byte_count);
}

void Glibc(benchmark::State& state, const Page& page, const Text& text, bool decode) {
  // Opened once outside the loop, so the timing covers conversion alone.
  Iconv conv(decode ? "UTF-16LE" : page.charset, decode ? page.charset : "UTF-16LE");
  std::vector<char> out(text.units.size() * 4 + 16);
  for (auto _ : state) {
    long n = decode
                 ? conv.Convert(text.bytes.data(), text.bytes.size(), out.data(), out.size())
                 : conv.Convert(text.units.data(), text.units.size() * 2, out.data(), out.size());
    if (n < 0) state.SkipWithError("iconv failed");
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * text.bytes.size());
}

}  // namespace

// Prepares every text before registering anything, then registers each available direction as an
// ours and iconv pair over the same text.
int main(int argc, char** argv) {
  static std::vector<Text> texts;
  texts.reserve(std::size(kPages));
  for (const Page& page : kPages) {
    texts.push_back(MakeText(page));
    std::fprintf(stderr, "%s: %zu bytes, %zu units\n", page.name, texts.back().bytes.size(),
                 texts.back().units.size());
  }
  // Texts were added in kPages order, so one index serves both.
  for (std::size_t i = 0; i < std::size(kPages); ++i) {
    const Page& page = kPages[i];
    const Text& text = texts[i];
    const std::string name = page.name;
    if (page.decoder != nullptr) {
      benchmark::RegisterBenchmark(("decode/" + name + "/ours").c_str(), Ours, page, text, true);
      benchmark::RegisterBenchmark(("decode/" + name + "/iconv").c_str(), Glibc, page, text, true);
    }
    if (page.encoder != nullptr) {
      benchmark::RegisterBenchmark(("encode/" + name + "/ours").c_str(), Ours, page, text, false);
      benchmark::RegisterBenchmark(("encode/" + name + "/iconv").c_str(), Glibc, page, text, false);
    }
  }
  return bench::RunSideBySide(argc, argv);
}

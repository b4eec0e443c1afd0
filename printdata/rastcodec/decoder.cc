#include "printdata/rastcodec/decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "printdata/rastcodec/bit_reader.h"

namespace mfd::rastcodec {
namespace {

enum class Outcome { kGoOn, kEnd, kBackref, kFull };

struct Output {
  std::uint8_t* dst;
  std::uint32_t capacity;
  std::uint32_t pos = 0;
};

[[gnu::always_inline]] inline Outcome Apply(const Token& token, const OffsetTable& offsets,
                                            Output& out) {
  if (token.kind == Token::kLiteral) {
    if (out.pos >= out.capacity) return Outcome::kFull;
    out.dst[out.pos++] = token.literal;
    return Outcome::kGoOn;
  }
  if (token.kind == Token::kCopy) {
    std::uint32_t offset = offsets[token.offset];
    if (offset > out.pos) return Outcome::kBackref;
    if (token.length > out.capacity - out.pos) return Outcome::kFull;
    CopyBack(out.dst + out.pos, offset, token.length);
    out.pos += token.length;
    return Outcome::kGoOn;
  }
  if (out.pos < out.capacity) out.dst[out.pos] = 0;
  return Outcome::kEnd;
}

// Tokens that their first kFastBits bits alone decide: literals and the
// copies of most streams; and two 9-bit literals in a row, the second read
// from the window. Entry, looked up by the window's first kFastBits bits
// (0: not such a token): bits 0..7 the bits taken, 8..15 the bytes produced,
// 16..20 the offset index of a copy, 21..23 flags, 24..31 the (first)
// literal. Built by ParseToken itself on each prefix, so the two cannot
// disagree.
constexpr int kFastBits = 12;
constexpr std::uint32_t kFastRun = 1u << 21;      // one byte repeated: literal or 1 back
constexpr std::uint32_t kFastPair = 1u << 22;     // two literals
constexpr std::uint32_t kFastLiteral = 1u << 23;  // one or two literals

// At a fixed address, so the decode loop spends no register on it; filled
// once, before the first decode.
std::array<std::uint32_t, std::size_t{1} << kFastBits> fast_tokens;

void BuildFastTokens() {
  const CodeTables& tables = CodeTables::Get();
  for (std::uint64_t prefix = 0; prefix < fast_tokens.size(); ++prefix) {
    const std::uint64_t window = prefix << (64 - kFastBits);
    const Token token = ParseToken(window, tables);
    // A token within the prefix reads the same whatever follows; the end
    // code (15 bits) never is one.
    const Token other = ParseToken(window | (~std::uint64_t{0} >> kFastBits), tables);
    std::uint32_t entry = 0;
    if (token.kind == Token::kEnd || token.bits > kFastBits || other.kind != token.kind ||
        other.bits != token.bits || other.length != token.length || other.offset != token.offset ||
        other.literal != token.literal || token.length > 0xFF) {
      entry = 0;
    } else if (token.kind == Token::kLiteral) {
      // Bit 9 of the window is the next token's first: 0 makes it a literal.
      const bool pair = token.bits == 9 && ((prefix >> (kFastBits - 10)) & 1) == 0;
      entry = (pair ? 18u | 2u << 8 | kFastPair : token.bits | 1u << 8) | kFastLiteral | kFastRun |
              static_cast<std::uint32_t>(token.literal) << 24;
    } else {
      entry = token.bits | token.length << 8 | static_cast<std::uint32_t>(token.offset) << 16 |
              (token.offset == 1 ? kFastRun : 0);
    }
    fast_tokens[prefix] = entry;
  }
}

[[gnu::always_inline]] inline std::uint32_t FastToken(std::uint64_t window) {
  return fast_tokens[window >> (64 - kFastBits)];
}

constexpr bool kLittleEndian = std::endian::native == std::endian::little;
constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
constexpr std::uint64_t kEveryTwoBytes = 0x0001000100010001ull;

// Bytes one token's blocks reach from its start at most: the longest copy
// (263 bytes) rounded up to whole blocks.
constexpr std::uint32_t kTokenReach = 272;
// Bytes the two tokens between refills reach.
constexpr std::uint32_t kGroupReach = 2 * kTokenReach;
// The original bytes ahead of the fast loop are kept in chunks of this size.
constexpr std::uint32_t kSaveChunk = 4096;

// Writes `length` bytes from `offset` back as whole 16-byte blocks, the last
// running up to 15 bytes past the end. An offset of 16 or more never lets a
// block overlap its source; the only shorter ones (1 or 2: a run) repeat a
// pattern that every block holds whole.
[[gnu::always_inline]] inline void CopyBlocks(std::uint8_t* out, std::uint32_t offset,
                                              std::uint32_t length) {
  const std::uint8_t* from = out - offset;
  std::uint64_t low, high;
  if (offset >= 16) {
    const std::uint32_t blocks = (length + 15) & ~15u;
    if (offset >= blocks) {
      std::memcpy(out, from, blocks);
      return;
    }
    for (std::uint32_t done = 0; done < length; done += 16) {
      asm("" : "+r"(done));  // block by block: later blocks read earlier ones
      std::memcpy(&low, from + done, 8);
      std::memcpy(&high, from + done + 8, 8);
      std::memcpy(out + done, &low, 8);
      std::memcpy(out + done + 8, &high, 8);
    }
    return;
  }
  if (offset == 1) {
    low = high = out[-1] * kEveryByte;
  } else {
    std::uint16_t two;
    std::memcpy(&two, out - 2, 2);
    low = high = two * kEveryTwoBytes;
  }
  for (std::uint32_t done = 0; done < length; done += 16) {
    std::memcpy(out + done, &low, 8);
    std::memcpy(out + done + 8, &high, 8);
  }
}

[[gnu::noinline]] void CopyOut(std::uint8_t* to, const std::uint8_t* from, std::size_t size) {
  std::memcpy(to, from, size);  // a library copy: this size is not worth inlining
}

// The original bytes of the output ahead of the fast loop. The loop writes
// whole blocks, so up to 15 bytes past its last token; when it stops, those
// bytes get their values back and no byte behind the data changes.
class SavedAhead {
 public:
  SavedAhead(std::uint8_t* at, std::uint8_t* end) : end_(end) { Save(at, at); }

  // The last position where the fast loop may start two tokens: their
  // blocks and the 16 bytes put back stay within the saved bytes.
  std::uint8_t* group_limit() const { return limit_; }

  // Saves the next chunk from `at`, whose first 16 bytes may hold block
  // overhang already (their originals are carried over); false when too
  // little room is left.
  bool Advance(std::uint8_t* at) {
    if (static_cast<std::size_t>(end_ - at) < kGroupReach + 32) return false;
    std::uint8_t carried[16];
    std::memcpy(carried, bytes_ + (at - from_), 16);
    Save(at, at + 16);
    std::memcpy(bytes_, carried, 16);
    return true;
  }

  // Puts back the original bytes after the last token, which ends at `at`.
  void Restore(std::uint8_t* at) const { std::memcpy(at, bytes_ + (at - from_), 16); }

 private:
  // Saves from `at`, reading the output from `untouched` on.
  void Save(std::uint8_t* at, std::uint8_t* untouched) {
    const std::size_t size = std::min<std::size_t>(kSaveChunk, end_ - at);
    CopyOut(bytes_ + (untouched - at), untouched, size - (untouched - at));
    from_ = at;
    limit_ = at + (size - kGroupReach - 16);
  }

  std::uint8_t* const end_;
  std::uint8_t* from_ = nullptr;
  std::uint8_t* limit_ = nullptr;
  std::uint8_t bytes_[kSaveChunk];
};

// Decodes tokens while the input holds a whole word, the output has room for
// two tokens' blocks and the position lies beyond every offset's reach, so
// that no token needs a check of its own; stops before the end code.
// kNearStep is offset entry 1 (1 or 2): a copy from there repeats a pattern
// of that many bytes; `fast_offsets` holds that no other offset is below 16.
//
// Every token is written as whole 16-byte blocks, without a branch on its
// kind or length (but for the few longer than 16 bytes or not in the fast
// table): the block's bytes past the token's end are overwritten by the
// next token, and put back when the loop stops.
template <std::uint32_t kNearStep>
[[gnu::always_inline]] inline void DecodeFast(BitReader& reader, Output& output,
                                              const OffsetTable& offsets,
                                              const std::array<std::uint32_t, 32>& from,
                                              std::uint32_t reach, const CodeTables& tables) {
  if (!reader.has_word() || output.pos < reach || output.capacity - output.pos < kGroupReach + 32) {
    return;
  }
  std::uint8_t* at = output.dst + output.pos;
  SavedAhead saved(at, output.dst + output.capacity);
  std::uint8_t* limit = saved.group_limit();
  BitReader bits = reader;
  bits.RefillWord();
  std::uint32_t token = FastToken(bits.window());
  std::uint64_t last = at[-1];  // the byte before the position
  constexpr int kFirstShift = kLittleEndian ? 0 : 56;

  // One token, then the next one's entry. A refill leaves at least 56 bits:
  // two tokens of up to 22 bits and the next one's 12 bits. The entry is
  // looked up before the refill, which then runs beside the look-up.
  auto step = [&](bool group_end) __attribute__((always_inline)) {
    if (token != 0) [[likely]] {
      const std::uint64_t window = bits.window();
      bits.Skip(static_cast<int>(token & 0xFF));
      const std::uint32_t length = (token >> 8) & 0xFF;
      const std::uint8_t* const source = at - from[(token >> 16) & 0x1F];
      // A literal's block: the first literal, then the second (or the
      // first) repeated; a run's: the byte before, repeated.
      const std::uint64_t first = (token & kFastLiteral) ? token >> 24 : last;
      const std::uint64_t second = (token & kFastPair) ? (window >> 46) & 0xFF : first;
      std::uint64_t pattern = second * kEveryByte;
      pattern ^= (pattern ^ (first << kFirstShift)) & (std::uint64_t{0xFF} << kFirstShift);
      if constexpr (kNearStep == 2) {
        std::uint16_t two;
        std::memcpy(&two, at - 2, 2);
        if (!(token & kFastLiteral)) pattern = two * kEveryTwoBytes;
      }
      std::uint64_t low, high;
      std::memcpy(&low, source, 8);
      std::memcpy(&high, source + 8, 8);
      const std::uint64_t copied_last = source[length - 1];
      const bool run = token & kFastRun;
      low = run ? pattern : low;
      high = run ? pattern : high;
      last = run ? second : copied_last;
      std::memcpy(at, &low, 8);
      std::memcpy(at + 8, &high, 8);
      if (length > 16) [[unlikely]] {
        CopyBlocks(at + 16, static_cast<std::uint32_t>(at - source), length - 16);
        last = at[length - 1];
      }
      at += length;
    } else {
      const Token slow = ParseToken(bits.window(), tables);
      if (slow.kind != Token::kCopy) return false;  // the end code: the caller's
      bits.Skip(slow.bits);
      CopyBlocks(at, offsets[slow.offset], slow.length);
      at += slow.length;
      last = at[-1];
    }
    token = FastToken(bits.window());
    if (group_end) {
      if (at > limit) [[unlikely]] {
        if (!saved.Advance(at)) return false;
        limit = saved.group_limit();
      }
      if (!bits.has_word()) return false;
      bits.RefillWord();
    }
    return true;
  };
  while (step(false) && step(true)) {
  }
  saved.Restore(at);
  output.pos = static_cast<std::uint32_t>(at - output.dst);
  reader = bits;
}

}  // namespace

Result<std::uint32_t> Decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                             const OffsetTable& offsets) {
  const CodeTables& tables = CodeTables::Get();
  static const bool fast_tokens_built = (BuildFastTokens(), true);
  (void)fast_tokens_built;
  BitReader reader(in);
  Output output{out.data(), static_cast<std::uint32_t>(out.size())};
  Outcome outcome = Outcome::kGoOn;
  auto truncated = [&] {
    return MakeError(ErrorKind::kTruncated, "input ends before the end code",
                     reader.bytes_taken(in.data()));
  };

  // Offsets by the fast table's index (a literal's points back a row, where
  // a block may be read without meaning), the farthest reach, and whether
  // the fast loop's blocks suit them.
  std::array<std::uint32_t, 32> from{};
  for (std::uint32_t i = 0; i < from.size(); ++i) from[i] = offsets[i < kOffsetCount ? i : 0];
  std::uint32_t reach = 0;
  bool fast_offsets = offsets[1] == 1 || offsets[1] == 2;
  for (std::uint32_t i = 0; i < kOffsetCount; ++i) {
    reach = std::max(reach, offsets[i]);
    if (i != 1 && offsets[i] < 16) fast_offsets = false;
  }

  // Most of the input: in DecodeFast; here the first row, the end code and
  // the tokens near the end of the output.
  while (outcome == Outcome::kGoOn && reader.has_word()) {
    if (fast_offsets) {
      if (offsets[1] == 1) {
        DecodeFast<1>(reader, output, offsets, from, reach, tables);
      } else {
        DecodeFast<2>(reader, output, offsets, from, reach, tables);
      }
    }
    reader.Refill();
    Token token = ParseToken(reader.window(), tables);
    reader.Skip(token.bits);
    if (reader.overrun()) return truncated();  // DecodeFast took the last whole word
    outcome = Apply(token, offsets, output);
  }
  // The last bytes, where the window may run past the input's end.
  while (outcome == Outcome::kGoOn) {
    reader.Refill();
    Token token = ParseToken(reader.window(), tables);
    reader.Skip(token.bits);
    if (reader.overrun()) return truncated();
    outcome = Apply(token, offsets, output);
  }
  const std::size_t at = reader.bytes_taken(in.data());
  switch (outcome) {
    case Outcome::kBackref:
      return MakeError(ErrorKind::kMalformed, "copy reaches before the output", at);
    case Outcome::kFull:
      return MakeError(ErrorKind::kTooLarge, "output buffer is full", at);
    default:
      return output.pos;
  }
}

}  // namespace mfd::rastcodec

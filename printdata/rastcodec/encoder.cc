#include "printdata/rastcodec/encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace mfd::rastcodec {
namespace {

// Leading bytes of a that equal those of b, up to `limit`. The ranges may
// overlap (a run of one value matches its own previous byte).
inline std::uint32_t MatchLength(const std::uint8_t* a, const std::uint8_t* b,
                                 std::uint32_t limit) {
  std::uint32_t n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    while (n + 8 <= limit) {
      std::uint64_t x;
      std::uint64_t y;
      std::memcpy(&x, a + n, 8);
      std::memcpy(&y, b + n, 8);
      if (x != y) return n + (std::countr_zero(x ^ y) >> 3);
      n += 8;
    }
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

inline Code Literal(std::uint8_t byte) {
  if (byte == 0x00) return Code{0xB2, 8};
  if (byte == 0xFF) return Code{0xB3, 8};
  return Code{byte, 9};
}

// A view of source bytes [first, first + size) of a source of `total` bytes.
struct SourceView {
  const std::uint8_t* data;
  std::uint32_t first;
  std::uint32_t size;
  std::uint32_t total;
};

// Encodes from source position `pos` while the bytes a token may compare lie
// in the view; returns the first position not encoded. The view holds the
// `width` bytes before `pos` (or the source from its start).
std::uint32_t EncodeRange(const SourceView& view, std::uint32_t pos, std::uint32_t width,
                          BitWriter& out) {
  const CodeTables& tables = CodeTables::Get();
  const std::uint32_t view_end = view.first + view.size;
  if (pos == 0 && view_end > 0) {
    out.Put(Literal(view.data[0]));  // the view starts at the source's start
    pos = 1;
  }
  while (pos < view.total) {
    std::uint32_t limit = std::min(kMaxEncodedLength, view.total - pos);
    if (pos + limit > view_end) break;  // its matches may run into bytes not here yet
    const std::uint8_t* at = view.data + (pos - view.first);
    std::uint32_t up = pos >= width ? MatchLength(at, at - width, limit) : 0;
    std::uint32_t prev = 0;
    std::uint32_t diag = 0;
    if (up < kMaxEncodedLength) {
      prev = MatchLength(at, at - 1, limit);
      if (pos >= width - 1) diag = MatchLength(at, at - (width - 1), limit);
    }
    if (up == 0 && prev < 2 && diag < 2) {
      out.Put(Literal(*at));
      pos += 1;
    } else if (up < prev || up < diag) {
      if (prev < diag) {
        out.Put(tables.NearCopy(2, diag));
        pos += diag;
      } else {
        out.Put(tables.NearCopy(1, prev));
        pos += prev;
      }
    } else {
      out.Put(tables.UpCopy(up));
      pos += up;
    }
  }
  return pos;
}

// End code, zero bits to the byte, zero bytes to a multiple of 16.
std::uint32_t Close(BitWriter& out, std::uint8_t* buffer) {
  out.Put(kEndToken);
  out.Pad();
  std::uint32_t end = out.pos();
  std::uint32_t padded = (end + 15) / 16 * 16;
  std::memset(buffer + end, 0, padded - end);
  return padded;
}

}  // namespace

std::uint64_t MaxEncodedSize(std::uint64_t source_length) {
  std::uint64_t bytes = (9 * source_length + 15 + 7) / 8;
  return (bytes + 15) / 16 * 16;
}

std::uint32_t Compress(std::span<const std::uint8_t> source, std::uint32_t width,
                       std::uint8_t* out) {
  BitWriter writer(out, 0);
  auto size = static_cast<std::uint32_t>(source.size());
  EncodeRange(SourceView{source.data(), 0, size, size}, 0, width, writer);
  return Close(writer, out);
}

void BandEncoder::Open(std::uint32_t total, std::uint32_t width) {
  Reset();
  open_ = true;
  width_ = width;
  total_ = total;
}

void BandEncoder::Reset() {
  open_ = false;
  width_ = 0;
  total_ = 0;
  received_ = 0;
  next_ = 0;
  held_.clear();
  held_first_ = 0;
  out_count_ = 0;
  partial_ = {};
}

std::uint32_t BandEncoder::Write(std::span<const std::uint8_t> band, std::uint8_t* out) {
  if (missing() == 0) {
    open_ = false;
    return out_count_;
  }
  std::uint32_t take = static_cast<std::uint32_t>(std::min<std::size_t>(band.size(), missing()));
  held_.insert(held_.end(), band.begin(), band.begin() + take);
  received_ += take;
  EncodeHeld(total_, out);
  return out_count_;
}

std::uint32_t BandEncoder::Finish(std::uint8_t* out) {
  EncodeHeld(received_, out);
  BitWriter writer(out, out_count_, partial_);
  std::uint32_t length = Close(writer, out);
  Reset();
  return length;
}

void BandEncoder::EncodeHeld(std::uint32_t source_end, std::uint8_t* out) {
  BitWriter writer(out, out_count_, partial_);
  SourceView view{held_.data(), held_first_, static_cast<std::uint32_t>(held_.size()), source_end};
  next_ = EncodeRange(view, next_, width_, writer);
  writer.StoreWholeBytes();
  out_count_ = writer.pos();
  partial_ = writer.partial();
  // Keep only the row before the next position: nothing earlier is referred to.
  std::uint32_t keep_from = next_ > width_ ? next_ - width_ : 0;
  if (keep_from > held_first_) {
    held_.erase(held_.begin(), held_.begin() + (keep_from - held_first_));
    held_first_ = keep_from;
  }
}

}  // namespace mfd::rastcodec

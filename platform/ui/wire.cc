// Encoding of the frames between UI processes: little-endian integers,
// strings as a 32-bit length and bytes, each frame preceded by its 32-bit
// length on the socket (see cross_process.cc).

#include "platform/ui/internal/wire.h"

namespace mfd::ui::internal {
namespace {

// Goes out low byte first, so a frame body starts with the bytes 4D 46 44 55.
constexpr std::uint32_t kMagic = 0x5544464D;  // "MFDU"

class Writer {
 public:
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void U64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // Longer text is cut at kMaxWireText bytes without an error, because Reader::Text refuses a
  // greater length and would reject the whole frame.
  void Text(const std::string& s) {
    std::size_t n = std::min(s.size(), kMaxWireText);
    U32(static_cast<std::uint32_t>(n));
    out_.insert(out_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
  }
  // Moves the buffer out, so it has to be the last call on a writer.
  std::vector<std::uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

// A failed read leaves the reader where it was and makes it fail for good.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
  [[nodiscard]] bool U32LittleEndian(std::uint32_t* v) {
    if (!Has(4)) return false;
    std::uint32_t r = 0;
    for (int i = 0; i < 4; ++i) r |= static_cast<std::uint32_t>(in_[pos_ + i]) << (8 * i);
    pos_ += 4;
    *v = r;
    return true;
  }
  [[nodiscard]] bool U64LittleEndian(std::uint64_t* v) {
    if (!Has(8)) return false;
    std::uint64_t r = 0;
    for (int i = 0; i < 8; ++i) r |= static_cast<std::uint64_t>(in_[pos_ + i]) << (8 * i);
    pos_ += 8;
    *v = r;
    return true;
  }
  // The length may read well and the bytes still be missing; the position then goes back to before
  // the length and the reader is marked failed.
  [[nodiscard]] bool Text(std::string* s) {
    std::size_t start = pos_;
    std::uint32_t n = 0;
    if (!U32LittleEndian(&n)) return false;
    if (n > kMaxWireText || !Has(n)) {
      pos_ = start;
      failed_ = true;
      return false;
    }
    s->assign(reinterpret_cast<const char*>(in_.data() + pos_), n);
    pos_ += n;
    return true;
  }
  // False when bytes are left over, so the decoders refuse a frame that is too long as well as one
  // that is too short.
  bool AtEnd() const { return !failed_ && pos_ == in_.size(); }

 private:
  // Compares with what is left instead of adding n to pos_, which could overflow. The subtraction
  // cannot wrap, as pos_ moves only past bytes already checked.
  bool Has(std::size_t n) {
    if (failed_ || in_.size() - pos_ < n) {
      failed_ = true;
      return false;
    }
    return true;
  }
  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace

// The order of the writes is the format: DecodeRequest reads the same fields in the same order, so
// both must change together.
std::vector<std::uint8_t> EncodeRequest(const WireRequest& r) {
  Writer w;
  w.U32(kMagic);
  w.U32(static_cast<std::uint32_t>(r.op));
  w.U64(r.hwnd);
  w.U32(r.message);
  w.U64(r.wparam);
  w.U64(static_cast<std::uint64_t>(r.lparam));
  w.U32(r.timeout_ms);
  w.Text(r.name);
  w.Text(r.text);
  return w.Take();
}

std::optional<WireRequest> DecodeRequest(std::span<const std::uint8_t> frame) {
  Reader reader(frame);
  WireRequest r;
  std::uint32_t magic = 0;
  std::uint32_t op = 0;
  std::uint64_t lparam = 0;
  if (!reader.U32LittleEndian(&magic) || magic != kMagic) return std::nullopt;
  // Checked before the cast, so r.op never holds a number outside 1 to kLastWireOp.
  if (!reader.U32LittleEndian(&op) || op < 1 || op > kLastWireOp) return std::nullopt;
  r.op = static_cast<WireOp>(op);
  if (!reader.U64LittleEndian(&r.hwnd) || !reader.U32LittleEndian(&r.message) ||
      !reader.U64LittleEndian(&r.wparam) || !reader.U64LittleEndian(&lparam) ||
      !reader.U32LittleEndian(&r.timeout_ms) || !reader.Text(&r.name) ||
      !reader.Text(&r.text) || !reader.AtEnd()) {
    return std::nullopt;
  }
  // Signed values travel as their unsigned bit pattern: -1 goes out as eight FF bytes and comes
  // back as -1.
  r.lparam = static_cast<std::int64_t>(lparam);
  return r;
}

std::vector<std::uint8_t> EncodeReply(const WireReply& r) {
  Writer w;
  w.U32(kMagic);
  w.U32(static_cast<std::uint32_t>(r.status));
  w.U64(static_cast<std::uint64_t>(r.result));
  w.U64(r.hwnd);
  return w.Take();
}

// Exactly 24 bytes decode: 4 for the magic, 4 for the status, 8 for the result and 8 for the
// handle.
std::optional<WireReply> DecodeReply(std::span<const std::uint8_t> frame) {
  Reader reader(frame);
  WireReply r;
  std::uint32_t magic = 0;
  std::uint32_t status = 0;
  std::uint64_t result = 0;
  if (!reader.U32LittleEndian(&magic) || magic != kMagic || !reader.U32LittleEndian(&status) ||
      !reader.U64LittleEndian(&result) || !reader.U64LittleEndian(&r.hwnd) || !reader.AtEnd()) {
    return std::nullopt;
  }
  r.status = static_cast<std::int32_t>(status);
  r.result = static_cast<std::int64_t>(result);
  return r;
}

}  // namespace mfd::ui::internal

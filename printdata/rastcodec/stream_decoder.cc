#include "printdata/rastcodec/stream_decoder.h"

#include <cstring>

#include "printdata/rastcodec/decoder.h"

namespace mfd::rastcodec {
namespace {

constexpr int kStopped = -1;

// Bits from the input record, refilled through `read`; past the end of the
// input the window is filled with zero bits, as in BitReader.
class StreamBitReader {
 public:
  StreamBitReader(StStream* in, RastcodecStreamCallback read, void* context)
      : in_(in), read_(read), context_(context) {}

  // Starts the input: everything handed over is consumed, read fills the
  // buffer from its start.
  bool Start() {
    in_->nPos = in_->nSize;
    if (!CallRead()) return false;
    in_->nPos = 0;
    return true;
  }

  // Loads at least kMaxTokenBits bits, calling read only when every byte
  // handed over is used. Returns false when read asked to stop.
  bool Refill() {
    while (bits_ <= 56) {
      if (in_->nPos < in_->nSize && in_->pbBuf != nullptr) {
        Load(in_->pbBuf[in_->nPos++]);
        continue;
      }
      if (bits_ >= kMaxTokenBits) break;
      if (ended_) {
        filler_bits_ += 8;
        Load(0);
        continue;
      }
      if (!CallRead()) return false;
      if (in_->nPos >= in_->nSize || in_->pbBuf == nullptr) ended_ = true;
    }
    return true;
  }

  std::uint64_t window() const { return acc_; }
  void Skip(int n) {
    acc_ <<= n;
    bits_ -= n;
  }
  bool overrun() const { return bits_ < filler_bits_; }

 private:
  bool CallRead() { return read_(in_, context_) != kStopped; }
  void Load(std::uint8_t byte) {
    acc_ |= static_cast<std::uint64_t>(byte) << (56 - bits_);
    bits_ += 8;
  }

  StStream* in_;
  RastcodecStreamCallback read_;
  void* context_;
  std::uint64_t acc_ = 0;
  int bits_ = 0;
  int filler_bits_ = 0;
  bool ended_ = false;
};

// The output record, handed over through `write` whenever it is full.
class StreamSink {
 public:
  StreamSink(StStream* out, RastcodecStreamCallback write, void* context,
             std::span<std::uint8_t> keep)
      : out_(out), write_(write), context_(context), keep_(keep) {
    out_->nPos = 0;
  }

  std::uint32_t pos() const { return out_->nPos; }
  std::uint32_t capacity() const { return out_->pbBuf == nullptr ? 0 : out_->nSize; }
  std::uint8_t* at(std::uint32_t pos) { return out_->pbBuf + pos; }

  // Hands over all but the last K bytes and puts those back at the start.
  // With K bytes or fewer filled nothing can go, and nothing happens.
  Result<void> Flush() {
    const auto kept = static_cast<std::uint32_t>(keep_.size());
    std::uint32_t filled = out_->nPos;
    if (filled <= kept || filled > capacity()) return {};
    std::memcpy(keep_.data(), out_->pbBuf + (filled - kept), kept);
    out_->nPos = filled - kept;
    if (write_(out_, context_) == kStopped) return Stopped();
    if (capacity() < kept) {
      return MakeError(ErrorKind::kTooLarge, "output buffer is smaller than the bytes kept");
    }
    std::memcpy(out_->pbBuf, keep_.data(), kept);
    out_->nPos = kept;
    return {};
  }

  // Last hand-over: nSize becomes the bytes in it.
  Result<void> Close() {
    std::uint32_t filled = out_->nPos;
    if (filled < capacity()) out_->pbBuf[filled] = 0;
    out_->nSize = filled;
    if (write_(out_, context_) == kStopped) return Stopped();
    return {};
  }

  static Error Stopped() { return MakeError(ErrorKind::kCancelled, "write callback stopped"); }

 private:
  StStream* out_;
  RastcodecStreamCallback write_;
  void* context_;
  std::span<std::uint8_t> keep_;
};

Error Full() { return MakeError(ErrorKind::kTooLarge, "output buffer is full"); }

}  // namespace

Result<void> DecodeStream(const StreamEnds& ends, const OffsetTable& offsets,
                          std::span<std::uint8_t> keep) {
  if (keep.empty()) return MakeError(ErrorKind::kInvalidArgument, "no keep buffer");
  const CodeTables& tables = CodeTables::Get();
  const Error stopped_reading = MakeError(ErrorKind::kCancelled, "read callback stopped");
  StreamBitReader reader(ends.in, ends.read, ends.read_context);
  if (!reader.Start()) return stopped_reading;
  StreamSink sink(ends.out, ends.write, ends.write_context, keep);
  for (;;) {
    if (!reader.Refill()) return stopped_reading;
    Token token = ParseToken(reader.window(), tables);
    reader.Skip(token.bits);
    if (reader.overrun()) {
      return MakeError(ErrorKind::kTruncated, "input ends before the end code");
    }
    if (token.kind == Token::kLiteral) {
      // A copy can fill the buffer to the brim: hand it over before storing.
      if (sink.pos() >= sink.capacity()) {
        if (Result<void> flushed = sink.Flush(); !flushed) return flushed;
        if (sink.pos() >= sink.capacity()) return Full();
      }
      *sink.at(sink.pos()) = token.literal;
      ends.out->nPos += 1;
      if (sink.pos() == sink.capacity()) {
        if (Result<void> flushed = sink.Flush(); !flushed) return flushed;
      }
    } else if (token.kind == Token::kCopy) {
      if (std::uint64_t{sink.pos()} + token.length >= sink.capacity()) {
        if (Result<void> flushed = sink.Flush(); !flushed) return flushed;
      }
      std::uint32_t offset = offsets[token.offset];
      if (offset > sink.pos()) {
        return MakeError(ErrorKind::kMalformed, "copy reaches before the output");
      }
      if (sink.pos() > sink.capacity() || token.length > sink.capacity() - sink.pos()) {
        return Full();
      }
      CopyBack(sink.at(sink.pos()), offset, token.length);
      ends.out->nPos += token.length;
    } else {
      return sink.Close();
    }
  }
}

}  // namespace mfd::rastcodec

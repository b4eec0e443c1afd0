// The exported functions of rastcodec.so and the process-wide codec state.
// Internal results become the integer codes of rastcodec.h here; no
// exception leaves an export.

#include <cstdint>
#include <memory>
#include <new>
#include <span>

#include "platform/base/result.h"
#include "printdata/rastcodec/decoder.h"
#include "printdata/rastcodec/encoder.h"
#include "printdata/rastcodec/rastcodec.h"
#include "printdata/rastcodec/stream_decoder.h"

namespace mfd::rastcodec {
namespace {

// Each encode and decode call runs its body inside Guarded, passes CheckCall, then tests its
// pointers, and only then reaches the encoder or a decoder. A failure leaves its code in the one
// shared CodecState and comes back as 0. The band stream lives in that same state: a write opens
// it, later writes feed it, and nCompressBandFinsh, which skips CheckCall, completes and resets
// it.
constexpr std::uint32_t kMinWidth = 32;
constexpr std::uint32_t kMaxPlainWidth = 2047;

struct CodecState {
  bool initialised = false;
  std::int32_t last_error = 0;
  // Keeps the held bytes and the output count between band calls, so two sources cannot be encoded
  // in bands side by side.
  BandEncoder band;
};

// The static is built on the first call, so CheckCall can read initialised as false before
// vRastcodecInit has run.
CodecState& State() {
  static CodecState state;
  return state;
}

int Fail(std::int32_t code) {
  State().last_error = code;
  return 0;
}

// The checks at the start of every encode and decode call; 0 when they pass.
std::int32_t CheckCall(std::uint32_t width, OffsetKind kind) {
  // Tested first: before initialisation even a bad width reports COMP_ERR_NOT_INIT.
  if (!State().initialised) return COMP_ERR_NOT_INIT;
  if (width < kMinWidth) return COMP_ERR_WIDTH;
  // Only the plain offsets have an upper limit here: width 2048 fails as plain and passes as
  // multi-bit.
  if (kind == OffsetKind::kPlain && width > kMaxPlainWidth) return COMP_ERR_WIDTH;
  return 0;
}

int Report(const Error& error) {
  switch (error.kind) {
    case ErrorKind::kMalformed:
      return Fail(COMP_ERR_BACKREF);
    case ErrorKind::kTruncated:
      return Fail(COMP_ERR_TRUNCATED);
    case ErrorKind::kTooLarge:
      return Fail(COMP_ERR_OVERFLOW);
    case ErrorKind::kCancelled:
      // last_error is not touched, so nGetError may still give the code of an earlier failure.
      return 0;  // a callback stopped the decoder: no code
    default:
      return Fail(COMP_ERR_ARGUMENT);
  }
}

int DecodeInMemory(OffsetKind kind, std::uint8_t* dst, std::uint32_t* dstLen,
                   const std::uint8_t* src, std::uint32_t srcLen, std::uint16_t width) {
  if (std::int32_t code = CheckCall(width, kind)) return Fail(code);
  // dstLen is tested before *dstLen is read. A null buffer passes when its length is 0.
  if (dstLen == nullptr || (dst == nullptr && *dstLen > 0) || (src == nullptr && srcLen > 0)) {
    return Fail(COMP_ERR_ARGUMENT);
  }
  // *dstLen is the capacity here and is overwritten only after success, so a failed call leaves it
  // as the caller set it.
  Result<std::uint32_t> decoded =
      Decode(std::span(src, srcLen), std::span(dst, *dstLen), MakeOffsetTable(kind, width));
  if (!decoded) return Report(decoded.error());
  *dstLen = *decoded;
  return 1;
}

int DecodeThroughCallbacks(OffsetKind kind, const StreamEnds& ends, std::uint16_t width) {
  if (std::int32_t code = CheckCall(width, kind)) return Fail(code);
  if (ends.in == nullptr || ends.read == nullptr || ends.out == nullptr || ends.write == nullptr) {
    return Fail(COMP_ERR_ARGUMENT);
  }
  const std::uint32_t keep_size = KeepSize(kind, width);
  // The nothrow form yields null instead of throwing, which the next line turns into an error
  // code. The unique_ptr frees the buffer on every way out.
  std::unique_ptr<std::uint8_t[]> keep(new (std::nothrow) std::uint8_t[keep_size]);
  if (keep == nullptr) return Fail(COMP_ERR_NO_MEMORY);
  Result<void> done =
      DecodeStream(ends, MakeOffsetTable(kind, width), std::span(keep.get(), keep_size));
  return done ? 1 : Report(done.error());
}

// Only allocation throws inside the codec (the band encoder's held bytes).
template <typename Body>
int Guarded(Body body) {
  try {
    return body();
  } catch (...) {
    // An exception must not leave through the C interface, so it becomes a code here.
    return Fail(COMP_ERR_NO_MEMORY);
  }
}

}  // namespace
}  // namespace mfd::rastcodec

using mfd::rastcodec::CodecState;
using mfd::rastcodec::OffsetKind;

extern "C" {

MFD_EXPORT void vRastcodecInit(void) {
  // Builds the tables before the codec is marked ready. A repeated call leaves an open band stream
  // as it is.
  mfd::rastcodec::CodeTables::Get();
  CodecState& state = mfd::rastcodec::State();
  state.initialised = true;
  state.last_error = 0;
}

MFD_EXPORT int nCompress(const uint8_t* src, uint32_t srcLen, uint8_t* dst, uint32_t* dstLen,
                               uint16_t width) {
  using namespace mfd::rastcodec;
  return Guarded([&] {
    if (std::int32_t code = CheckCall(width, OffsetKind::kPlain)) return Fail(code);
    if (dst == nullptr || dstLen == nullptr || (src == nullptr && srcLen > 0)) {
      return Fail(COMP_ERR_ARGUMENT);
    }
    // The output length must fit its 32-bit field.
    if (MaxEncodedSize(srcLen) > UINT32_MAX) return Fail(COMP_ERR_OVERFLOW);
    *dstLen = Compress(std::span(src, srcLen), width, dst);
    return 1;
  });
}

MFD_EXPORT int nCompressBandWrite(const uint8_t* src, uint32_t len, uint8_t* dst,
                                        uint32_t* dstLen, uint16_t width, uint32_t count) {
  using namespace mfd::rastcodec;
  return Guarded([&] {
    if (std::int32_t code = CheckCall(width, OffsetKind::kPlain)) return Fail(code);
    BandEncoder& band = State().band;
    // Tested before anything is taken in, so a call with the wrong width leaves the open stream
    // unchanged.
    if (band.open() && band.width() != width) return Fail(COMP_ERR_WIDTH);
    // The bytes at src are counted by count; len is the length of the whole source.
    if (dst == nullptr || dstLen == nullptr || (src == nullptr && count > 0)) {
      return Fail(COMP_ERR_ARGUMENT);
    }
    if (!band.open()) {
      // Checked once, for the whole source, since all bands share one output. For len 1000 the
      // bound is (9000 + 22) / 8 = 1127 bytes, rounded up to 1136.
      if (MaxEncodedSize(len) > UINT32_MAX) return Fail(COMP_ERR_OVERFLOW);
      // If holding the band then runs out of memory, the stream stays open with nothing received.
      // With len 0 the write that follows closes it again at once.
      band.Open(len, width);
    }
    *dstLen = band.Write(std::span(src, count), dst);
    return 1;
  });
}

MFD_EXPORT int nCompressBandFinsh(uint8_t* dst, uint32_t* dstLen) {
  using namespace mfd::rastcodec;
  // Needs no open stream: after a reset there is nothing to encode, and the end code with its
  // padding makes 16 bytes.
  return Guarded([&] {
    if (dst == nullptr || dstLen == nullptr) return Fail(COMP_ERR_ARGUMENT);
    *dstLen = State().band.Finish(dst);
    return 1;
  });
}

MFD_EXPORT int nRectDecode(uint8_t* dst, uint32_t* dstLen, const uint8_t* src,
                                 uint32_t srcLen, uint16_t width) {
  using namespace mfd::rastcodec;
  return Guarded(
      [&] { return DecodeInMemory(OffsetKind::kPlain, dst, dstLen, src, srcLen, width); });
}

MFD_EXPORT int nMultiBitRectDecode(uint8_t* dst, uint32_t* dstLen, const uint8_t* src,
                                         uint32_t srcLen, uint16_t width) {
  using namespace mfd::rastcodec;
  return Guarded(
      [&] { return DecodeInMemory(OffsetKind::kMultiBit, dst, dstLen, src, srcLen, width); });
}

MFD_EXPORT int nRectDecodeStream(StStream* in, RastcodecStreamCallback read, void* readCtx,
                                       StStream* out, RastcodecStreamCallback write, void* writeCtx,
                                       uint16_t width) {
  using namespace mfd::rastcodec;
  return Guarded([&] {
    return DecodeThroughCallbacks(OffsetKind::kPlain,
                                  StreamEnds{in, read, readCtx, out, write, writeCtx}, width);
  });
}

MFD_EXPORT int nMultiBitRectDecodeStream(StStream* in, RastcodecStreamCallback read,
                                               void* readCtx, StStream* out,
                                               RastcodecStreamCallback write, void* writeCtx,
                                               uint16_t width) {
  using namespace mfd::rastcodec;
  return Guarded([&] {
    return DecodeThroughCallbacks(OffsetKind::kMultiBit,
                                  StreamEnds{in, read, readCtx, out, write, writeCtx}, width);
  });
}

// Meaningful only after a call returned 0, because success does not clear the code.
MFD_EXPORT int32_t nGetError(void) { return mfd::rastcodec::State().last_error; }

}  // extern "C"

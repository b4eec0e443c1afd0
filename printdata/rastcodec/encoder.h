// Encoder of the raster codec: the one-call form and the band encoder.
//
// At each position the encoder counts how many bytes repeat the row above
// (up), the previous byte (prev) and the byte width - 1 back (diag), each up
// to 256 bytes and never past the end of the source, and writes the longest
// as a copy, the row above winning ties; a byte no reference repeats is a
// literal. Tokens depend only on the source bytes, which lets the band
// encoder produce the one-call encoder's bytes from any cut into bands.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/result.h"
#include "printdata/rastcodec/bit_writer.h"

namespace mfd::rastcodec {

// Bytes the caller provides for the encoding of `source_length` bytes.
std::uint64_t MaxEncodedSize(std::uint64_t source_length);

// Encodes `source` (rows of `width` bytes, 32..2047) into `out`, which holds
// at least MaxEncodedSize(source.size()) bytes; returns the bytes written.
std::uint32_t Compress(std::span<const std::uint8_t> source, std::uint32_t width,
                       std::uint8_t* out);

// The band encoder's stream: opened over a source of known length, fed band
// by band, finished once. Not copyable: one stream, one owner.
class BandEncoder {
 public:
  BandEncoder() = default;
  BandEncoder(const BandEncoder&) = delete;
  BandEncoder& operator=(const BandEncoder&) = delete;

  bool open() const { return open_; }
  std::uint32_t width() const { return width_; }
  // Source bytes the stream still waits for.
  std::uint32_t missing() const { return total_ - received_; }

  // Starts a stream over a source of `total` bytes; drops any earlier one.
  void Open(std::uint32_t total, std::uint32_t width);

  // Takes the next band (at most missing() bytes; the caller may free it on
  // return), encodes every position whose matches are settled and appends
  // the whole bytes at the output count in `out`. Returns the output count.
  // With nothing missing it closes the stream and writes nothing.
  std::uint32_t Write(std::span<const std::uint8_t> band, std::uint8_t* out);

  // Encodes what is still held as if the source ended there, then the end
  // code and padding; returns the total length and resets the stream.
  std::uint32_t Finish(std::uint8_t* out);

 private:
  void EncodeHeld(std::uint32_t source_end, std::uint8_t* out);
  void Reset();

  bool open_ = false;
  std::uint32_t width_ = 0;
  std::uint32_t total_ = 0;     // length of the whole source
  std::uint32_t received_ = 0;  // source bytes handed over so far
  std::uint32_t next_ = 0;      // first source position not yet encoded
  // Source bytes [held_first_, received_): the history the next positions
  // refer to and the positions not yet encoded.
  std::vector<std::uint8_t> held_;
  std::uint32_t held_first_ = 0;
  std::uint32_t out_count_ = 0;
  BitWriter::Partial partial_;
};

}  // namespace mfd::rastcodec

// Stream decoder of the raster codec: input pulled through a read callback,
// output pushed through a write callback.
//
// The output record's buffer fills up; when full, all but its last K bytes
// are handed to `write` and those K bytes (the reach of the longest copy) are
// put back at its start through a keep buffer, since `write` may reuse or
// switch the buffer. Reads and writes stay inside pbBuf[0, nSize) of each
// record whatever the callbacks do to them.
#pragma once

#include <cstdint>
#include <span>

#include "platform/base/result.h"
#include "printdata/rastcodec/code_tables.h"
#include "printdata/rastcodec/rastcodec.h"

namespace mfd::rastcodec {

struct StreamEnds {
  StStream* in;
  RastcodecStreamCallback read;
  void* read_context;
  StStream* out;
  RastcodecStreamCallback write;
  void* write_context;
};

// Decodes until the end code. `keep` is the keep buffer of K bytes; an empty
// one (it could not be had) fails with kInvalidArgument before any callback.
// Errors: kMalformed (a copy reaches before the start), kTooLarge (output
// full), kTruncated (input ends before the end code), kCancelled (a callback
// returned -1).
Result<void> DecodeStream(const StreamEnds& ends, const OffsetTable& offsets,
                          std::span<std::uint8_t> keep);

}  // namespace mfd::rastcodec

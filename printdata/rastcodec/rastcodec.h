/*
 * rastcodec: compression and decompression of raster bands.
 *
 * A raster is consecutive rows of `width` bytes. The compressed form is a bit
 * stream, most significant bit first, of literal bytes and of copies from the
 * row above or from nearby earlier bytes, closed by an end code and padded
 * with zero bytes to a multiple of 16 bytes. Other producers and consumers of
 * this format read what these functions write and the other way round.
 *
 * Every function but vRastcodecInit and nGetError returns 1 on success and 0
 * on failure; the reason is then read with nGetError. Before vRastcodecInit
 * every encode and decode call fails with COMP_ERR_NOT_INIT. The codec state
 * is process-wide and unlocked: one caller at a time, one band stream per
 * process. A successful call does not clear the last error code.
 *
 * Output sizing (encoders). The encoders do not check the room left in `dst`:
 * the caller provides at least RASTCODEC_MAX_ENCODED_SIZE(srcLen) bytes, that
 * is (9 * srcLen + 15) / 8 rounded up to a whole byte and then to a multiple of
 * 16. For the band encoder srcLen is the whole source given when the stream
 * opens, and `dst` is the same buffer for every call of one stream.
 *
 * Output sizing (decoders). The in-memory decoders never write beyond the
 * capacity given in *dstLen; the stream decoders never beyond `nSize` of the
 * output record, which must hold at least width + 16 (plain) or width + 20
 * (multi-bit) plus 256 bytes.
 */
#ifndef PRINTDATA_RASTCODEC_RASTCODEC_H_
#define PRINTDATA_RASTCODEC_RASTCODEC_H_

#include <stdint.h>

#include "platform/base/export.h"

#define RASTCODEC_MAX_ENCODED_SIZE(srcLen) ((((uint64_t)(srcLen)*9 + 22) / 8 + 15) / 16 * 16)

/* Error codes returned by nGetError. */
#define COMP_ERR_BACKREF 1   /* a copy reaches before the start of the output */
#define COMP_ERR_TRUNCATED 2 /* the input ends before the end code */
#define COMP_ERR_OVERFLOW 3  /* the output buffer is full */
#define COMP_ERR_NOT_INIT 4  /* vRastcodecInit has not been called */
#define COMP_ERR_WIDTH 5     /* the width is out of range */
#define COMP_ERR_ARGUMENT 6  /* a pointer the call needs is null */
#define COMP_ERR_NO_MEMORY 7 /* memory could not be had (keep buffer, held band bytes) */

#ifdef __cplusplus
extern "C" {
#endif

/* Buffer record between a stream decoder and its callbacks; the caller owns
 * the record and its buffer.
 *   input record:  pbBuf the input bytes, nSize the bytes valid in it, nPos the
 *                  bytes already consumed;
 *   output record: pbBuf the output buffer, nSize its capacity (set to the
 *                  bytes in the last hand-over at the end), nPos bytes filled. */
typedef struct StStream {
  uint8_t* pbBuf;
  uint32_t nSize;
  uint32_t nPos;
} StStream;

/* Read and write callbacks of the stream decoders. Returning -1 stops the
 * decoder (it then returns 0 and leaves the error code as it was); any other
 * value lets it go on.
 *   read:  on return the unread input is pbBuf[nPos, nSize). The decoder calls
 *          it only when it has used every byte handed over; on its first call
 *          the decoder reads from pbBuf[0]. Returning with no unread byte marks
 *          the end of the input: read is not called again.
 *   write: takes pbBuf[0, nPos). It may change pbBuf and nSize (for example to
 *          switch buffers); the new buffer must still hold the bytes the
 *          decoder puts back at its start. */
typedef int (*RastcodecStreamCallback)(StStream* stream, void* context);

/* Builds the code tables, marks the codec initialised and sets the error code
 * to 0. May be called again. */
MFD_EXPORT void vRastcodecInit(void);

/* Encodes src[0, srcLen) rows of `width` (32..2047) bytes into dst, with end
 * code and padding; *dstLen receives the output length. dst is sized by the
 * caller as stated above. An empty source gives the end code alone. */
MFD_EXPORT int nCompress(const uint8_t* src, uint32_t srcLen, uint8_t* dst, uint32_t* dstLen,
                               uint16_t width);

/* Band encoder. Each call hands over the next band of the source: `count`
 * bytes at `src`, which the caller may reuse or free as soon as the call
 * returns (the encoder keeps its own copy of the bytes it still needs). The
 * call that opens a stream gives in `len` the length of the whole source and
 * the width; later calls ignore `len` and must repeat the same width. A call
 * takes at most the bytes still missing from `len`; when none are missing it
 * closes the stream without end code (nCompressBandFinsh still completes it).
 *
 * Output is appended at the stream's output count in dst (the same buffer for
 * every call, sized for the whole source); *dstLen receives the whole bytes
 * written so far. Bytes whose matches may run into a band not yet handed over
 * are encoded by a later call, so the output of all calls followed by
 * nCompressBandFinsh equals nCompress over the whole source, however it is cut
 * into bands. */
MFD_EXPORT int nCompressBandWrite(const uint8_t* src, uint32_t len, uint8_t* dst,
                                        uint32_t* dstLen, uint16_t width, uint32_t count);

/* Closes the band stream: encodes any source bytes still held (as if the
 * source ended there), then end code, last partial byte and padding, at the
 * output count in dst; *dstLen receives the total. Returns 1 (0 only when a
 * pointer is null). */
MFD_EXPORT int nCompressBandFinsh(uint8_t* dst, uint32_t* dstLen);

/* Decodes src[0, srcLen) into dst, whose capacity is given in *dstLen; on
 * success *dstLen receives the bytes decoded and, when room is left, a zero
 * byte follows them (not counted). On failure *dstLen is unchanged and what
 * was already written stays in dst. Bytes of dst behind those keep their
 * values. Never reads beyond srcLen: input that ends before the end code fails
 * with COMP_ERR_TRUNCATED. width: 32..2047. */
MFD_EXPORT int nRectDecode(uint8_t* dst, uint32_t* dstLen, const uint8_t* src,
                                 uint32_t srcLen, uint16_t width);

/* As nRectDecode, with the multi-bit reference offsets; width: 32 or more. */
MFD_EXPORT int nMultiBitRectDecode(uint8_t* dst, uint32_t* dstLen, const uint8_t* src,
                                         uint32_t srcLen, uint16_t width);

/* Decodes input pulled through `read` into `out`, handing the output to
 * `write` whenever out is full (keeping the last width + 16 bytes at the start
 * of the buffer for later copies) and once more at the end code, with nSize
 * of out set to the bytes in that last hand-over. Input that ends before the
 * end code fails with COMP_ERR_TRUNCATED. width: 32..2047. */
MFD_EXPORT int nRectDecodeStream(StStream* in, RastcodecStreamCallback read, void* readCtx,
                                       StStream* out, RastcodecStreamCallback write, void* writeCtx,
                                       uint16_t width);

/* As nRectDecodeStream, with the multi-bit reference offsets and width + 20
 * bytes kept; width: 32 or more. */
MFD_EXPORT int nMultiBitRectDecodeStream(StStream* in, RastcodecStreamCallback read,
                                               void* readCtx, StStream* out,
                                               RastcodecStreamCallback write, void* writeCtx,
                                               uint16_t width);

/* The last error code (0 when none since vRastcodecInit). */
MFD_EXPORT int32_t nGetError(void);

#ifdef __cplusplus
}
#endif

#endif  // PRINTDATA_RASTCODEC_RASTCODEC_H_

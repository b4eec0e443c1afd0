// DIB checks and conversions on the reader of platform/dib; JPEG through
// libjpeg. libjpeg reports errors by a jump out of its error handler, so
// each libjpeg call sits in a small function whose only objects across the
// jump are plain ones; the owners of every buffer live in the caller.
// A decode jumps out the same way on a corrupt-data warning, past the
// scan bound, and on a stop, all three seen from libjpeg's callbacks.

#include "platform/boxaccess/page_images.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stop_token>

#include <jpeglib.h>

#include "platform/dib/dib.h"

namespace mfd::boxaccess {
namespace {

// 67,108,864 pixels: 8192 x 8192 just fits, which as RGB takes 192 MiB. DecodePageImage holds JPEG
// pages to it before any pixel is decoded.
constexpr std::size_t kMaxPixels = std::size_t{1} << 26;
// Each scan of a progressive stream is a pass over every coefficient, so a
// stream that repeats a scan thousands of times costs hours on a large
// page; a real page has a few dozen at most.
constexpr int kMaxScans = 64;

Error Bad(ErrorKind kind, std::string what) { return Error{kind, std::move(what), 0}; }

// Reads four bytes, lowest first, whatever the host's byte order: 60 09 00 00 gives 0x960, or
// 2400. The caller must make sure that at + 4 bytes exist.
std::int32_t ReadI32(std::span<const std::uint8_t> block, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | block[at + i];
  return static_cast<std::int32_t>(value);
}

// Lowest byte first, as a DIB stores its fields: 40 goes out as 28 00 00 00.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// An inch is 0.0254 m, so 11811 pixels a metre gives 299.9994, rounded to 300. Zero and negative
// values become 0, the raster's mark for an unknown resolution.
int DpiOfPelsPerMeter(std::int32_t pels) { return pels <= 0 ? 0 : static_cast<int>(pels * 0.0254 + 0.5); }

// True when each entry is its own index repeated in red, green and blue, such as 0x808080 at 128.
// A pixel's index is then its grey level, which lets DecodeDib copy rows unchanged.
bool GreyTable(const std::vector<std::uint32_t>& palette) {
  for (std::size_t i = 0; i < palette.size(); ++i) {
    if (palette[i] != i * 0x010101u) return false;
  }
  return true;
}

// Header, colour table and rows of a bottom-up packed DIB.
std::vector<std::uint8_t> BuildDib(int width, int height, int bits,
                                   const std::vector<std::uint32_t>& palette, std::int32_t x_pels,
                                   std::int32_t y_pels, const std::vector<std::uint8_t>& rows,
                                   std::size_t stride) {
  std::vector<std::uint8_t> out;
  out.reserve(40 + palette.size() * 4 + rows.size());
  // The fields follow the BITMAPINFOHEADER order, which puts the height at byte 8 and the two
  // resolutions at bytes 24 and 28. ReadI32 callers and ShrinkDib's height patch rely on these
  // offsets.
  PutU32(out, 40);
  PutU32(out, static_cast<std::uint32_t>(width));
  PutU32(out, static_cast<std::uint32_t>(height));
  PutU16(out, 1);
  PutU16(out, static_cast<std::uint16_t>(bits));
  PutU32(out, 0);  // BI_RGB
  PutU32(out, static_cast<std::uint32_t>(stride * height));
  PutU32(out, static_cast<std::uint32_t>(x_pels));
  PutU32(out, static_cast<std::uint32_t>(y_pels));
  // A colour count of 0 means the full table for the bit depth, so `palette` must hold 2 entries
  // at 1 bit, 256 at 8 bits and none at 24.
  PutU32(out, 0);
  PutU32(out, 0);
  for (std::uint32_t colour : palette) PutU32(out, colour);
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

// --- libjpeg

struct JumpingErrors {
  // Must stay the first member: libjpeg keeps a pointer to it, and JumpWith casts that pointer
  // back to the whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Saves the text in the JumpingErrors, then jumps to the setjmp in RunDecoder or RunEncoder, which
// destroys the libjpeg object and returns false. A null `message` asks libjpeg to format the error
// it has just recorded.
[[noreturn]] void JumpWith(j_common_ptr info, const char* message) {
  auto* errors = reinterpret_cast<JumpingErrors*>(info->err);
  if (message) {
    std::snprintf(errors->message, sizeof errors->message, "%s", message);
  } else {
    (*info->err->format_message)(info, errors->message);
  }
  std::longjmp(errors->jump, 1);
}

void JumpOnError(j_common_ptr info) { JumpWith(info, nullptr); }

// Used for encoding, where it drops the warnings and traces libjpeg would otherwise print to
// stderr.
void IgnoreMessage(j_common_ptr, int) {}

// Level -1 is a warning about corrupt data, which libjpeg would decode
// past into a damaged page.
void JumpOnWarning(j_common_ptr info, int level) {
  // Levels from 0 up are trace messages and are dropped.
  if (level < 0) JumpWith(info, nullptr);
}

// libjpeg calls its progress monitor at every row of every scan it reads.
struct ScanWatch {
  // First member for the same reason as in JumpingErrors: WatchScans casts the progress pointer
  // back to a ScanWatch.
  jpeg_progress_mgr manager;
  const std::stop_token* stop;
};

// Only RunDecoder installs this monitor, so the cast to a decompressor holds. `stop` is null when
// ReadJpegHeader runs the decoder.
void WatchScans(j_common_ptr info) {
  auto* watch = reinterpret_cast<ScanWatch*>(info->progress);
  if (watch->stop && watch->stop->stop_requested()) JumpWith(info, "the decode was stopped");
  auto* decoder = reinterpret_cast<j_decompress_ptr>(info);
  // Scans count from 1, so scan 64 still passes and the start of scan 65 ends the decode.
  if (decoder->input_scan_number > kMaxScans) JumpWith(info, "more scans than a page has");
}

// Reads the header and, when `out` is given, the pixels (grey or RGB),
// growing `out` a row at a time as rows are decoded: a header may claim far
// more rows than the stream holds.
bool RunDecoder(const std::uint8_t* data, std::size_t size, JpegHeader* header,
                std::vector<std::uint8_t>* out, const std::stop_token* stop, char* message) {
  jpeg_decompress_struct info;
  JumpingErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpOnError;
  errors.manager.emit_message = JumpOnWarning;
  ScanWatch watch{{}, stop};
  watch.manager.progress_monitor = WatchScans;
  jpeg_create_decompress(&info);
  // Attached after jpeg_create_decompress, which zeroes the struct and would wipe a progress
  // pointer set earlier; the error manager is kept.
  info.progress = &watch.manager;
  // setjmp returns 0 on the direct call and 1 after a jump from any libjpeg call below. `message`
  // must have room for JMSG_LENGTH_MAX characters, as both callers provide.
  if (setjmp(errors.jump)) {
    std::strcpy(message, errors.message);
    jpeg_destroy_decompress(&info);
    return false;
  }
  // libjpeg reads straight from the caller's bytes, which must stay in place until the object is
  // destroyed.
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Refuses four-component CMYK streams, for example, so that callers can count on 1 or 3
  // components.
  if (info.num_components != 1 && info.num_components != 3) {
    std::strcpy(message, "neither grey nor colour");
    jpeg_destroy_decompress(&info);
    return false;
  }
  // A 3-component stream is usually stored as YCbCr; asking for RGB makes libjpeg convert it.
  info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  header->width = static_cast<int>(info.image_width);
  header->height = static_cast<int>(info.image_height);
  header->components = info.num_components;
  if (out) {
    jpeg_start_decompress(&info);
    std::size_t stride = static_cast<std::size_t>(info.output_width) * info.output_components;
    while (info.output_scanline < info.output_height) {
      // Growing the vector can move its memory, so the row pointer is worked out again after each
      // resize. An RGB page 2480 pixels wide adds 7440 bytes a row.
      out->resize(stride * (info.output_scanline + std::size_t{1}));
      JSAMPROW row = out->data() + stride * info.output_scanline;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
  }
  jpeg_destroy_decompress(&info);
  return true;
}

// `rows` must hold height rows of width samples, or width * 3 for RGB, without padding. A bilevel
// raster has to go through ExpandBilevel first, since its packed rows are shorter than the stride
// used here.
bool RunEncoder(const Raster& raster, const std::uint8_t* rows, int quality, unsigned char** out,
                unsigned long* out_size, char* message) {
  jpeg_compress_struct info;
  JumpingErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpOnError;
  errors.manager.emit_message = IgnoreMessage;
  jpeg_create_compress(&info);
  if (setjmp(errors.jump)) {
    std::strcpy(message, errors.message);
    jpeg_destroy_compress(&info);
    return false;
  }
  // With *out null on entry, libjpeg allocates the buffer itself and enlarges it as needed;
  // EncodeJpeg releases it with std::free.
  jpeg_mem_dest(&info, out, out_size);
  info.image_width = static_cast<JDIMENSION>(raster.width);
  info.image_height = static_cast<JDIMENSION>(raster.height);
  bool rgb = raster.kind == Raster::Kind::kRgb;
  info.input_components = rgb ? 3 : 1;
  info.in_color_space = rgb ? JCS_RGB : JCS_GRAYSCALE;
  // The defaults are chosen from in_color_space, so that is set before; quality and density come
  // after, because this call resets both.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  // The JFIF density fields are 16 bits wide. An unknown or larger resolution leaves the default,
  // which states no unit.
  if (raster.x_dpi > 0 && raster.y_dpi > 0 && raster.x_dpi < 65536 && raster.y_dpi < 65536) {
    info.density_unit = 1;  // dots per inch
    info.X_density = static_cast<UINT16>(raster.x_dpi);
    info.Y_density = static_cast<UINT16>(raster.y_dpi);
  }
  jpeg_start_compress(&info, TRUE);
  std::size_t stride = static_cast<std::size_t>(raster.width) * info.input_components;
  while (info.next_scanline < info.image_height) {
    // libjpeg's row type is not const, though the encoder only reads the samples.
    auto row = const_cast<JSAMPROW>(rows + stride * info.next_scanline);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

// JPEG has no 1-bit form, so each pixel becomes a grey byte. Pixel 10 of a row is bit 0x20 of byte
// 1; a set bit is black and turns into 0, a clear one into 255.
Raster ExpandBilevel(const Raster& bilevel) {
  Raster grey{Raster::Kind::kGrey, bilevel.width, bilevel.height, bilevel.x_dpi, bilevel.y_dpi, {}};
  grey.rows.resize(static_cast<std::size_t>(grey.width) * grey.height);
  std::size_t stride = bilevel.stride();
  for (int y = 0; y < grey.height; ++y) {
    for (int x = 0; x < grey.width; ++x) {
      bool black = bilevel.rows[y * stride + x / 8] & (0x80 >> (x % 8));
      grey.rows[static_cast<std::size_t>(y) * grey.width + x] = black ? 0 : 255;
    }
  }
  return grey;
}

Result<Raster> DecodeDib(std::span<const std::uint8_t> image) {
  auto packed = dib::ParsePackedDib(image);
  if (!packed) return packed.error();
  const dib::DibFormat& f = packed->format;
  Raster raster;
  raster.width = f.width;
  raster.height = f.height;
  // The older 12-byte core header has no resolution fields, so its dpi stays 0.
  if (image.size() >= 40 && ReadI32(image, 0) >= 40) {
    raster.x_dpi = DpiOfPelsPerMeter(ReadI32(image, 24));
    raster.y_dpi = DpiOfPelsPerMeter(ReadI32(image, 28));
  }
  // Maps a row counted from the top to its stored place: in a bottom-up bitmap of 100 rows, row 0
  // is stored row 99.
  auto source_row = [&](int y) {
    int stored = f.top_down ? y : f.height - 1 - y;
    return packed->bits.data() + f.stride * stored;
  };
  if (f.bits_per_pixel == 1) {
    raster.kind = Raster::Kind::kBilevel;
    // A pixel is black when its table colour is the darker of the two.
    auto luma = [](std::uint32_t c) { return ((c >> 16) & 255) * 3 + ((c >> 8) & 255) * 6 + (c & 255); };
    // Rasters use 1 for black, so the bits are inverted when table entry 0 is the darker. Equal
    // entries count entry 0 as black.
    bool zero_is_black = luma(f.palette[0]) <= luma(f.palette[1]);
    std::size_t stride = raster.stride();
    raster.rows.resize(stride * f.height);
    for (int y = 0; y < f.height; ++y) {
      const std::uint8_t* row = source_row(y);
      for (std::size_t i = 0; i < stride; ++i) {
        raster.rows[y * stride + i] = zero_is_black ? static_cast<std::uint8_t>(~row[i]) : row[i];
      }
      // Clears the unused bits of the last byte, which the inversion may have set to black. At
      // width 10, 0xFF00 >> 2 is 0x3FC0, and its low byte 0xC0 keeps the two real pixels.
      if (f.width % 8) raster.rows[y * stride + stride - 1] &= static_cast<std::uint8_t>(0xFF00 >> (f.width % 8));
    }
    return raster;
  }
  if (f.bits_per_pixel == 8 && GreyTable(f.palette)) {
    raster.kind = Raster::Kind::kGrey;
    raster.rows.resize(static_cast<std::size_t>(f.width) * f.height);
    for (int y = 0; y < f.height; ++y) {
      std::memcpy(&raster.rows[static_cast<std::size_t>(y) * f.width], source_row(y), f.width);
    }
    return raster;
  }
  if (f.bits_per_pixel == 8 || f.bits_per_pixel == 24) {
    raster.kind = Raster::Kind::kRgb;
    raster.rows.resize(static_cast<std::size_t>(f.width) * f.height * 3);
    for (int y = 0; y < f.height; ++y) {
      const std::uint8_t* row = source_row(y);
      std::uint8_t* out = &raster.rows[static_cast<std::size_t>(y) * f.width * 3];
      for (int x = 0; x < f.width; ++x) {
        // Both depths end up as 0x00RRGGBB: table entries already have that form, and 24-bit
        // pixels are stored blue, green, red. An index past the end of a short table gives black.
        std::uint32_t colour = f.bits_per_pixel == 8
                                   ? (row[x] < f.palette.size() ? f.palette[row[x]] : 0)
                                   : (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
        out[3 * x] = static_cast<std::uint8_t>(colour >> 16);
        out[3 * x + 1] = static_cast<std::uint8_t>(colour >> 8);
        out[3 * x + 2] = static_cast<std::uint8_t>(colour);
      }
    }
    return raster;
  }
  return Bad(ErrorKind::kUnsupported, "a page bitmap has 1, 8 or 24 bits a pixel");
}

}  // namespace

Result<void> CheckPageDib(std::span<const std::uint8_t> dib, int expect_width, int expect_height) {
  auto packed = dib::ParsePackedDib(dib);
  if (!packed) return packed.error();
  const dib::DibFormat& f = packed->format;
  bool table_fits = (f.bits_per_pixel == 1 && f.palette.size() == 2) ||
                    (f.bits_per_pixel == 8 && f.palette.size() == 256) ||
                    (f.bits_per_pixel == 24 && f.palette.empty());
  if (!table_fits) return Bad(ErrorKind::kMalformed, "bit depth or colour table of no page bitmap");
  // The pixel rows must end exactly where the block ends, so the two end pointers are compared.
  if (packed->bits.data() + packed->bits.size() != dib.data() + dib.size()) {
    return Bad(ErrorKind::kMalformed, "bytes after the pixel rows");
  }
  // Skipped only when both expected sides are 0, as CheckThumbnailDib passes them; a single 0 is
  // still compared.
  if ((expect_width || expect_height) && (f.width != expect_width || f.height != expect_height)) {
    return Bad(ErrorKind::kMalformed, "bitmap size disagrees with the page record");
  }
  return {};
}

Result<void> CheckThumbnailDib(std::span<const std::uint8_t> dib) {
  if (auto checked = CheckPageDib(dib, 0, 0); !checked) return checked;
  // This second parse cannot fail, since CheckPageDib has just accepted the same bytes. The format
  // is copied because the parse result is a temporary.
  const dib::DibFormat f = dib::ParsePackedDib(dib)->format;
  if (f.width > kMaxThumbnailSide || f.height > kMaxThumbnailSide) {
    return Bad(ErrorKind::kTooLarge, "a thumbnail larger than any drawn");
  }
  return {};
}

// Returns an empty vector when the bitmap does not parse, which HvdBoxGetPageBmp turns into an
// error. The result keeps the source's bit depth and colour table.
std::vector<std::uint8_t> ShrinkDib(std::span<const std::uint8_t> dib) {
  auto packed = dib::ParsePackedDib(dib);
  if (!packed) return {};
  const dib::DibFormat& f = packed->format;
  int width = (f.width + 1) / 2;
  int height = (f.height + 1) / 2;
  int bits = f.bits_per_pixel;
  // DIB rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, which round up to 96, or 12
  // bytes.
  std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  std::vector<std::uint8_t> rows(stride * height);
  // Rows stay in the stored order; a pair of stored rows makes one.
  auto at = [&](int x, int stored_y, int channel) -> int {
    // An odd last column or row is paired with itself: at width 5, output pixel 2 reads columns 4
    // and 5, and 5 is pulled back to 4.
    x = std::min(x, f.width - 1);
    stored_y = std::min(stored_y, f.height - 1);
    const std::uint8_t* row = packed->bits.data() + f.stride * stored_y;
    if (bits == 1) return (row[x / 8] >> (7 - x % 8)) & 1;
    return row[x * (bits / 8) + channel];
  };
  auto luma = [](std::uint32_t c) { return ((c >> 16) & 255) * 3 + ((c >> 8) & 255) * 6 + (c & 255); };
  // The table index that stands for black; as in DecodeDib, a tie goes to entry 0.
  int black_index = bits == 1 && luma(f.palette[0]) > luma(f.palette[1]) ? 1 : 0;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* out = rows.data() + stride * y;
    for (int x = 0; x < width; ++x) {
      if (bits == 1) {
        bool black = false;
        for (int dy = 0; dy < 2; ++dy) {
          for (int dx = 0; dx < 2; ++dx) black |= at(2 * x + dx, 2 * y + dy, 0) == black_index;
        }
        // `rows` starts zeroed, so only pixels whose table index is 1 need a bit set, whether that
        // index means black or white.
        if ((black ? black_index : 1 - black_index) == 1) out[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        continue;
      }
      for (int channel = 0; channel < bits / 8; ++channel) {
        int sum = at(2 * x, 2 * y, channel) + at(2 * x + 1, 2 * y, channel) +
                  at(2 * x, 2 * y + 1, channel) + at(2 * x + 1, 2 * y + 1, channel);
        // Adding 2 rounds to the nearest value: 10, 10, 11 and 11 sum to 42, and 44 / 4 gives 11
        // where plain division would give 10.
        out[x * (bits / 8) + channel] = static_cast<std::uint8_t>((sum + 2) / 4);
      }
    }
  }
  // Half the pixels over the same paper size means half the resolution: 11811 a metre becomes
  // 5905, about 150 dpi.
  std::int32_t x_pels = dib.size() >= 40 ? ReadI32(dib, 24) / 2 : 0;
  std::int32_t y_pels = dib.size() >= 40 ? ReadI32(dib, 28) / 2 : 0;
  auto shrunk = BuildDib(width, height, bits, f.palette, x_pels, y_pels, rows, stride);
  // BuildDib writes a positive height, which marks bottom-up rows; a negative one at byte 8 marks
  // top-down.
  if (f.top_down) {  // keep the source's row order in the header too
    std::int32_t negative = -height;
    std::memcpy(shrunk.data() + 8, &negative, 4);
  }
  return shrunk;
}

// Passes no output vector, so RunDecoder stops after the header and decodes no pixels. Callers
// still get its refusal of streams with neither 1 nor 3 components.
Result<JpegHeader> ReadJpegHeader(std::span<const std::uint8_t> jpeg) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
    return Bad(ErrorKind::kMalformed, "no JPEG start marker");
  }
  JpegHeader header;
  char message[JMSG_LENGTH_MAX] = {};
  if (!RunDecoder(jpeg.data(), jpeg.size(), &header, nullptr, nullptr, message)) {
    return Bad(ErrorKind::kMalformed, message);
  }
  return header;
}

Result<Raster> DecodePageImage(std::span<const std::uint8_t> image, std::stop_token stop) {
  if (image.size() < 2 || image[0] != 0xFF || image[1] != 0xD8) return DecodeDib(image);
  // The header is read in a pass of its own so that the size is known before the decode starts;
  // RunDecoder then reads it again from the start.
  auto header = ReadJpegHeader(image);
  if (!header) return header.error();
  // Widened before multiplying, since 65535 x 65535 would overflow an int.
  if (static_cast<std::size_t>(header->width) * header->height > kMaxPixels) {
    return Bad(ErrorKind::kTooLarge, "JPEG page too large");
  }
  Raster raster;
  raster.kind = header->components == 3 ? Raster::Kind::kRgb : Raster::Kind::kGrey;
  raster.width = header->width;
  raster.height = header->height;
  char message[JMSG_LENGTH_MAX] = {};
  if (!RunDecoder(image.data(), image.size(), &*header, &raster.rows, &stop, message)) {
    // RunDecoder returns false for a stop and for bad data alike, so the token is asked which of
    // them to report.
    if (stop.stop_requested()) return Bad(ErrorKind::kCancelled, message);
    return Bad(ErrorKind::kMalformed, message);
  }
  return raster;
}

Result<std::string> EncodeJpeg(const Raster& raster, int quality) {
  // The expanded raster is grey, so this recursion goes one level deep.
  if (raster.kind == Raster::Kind::kBilevel) return EncodeJpeg(ExpandBilevel(raster), quality);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  char message[JMSG_LENGTH_MAX] = {};
  // Quality is brought into libjpeg's range: 0 becomes 1 and 250 becomes 100.
  bool ok = RunEncoder(raster, raster.rows.data(), std::clamp(quality, 1, 100), &buffer, &size, message);
  // The bytes are copied into the string before the buffer is freed; freeing a null buffer does
  // nothing.
  std::string out = ok && buffer ? std::string(reinterpret_cast<char*>(buffer), size) : std::string();
  std::free(buffer);
  if (!ok) return Bad(ErrorKind::kIo, message);
  return out;
}

}  // namespace mfd::boxaccess

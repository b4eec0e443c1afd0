// Checked reading of DIB headers, colour tables and packed DIBs.

#include "platform/dib/dib.h"

#include <bit>
#include <optional>
#include <string>

namespace mfd::dib {
namespace {

// 8192 by 8192 pixels is just allowed. At 32 bits per pixel that is 256 MiB of rows.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 26;
constexpr std::int64_t kMaxSide = 32767;

// Little-endian reads at fixed offsets of a view; nothing is read past it.
class LittleEndianView {
 public:
  explicit LittleEndianView(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t size() const { return bytes_.size(); }
  std::optional<std::uint32_t> U32(std::size_t at) const { return Read(at, 4); }
  std::optional<std::uint16_t> U16(std::size_t at) const {
    auto value = Read(at, 2);
    if (!value) return std::nullopt;
    return static_cast<std::uint16_t>(*value);
  }

 private:
  std::optional<std::uint32_t> Read(std::size_t at, std::size_t count) const {
    // `at` is tested first, as the subtraction would wrap for an offset past the end.
    if (at > bytes_.size() || bytes_.size() - at < count) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value |= std::uint32_t{bytes_[at + i]} << (8 * i);
    return value;
  }
  std::span<const std::uint8_t> bytes_;
};

Error Fail(ErrorKind kind, std::string message, std::size_t offset) {
  return MakeError(kind, "DIB: " + message, offset);
}

// A mask must be one run of set bits; no two masks may overlap.
bool ValidMasks(const DibFormat& f) {
  // Shifted down to bit 0, one run plus 1 is a power of two: 0x7C00 becomes 0x1F, then 0x20. Mask
  // 5 gives 6, two bits, and fails. Zero is refused before the shift, which would be by 32 and
  // undefined. A mask of all 32 bits wraps to 0 and fails too.
  auto contiguous = [](std::uint32_t m) {
    return m != 0 && std::has_single_bit((m >> std::countr_zero(m)) + 1);
  };
  std::uint32_t limit = f.bits_per_pixel == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  return contiguous(f.red_mask) && contiguous(f.green_mask) && contiguous(f.blue_mask) &&
         (f.red_mask & f.green_mask) == 0 && (f.red_mask & f.blue_mask) == 0 &&
         (f.green_mask & f.blue_mask) == 0 &&
         ((f.red_mask | f.green_mask | f.blue_mask) & ~limit) == 0;
}

// The sides are 64-bit so that a height of -2147483648 can be negated. The defaults stand for the
// fields a core header lacks.
struct Header {
  std::uint32_t size = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint32_t planes = 0;
  std::uint32_t bits = 0;
  std::uint32_t compression = BI_RGB;
  std::uint32_t size_image = 0;
  std::uint32_t colors_used = 0;
};

Result<Header> ReadHeader(const LittleEndianView& in) {
  auto size = in.U32(0);
  if (!size) return Fail(ErrorKind::kTruncated, "no header size", 0);
  Header h;
  h.size = *size;
  // The core header holds unsigned 16-bit sides, so its height is never negative and top_down
  // stays false.
  if (h.size == sizeof(BITMAPCOREHEADER)) {
    auto width = in.U16(4), height = in.U16(6), planes = in.U16(8), bits = in.U16(10);
    // `bits` lies last, so if it could be read the three before it could too.
    if (!bits) return Fail(ErrorKind::kTruncated, "core header cut short", in.size());
    h.width = *width;
    h.height = *height;
    h.planes = *planes;
    h.bits = *bits;
    return h;
  }
  if (h.size != 40 && h.size != 52 && h.size != 56 && h.size != 108 && h.size != 124) {
    return Fail(ErrorKind::kMalformed, "unknown header size " + std::to_string(h.size), 0);
  }
  // The unchecked reads below depend on this: the furthest ends at byte 36, and the smallest size
  // accepted here is 40.
  if (in.size() < h.size) return Fail(ErrorKind::kTruncated, "header cut short", in.size());
  // The cast restores the sign: 0xFFFFFFFF is -1. ReadFormat takes a negative height as top-down
  // rows and refuses a negative width.
  h.width = static_cast<std::int32_t>(*in.U32(4));
  h.height = static_cast<std::int32_t>(*in.U32(8));
  h.planes = *in.U16(12);
  h.bits = *in.U16(14);
  h.compression = *in.U32(16);
  h.size_image = *in.U32(20);
  h.colors_used = *in.U32(32);
  return h;
}

// Checks the header's fields and reads the colour table or masks that
// follow it; `*end` is where the pixel rows may begin.
Result<DibFormat> ReadFormat(const LittleEndianView& in, std::size_t* end) {
  auto header = ReadHeader(in);
  if (!header) return header.error();
  const Header& h = *header;
  DibFormat f;
  if (h.planes != 1) return Fail(ErrorKind::kMalformed, "planes must be 1", 12);
  if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 &&
      h.bits != 32) {
    return Fail(ErrorKind::kMalformed, "bit count " + std::to_string(h.bits), 14);
  }
  if (h.compression != BI_RGB && h.compression != BI_BITFIELDS) {
    return Fail(ErrorKind::kUnsupported, "compression " + std::to_string(h.compression), 16);
  }
  if (h.compression == BI_BITFIELDS && h.bits != 16 && h.bits != 32) {
    return Fail(ErrorKind::kMalformed, "bit fields need 16 or 32 bits", 16);
  }
  std::int64_t height = h.height < 0 ? -h.height : h.height;
  if (h.width <= 0 || height == 0) return Fail(ErrorKind::kMalformed, "empty bitmap", 4);
  if (h.width > kMaxSide || height > kMaxSide ||
      static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(height) > kMaxPixels) {
    return Fail(ErrorKind::kTooLarge, "bitmap too large", 4);
  }
  f.width = static_cast<int>(h.width);
  f.height = static_cast<int>(height);
  f.top_down = h.height < 0;
  f.bits_per_pixel = static_cast<int>(h.bits);
  // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, and (240 + 31) / 32 * 4 gives
  // 32 bytes for 30 used.
  f.stride = (static_cast<std::size_t>(f.width) * h.bits + 31) / 32 * 4;
  f.image_size = f.stride * static_cast<std::size_t>(f.height);
  // Zero means not given. A larger size is accepted, but image_size stays as computed from the
  // rows.
  if (h.size_image != 0 && h.size_image < f.image_size) {
    return Fail(ErrorKind::kMalformed, "image size smaller than its rows", 20);
  }

  std::size_t at = h.size;
  if (h.bits <= 8) {
    std::uint32_t most = 1u << h.bits;
    std::uint32_t count = h.colors_used == 0 ? most : h.colors_used;
    if (count > most) return Fail(ErrorKind::kMalformed, "more colours than the depth holds", 32);
    bool core = h.size == sizeof(BITMAPCOREHEADER);
    std::size_t entry = core ? 3 : 4;
    // ReadHeader has made sure the view holds h.size bytes, so the subtraction cannot wrap.
    // `count` is at most 256 here.
    if (in.size() - at < count * entry) {
      return Fail(ErrorKind::kTruncated, "colour table cut short", in.size());
    }
    // The third byte is read as the high half of a 16-bit value at `at` + 1, so a 3-byte entry is
    // never overrun. Bytes 10 20 30 (hex) become 0x302010.
    for (std::uint32_t i = 0; i < count; ++i, at += entry) {
      // RGBTRIPLE/RGBQUAD: blue, green, red.
      std::uint32_t bgr = *in.U16(at) | ((std::uint32_t{*in.U16(at + 1)} >> 8) << 16);
      f.palette.push_back(bgr & 0xFFFFFF);
    }
    // A short table is filled up with black, so any index a pixel can hold has an entry.
    f.palette.resize(most, 0);
  } else if (h.compression == BI_BITFIELDS) {
    // Masks follow a 40-byte header; longer headers carry them inside.
    std::size_t masks_at = 40;
    // Either way the masks lie at offset 40. After a 40-byte header they take 12 bytes more and
    // the rows start at 52; a longer header already counts them in h.size.
    if (h.size == 40) at += 12;
    auto red = in.U32(masks_at), green = in.U32(masks_at + 4), blue = in.U32(masks_at + 8);
    if (!blue) return Fail(ErrorKind::kTruncated, "masks cut short", in.size());
    f.red_mask = *red;
    f.green_mask = *green;
    f.blue_mask = *blue;
    if (!ValidMasks(f)) return Fail(ErrorKind::kMalformed, "bad channel masks", masks_at);
  } else if (h.bits == 16) {
    f.red_mask = 0x7C00;
    f.green_mask = 0x03E0;
    f.blue_mask = 0x001F;
  } else if (h.bits == 32) {
    f.red_mask = 0xFF0000;
    f.green_mask = 0x00FF00;
    f.blue_mask = 0x0000FF;
  }
  *end = at;
  return f;
}

}  // namespace

// Needs the header and the table or masks after it, not the pixel rows; the end offset is dropped.
Result<DibFormat> ParseDibInfo(std::span<const std::uint8_t> info) {
  std::size_t end = 0;
  return ReadFormat(LittleEndianView(info), &end);
}

Result<PackedDib> ParsePackedDib(std::span<const std::uint8_t> block) {
  std::size_t end = 0;
  auto format = ReadFormat(LittleEndianView(block), &end);
  if (!format) return format.error();
  // A successful ReadFormat leaves `end` within the block, so the subtraction cannot wrap.
  if (block.size() - end < format->image_size) {
    return Fail(ErrorKind::kTruncated, "pixel rows cut short", block.size());
  }
  return PackedDib{std::move(*format), block.subspan(end, format->image_size)};
}

}  // namespace mfd::dib

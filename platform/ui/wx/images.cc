/*
 * Converts the model's pixel arrays to toolkit bitmaps and gathers a strip of them into an image
 * list. Transparency takes one of two forms: an alpha channel when any pixel is
 * kTransparentImagePixel, otherwise the toolkit's mask colour if one is given.
 */
#include "platform/ui/wx/images.h"

#include <wx/image.h>

#include <algorithm>

#include "platform/ui/controls/image_list.h"

namespace mfd::ui::wx {

wxBitmap ToWxBitmap(int width, int height, const std::vector<std::uint32_t>& pixels,
                    COLORREF mask) {
  // Too few pixels or an empty size gives an invalid bitmap. The casts come before the product so
  // that it cannot overflow int.
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return wxBitmap();
  }
  // Not cleared first, as the loop writes every byte.
  wxImage image(width, height, false);
  unsigned char* rgb = image.GetData();
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    rgb[3 * i] = static_cast<unsigned char>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<unsigned char>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<unsigned char>(pixels[i]);
  }
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (std::find(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(count), kTransparentImagePixel) !=
      pixels.begin() + static_cast<std::ptrdiff_t>(count)) {
    // An icon's transparent part, and the mask colour with it.
    image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    // Swaps red and blue to match the pixels' order: a mask of 0x00112233 becomes 0x00332211.
    const std::uint32_t masked = ((mask & 0xFF) << 16) | (mask & 0xFF00) | ((mask >> 16) & 0xFF);
    for (std::size_t i = 0; i < count; ++i) {
      // 0xFFFFFFFF means no mask and needs its own test: swapped, it would be 0x00FFFFFF and make
      // white pixels transparent.
      const bool clear = pixels[i] == kTransparentImagePixel || (mask != 0xFFFFFFFF && pixels[i] == masked);
      alpha[i] = clear ? 0 : 255;
    }
  } else if (mask != 0xFFFFFFFF) {
    // A COLORREF is 0x00BBGGRR.
    image.SetMaskColour(static_cast<unsigned char>(mask), static_cast<unsigned char>(mask >> 8),
                        static_cast<unsigned char>(mask >> 16));
  }
  return wxBitmap(image);
}

std::unique_ptr<wxImageList> ToWxImages(const ImageStrip& strip) {
  if (strip.images.empty() || strip.width <= 0 || strip.height <= 0) return nullptr;
  auto list = std::make_unique<wxImageList>(strip.width, strip.height, true,
                                            static_cast<int>(strip.images.size()));
  // Added in strip order, which the list's indexes follow.
  for (const auto& pixels : strip.images) {
    list->Add(ToWxBitmap(strip.width, strip.height, *pixels, strip.mask));
  }
  return list;
}

}  // namespace mfd::ui::wx

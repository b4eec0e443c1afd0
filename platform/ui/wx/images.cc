#include "platform/ui/wx/images.h"

#include <wx/image.h>

namespace mfd::ui::wx {

wxBitmap ToWxBitmap(int width, int height, const std::vector<std::uint32_t>& pixels,
                    COLORREF mask) {
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return wxBitmap();
  }
  wxImage image(width, height, false);
  unsigned char* rgb = image.GetData();
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    rgb[3 * i] = static_cast<unsigned char>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<unsigned char>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<unsigned char>(pixels[i]);
  }
  if (mask != 0xFFFFFFFF) {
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
  for (const auto& pixels : strip.images) {
    list->Add(ToWxBitmap(strip.width, strip.height, pixels, strip.mask));
  }
  return list;
}

}  // namespace mfd::ui::wx

// The system icons (LoadIcon with a null instance) and DrawIcon. The
// pictures are drawn here from simple shapes: a red disc with a cross
// (error), a yellow triangle with "!" (warning), blue discs with "i"
// (information) and "?" (question), and a small window (application);
// and the icons of modules (IconResource).

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/ui/controls/image_list.h"
#include "platform/ui/gdi.h"
#include "platform/ui/internal/gdi_table.h"

namespace {

constexpr int kIconSize = 32;
constexpr std::uintptr_t kIconBase = 0x200;
constexpr UINT kFirstIcon = IDI_APPLICATION;
constexpr UINT kLastIcon = IDI_ASTERISK;
constexpr std::uint32_t kNone = 0xFF000000;  // a transparent pixel

using Picture = std::array<std::uint32_t, kIconSize * kIconSize>;

bool InDisc(double x, double y, double cx, double cy, double r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool InBox(double x, double y, double left, double top, double right, double bottom) {
  return x >= left && x < right && y >= top && y < bottom;
}

// The colour of pixel (x, y) of icon `id`, or kNone.
std::uint32_t IconPixel(UINT id, int px, int py) {
  double x = px + 0.5, y = py + 0.5;
  constexpr std::uint32_t kWhite = 0xFFFFFF;
  switch (id) {
    case IDI_HAND: {
      if (!InDisc(x, y, 16, 16, 15)) return kNone;
      double dx = x - 16, dy = y - 16;
      bool cross = std::abs(dx) < 8 && std::abs(dy) < 8 &&
                   (std::abs(dx - dy) < 2.2 || std::abs(dx + dy) < 2.2);
      return cross ? kWhite : 0xE81123;
    }
    case IDI_ASTERISK:
    case IDI_QUESTION: {
      if (!InDisc(x, y, 16, 16, 15)) return kNone;
      bool mark;
      if (id == IDI_ASTERISK) {
        mark = InDisc(x, y, 16, 9, 2) || InBox(x, y, 14, 13, 18, 25);
      } else {
        double r = std::hypot(x - 16, y - 11);
        bool arc = r >= 4 && r <= 6.5 && (y < 11 || x > 16);
        mark = arc || InBox(x, y, 14, 16, 18, 21) || InBox(x, y, 14, 23, 18, 26);
      }
      return mark ? kWhite : 0x0063B1;
    }
    case IDI_EXCLAMATION: {
      // A triangle with its apex at the top centre.
      bool inside = y >= 3 && y < 30 && std::abs(x - 16) <= (y - 3) * 15.0 / 27.0;
      if (!inside) return kNone;
      bool mark = InBox(x, y, 14, 10, 18, 21) || InBox(x, y, 14, 23, 18, 27);
      return mark ? 0x000000 : 0xFFB900;
    }
    case IDI_APPLICATION: {
      if (!InBox(x, y, 2, 4, 30, 28)) return kNone;
      bool frame = !InBox(x, y, 3, 5, 29, 27);
      if (frame) return 0x404040;
      return y < 9 ? 0x0078D7 : kWhite;
    }
  }
  return kNone;
}

const Picture* IconPicture(UINT id) {
  static const auto* pictures = [] {
    auto* all = new std::array<Picture, kLastIcon - kFirstIcon + 1>;
    for (UINT id = kFirstIcon; id <= kLastIcon; ++id) {
      Picture& picture = (*all)[id - kFirstIcon];
      for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) picture[y * kIconSize + x] = IconPixel(id, x, y);
      }
    }
    return all;
  }();
  if (id < kFirstIcon || id > kLastIcon) return nullptr;
  return &(*pictures)[id - kFirstIcon];
}

}  // namespace

namespace {

// Module icons get handles above the system ones, one per resource entry.
constexpr std::uintptr_t kModuleIconBase = 0x1000;

struct ModuleIcons {
  std::mutex mu;
  std::vector<const IconResource*> loaded;
};

ModuleIcons& module_icons() {
  static auto* icons = new ModuleIcons;
  return *icons;
}

HICON ModuleIconHandle(const IconResource* res) {
  ModuleIcons& icons = module_icons();
  std::lock_guard lock(icons.mu);
  auto it = std::find(icons.loaded.begin(), icons.loaded.end(), res);
  if (it == icons.loaded.end()) it = icons.loaded.insert(it, res);
  return reinterpret_cast<HICON>(kModuleIconBase + static_cast<std::uintptr_t>(it - icons.loaded.begin()));
}

// The picture of a handle: its pixels (row by row) and size; null when the
// handle is no icon.
const std::uint32_t* IconPixels(HICON icon, int* width, int* height) {
  auto number = reinterpret_cast<std::uintptr_t>(icon);
  if (number >= kIconBase && number <= kIconBase + (kLastIcon - kFirstIcon)) {
    *width = *height = kIconSize;
    return IconPicture(static_cast<UINT>(kFirstIcon + (number - kIconBase)))->data();
  }
  ModuleIcons& icons = module_icons();
  std::lock_guard lock(icons.mu);
  if (number < kModuleIconBase || number - kModuleIconBase >= icons.loaded.size()) return nullptr;
  const IconResource* res = icons.loaded[number - kModuleIconBase];
  *width = res->width;
  *height = res->height;
  return res->pixels;
}

}  // namespace

namespace mfd::ui::internal {

std::vector<std::uint32_t> IconImage(HICON icon, int width, int height) {
  int icon_width = 0, icon_height = 0;
  const std::uint32_t* picture = IconPixels(icon, &icon_width, &icon_height);
  if (picture == nullptr || width <= 0 || height <= 0 || icon_width <= 0 || icon_height <= 0) return {};
  std::vector<std::uint32_t> image;
  image.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    const auto from_row = static_cast<std::size_t>(row * icon_height / height);
    for (int column = 0; column < width; ++column) {
      const auto from_column = static_cast<std::size_t>(column * icon_width / width);
      const std::uint32_t pixel = picture[from_row * static_cast<std::size_t>(icon_width) + from_column];
      image.push_back(pixel == kNone ? kTransparentImagePixel : pixel & 0xFFFFFF);
    }
  }
  return image;
}

}  // namespace mfd::ui::internal

// A null module names the system icons; an id that is none of them is then
// looked up as a module icon of the resource handle and the registered
// tables, as a module's own LoadIcon would find it.
HICON LoadIcon(HINSTANCE module, UINT id) {
  if (module == nullptr && IconPicture(id) != nullptr) {
    return reinterpret_cast<HICON>(kIconBase + (id - kFirstIcon));
  }
  const IconResource* res = FindIconResource(id, static_cast<HMODULE>(module));
  return res == nullptr ? nullptr : ModuleIconHandle(res);
}

BOOL DrawIcon(HDC handle, int x, int y, HICON icon) {
  int width = 0, height = 0;
  const std::uint32_t* picture = IconPixels(icon, &width, &height);
  if (picture == nullptr) return FALSE;
  auto lock = mfd::ui::internal::LockGdi();
  auto* dc = mfd::ui::internal::Find<mfd::ui::internal::DcObject>(handle);
  if (dc == nullptr) return FALSE;
  auto* surface = dc->surface.get();
  if (surface == nullptr) return TRUE;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      std::uint32_t pixel = picture[static_cast<std::size_t>(row) * width + column];
      std::int64_t px = std::int64_t{x} + column, py = std::int64_t{y} + row;
      if (pixel == kNone || px < 0 || py < 0 || px >= surface->width() ||
          py >= surface->height()) {
        continue;
      }
      surface->Set(static_cast<int>(px), static_cast<int>(py), pixel);
    }
  }
  return TRUE;
}

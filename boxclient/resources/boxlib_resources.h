// boxlib's own resources: the browser's template 4000 with its menu 4085
// and context menus 4052, 4128, 4284 and 4285,
// tool bar 4058, accelerators 4351 and status icons 276 and 277, the About
// box 4053 with its bitmaps 4379-4381, the connecting box 4373 and the
// download animation 4357.
// Texts here are English placeholders; the dialogs put the language
// library's texts in.
#pragma once

#include <span>

#include "platform/ui/resources.h"

namespace mfd::boxlib {

inline constexpr UINT kBrowserTemplate = 4000;
inline constexpr UINT kAboutTemplate = 4053;
inline constexpr UINT kConnectingTemplate = 4373;
// The save-as dialog's download options: label, compression rows, shrink.
inline constexpr UINT kSaveOptionsTemplate = 4348;
inline constexpr int kIdCompressionLabel = 4144;
inline constexpr int kIdCompressionCombo = 4143;
inline constexpr int kIdShrinkCheck = 4217;
inline constexpr UINT kDownloadClip = 4357;
inline constexpr UINT kDownloadProgressTemplate = 4082;
inline constexpr UINT kOverwriteTemplate = 4352;
// The automatic download's retry notice and its message.
inline constexpr UINT kRetryNoticeTemplate = 4362;
inline constexpr int kIdRetryNoticeText = 4242;
inline constexpr UINT kBrowserMenu = 4085;
// The context menus of list 4005: pages, documents, boxes and folders.
inline constexpr UINT kPageContextMenu = 4052;
inline constexpr UINT kDocumentContextMenu = 4128;
inline constexpr UINT kBoxContextMenu = 4284;
inline constexpr UINT kFolderContextMenu = 4285;
inline constexpr UINT kBrowserToolBar = 4058;  // and its bitmap of button images
inline constexpr UINT kBrowserAccelerators = 4351;
inline constexpr UINT kBrowserIcon = 4242;  // the browser window's large icon
// The browser's status icons.
inline constexpr UINT kStatusConnectedBitmap = 276;
inline constexpr UINT kStatusErrorBitmap = 277;
// The transparent colour of the views' images and the sort arrows.
inline constexpr COLORREF kImageMask = RGB(255, 0, 255);
// The views' images: the box icons of the box list
// (two of 128 pixels), the box list's small images (two), the device root
// of the tree (one) and the other levels' small images (seven).
inline constexpr UINT kBoxIconsBitmap = 4250;
inline constexpr UINT kBoxSmallBitmap = 4255;
inline constexpr UINT kDeviceTreeBitmap = 4261;
// The tree's box images: protected, protected selected, open, open
// selected; the folders' and documents' strip follows at 5, so that its
// documents and folders take the tree's indices 6 to 12 and the list's 1
// to 6 (view_pictures.h).
inline constexpr UINT kBoxTreeBitmap = 4264;
inline constexpr UINT kItemSmallBitmap = 4291;
inline constexpr int kBoxIconSide = 128;
// The header's sort arrows: ascending, descending.
inline constexpr UINT kSortArrowBitmap = 4372;

// About box controls.
inline constexpr int kIdAboutPictureArea = 4117;  // group box of the main bitmap
inline constexpr int kIdAboutExchanged = 4119;
inline constexpr int kIdAboutProduct = 4057;
inline constexpr int kIdAboutTitle = 4120;
inline constexpr int kIdAboutVersion = 4121;
inline constexpr int kIdAboutCopyright = 4122;
inline constexpr int kIdAboutRights = 4258;
// The download progress window and the overwrite question.
inline constexpr int kIdDownloadBar = 4099;
inline constexpr int kIdDownloadPageCount = 4033;
inline constexpr int kIdDownloadAnimation = 4225;
inline constexpr int kIdDownloadFileName = 4078;
inline constexpr int kIdOverwriteYes = 3;
inline constexpr int kIdOverwriteYesToAll = 4;
inline constexpr int kIdOverwriteNo = 4218;
inline constexpr int kIdOverwriteCancel = 4219;
inline constexpr int kIdOverwriteQuestion = 4221;
// The connecting box's one line.
inline constexpr int kIdConnectingText = 4257;

// About box bitmaps; pure red is their transparent colour.
inline constexpr UINT kAboutBannerBitmap = 4379;
inline constexpr UINT kAboutStandAloneBitmap = 4380;
inline constexpr UINT kAboutTwainBitmap = 4381;
inline constexpr COLORREF kAboutTransparent = RGB(255, 0, 0);

std::span<const DialogResource> DialogTable();
std::span<const BitmapResource> BitmapTable();
std::span<const AnimationResource> AnimationTable();
std::span<const MenuResource> MenuTable();
std::span<const AcceleratorResource> AcceleratorTable();
std::span<const ToolBarResource> ToolBarTable();
std::span<const IconResource> IconTable();

// While boxlib's code runs on its caller's thread, resource look-ups start
// in boxlib's tables; the caller's resource module comes back after.
class BoxlibResourceScope {
 public:
  BoxlibResourceScope();

 private:
  ScopedOwnResources own_;
};

}  // namespace mfd::boxlib

// The images of tree 4004: the device (0), the boxes' strip (1-4) and the
// folders' and documents' strip (5-12, its first image a page of no mode).
#pragma once

namespace tree_images {

inline constexpr int kFirstBoxImage = 1;
inline constexpr int kFirstItemImage = 5;
inline constexpr int kProtectedBoxImage = 1;
inline constexpr int kProtectedBoxOpenImage = 2;
inline constexpr int kOpenBoxImage = 3;
inline constexpr int kOpenBoxOpenImage = 4;
inline constexpr int kClosedFolderImage = 11;
inline constexpr int kOpenFolderImage = 12;

}  // namespace tree_images

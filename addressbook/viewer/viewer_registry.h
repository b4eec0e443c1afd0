// Registry keys of the viewer (all under HKEY_CURRENT_USER).
#pragma once

namespace mfd::bookview {

inline constexpr char kViewerKey[] = "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility";
// SaveSortOrder creates this key and writes the DWORD values SortingField and SortingOrder.
inline constexpr char kSortOrderKey[] =
    "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility\\SortOrder";
inline constexpr char kSplitterKey[] =
    "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility\\SplitterOffset";
inline constexpr char kClientKey[] = "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client";
// Lies below kClientKey, not below the viewer's own key, so clearing kViewerKey leaves it in
// place.
inline constexpr char kDeviceListKey[] =
    "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client\\Address Book Viewer";

}  // namespace mfd::bookview

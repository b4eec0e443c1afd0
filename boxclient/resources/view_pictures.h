// The pictures of the browser's views and status bar, drawn in code on the
// views' transparent magenta: the device, document boxes (open or locked,
// closed or opened), document pages by colour mode and folders; the tool
// bar's commands; and the status icons. Each answers its strip's pixels, images side by side, in the
// order the browser's image indices take them.
#pragma once

#include <cstdint>
#include <vector>

namespace mfd::boxlib {

// The tree's device root: one image of `side` (16) pixels.
std::vector<std::uint32_t> DevicePicture(int side);
// Locked box, then open box, `side` x `side` each (the box lists: 16 and
// 128 pixels).
std::vector<std::uint32_t> BoxPictures(int side);
// The tree's boxes, 16 x 16 each: locked box, locked box opened, box, box
// opened.
std::vector<std::uint32_t> BoxTreePictures();
// The folders' and documents' strip, 16 x 16 each: a page; documents in
// black and white, single colour, two colours, greyscale and full colour;
// a closed folder; an open folder.
std::vector<std::uint32_t> ItemPictures();
inline constexpr int kItemPictureCount = 8;
// The tool bar's buttons, 16 x 16 each, in its order: delete, properties,
// list, details and thumbnails views, refresh, device discovery and device
// selection.
std::vector<std::uint32_t> ToolBarPictures();
inline constexpr int kToolBarPictureCount = 8;
// A closed folder on white, `side` x `side` (a multiple of 16): the
// thumbnails view's folder when no folder picture lies beside the library.
std::vector<std::uint32_t> FolderThumbnail(int side);
// The status icons: connected (a green square with a tick) and failed (a
// red square with a cross), 16 x 16 and every pixel drawn: a status bar
// shows a pane's bitmap whole.
std::vector<std::uint32_t> StatusPicture(bool connected);

}  // namespace mfd::boxlib

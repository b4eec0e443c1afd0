// QXLang text numbers and small rules the browser's files share.
#pragma once

#include <cstddef>
#include <string>

#include "boxclient/backend_data.h"
#include "platform/win32/types.h"

namespace browser_texts {

inline constexpr UINT kReadyText = 120;
inline constexpr UINT kLoadingText = 144;
inline constexpr UINT kThumbnailFailedText = 90;
inline constexpr UINT kOutOfMemoryText = 39;
inline constexpr UINT kErrorCaption = 355;
// Status pane 1: the item counts of the selection.
inline constexpr UINT kBoxItemsText = 342;
inline constexpr UINT kPagesChosenText = 343;
inline constexpr UINT kPagesShownText = 344;
inline constexpr UINT kDocumentPagesText = 345;
inline constexpr UINT kFolderItemsText = 346;
inline constexpr UINT kCheckDeviceText = 356;
// Status pane 1 while a box or folder loads: the level's label first, as
// the settled count shows it, then the rows so far joined to the total by
// `of` ("Items: 5 / 12").
inline std::string LoadingCountText(const std::string& label, int rows, const std::string& of,
                                    int total) {
  return label + " " + std::to_string(rows) + " " + of + " " + std::to_string(total);
}
// The small image of a folder row.
inline constexpr int kFolderSmallImage = 6;

// Codes whose message goes without the advice to check the device.
inline bool WithoutAdvice(DWORD code) {
  return code == 1460 || code == 4351 || code == 12008 || code == 12012;
}

// A box, folder or document name as the views show it: the records carry
// names in the ANSI code page, the views take UTF-8.
template <std::size_t N>
std::string ShownName(const char (&field)[N]) {
  return CSHLIBBackEndData::ShownText(field);
}

// "007 Scan", "042 Scan", "123 Scan": a box by its number and name, as the
// box list and the box's properties show it; a box numbered 0 by its name
// alone.
inline std::string NumberedBoxName(DWORD number, const std::string& name) {
  if (number < 1) return name;
  const char* prefix = number < 10 ? "00" : number < 100 ? "0" : "";
  return prefix + std::to_string(number) + " " + name;
}

}  // namespace browser_texts

// Find from the viewer's Edit menu as a person uses it: the manager's search
// dialog searched, rows picked for fax with Select, and the Destinations
// dialog those picks open.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ui/ui_types.h"

namespace bookview_test {

inline constexpr UINT kFind = 32782;
// Data sources of the search dialog by position.
inline constexpr int kSearchPrivateBook = 0;
inline constexpr int kSearchDeviceBook = 1;

// Posts Find to the viewer `window` and waits for the search dialog.
testing::AssertionResult OpenSearch(HWND window, HWND* dialog);

// Searches `source` for names holding `name` and waits for `rows` rows.
testing::AssertionResult SearchByName(HWND dialog, int source, const std::string& name, std::size_t rows);

// Every row of the search dialog's results selected.
testing::AssertionResult SelectEveryRow(HWND dialog);

// Select clicked and fax chosen in the destination-kind dialog.
testing::AssertionResult SelectForFax(HWND dialog);

// Find, the search above, every row selected and Select for fax: the dialog
// ends with its picks written. The Destinations dialog they open is left
// to the caller.
testing::AssertionResult PickFaxesBySearch(HWND window, int source, const std::string& name, std::size_t rows);

// Waits for the Destinations dialog (3033) that picks open, cancels it and
// waits until the viewer `window` takes input again.
testing::AssertionResult CancelDestinations(HWND window);

// Contact picks of book `book_text` (a KVLang text id) in TempSel.dat.
std::size_t PicksOfBook(UINT book_text);

}  // namespace bookview_test

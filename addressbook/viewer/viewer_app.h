// The viewer's application object: the contact list's sort state, which the
// list's compare function and the window's start-up and exit reach.
//
// A plain object rather than a framework application: the process's
// application object belongs to the program that loaded the library.
#pragma once

namespace mfd::bookview {

// Sort keys.
inline constexpr int kSortByName = 0;
inline constexpr int kSortByFax = 1;
inline constexpr int kSortByEmail = 2;
inline constexpr int kSortByFurigana = 3;

class CAddressViewerApp {
 public:
  bool m_bSortAscending = true;
  int m_nSortField = kSortByName;
  bool m_bListShowsGroups = false;  // only the name key compares
};

// The library's one application object.
CAddressViewerApp& TheViewerApp();

}  // namespace mfd::bookview

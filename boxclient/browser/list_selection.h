// What the selection of list 4005 leaves for the browser's other commands,
// and the property sheets that opening a row or a context-menu command runs.
#pragma once

// Marks of the browser set by the list's selection and by the tree's
// navigation.
struct ListSelectionMarks {
  bool page_selection = false;        // the list's selection is a set of pages
  bool multi_page_selection = false;  // two or more pages, or Select All
  bool document_level = false;        // a document's pages are shown
  bool password_retry = false;        // the next box open may ask again
  bool cancel_expand = false;         // the tree's next expansion is dropped
};

// The browser's property sheets: of a box (title 296), a folder (336), a
// page (113) and a document with its pages (29).
enum class BrowserSheet { kBox, kFolder, kPage, kDocument };

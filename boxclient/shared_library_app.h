// The library's module object: builds the library's state when boxlib.so
// loads and frees the chosen pages when it unloads.
//
// A plain object rather than a framework application: the process's
// application object belongs to the program that loaded the library (only
// boxlaunch has one), and a second CWinApp would take its place.
#pragma once

class CSharedLibraryApp {
 public:
  CSharedLibraryApp();
  ~CSharedLibraryApp();
  CSharedLibraryApp(const CSharedLibraryApp&) = delete;
  CSharedLibraryApp& operator=(const CSharedLibraryApp&) = delete;

  // Frees the list of chosen pages, when there is one. 0.
  int ExitInstance();
};

#include "boxclient/shared_library_app.h"

#include "boxclient/selection.h"

// The selection is built after the back end, so both are ready before any
// export runs and the back end outlives the selection.
CSharedLibraryApp::CSharedLibraryApp() { BuildLibraryState(); }

CSharedLibraryApp::~CSharedLibraryApp() { ExitInstance(); }

int CSharedLibraryApp::ExitInstance() {
  ReleaseSelectedPagesAtUnload();
  return 0;
}

// The run parameters: what the caller of an entry function asked for, kept
// process-wide while the viewer window runs. Texts are the caller's ANSI
// code-page bytes.
#pragma once

#include <cstdint>

#include "platform/win32/window_types.h"

namespace mfd::bookview {

inline constexpr int kPathCapacity = 260;
inline constexpr int kMostDestinations = 400;

extern char g_szPrinterName[kPathCapacity];      // empty: browse mode
extern char g_szDestinationFile[kPathCapacity];  // the destination list file
extern int g_nMaxDestinations;
extern bool g_bNewEntry;      // the caller stated fax and e-mail itself
extern bool g_bFaxAllowed;
extern bool g_bMailAllowed;

inline bool IsPickerMode() { return g_szPrinterName[0] != '\0'; }

// What an entry function was given.
struct ViewerRequest {
  const char* printer_name = nullptr;
  std::int64_t max_destinations = 0;  // as the entry's type gives it
  const char* destination_file = nullptr;
  bool new_entry = false;             // OpenAddressViewerNew
  int fax_allowed = 0;
  int mail_allowed = 0;
};

// Checks and stores a request. False (-1 for the caller) leaves the run
// parameters as they were: a printer name or path that does not fit, or,
// with a printer name, a count outside 0..400. Each call sets the
// permissions afresh, so an older call's never skip the device's query.
bool StoreRunParameters(const ViewerRequest& request);

// The entry functions' whole job: store, run the window modally, answer 1;
// -1 when refused. While another call's window runs, the call stores
// nothing and runs no window: it brings that one forward, which keeps its
// parameters, and answers -1, so that its caller reads no destination file.
int RunAddressViewer(const ViewerRequest& request);

// The running call's main window, once it shows: what a call made
// meanwhile brings forward.
void NoteRunningWindow(HWND window);

}  // namespace mfd::bookview

#include "addressbook/viewer/run_parameters.h"

#include <cstring>
#include <mutex>

#include "addressbook/viewer/address_viewer_dlg.h"

namespace mfd::bookview {

char g_szPrinterName[kPathCapacity] = "";
char g_szDestinationFile[kPathCapacity] = "";
int g_nMaxDestinations = 0;
bool g_bNewEntry = false;
bool g_bFaxAllowed = false;
bool g_bMailAllowed = false;

namespace {

// A text that would be cut names another printer or file: refused.
bool Fits(const char* text) {
  return text == nullptr || std::strlen(text) < static_cast<std::size_t>(kPathCapacity);
}

void CopyPath(char* dest, const char* text) {
  std::strcpy(dest, text != nullptr ? text : "");
}

bool Acceptable(const ViewerRequest& request) {
  if (!Fits(request.printer_name) || !Fits(request.destination_file)) return false;
  bool picker = request.printer_name != nullptr && request.printer_name[0] != '\0';
  return !picker ||
         (request.max_destinations >= 0 && request.max_destinations <= kMostDestinations);
}

std::mutex g_run_lock;       // held while the run parameters are stored
bool g_window_runs = false;  // a call's window runs; under g_run_lock

// What a call may change while its window runs. While one runs, a call
// from another thread stores nothing: its own window only brings the
// running one forward, which so keeps its printer, destination file and
// limit.
class RunClaim {
 public:
  explicit RunClaim(const ViewerRequest& request) {
    std::lock_guard hold(g_run_lock);
    if (g_window_runs) return;
    StoreRunParameters(request);
    g_window_runs = owner_ = true;
  }
  ~RunClaim() {
    if (!owner_) return;
    std::lock_guard hold(g_run_lock);
    g_window_runs = false;
  }
  RunClaim(const RunClaim&) = delete;
  RunClaim& operator=(const RunClaim&) = delete;

 private:
  bool owner_ = false;
};

}  // namespace

bool StoreRunParameters(const ViewerRequest& request) {
  if (!Acceptable(request)) return false;
  CopyPath(g_szPrinterName, request.printer_name);
  g_nMaxDestinations = static_cast<int>(request.max_destinations);
  CopyPath(g_szDestinationFile, request.destination_file);
  g_bNewEntry = request.new_entry;
  g_bFaxAllowed = request.new_entry && request.fax_allowed == 1;
  g_bMailAllowed = request.new_entry && request.mail_allowed == 1;
  return true;
}

int RunAddressViewer(const ViewerRequest& request) {
  if (!Acceptable(request)) return -1;
  const RunClaim claim(request);
  CAddressViewerDlg window;
  window.DoModal();
  return 1;
}

}  // namespace mfd::bookview

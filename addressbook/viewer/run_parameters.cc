#include "addressbook/viewer/run_parameters.h"

#include <cstring>
#include <mutex>

#include "addressbook/viewer/address_viewer_dlg.h"
#include "addressbook/viewer/viewer_resources.h"
#include "platform/ui/wnd.h"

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

// Which call's window runs, and that window once it shows. One call at a
// time owns the run: it alone stores its parameters and runs a window. A
// call made meanwhile stores nothing and runs no window: it brings the
// running one forward and is refused. Both follow from one look taken
// under the lock, so a first window ending at any moment of a second call
// leaves the second either the owner, with its own parameters, or refused;
// never running with the first call's.
struct RunState {
  std::mutex lock;
  bool window_runs = false;
  HWND window = nullptr;  // the owner's main window, once shown
};

RunState& TheRunState() {
  static RunState state;
  return state;
}

class RunClaim {
 public:
  explicit RunClaim(const ViewerRequest& request) {
    RunState& state = TheRunState();
    std::lock_guard hold(state.lock);
    if (state.window_runs) {
      running_window_ = state.window;
      return;
    }
    StoreRunParameters(request);
    state.window_runs = owner_ = true;
  }
  ~RunClaim() {
    if (!owner_) return;
    RunState& state = TheRunState();
    std::lock_guard hold(state.lock);
    state.window_runs = false;
    state.window = nullptr;
  }
  RunClaim(const RunClaim&) = delete;
  RunClaim& operator=(const RunClaim&) = delete;

  bool owner() const { return owner_; }
  // Another call's main window, when it had shown (it may have closed since).
  HWND running_window() const { return running_window_; }

 private:
  bool owner_ = false;
  HWND running_window_ = nullptr;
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

void NoteRunningWindow(HWND window) {
  RunState& state = TheRunState();
  std::lock_guard hold(state.lock);
  if (state.window_runs) state.window = window;
}

int RunAddressViewer(const ViewerRequest& request) {
  if (!Acceptable(request)) return -1;
  const RunClaim claim(request);
  if (!claim.owner()) {
    // A gone window's handle is no window: nothing comes forward.
    if (claim.running_window() != nullptr) ::SetForegroundWindow(claim.running_window());
    return -1;
  }
  // The resource handle is the process's: only the run's owner sets it, so
  // that no other call's end puts back an older one under its window.
  const ViewerResourceScope resources;
  CAddressViewerDlg window;
  window.DoModal();
  return 1;
}

}  // namespace mfd::bookview

#include "addressbook/viewer/run_parameters.h"

#include <cstring>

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

}  // namespace

bool StoreRunParameters(const ViewerRequest& request) {
  if (!Fits(request.printer_name) || !Fits(request.destination_file)) return false;
  bool picker = request.printer_name != nullptr && request.printer_name[0] != '\0';
  if (picker && (request.max_destinations < 0 || request.max_destinations > kMostDestinations)) {
    return false;
  }
  CopyPath(g_szPrinterName, request.printer_name);
  g_nMaxDestinations = static_cast<int>(request.max_destinations);
  CopyPath(g_szDestinationFile, request.destination_file);
  g_bNewEntry = request.new_entry;
  g_bFaxAllowed = request.new_entry && request.fax_allowed == 1;
  g_bMailAllowed = request.new_entry && request.mail_allowed == 1;
  return true;
}

int RunAddressViewer(const ViewerRequest& request) {
  if (!StoreRunParameters(request)) return -1;
  CAddressViewerDlg window;
  window.DoModal();
  return 1;
}

}  // namespace mfd::bookview

// _TabPrinting@28 and _GetInserterPaperSelected@12.

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "mgmtshared/printers/address_rules.h"
#include "platform/win32/boundary.h"
#include "printassist/device_address.h"
#include "printassist/inserter_paper_dialog.h"
#include "printassist/printassist.h"
#include "printassist/printer_lookup.h"
#include "printassist/tab_printing_dialog.h"

namespace {

using namespace mfd::printassist;

// No `address` means that no device was found. `ipx` is set once a host name fails to resolve to
// IPv4, even if no IPX address turns up either, so it must not be read as proof of an address.
struct TabDevice {
  std::optional<std::string> address;
  bool ipx = false;
};

// The printer's device: an IPv4 address, else an IPX one (the discovery
// cache's text counts as IPX too).
TabDevice FindTabDevice(const char* printer_name) {
  TabDevice device;
  if (printer_name == nullptr) return device;
  // The look-up takes a writable name and may shorten it, so it works on a copy. The untouched
  // `printer_name` is still needed below as the key for the discovery cache.
  std::vector<char> name(printer_name, printer_name + std::strlen(printer_name) + 1);
  std::string found;
  switch (GetPrinterAddressByName(name.data(), &found, nullptr)) {
    case kNumericAddress:
      device.address = found;
      return device;
    case kHostName: {
      if (auto ipv4 = mfd::mgmt::ResolveHostName(found, PrintAssistRules())) {
        device.address = *ipv4;
        return device;
      }
      std::string ipx;
      // The cache is asked only when the direct search reports 0 or leaves the text empty.
      if (FindIpxPrinterAddress(found.c_str(), &ipx) == 0 || ipx.empty()) {
        GetDiscoveryCacheAddress(printer_name, &ipx);
      }
      if (!ipx.empty()) device.address = ipx;
      device.ipx = true;
      return device;
    }
    default:
      return device;
  }
}

void PutPageList(char* out, const std::string& list) {
  // The copy adds a terminator to whatever CutPageList returns, so the cut text must leave room
  // for it within PRINTASSIST_PAGE_LIST_SIZE.
  const std::string bounded = CutPageList(list, PRINTASSIST_PAGE_LIST_SIZE);
  std::memcpy(out, bounded.c_str(), bounded.size() + 1);
}

// The device's tab list is loaded first because either dialog route may follow. Types 1 to 3 run
// the primary tab dialog; any other type runs this dialog itself on the caller's pages. Afterwards
// the image shift, manufacturer and paper source are written back on every route, cancelling
// included, and the result is 1, so callers cannot detect a cancel from it.
int TabPrintingRun(int tab_type, char* page_list, int* manufacturer, int* paper_source,
                   char* image_shift, char* input_pages, char* printer_name) {
  const TabDevice device = FindTabDevice(printer_name);
  CTabPrintingDlg dialog;
  dialog.LoadDeviceTabList(device.address ? device.address->c_str() : nullptr,
                           device.ipx ? 1 : 0);
  const int stock = manufacturer != nullptr ? *manufacturer : 0;
  const int paper = paper_source != nullptr ? *paper_source : 0;
  if (tab_type >= 1 && tab_type <= 3) {
    dialog.RunPrimaryTabDialog(tab_type, stock, paper, image_shift);
  } else {
    dialog.SetParameters(input_pages, stock, paper, image_shift);
    if (dialog.DoModal() == IDOK) {
      // OK with an empty list leaves the caller's `page_list` as it was.
      if (page_list != nullptr && !dialog.GetTabPageList().empty()) {
        PutPageList(page_list, dialog.GetTabPageList());
      }
    } else if (page_list != nullptr && input_pages != nullptr) {
      // On cancel the caller gets its own input pages back, cut to the same limit as a chosen
      // list.
      PutPageList(page_list, input_pages);
    }
  }
  dialog.FormatImageShift(image_shift);
  if (manufacturer != nullptr) *manufacturer = dialog.GetTabManufacturer();
  if (paper_source != nullptr) *paper_source = dialog.GetPaperSource();
  return 1;
}

}  // namespace

extern "C" {

int TabPrinting(int tab_type, char* page_list, int* manufacturer, int* paper_source,
                char* image_shift, char* input_pages, char* printer_name) {
  return mfd::Guard("_TabPrinting@28", 1, [&] {
    return TabPrintingRun(tab_type, page_list, manufacturer, paper_source, image_shift,
                          input_pages, printer_name);
  });
}

int GetInserterPaperSelected(int* paper_size, int* insert_inverted, int preselected) {
  return mfd::Guard("_GetInserterPaperSelected@12", 0, [&] {
    CInserterPaperDlg dialog;
    // This must come before DoModal, because OnInitDialog reads the preselected size to mark the
    // list. The outputs are written only on OK, and either pointer may be null.
    dialog.SetPaperSize(preselected);
    if (dialog.DoModal() != IDOK) return 0;
    if (paper_size != nullptr) *paper_size = dialog.GetPaperSize();
    if (insert_inverted != nullptr) *insert_inverted = dialog.GetInsertInverted();
    return 1;
  });
}

}  // extern "C"

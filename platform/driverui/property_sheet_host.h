// The common property-sheet service a driver's sheet function talks to, in
// place of the system's one: the driver is called with
// PROPSHEETUI_REASON_INIT, adds its pages through pfnComPropSheet
// (CPSFUNC_ADD_PROPSHEETPAGEW) and reports results (CPSFUNC_SET_RESULT);
// the host then asks PROPSHEETUI_REASON_GET_INFO_HEADER, shows the pages
// modally in one property sheet (platform/ui) and calls
// PROPSHEETUI_REASON_DESTROY when it closes, whatever happened before.
//
// Differences from the system's service: only the two functions above
// exist (others answer 0); the info header's icons and caption flags are
// not used. What the driver asked is kept for callers and tests.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/driverui/compstui.h"

class CDialogProcPage;

namespace mfd::driverui {

class PropertySheetHost {
 public:
  explicit PropertySheetHost(std::string caption);
  ~PropertySheetHost();
  PropertySheetHost(const PropertySheetHost&) = delete;
  PropertySheetHost& operator=(const PropertySheetHost&) = delete;

  // Accepts at most `count` pages; any further CPSFUNC_ADD_PROPSHEETPAGEW
  // answers 0, as a host out of room does.
  void set_page_limit(int count) { page_limit_ = count; }

  // Runs `sheets` with `param`: IDOK or IDCANCEL as the sheet closed; -1
  // when INIT answered 0 or less or added no page (DESTROY still runs).
  LONG Run(PFNPROPSHEETUI sheets, LPARAM param);

  // The info block's Result after INIT.
  ULONG_PTR init_result() const { return init_result_; }
  int page_count() const { return static_cast<int>(pages_.size()); }
  // Tab texts of the pages added, in order.
  std::vector<std::string> page_titles() const;
  // The template ids of the pages added, in order.
  std::vector<UINT> page_templates() const;
  // CPSFUNC_SET_RESULT calls: {page handle, result}.
  const std::vector<std::pair<LPARAM, LPARAM>>& set_results() const { return set_results_; }
  // The handle ADD_PROPSHEETPAGEW answered for page `index` (0: none).
  LPARAM page_handle(int index) const;

 private:
  static LONG_PTR ComPropSheet(HANDLE sheet, WORD function, LPARAM lparam1, LPARAM lparam2);
  LONG_PTR AddPage(const void* page);

  std::string caption_;
  int page_limit_ = 64;
  ULONG_PTR init_result_ = 0;
  std::vector<std::unique_ptr<CDialogProcPage>> pages_;
  std::vector<std::pair<LPARAM, LPARAM>> set_results_;
};

}  // namespace mfd::driverui

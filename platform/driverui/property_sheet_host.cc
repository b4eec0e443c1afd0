/*
 * Plays the property-sheet service for a driver's sheet function. Run hands the driver an info
 * block holding a callback and this host as its handle; the driver calls back through
 * ComPropSheet, which fills pages_ and set_results_, and Run then shows the collected pages. Pages
 * stay in the host after the run, so the accessors at the end can still report them.
 */
#include "platform/driverui/property_sheet_host.h"

#include "platform/ui/dialog_proc.h"

namespace mfd::driverui {

PropertySheetHost::PropertySheetHost(std::string caption) : caption_(std::move(caption)) {}
// Defined here because unique_ptr needs the complete CDialogProcPage to delete it, and the header
// only declares that class.
PropertySheetHost::~PropertySheetHost() = default;

LONG_PTR PropertySheetHost::ComPropSheet(HANDLE sheet, WORD function, LPARAM lparam1,
                                         LPARAM lparam2) {
  auto* host = static_cast<PropertySheetHost*>(sheet);
  if (host == nullptr) return 0;
  switch (function) {
    case CPSFUNC_ADD_PROPSHEETPAGEW:
      return host->AddPage(reinterpret_cast<const void*>(lparam1));
    case CPSFUNC_SET_RESULT:
      host->set_results_.emplace_back(lparam1, lparam2);
      return 1;
    default:
      return 0;
  }
}

LONG_PTR PropertySheetHost::AddPage(const void* page) {
  if (page == nullptr || page_count() >= page_limit_) return 0;
  pages_.push_back(std::make_unique<CDialogProcPage>(*static_cast<const PROPSHEETPAGEW*>(page)));
  // The handle is the page's heap address, so it stays the same when pages_ grows.
  return reinterpret_cast<LONG_PTR>(pages_.back().get());
}

LONG PropertySheetHost::Run(PFNPROPSHEETUI sheets, LPARAM param) {
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof(info);
  info.Version = 0x0100;
  info.hComPropSheet = this;
  info.pfnComPropSheet = &PropertySheetHost::ComPropSheet;
  info.lParamInit = param;
  info.Reason = PROPSHEETUI_REASON_INIT;
  const LONG init = sheets(&info, param);
  // Read before the later calls, which share this info block and could change Result.
  init_result_ = info.Result;
  LONG result = -1;
  if (init > 0 && !pages_.empty()) {
    info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    sheets(&info, param);
    CPropertySheet sheet(caption_);
    for (const auto& page : pages_) sheet.AddPage(page.get());
    result = static_cast<LONG>(sheet.DoModal());
  }
  info.Reason = PROPSHEETUI_REASON_DESTROY;
  // DESTROY gets 1 for IDOK, and 0 both for a cancelled sheet and for the -1 of one that was not
  // shown.
  sheets(&info, result == IDOK ? 1 : 0);
  return result;
}

std::vector<std::string> PropertySheetHost::page_titles() const {
  std::vector<std::string> titles;
  for (const auto& page : pages_) titles.push_back(page->TabText());
  return titles;
}

std::vector<UINT> PropertySheetHost::page_templates() const {
  std::vector<UINT> ids;
  for (const auto& page : pages_) ids.push_back(page->template_id());
  return ids;
}

LPARAM PropertySheetHost::page_handle(int index) const {
  return index >= 0 && index < page_count()
             ? reinterpret_cast<LPARAM>(pages_[static_cast<std::size_t>(index)].get())
             : 0;
}

}  // namespace mfd::driverui

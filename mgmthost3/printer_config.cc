/*
 * Reads a device's equipment and keeps it as values that later calls draw on. InitPrinter loads
 * the texts, renews the management interface, resolves the address and updates a summary table
 * before it fills values_. ConvertedText turns an index into words only when asked, so it loads
 * the language library again.
 */
#include "mgmthost3/printer_config.h"

#include <optional>
#include <string>

#include "mgmthost3/address_resolution.h"
#include "mgmthost3/language.h"
#include "mgmthost3/server.h"
#include "mgmthost3/config_tables.h"
#include "mgmtshared/summarytable/summary_table.h"
#include "platform/com/bstr.h"

namespace mfd::mgmthost3 {
using discoveryui::LanguageTexts;

CMvxPrinterConfig::CMvxPrinterConfig() : PrinterConfigObject(&Mgmthost3Module()) {}

HRESULT CMvxPrinterConfig::MakeManagementInterface() {
  // When COM cannot be initialised again, the interface object of an earlier call stays in use;
  // without one the call fails.
  if (!com_inits_.Add()) return mgt_ ? S_OK : E_FAIL;
  mgt_.Reset();
  // On a second call the count goes from 1 to 2 and back to 1, so COM stays initialised while the
  // objects are swapped.
  com_inits_.ReleaseTo(1);  // the earlier call's COM use
  return CreateManagementInterface();
}

HRESULT CMvxPrinterConfig::InitPrinter(BSTR bstrPrinterName, LONG instance,
                                       LONG PrinterFamily) {
  const std::optional<LanguageTexts> texts = LanguageTexts::Load();
  if (!texts) return E_FAIL;
  family_ = PrinterFamily;
  if (HRESULT hr = MakeManagementInterface(); FAILED(hr)) return hr;

  std::string address;
  if (HRESULT hr = ResolveAddress(mfd::com::BstrToUtf8(bstrPrinterName),
                                  CachedPortName::kConnection, &address);
      FAILED(hr)) {
    return hr;
  }

  mfd::mgmt::CMvxPrinterSummaryTable table(mfd::mgmt::ReadSequence::kMgmthost3, TestedFamily());
  table.family_code = PrinterFamily;
  table.mgt = mgt_.Get();
  table.SetAddress(address);
  if (FAILED(table.snmppUpdateTable())) return S_FALSE;  // the values stay as they were
  // With tandem unset, instance 1 ends here with E_FAIL, while instance 2 goes on to the next
  // check and gets E_INVALIDARG.
  if (instance == 1 && !table.tandem) return E_FAIL;
  if (instance != 0 && instance != 1) return E_INVALIDARG;
  mfd::mgmt::FillFromSummaryTable(table, instance, PrinterFamily, mfd::mgmt::Mgmthost3ConfigTables(),
                                  mfd::mgmt::Mgmthost3FillRules(), TextSourceOf(*texts),
                                  [] { return false; }, &values_);
  return S_OK;
}

std::string CMvxPrinterConfig::ConvertedText(mfd::mgmt::IndexText text_of, std::int32_t index) {
  const std::optional<LanguageTexts> texts = LanguageTexts::Load();
  if (!texts) return {};
  return text_of(mfd::mgmt::Mgmthost3ConfigTables(), index, TextSourceOf(*texts));
}

}  // namespace mfd::mgmthost3

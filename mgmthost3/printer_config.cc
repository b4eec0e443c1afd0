#include "mgmthost3/printer_config.h"

#include <optional>
#include <string>

#include "mgmthost3/address_resolution.h"
#include "mgmthost3/config_fill.h"
#include "mgmthost3/language.h"
#include "mgmthost3/server.h"
#include "mgmtshared/printerconfig/config_results.h"
#include "mgmtshared/printerconfig/mgmthost3_tables.h"
#include "mgmtshared/summarytable/summary_table.h"
#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/net/user_names.h"
#include "platform/win32/text.h"

namespace mfd::mgmthost3 {
namespace {

using mfd::mgmt::InputConfig;

constexpr std::size_t kMaxUserName = 251;
constexpr std::size_t kMaxComputerName = 16;

// A name longer than the server's buffer counts as the system call failing.
std::optional<std::string> WithinLimit(std::optional<std::string> name, std::size_t limit) {
  if (name && name->size() > limit) return std::nullopt;
  return name;
}

}  // namespace

CMvxPrinterConfig::CMvxPrinterConfig() : Object(&Mgmthost3Module()) {}

CMvxPrinterConfig::~CMvxPrinterConfig() { ReleaseManagementInterface(); }

void CMvxPrinterConfig::ReleaseManagementInterface() {
  mgt_.Reset();
  for (; com_inits_ > 0; --com_inits_) CoUninitialize();
}

HRESULT CMvxPrinterConfig::MakeManagementInterface() {
  if (FAILED(CoInitialize(nullptr))) return mgt_ ? S_OK : E_FAIL;
  ReleaseManagementInterface();  // the earlier call's object and COM use
  com_inits_ = 1;
  return CoCreateInstance(CLSID_mgt, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                          IID_Imgt, mgt_.PutVoid());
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
  if (instance == 1 && !table.tandem) return E_FAIL;
  if (instance != 0 && instance != 1) return E_INVALIDARG;
  FillConfiguration(table, instance, PrinterFamily, TextSourceOf(*texts), &values_);
  return S_OK;
}

HRESULT CMvxPrinterConfig::ExitPrinter() {
  ReleaseManagementInterface();
  return S_OK;
}

HRESULT CMvxPrinterConfig::GetModel(VARIANT* model) {
  return mfd::mgmt::PutLong(model, values_.model);
}
HRESULT CMvxPrinterConfig::GetModelS(VARIANT* model) {
  return mfd::mgmt::PutAnsiText(model, values_.model_text);
}
HRESULT CMvxPrinterConfig::GetPedestal(VARIANT* pedestal) {
  return mfd::mgmt::PutLong(pedestal, values_.pedestal);
}
HRESULT CMvxPrinterConfig::GetPedestalS(VARIANT* pedestal) {
  return mfd::mgmt::PutAnsiText(pedestal, values_.pedestal_text);
}
HRESULT CMvxPrinterConfig::GetFinisherType(VARIANT* finisher) {
  return mfd::mgmt::PutLong(finisher, values_.finisher);
}
HRESULT CMvxPrinterConfig::GetFinisherTypeS(VARIANT* finisher) {
  return mfd::mgmt::PutAnsiText(finisher, values_.finisher_text);
}
HRESULT CMvxPrinterConfig::GetPunchUnit(VARIANT* punch_unit) {
  return mfd::mgmt::PutLong(punch_unit, values_.punch_unit);
}
HRESULT CMvxPrinterConfig::GetPunchUnitS(VARIANT* punch_unit) {
  return mfd::mgmt::PutAnsiText(punch_unit, values_.punch_text);
}

HRESULT CMvxPrinterConfig::InputValue(LONG location, VARIANT* out,
                                      std::int32_t InputConfig::*field) {
  const InputConfig* input = nullptr;
  if (HRESULT hr = mfd::mgmt::FindInput(values_, location, &input); FAILED(hr)) return hr;
  return mfd::mgmt::PutLong(out, input->*field);
}

// The text of the stored, converted code; empty without the language
// library.
HRESULT CMvxPrinterConfig::InputText(LONG location, VARIANT* out, bool paper) {
  const InputConfig* input = nullptr;
  if (HRESULT hr = mfd::mgmt::FindInput(values_, location, &input); FAILED(hr)) return hr;
  std::string text;
  if (const std::optional<LanguageTexts> texts = LanguageTexts::Load()) {
    const mfd::mgmt::ConfigTables& tables = mfd::mgmt::Mgmthost3ConfigTables();
    text = paper ? mfd::mgmt::PaperText(tables, input->paper, TextSourceOf(*texts))
                 : mfd::mgmt::MediaText(tables, input->media, TextSourceOf(*texts));
  }
  return mfd::mgmt::PutAnsiText(out, mfd::win32::ToAnsi(text));
}

HRESULT CMvxPrinterConfig::GetMediaType(LONG location, VARIANT* media) {
  return InputValue(location, media, &InputConfig::media);
}
HRESULT CMvxPrinterConfig::GetMediaTypeS(LONG location, VARIANT* media) {
  return InputText(location, media, false);
}
HRESULT CMvxPrinterConfig::GetPaperSize(LONG location, VARIANT* size) {
  return InputValue(location, size, &InputConfig::paper);
}
HRESULT CMvxPrinterConfig::GetPaperSizeS(LONG location, VARIANT* size) {
  return InputText(location, size, true);
}

HRESULT CMvxPrinterConfig::GetUserNameS(VARIANT* name) {
  return mfd::mgmt::PutName(name, WithinLimit(mfd::net::UserName(), kMaxUserName));
}
HRESULT CMvxPrinterConfig::GetComputerNameS(VARIANT* name) {
  return mfd::mgmt::PutName(name, WithinLimit(mfd::net::ComputerName(), kMaxComputerName));
}
HRESULT CMvxPrinterConfig::IsExternalLCF(VARIANT* bIsExtLCFPresent) {
  return mfd::mgmt::PutFlag(bIsExtLCFPresent, values_.external_lcf);
}
HRESULT CMvxPrinterConfig::IsInserterPresent(VARIANT* iInserterPresent) {
  return mfd::mgmt::PutShort(iInserterPresent, values_.inserter);
}

}  // namespace mfd::mgmthost3

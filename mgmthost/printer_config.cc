// MvxPrinterConfigZELMARCH's methods.

#include "mgmthost/printer_config.h"

#include <optional>
#include <string>

#include "mgmthost/dialogs/language_texts.h"
#include "mgmthost/discovery_runs.h"
#include "mgmthost/server.h"
#include "mgmtshared/printerconfig/config_results.h"
#include "mgmtshared/printerconfig/conversions.h"
#include "mgmtshared/printerconfig/device_config.h"
#include "mgmtshared/printerconfig/resolve_address.h"
#include "mgmtshared/summarytable/summary_table.h"
#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/net/user_names.h"
#include "platform/ui/message_box.h"
#include "platform/win32/sync.h"
#include "platform/win32/text.h"

namespace mfd::mgmthost {
namespace {

using mgmt::InputConfig;

// The caller's event names are cut where the server's buffer ended.
constexpr std::size_t kMaxEventName = 255;
constexpr std::size_t kMaxUserName = 251;
constexpr std::size_t kMaxComputerName = 16;

std::string Text(BSTR text) { return mfd::com::BstrToUtf8(text); }

// The language texts for one call; "Could not Load Language Library"
// (task-modal) when the library is missing.
std::optional<LanguageTexts> LoadTexts() {
  auto texts = LanguageTexts::Load();
  if (!texts) ShowLanguageLibraryMissing(nullptr, MB_TASKMODAL);
  return texts;
}

// A name longer than the server's buffer counts as the system call failing.
std::optional<std::string> WithinLimit(std::optional<std::string> name, std::size_t limit) {
  if (name && name->size() > limit) return std::nullopt;
  return name;
}

}  // namespace

CMvxPrinterConfigZELMARCH::CMvxPrinterConfigZELMARCH() : Object(&MgmthostModule()) {}

CMvxPrinterConfigZELMARCH::~CMvxPrinterConfigZELMARCH() {
  mgt_.Reset();
  UninitializeCom();
}

void CMvxPrinterConfigZELMARCH::UninitializeCom() {
  for (; com_inits_ > 0; --com_inits_) CoUninitialize();
}

HRESULT CMvxPrinterConfigZELMARCH::InitPrinter(BSTR bstrPrinterName, LONG instance,
                                               LONG PrinterFamily, BSTR bstrEventName,
                                               BSTR bstrPortName, BSTR bstrServerName,
                                               LONG dwAttribute) {
  std::string event_name = Text(bstrEventName);
  if (event_name.size() > kMaxEventName) event_name.resize(kMaxEventName);
  mfd::win32::ScopedHandle event(OpenEvent(EVENT_ALL_ACCESS, TRUE, event_name.c_str()));
  if (!event) return S_FALSE;
  // The printer name is not needed: port and server name say where it is.
  (void)bstrPrinterName;
  return ReadConfiguration(instance, PrinterFamily, event.get(), bstrPortName, bstrServerName,
                           dwAttribute);
}

HRESULT CMvxPrinterConfigZELMARCH::ReadConfiguration(LONG instance, LONG family, HANDLE event,
                                                     BSTR port, BSTR server, LONG attributes) {
  mgmt::CMvxPrinterSummaryTable table(mgmt::ReadSequence::kMgmthost, 1);
  const std::optional<LanguageTexts> texts = LoadTexts();
  if (!texts) return S_FALSE;
  const mgmt::TextSource text_of = [&](UINT id) { return (*texts)(id); };
  const mgmt::CancelCheck cancelled = [event] { return mgmt::TakeCancel(event); };
  if (cancelled()) return E_FAIL;
  family_ = family;

  if (SUCCEEDED(CoInitialize(nullptr))) {
    ++com_inits_;
    mfd::com::ComPtr<Imgt> mgt;
    const HRESULT hr =
        CoCreateInstance(CLSID_mgt, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                         IID_Imgt, mgt.PutVoid());
    if (FAILED(hr)) return hr;
    mgt_ = std::move(mgt);
  }
  if (cancelled() || cancelled()) return E_FAIL;

  std::optional<std::string> address;
  const mgmt::AddressRequest request{.port = Text(port),
                                     .server = Text(server),
                                     .family = family,
                                     .attributes = static_cast<DWORD>(attributes),
                                     .cancel = event};
  const HRESULT resolved =
      mgmt::ResolvePrinterAddress(request, text_of, &RunLocalDiscovery, &address);
  if (cancelled()) return E_FAIL;
  if (FAILED(resolved)) return resolved;

  table.family_code = family;
  table.mgt = mgt_.Get();
  table.SetAddress(address.value_or(""));
  if (cancelled()) return E_FAIL;
  if (FAILED(table.snmppUpdateTable())) {
    values_.snmp_success = 0;
    return S_OK;
  }
  if (cancelled()) return E_FAIL;
  values_.snmp_success = 1;
  if (instance == 1 && !table.tandem) return E_FAIL;
  if (instance != 0 && instance != 1) return E_INVALIDARG;
  if (!mgmt::FillFromSummaryTable(table, instance, family, mgmt::MgmthostConfigTables(), text_of,
                                  cancelled, &values_)) {
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CMvxPrinterConfigZELMARCH::ExitPrinter() {
  mgt_.Reset();
  UninitializeCom();
  return S_OK;
}

HRESULT CMvxPrinterConfigZELMARCH::GetModel(VARIANT* model) {
  return mgmt::PutLong(model, values_.model);
}
HRESULT CMvxPrinterConfigZELMARCH::GetModelS(VARIANT* model) {
  return mgmt::PutAnsiText(model, values_.model_text);
}
HRESULT CMvxPrinterConfigZELMARCH::GetPedestal(VARIANT* pedestal) {
  return mgmt::PutLong(pedestal, values_.pedestal);
}
HRESULT CMvxPrinterConfigZELMARCH::GetPedestalS(VARIANT* pedestal) {
  return mgmt::PutAnsiText(pedestal, values_.pedestal_text);
}
HRESULT CMvxPrinterConfigZELMARCH::GetFinisherType(VARIANT* finisher) {
  return mgmt::PutLong(finisher, values_.finisher);
}
HRESULT CMvxPrinterConfigZELMARCH::GetFinisherTypeS(VARIANT* finisher) {
  return mgmt::PutAnsiText(finisher, values_.finisher_text);
}
HRESULT CMvxPrinterConfigZELMARCH::GetPunchUnit(VARIANT* punch_unit) {
  return mgmt::PutLong(punch_unit, values_.punch_unit);
}
HRESULT CMvxPrinterConfigZELMARCH::GetPunchUnitS(VARIANT* punch_unit) {
  return mgmt::PutAnsiText(punch_unit, values_.punch_text);
}

HRESULT CMvxPrinterConfigZELMARCH::InputValue(LONG location, VARIANT* out,
                                              std::int32_t InputConfig::*field) {
  const InputConfig* input = nullptr;
  if (HRESULT hr = mgmt::FindInput(values_, location, &input); FAILED(hr)) return hr;
  return mgmt::PutLong(out, input->*field);
}

template <typename TextOf>
HRESULT CMvxPrinterConfigZELMARCH::InputText(LONG location, VARIANT* out,
                                             std::int32_t InputConfig::*field, TextOf text_of) {
  const InputConfig* input = nullptr;
  if (HRESULT hr = mgmt::FindInput(values_, location, &input); FAILED(hr)) return hr;
  std::string text;
  if (const std::optional<LanguageTexts> texts = LoadTexts()) {
    text = text_of(mgmt::MgmthostConfigTables(), input->*field,
                   [&](UINT id) { return (*texts)(id); });
  }
  return mgmt::PutAnsiText(out, mfd::win32::ToAnsi(text));
}

HRESULT CMvxPrinterConfigZELMARCH::GetMediaType(LONG location, VARIANT* media) {
  return InputValue(location, media, &InputConfig::media);
}
HRESULT CMvxPrinterConfigZELMARCH::GetMediaTypeS(LONG location, VARIANT* media) {
  return InputText(location, media, &InputConfig::media, &mgmt::MediaText);
}
HRESULT CMvxPrinterConfigZELMARCH::GetPaperSize(LONG location, VARIANT* size) {
  return InputValue(location, size, &InputConfig::paper);
}
HRESULT CMvxPrinterConfigZELMARCH::GetPaperSizeS(LONG location, VARIANT* size) {
  return InputText(location, size, &InputConfig::paper, &mgmt::PaperText);
}
HRESULT CMvxPrinterConfigZELMARCH::GetInputMediaKind(LONG location, VARIANT* kind) {
  return InputValue(location, kind, &InputConfig::kind);
}

HRESULT CMvxPrinterConfigZELMARCH::GetUserNameS(VARIANT* name) {
  return mgmt::PutName(name, WithinLimit(mfd::net::UserName(), kMaxUserName));
}
HRESULT CMvxPrinterConfigZELMARCH::GetComputerNameS(VARIANT* name) {
  return mgmt::PutName(name, WithinLimit(mfd::net::ComputerName(), kMaxComputerName));
}
HRESULT CMvxPrinterConfigZELMARCH::IsExternalLCF(VARIANT* bIsExtLCFPresent) {
  return mgmt::PutFlag(bIsExtLCFPresent, values_.external_lcf);
}
HRESULT CMvxPrinterConfigZELMARCH::IsInserterPresent(VARIANT* iInserterPresent) {
  return mgmt::PutShort(iInserterPresent, values_.inserter);
}
HRESULT CMvxPrinterConfigZELMARCH::GetMemorySize(VARIANT* memSize) {
  return mgmt::PutLong(memSize, values_.memory_size);
}
HRESULT CMvxPrinterConfigZELMARCH::IsSNMPSuccess(VARIANT* bSNMP) {
  return mgmt::PutFlag(bSNMP, values_.snmp_success);
}
HRESULT CMvxPrinterConfigZELMARCH::GetADUState(VARIANT* aduState) {
  return mgmt::PutLong(aduState, values_.adu_state);
}

}  // namespace mfd::mgmthost

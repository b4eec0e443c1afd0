// MvxPrinterConfigZELMARCH's methods.

#include "mgmthost/printer_config.h"

#include <optional>
#include <string>

#include "mgmtshared/discoveryui/language_texts.h"
#include "mgmthost/discovery_runs.h"
#include "mgmthost/server.h"
#include "mgmtshared/printerconfig/config_results.h"
#include "mgmtshared/printerconfig/conversions.h"
#include "mgmthost/config_tables.h"
#include "mgmthost/resolve_address.h"
#include "mgmtshared/summarytable/summary_table.h"
#include "platform/com/bstr.h"
#include "platform/ui/message_box.h"
#include "platform/win32/sync.h"

namespace mfd::mgmthost {
using discoveryui::LanguageTexts;
using discoveryui::ShowLanguageLibraryMissing;
namespace {

using mgmt::InputConfig;

// The caller's event names are cut where the server's buffer ended.
constexpr std::size_t kMaxEventName = 255;

std::string Text(BSTR text) { return mfd::com::BstrToUtf8(text); }

// The language texts for one call; "Could not Load Language Library"
// (task-modal) when the library is missing.
std::optional<LanguageTexts> LoadTexts() {
  auto texts = LanguageTexts::Load();
  if (!texts) ShowLanguageLibraryMissing(nullptr, MB_TASKMODAL);
  return texts;
}

}  // namespace

CMvxPrinterConfigZELMARCH::CMvxPrinterConfigZELMARCH()
    : PrinterConfigObject(&MgmthostModule()) {}

HRESULT CMvxPrinterConfigZELMARCH::InitPrinter(BSTR bstrPrinterName, LONG instance,
                                               LONG PrinterFamily, BSTR bstrEventName,
                                               BSTR bstrPortName, BSTR bstrServerName,
                                               LONG dwAttribute) {
  // The event belongs to the caller and is only opened here, so it must exist before the call. A
  // name of 300 bytes is looked up by its first 255.
  std::string event_name = Text(bstrEventName);
  if (event_name.size() > kMaxEventName) event_name.resize(kMaxEventName);
  mfd::win32::ScopedHandle event(OpenEvent(EVENT_ALL_ACCESS, TRUE, event_name.c_str()));
  // Without the event there is no way to cancel, so the call ends before the device is looked for
  // and the stored values keep what they had.
  if (!event) return S_FALSE;
  // The printer name is not needed: port and server name say where it is.
  (void)bstrPrinterName;
  return ReadConfiguration(instance, PrinterFamily, event.get(), bstrPortName, bstrServerName,
                           dwAttribute);
}

// Runs in a fixed order: language texts, management interface, address, table read, conversion
// into `values_`. The event is polled between the steps because several of them can wait long, on
// the device or on the user. `event` is borrowed from InitPrinter, which closes it after this
// returns.
HRESULT CMvxPrinterConfigZELMARCH::ReadConfiguration(LONG instance, LONG family, HANDLE event,
                                                     BSTR port, BSTR server, LONG attributes) {
  mgmt::CMvxPrinterSummaryTable table(mgmt::ReadSequence::kMgmthost, 1);
  const std::optional<LanguageTexts> texts = LoadTexts();
  if (!texts) return S_FALSE;
  const mgmt::TextSource text_of = [&](UINT id) { return (*texts)(id); };
  // A cancel once seen stays seen: the device's reads ask it while they
  // wait, and the steps after them then end the call.
  bool cancel_seen = false;
  // TakeCancel resets the event, so a second look would find it unsignalled. Without the flag, a
  // cancel taken inside snmppUpdateTable would be lost to the check that follows it.
  const mgmt::CancelCheck cancelled = [event, &cancel_seen] {
    cancel_seen = cancel_seen || mgmt::TakeCancel(event);
    return cancel_seen;
  };
  if (cancelled()) return E_FAIL;
  family_ = family;

  if (com_inits_.Add()) {
    if (HRESULT hr = CreateManagementInterface(); FAILED(hr)) return hr;
  }
  if (cancelled() || cancelled()) return E_FAIL;

  std::optional<std::string> address;
  const mgmt::AddressRequest request{.port = Text(port),
                                     .server = Text(server),
                                     .family = family,
                                     .attributes = static_cast<DWORD>(attributes),
                                     .cancel = event};
  // This call polls the raw event, not `cancelled`. A cancel it takes leaves the event reset and
  // the flag unset, and reaches the caller only through the E_FAIL returned in `resolved`.
  const HRESULT resolved =
      mgmt::ResolvePrinterAddress(request, text_of, &RunLocalDiscovery, &address);
  if (cancelled()) return E_FAIL;
  if (FAILED(resolved)) return resolved;

  table.family_code = family;
  table.mgt = mgt_.Get();
  table.SetAddress(address.value_or(""));
  table.stop = cancelled;
  if (cancelled()) return E_FAIL;
  const HRESULT read = table.snmppUpdateTable();
  if (cancelled()) return E_FAIL;
  // A device that cannot be read is no failure of the call: the client gets S_OK and learns of it
  // from IsSNMPSuccess. The instance is not checked on this path, so even instance 5 gets S_OK
  // here.
  if (FAILED(read)) {
    values_.snmp_success = 0;
    return S_OK;
  }
  values_.snmp_success = 1;
  // Instance 1 is the second device and needs a tandem pair. After a good read without one, 1
  // gives E_FAIL, while 2 passes this line and gets E_INVALIDARG from the next.
  if (instance == 1 && !table.tandem) return E_FAIL;
  if (instance != 0 && instance != 1) return E_INVALIDARG;
  if (!mgmt::FillFromSummaryTable(table, instance, family, mgmt::MgmthostConfigTables(),
                                  mgmt::MgmthostFillRules(), text_of, cancelled, &values_)) {
    return E_FAIL;
  }
  return S_OK;
}

// The object keeps indexes, not texts, so the language library is loaded anew for each call. When
// it is missing the result is an empty text, after the box.
std::string CMvxPrinterConfigZELMARCH::ConvertedText(mgmt::IndexText text_of,
                                                     std::int32_t index) {
  const std::optional<LanguageTexts> texts = LoadTexts();
  if (!texts) return {};
  return text_of(mgmt::MgmthostConfigTables(), index, [&](UINT id) { return (*texts)(id); });
}

HRESULT CMvxPrinterConfigZELMARCH::GetInputMediaKind(LONG location, VARIANT* kind) {
  return InputValue(location, kind, &InputConfig::kind);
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

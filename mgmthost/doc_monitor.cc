/*
 * Finds printer addresses and hands document submissions on together with them. SubmitDocument
 * sends a plain printer name through GetPrinterAddress and a name with a backslash through
 * ShareAddress, then passes the result to docmon::HandOffSubmission. GetPrinterAddress asks the
 * printers table first; an unlisted printer falls back to the last lookup in the registry, while a
 * listed one without an address leads to the local discovery dialog. family_ selects the registry
 * root and the caller codes throughout, and the dialogs are reached through runners_.
 */
#include "mgmthost/doc_monitor.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>

#include "common/docmonsettings/docmon_settings.h"
#include "mgmtshared/discoveryui/language_texts.h"
#include "mgmthost/discovery_runs.h"
#include "mgmtshared/docmon/first_address_query.h"
#include "mgmtshared/docmon/printer_lookup.h"
#include "mgmtshared/docmon/submission.h"
#include "mgmthost/resolve_address.h"
#include "mgmtshared/printers/discovery_cache.h"
#include "mgmtshared/printers/printers_table.h"
#include "platform/com/activation.h"
#include "platform/com/scoped_init.h"
#include "platform/registry/registry.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/cross_process.h"
#include "platform/ui/message_box.h"
#include "platform/ui/template_kit.h"
#include "platform/ui/wnd.h"
#include "platform/win32/sync.h"

namespace mfd::mgmthost {
using discoveryui::LanguageTexts;
namespace {

constexpr UINT kTextCaption = 55;
constexpr UINT kTextNoAddress = 36;
constexpr UINT kTextNetworkTitle = 102;
constexpr int kDiscoverControllers = 4;   // the local dialog's kind for DoNetworkDiscovery
constexpr int kSearchMakersDevices = 17;  // the network dialog's search mode
// The caller that reads the local dialog's answer itself leaves
// LocalDiscovery alone.
constexpr int kAddressCaller = 3;

// Template 15009 of this server: the caption and the centred text control
// take language texts.
constexpr int kWaitText = 213;

const ControlResource kWaitControls[] = {
    {.id = -1, .class_name = "Button", .x = 6, .y = 0, .cx = 186, .cy = 31,
     .style = WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
    {.id = kWaitText, .class_name = "Static", .text = "Locating printer address. Please wait.",
     .x = 17, .y = 15, .cx = 169, .cy = 8, .style = WS_CHILD | WS_VISIBLE | SS_CENTER},
};

const DialogResource kWaitDialog = mfd::ui::template_kit::Template(
    15009, "VantglideDocMon", 199, 38,
    WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, kWaitControls);

const docmon::WaitTemplate kWait{&kWaitDialog, kWaitText, true};

// A cached value of a share of at most this length is a dotted address,
// which did not resolve and so does not count.
constexpr std::size_t kMaxDottedAddress = 15;
// The servers read the share cache into 255 bytes, LastLookUp into 500.
constexpr std::size_t kMaxShareCacheText = 254;
constexpr std::size_t kMaxLookUpText = 499;

std::string BstrText(BSTR text) { return mfd::com::BstrToUtf8(text); }

// The local discovery dialog's caller code when an address is asked for.
int AddressCallerCode(int family) {
  switch (family) {
    case 1:
      return 3;
    case 2:
      return 11;
    default:
      return 18;
  }
}

// The new string is allocated before the old value is cleared, so a failure leaves the caller's
// variant as it was. VariantClear reads the old type, so the variant must be initialised;
// afterwards it owns the string.
HRESULT PutAddress(VARIANT* out, const std::string& address) {
  if (out == nullptr) return E_POINTER;
  BSTR text = mfd::com::AllocBstr(address);
  if (text == nullptr) return E_OUTOFMEMORY;
  VariantClear(out);
  out->vt = VT_BSTR;
  out->bstrVal = text;
  return S_OK;
}

// Empties the management-interface slot however the call ends.
class SlotRelease {
 public:
  // Keeps a reference, not a copy, so the slot must outlive this object.
  explicit SlotRelease(mfd::com::ComPtr<Imgt>& slot) : slot_(slot) {}
  ~SlotRelease() { slot_.Reset(); }
  SlotRelease(const SlotRelease&) = delete;
  SlotRelease& operator=(const SlotRelease&) = delete;

 private:
  mfd::com::ComPtr<Imgt>& slot_;
};

// The text after the last "\".
std::string ShareOf(const std::string& name) { return name.substr(name.rfind('\\') + 1); }

}  // namespace

DiscoveryRunners DiscoveryRunners::Dialogs() { return {&RunLocalDiscovery, &RunNetworkDiscovery}; }

HRESULT DocMonitor::SubmitDocument(BSTR printer_name, BSTR submission_id) {
  // SysStringLen gives 0 for a null BSTR as well, so null and empty are both refused here.
  if (SysStringLen(printer_name) == 0 || SysStringLen(submission_id) == 0) return E_INVALIDARG;
  std::string printer = BstrText(printer_name);
  const std::string identifier = BstrText(submission_id);
  if (!docmon::SubmissionKeyName(identifier)) return E_INVALIDARG;

  // OpenEvent does not create the event: unless it already exists, the call ends before COM is
  // started or a dialog can appear.
  mfd::win32::ScopedHandle event(OpenEvent(EVENT_ALL_ACCESS, TRUE, docmon::kMonitorEventName));
  if (!event) return E_FAIL;
  // Declared before release and so destroyed after it: the interface in mgt_ is let go while this
  // COM initialisation still holds.
  const mfd::com::ScopedInit com;
  if (FAILED(com.result())) return S_FALSE;
  const SlotRelease release(mgt_);
  const HRESULT created = CoCreateInstance(
      CLSID_mgt, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_Imgt, mgt_.PutVoid());
  if (FAILED(created)) return created;

  std::string address;
  if (printer.find('\\') == std::string::npos) {
    mfd::com::Variant found;
    // FAILED lets S_FALSE through; when no BSTR comes back, the submission goes on with an empty
    // address.
    if (FAILED(GetPrinterAddress(printer_name, &found))) return E_FAIL;
    if (found.vt == VT_BSTR) address = BstrText(found.bstrVal);
  } else {
    const HRESULT share = ShareAddress(printer, &address);
    if (share != S_OK) return share;
    // Shortened only after ShareAddress has run, because the cache is looked up under the full
    // name.
    printer = ShareOf(printer);
  }
  return docmon::HandOffSubmission(event.get(), printer, identifier, address, family_);
}

HRESULT DocMonitor::ShareAddress(const std::string& name, std::string* address) const {
  // The server lies between the two leading characters and the next "\".
  const std::string_view rest =
      std::string_view(name).substr(std::min<std::size_t>(2, name.size()));
  // For "\\srv1\laser", rest is "srv1\laser" and server is "srv1". Without another backslash the
  // whole rest is the server. The min above keeps substr from throwing on names shorter than two
  // characters.
  const std::string server(rest.substr(0, rest.find('\\')));
  if (!server.empty()) {
    if (std::optional<std::string> resolved = docmon::ResolveServerAddress(server)) {
      *address = *resolved;
      return S_OK;
    }
  }
  // Families 2 and 3 name a controller by its IPX address as well.
  if (family_ != 1 && server.find(':') != std::string::npos) {
    *address = server;
    return S_OK;
  }
  const std::optional<std::string> cached =
      mgmt::CachedAddress(docmon::FamilyRootKey(family_), name);
  if (!cached || cached->size() > kMaxShareCacheText) return S_FALSE;
  // Four groups of three digits and three dots make 15 characters. A value that short leaves
  // *address untouched yet still returns S_OK, so the caller's string must start out empty.
  if (cached->size() > kMaxDottedAddress) *address = *cached;
  return S_OK;
}

HRESULT DocMonitor::GetPrinterAddress(BSTR printer_name, VARIANT* address) {
  const std::optional<LanguageTexts> texts = LanguageTexts::Load();
  if (!texts) return S_FALSE;
  const std::string printer = BstrText(printer_name);
  const mfd::mgmt::TextSource text_of = [&](UINT id) { return (*texts)(id); };

  // Held in an optional because the wait window is needed only on a first discovery and has to
  // close before this function returns.
  std::optional<docmon::CMvxFirstAddressQuery> wait;
  if (docmon::IsFirstDiscover(printer, family_)) {
    wait.emplace(kWait, text_of);
    if (!wait->Show()) return S_FALSE;
  }
  const std::string root = docmon::FamilyRootKey(family_);
  const mfd::registry::Key marker =
      mfd::registry::Key::Create(HKEY_CURRENT_USER, root + "\\Printer Information");
  if (!marker) return E_FAIL;
  // Reset before the search starts, so that an address from an earlier call does not stand here
  // meanwhile.
  marker.SetString("Address", "-1");

  mfd::mgmt::CMvxPrintersTable table(printer.c_str(), true, true, family_);
  // Takes the wait window down once the table is built, before the message box or discovery dialog
  // can open.
  wait.reset();
  // The entry is reached through table, so it is used only while table exists. The shell name
  // takes precedence over the plain name.
  mfd::mgmt::PrinterEntry* entry = table.GetPrinterByShellName(printer);
  if (entry == nullptr) entry = table.GetPrinterByName(printer);
  if (entry == nullptr) return LastLookUpAddress(address);
  if (entry->szAddress[0] != '\0') {
    if (const HRESULT put = PutAddress(address, entry->szAddress); FAILED(put)) return put;
    table.SetRegistryInformation();
    return S_OK;
  }

  const std::string caption = text_of(kTextCaption);
  if (MessageBox(nullptr, text_of(kTextNoAddress), caption.c_str(), MB_OKCANCEL | MB_TOPMOST) !=
      IDOK) {
    return E_FAIL;
  }
  const std::string title = text_of(kTextNetworkTitle);
  // If a window with this title is already open, it is brought forward instead of starting another
  // dialog. An empty title skips the search, since FindWindow would match any untitled window.
  if (HWND open = title.empty() ? nullptr : FindWindow(nullptr, title.c_str())) {
    SetForegroundWindow(open);
    return E_FAIL;
  }
  const std::optional<std::string> chosen =
      runners_.local(AddressCallerCode(family_), mgmt::kDiscoverKoraltModels);
  if (!chosen) return E_FAIL;
  // The caller's variant is filled first; if that fails, neither the entry nor the registry takes
  // the chosen address.
  if (const HRESULT put = PutAddress(address, *chosen); FAILED(put)) return put;
  std::strncpy(entry->szAddress, chosen->c_str(), sizeof entry->szAddress - 1);
  table.SetRegistryInformation();
  return S_OK;
}

// Works in two steps: the value "64" holds a suffix, which names the value to read. If it holds
// "3", the address comes from "Address3"; "-1" means there is none.
HRESULT DocMonitor::LastLookUpAddress(VARIANT* address) const {
  const mfd::registry::Key look_up = mfd::registry::Key::Open(
      HKEY_CURRENT_USER, std::string(docmon::FamilyRootKey(family_)) + "\\Discovery\\LastLookUp");
  if (!look_up) return E_FAIL;
  const std::optional<std::string> last = look_up.GetString("64");
  if (!last || last->size() > kMaxLookUpText || *last == "-1") return E_FAIL;
  const std::optional<std::string> found = look_up.GetString("Address" + *last);
  if (!found || found->size() > kMaxLookUpText) return E_FAIL;
  return PutAddress(address, *found);
}

HRESULT DocMonitor::DoNetworkDiscovery(INT caller) {
  int caller_code = caller;
  // Outside family 1, callers 1 and 2 become 9 and 10; other codes pass unchanged.
  if (family_ != 1 && (caller == 1 || caller == 2)) caller_code = caller + 8;
  // Tests the caller as passed in, not the translated code.
  const bool marks = caller != kAddressCaller;
  if (marks) MarkLocalDiscovery(1);
  // Blocks until the dialog closes, so LocalDiscovery stays 1 for as long as it is open. The
  // answer is dropped, and S_OK is returned even after a cancel.
  runners_.local(caller_code, kDiscoverControllers);
  if (marks) MarkLocalDiscovery(0);
  return S_OK;
}

void DocMonitor::MarkLocalDiscovery(DWORD open) const {
  // Opens the key without creating it; where it does not exist, no mark is written and the
  // discovery still runs.
  const mfd::registry::Key discovery = mfd::registry::Key::Open(
      HKEY_CURRENT_USER, std::string(docmon::FamilyRootKey(family_)) + "\\Discovery",
      KEY_ALL_ACCESS);
  if (discovery) discovery.SetDword("LocalDiscovery", open);
}

HRESULT DocMonitor::DoNetworkDiscoveryDialog(INT* cancel) {
  // *cancel is set to 1 on IDCANCEL and otherwise left alone, so the caller must zero it
  // beforehand. A null pointer is accepted, and the cancel then goes unreported.
  if (runners_.network(family_, kSearchMakersDevices) == IDCANCEL && cancel != nullptr) {
    *cancel = 1;
  }
  return S_OK;
}

}  // namespace mfd::mgmthost

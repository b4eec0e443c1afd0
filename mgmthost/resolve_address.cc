/*
 * Finds a printer's device address in two stages: the port rules first, then, if they know none, a
 * choice the user makes in the discovery dialog. Only an address from the dialog is written to the
 * cache here. The cancel event is polled between the stages, and each poll that finds it signalled
 * also resets it, so the caller must end the call on that answer.
 */
#include "mgmthost/resolve_address.h"

#include "common/docmonsettings/docmon_settings.h"
#include "mgmtshared/printers/address_rules.h"
#include "mgmtshared/printers/discovery_cache.h"
#include "platform/registry/registry.h"
#include "platform/ui/message_box.h"
#include "platform/win32/sync.h"

namespace mfd::mgmt {
namespace {

constexpr UINT kTextCaption = 55;
constexpr UINT kTextNoAddress = 36;

// Caches `address` under the port name in the family's PrinterDiscovery
// key; a key that can be neither opened nor created leaves it unwritten.
HRESULT CacheAddress(const AddressRequest& request, const std::string& address) {
  const std::string path =
      PrinterDiscoveryKeyPath(mfd::docmon::FamilyRootKey(request.family));
  mfd::registry::Key key = mfd::registry::Key::Create(HKEY_CURRENT_USER, path, KEY_WRITE);
  if (!key) return S_OK;
  // Only the stored copy is cut: of an 80-byte address the first 65 bytes are cached, while the
  // caller still receives all 80.
  const std::string cached = address.substr(0, kMaxCachedAddress);
  return key.SetString(request.port, cached) == ERROR_SUCCESS ? S_OK : E_FAIL;
}

}  // namespace

bool TakeCancel(HANDLE event) {
  // The zero timeout makes this a poll that never blocks. A null event, or a wait that fails,
  // counts as not cancelled.
  if (event == nullptr || WaitForSingleObject(event, 0) != WAIT_OBJECT_0) return false;
  ResetEvent(event);
  return true;
}

HRESULT ResolvePrinterAddress(const AddressRequest& request, const TextSource& texts,
                              const LocalDiscovery& discover,
                              std::optional<std::string>* address) {
  if (TakeCancel(request.cancel) || TakeCancel(request.cancel) || TakeCancel(request.cancel)) {
    return E_FAIL;
  }
  std::string found;
  bool cancelled = false;
  const int rule = GetMfpAddress(request.port, request.server, &found, request.family,
                                 request.attributes, request.cancel, ServerAddressRules(),
                                 &cancelled);
  if (rule == kAddressFound) {
    *address = found;
    return S_OK;
  }
  // Just these two results lead to the question; any other rule result fails without asking.
  if (rule != kNoAddress && rule != kDeviceNotFound) return E_FAIL;
  // A search the caller cancelled ends the call instead of asking.
  if (cancelled) return E_FAIL;
  const std::string caption = texts(kTextCaption);
  if (MessageBox(nullptr, texts(kTextNoAddress), caption.c_str(),
                 MB_YESNO | MB_TOPMOST) != IDYES) {
    return E_FAIL;
  }
  if (TakeCancel(request.cancel)) return E_FAIL;
  // Family 3 goes to the dialog as caller code 0; other families pass their own number, so 2 stays
  // 2.
  const int caller_code = request.family == 3 ? 0 : request.family;
  std::optional<std::string> chosen = discover(caller_code, kDiscoverKoraltModels);
  if (!chosen) return E_FAIL;
  *address = *chosen;
  if (TakeCancel(request.cancel)) return E_FAIL;
  return CacheAddress(request, *chosen);
}

}  // namespace mfd::mgmt

/*
 * Resolves a printer name to a device address in two passes over the printers table. A first,
 * lighter table only decides whether a wait window is worth showing; a second one, built while
 * that window is up, supplies the entry. If the entry has no address, the user is asked and the
 * discovery callback may fill it in. The result is then handed to the caller and the table writes
 * its registry information.
 */
#include "mgmthost3/address_resolution.h"

#include <iterator>
#include <memory>

#include "mgmthost3/language.h"
#include "mgmtshared/docmon/first_address_query.h"
#include "mgmtshared/printers/printers_table.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/message_box.h"
#include "platform/ui/template_kit.h"

namespace mfd::mgmthost3 {
using discoveryui::LanguageTexts;
namespace {

using mfd::mgmt::CMvxPrintersTable;
using mfd::mgmt::PrinterEntry;
using mfd::mgmt::TablePolicy;

constexpr UINT kTextQuestion = 36;
constexpr UINT kTextCaption = 55;
constexpr int kWaitText = 608;

const ControlResource kWaitControls[] = {
    {.id = -1, .class_name = "Button", .x = 6, .y = 0, .cx = 155, .cy = 31,
     .style = WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
    {.id = kWaitText, .class_name = "Static", .text = "Locating printer address. Please wait.",
     .x = 17, .y = 15, .cx = 134, .cy = 8, .style = WS_CHILD | WS_VISIBLE | SS_LEFT},
};

const DialogResource kWaitDialog = mfd::ui::template_kit::Template(
    15009, "VantglideDocMon", 167, 37,
    WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, kWaitControls);

// Template 15009 of this server: only the text control takes a language
// text.
const mfd::docmon::WaitTemplate kWait{&kWaitDialog, kWaitText, false};

// The shell name wins; the plain name is tried only when no entry matches it.
PrinterEntry* FindEntry(CMvxPrintersTable& table, const std::string& printer) {
  PrinterEntry* entry = table.GetPrinterByShellName(printer);
  return entry != nullptr ? entry : table.GetPrinterByName(printer);
}

// The printer is known but its port has no cached address yet: building
// the full table will take a while.
bool IsFirstLook(const std::string& printer, CachedPortName naming) {
  CMvxPrintersTable table(printer.c_str(), false, false, 0, TablePolicy::Mgmthost3());
  PrinterEntry* entry = FindEntry(table, printer);
  // An unknown printer gets no wait window; ResolveAddress then fails on its own lookup in the
  // full table.
  if (entry == nullptr) return false;
  const std::string port = naming == CachedPortName::kPrintable
                               ? table.GetPrintablePortName(*entry)
                               : std::string(entry->szUnmappedport);
  return !table.IsInPrinterDiscovery(port);
}

}  // namespace

// `naming` affects only whether the wait window appears, not which entry or address is found.
// Every failure returns before `*address` is assigned and before the registry step.
HRESULT ResolveAddress(const std::string& printer, CachedPortName naming,
                       const Discovery& discover, std::string* address) {
  const std::optional<LanguageTexts> texts = LanguageTexts::Load();
  if (!texts) return E_FAIL;

  std::unique_ptr<mfd::docmon::CMvxFirstAddressQuery> wait;
  if (IsFirstLook(printer, naming)) {
    wait = std::make_unique<mfd::docmon::CMvxFirstAddressQuery>(kWait, TextSourceOf(*texts));
    // The window is a courtesy: if it cannot be shown, it is dropped and the lookup goes on.
    if (!wait->Show()) wait.reset();
  }
  CMvxPrintersTable table(printer.c_str(), true, true, 0, TablePolicy::Mgmthost3());
  // Taken down before the question below, so the two are never on screen together.
  if (wait) {
    wait->DestroyWindow();
    wait.reset();
  }

  PrinterEntry* entry = FindEntry(table, printer);
  if (entry == nullptr) return E_FAIL;
  if (entry->szAddress[0] == '\0') {
    const int answer = MessageBox(nullptr, (*texts)(kTextQuestion),
                                  (*texts)(kTextCaption).c_str(), MB_YESNO | MB_TOPMOST);
    if (answer != IDYES) return E_FAIL;
    const std::optional<std::string> chosen = discover();
    if (!chosen) return E_FAIL;
    // The choice goes into the table's own entry, so that it is there when SetRegistryInformation
    // runs and `*address` is read from the same place as a found address.
    mfd::mgmt::CopyEntryText(entry->szAddress, *chosen);
  }
  *address = entry->szAddress;
  table.SetRegistryInformation();
  return S_OK;
}

HRESULT ResolveAddress(const std::string& printer, CachedPortName naming,
                       std::string* address) {
  return ResolveAddress(printer, naming, &RunDocMonDiscovery, address);
}

}  // namespace mfd::mgmthost3

/*
 * Carries out the work behind OK in the local discovery dialog. WriteForCaller turns a caller code
 * into one action, and the helpers take the selected row from the list control, then store it in
 * the registry or compare it with the default printer. For that comparison the device, by its SNMP
 * answers, and the driver, by its name, are each given a number on the same scale. The result
 * travels back as one bool that decides whether the dialog may end.
 */
#include "mgmthost/dialogs/device_lists.h"

#include <initializer_list>
#include <optional>

#include "common/devicemib/device_oids.h"
#include "common/docmonsettings/docmon_settings.h"
#include "mgmthost/dialogs/caller_codes.h"
#include "mgmthost/dialogs/dialog_ids.h"
#include "mgmtshared/discoveryui/device_query.h"
#include "mgmtshared/discoveryui/device_rows.h"
#include "mgmtshared/printers/printers_table.h"
#include "platform/registry/registry.h"
#include "platform/spooler/default_printer.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_info.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/message_box.h"
#include "platform/win32/ascii.h"
#include "platform/win32/trace.h"

namespace mfd::mgmthost {
using discoveryui::LanguageTexts;
using discoveryui::ShowTextBox;
namespace {

using discoveryui::DeviceRow;
using discoveryui::MakerLine;
using discoveryui::OidAtOrBelow;
using registry::Key;
using win32::EqualsNoCase;

constexpr char kPortOid[] = "1.3.6.1.4.1.99473.2.3.50.1.6.1.2.1.1.7.1.1";
// Entries 0 to 3 pair by index with the array in LastSelectedValue; entry 4, the port, is asked
// from the device over SNMP. A name must fit in 23 characters plus the terminating zero, and "Last
// Selected Location" already takes 22.
constexpr char kLastSelected[][24] = {"Last Selected IP", "Last Selected Name",
                                      "Last Selected Location", "Last Selected Model",
                                      "Last Selected Port"};
constexpr UINT kTextNotSaved = 103;
constexpr UINT kTextSelectOne = 834;
constexpr UINT kTextOtherDriver = 833;
constexpr UINT kTextNoDefaultPrinter = 859;
constexpr UINT kTextNewPrinterFilter = 881;

// A box with an empty caption.
int Ask(HWND owner, const LanguageTexts& texts, UINT text, UINT type) {
  return MessageBox(owner, texts(text).c_str(), "", type);
}

// The row of the one selected row, nullopt unless exactly one is.
std::optional<DeviceRow> SelectedRow(const CListCtrl& list) {
  if (list.GetSelectedCount() != 1) return std::nullopt;
  const int row = list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return std::nullopt;
  return discoveryui::ReadDeviceRow(list, row);
}

// Name, then value, of the selected row in the order of kLastSelected.
const std::string* LastSelectedValue(const DeviceRow& row, int index) {
  // The pointers lead into `row`, so the row must outlive the result, and the index must stay
  // within 0 to 3.
  const std::string* values[] = {&row.address, &row.name, &row.location, &row.model};
  return values[index];
}

// The whole list under `path` (deleted first), then the selected device:
// IP and name, and for the viewer also location, model and port.
bool WriteDeviceList(HWND owner, const std::string& path, bool viewer, const CListCtrl& list) {
  if (Key::Open(HKEY_CURRENT_USER, path, KEY_WRITE)) {
    // A key with subkeys is not deleted: nothing is written then.
    if (RegDeleteKey(HKEY_CURRENT_USER, path.c_str()) != ERROR_SUCCESS) {
      ShowTextBox(owner, kTextNotSaved, kTextErrorCaption, MB_ICONSTOP);
      return false;
    }
  }
  // Rows are numbered from 0 and no count is stored: the first gives Address0, Name0, Location0
  // and Model0. As the key is created inside the loop, an empty list creates none; the opening
  // after the loop then finds no key and the function still returns true.
  for (int n = 0; n < list.GetItemCount(); ++n) {
    Key key = Key::Create(HKEY_CURRENT_USER, path);
    if (!key) {
      ShowTextBox(owner, kTextNotSaved, kTextErrorCaption, MB_ICONSTOP);
      continue;
    }
    const DeviceRow row = discoveryui::ReadDeviceRow(list, n);
    const std::string suffix = std::to_string(n);
    key.SetString("Address" + suffix, row.address);
    key.SetString("Name" + suffix, row.name);
    key.SetString("Location" + suffix, row.location);
    key.SetString("Model" + suffix, row.model);
  }
  Key key = Key::Open(HKEY_CURRENT_USER, path, KEY_WRITE);
  const std::optional<DeviceRow> selected = SelectedRow(list);
  if (!key || !selected) return true;
  // The count takes the front of kLastSelected: 2 stops after IP and name, 4 adds location and
  // model.
  const int written = viewer ? 4 : 2;
  for (int i = 0; i < written; ++i) key.SetString(kLastSelected[i], *LastSelectedValue(*selected, i));
  if (viewer) {
    if (std::optional<std::string> port = discoveryui::DeviceQuery(selected->address).Get(kPortOid)) {
      key.SetString(kLastSelected[4], *port);
    }
  }
  return true;
}

// Unlike WriteDeviceList, this does not delete the key first, so its other values stay. The key is
// created even when no single row is selected. A value that cannot be stored brings up a box, and
// the loop goes on with the next.
void WriteInstallerSelection(HWND owner, const CListCtrl& list, const LanguageTexts& texts) {
  Key key = Key::Create(HKEY_CURRENT_USER, InstallerKeyPath());
  const std::optional<DeviceRow> selected = SelectedRow(list);
  if (!key || !selected) return;
  for (int i = 0; i < 4; ++i) {
    if (key.SetString(kLastSelected[i], *LastSelectedValue(*selected, i)) != ERROR_SUCCESS) {
      Ask(owner, texts, kTextNotSaved, MB_OK);
    }
  }
  // A device that does not answer leaves an older port as it was.
  if (std::optional<std::string> port = discoveryui::DeviceQuery(selected->address).Get(kPortOid)) {
    key.SetString(kLastSelected[4], *port);
  }
}

// The printer installed just before: the one named like the new printer
// (text 881); only when there is none, the last printer of the Printers
// folder, which may well be another one.
bool WriteNewPrinterAddress(const CListCtrl& list, const LanguageTexts& texts) {
  Key cache = Key::Create(HKEY_CURRENT_USER,
                          std::string(docmon::FamilyRootKey(3)) + "\\QV-DocMon\\PrinterDiscovery");
  if (!cache) return false;
  const std::string filter = texts(kTextNewPrinterFilter);
  mgmt::CMvxPrintersTable table(filter.c_str(), true, true, 3);
  // The shell name is tried before the printer name, and both need a non-empty filter. `entry` is
  // a pointer obtained from `table`, so it is used while the table is in scope.
  mgmt::PrinterEntry* entry = filter.empty() ? nullptr : table.GetPrinterByShellName(filter);
  if (entry == nullptr && !filter.empty()) entry = table.GetPrinterByName(filter);
  if (entry == nullptr && !table.m_strPrinterNameFDPnp.empty()) {
    entry = table.GetPrinterByShellName(table.m_strPrinterNameFDPnp);
  }
  if (entry == nullptr) return false;
  // The port name becomes the name of the registry value, with the device address as its data. In
  // the registry an empty value name means the key's default value, so a printer without a port
  // ends here.
  const char* port = entry->printerInfo.pPortName;
  if (port == nullptr || *port == '\0') {
    mfd::Trace("CDiscoveryLocal::OnOK: printer %s has no port", entry->szPrinterShellName);
    return false;
  }
  const std::string address = list.GetSelectedCount() > 0
                                  ? list.GetItemText(list.GetNextItem(-1, LVNI_SELECTED), 1)
                                  : std::string();
  return cache.SetString(port, address) == ERROR_SUCCESS;
}

bool CheckDefaultPrinter(HWND owner, const CListCtrl& list, const LanguageTexts& texts) {
  const std::optional<DeviceRow> selected = SelectedRow(list);
  if (!selected) {
    Ask(owner, texts, kTextSelectOne, MB_OK);
    return false;
  }
  const int device_kind = DeviceKindOf(selected->address, texts);
  std::string printer;
  if (!GetDefaultPrinterName(&printer)) {
    return Ask(owner, texts, kTextNoDefaultPrinter, MB_YESNO) == IDYES;
  }
  const int driver_kind = ClassifyDriverName(GetPrinterDriverName(printer), texts);
  // Equal numbers pass without a question, -1 on both sides included. A driver of kind 8 also
  // passes for devices of kind 1, 5, 6 and 7; with a device of kind 3 the user is asked, and Yes
  // lets the dialog end.
  if (driver_kind == device_kind) return true;
  if (driver_kind == 8 && (device_kind == 1 || device_kind == 5 || device_kind == 6 ||
                           device_kind == 7)) {
    return true;
  }
  return Ask(owner, texts, kTextOtherDriver, MB_YESNO) == IDYES;
}

}  // namespace

std::string InstallerKeyPath() {
  return std::string(docmon::FamilyRootKey(docmon::ProbeLanguageDll() ? 3 : 2)) + "\\Installer";
}

void DeleteInstallerSelection() {
  Key key = Key::Open(HKEY_CURRENT_USER, InstallerKeyPath(), KEY_WRITE);
  if (!key) return;
  for (const char* name : kLastSelected) key.DeleteValue(name);
}

bool WriteForCaller(HWND owner, int caller_code, const CListCtrl& list,
                    const LanguageTexts& texts) {
  // The dereference of CallerListKey relies on a key being there for each caller code that maps to
  // kDeviceList, so a new code of that sort needs both.
  switch (CallerOkWrite(caller_code)) {
    case OkWrite::kDeviceList:
      return WriteDeviceList(owner, *CallerListKey(caller_code), caller_code == kCallerViewer,
                             list);
    case OkWrite::kInstaller:
      WriteInstallerSelection(owner, list, texts);
      return true;
    case OkWrite::kNewPrinter:
      return WriteNewPrinterAddress(list, texts);
    case OkWrite::kDefaultPrinterCheck:
      return CheckDefaultPrinter(owner, list, texts);
    case OkWrite::kNothing:
      return true;
  }
  return true;
}

int DeviceKindOf(const std::string& address, const LanguageTexts& texts) {
  const discoveryui::DeviceQuery query(address);
  const std::optional<std::string> oid = query.Get(devicemib::kSysObjectId);
  if (!oid) return kKindUnknown;
  if (EqualsNoCase(*oid, MakerLine(14) + ".1") || EqualsNoCase(*oid, MakerLine(14) + ".2")) return 1;
  if (EqualsNoCase(*oid, discoveryui::kLinuxControllerOid)) return 2;
  if (EqualsNoCase(*oid, discoveryui::kPcControllerOid)) {
    // Kinds 3 and 4 share one sysObjectID, so a second query has to tell them apart; without an
    // answer to it the kind stays unknown.
    const std::optional<std::string> model = query.Get(devicemib::kControllerModel);
    if (!model) return kKindUnknown;
    return EqualsNoCase(*model, texts(458)) || EqualsNoCase(*model, texts(459)) ? 3 : 4;
  }
  for (int arc : {15, 16, 17}) {
    if (OidAtOrBelow(*oid, MakerLine(arc))) return arc - 10;
  }
  return kKindUnknown;
}

int ClassifyDriverName(const std::string& driver, const LanguageTexts& texts) {
  // Searched from the top with an exact, case-sensitive comparison, so the first group holding a
  // matching text decides. Kind 7 is spread over two rows.
  static const struct {
    std::initializer_list<UINT> texts;
    int kind;
  } kGroups[] = {
      {{821, 822, 823, 921, 922, 923}, 1},
      {{431, 432}, 2},
      {{381, 380, 382, 64, 63, 65, 430, 824, 825, 826}, 3},
      {{57, 56, 58}, 4},
      {{835, 836, 924, 925}, 5},
      {{878, 879, 926, 927}, 6},
      {{928, 929}, 7},
      {{832, 837, 881, 930}, 8},
      {{964, 965, 966}, 7},
  };
  // Without this test an empty driver name would match a language text that is itself empty.
  if (driver.empty()) return kKindUnknown;
  for (const auto& group : kGroups) {
    for (UINT id : group.texts) {
      if (texts(id) == driver) return group.kind;
    }
  }
  return kKindUnknown;
}

std::string GetPrinterDriverName(const std::string& printer) {
  const spooler::PrinterHandle handle(printer.c_str());
  const std::optional<spooler::PrinterInfo2A> info = spooler::ReadPrinterInfo2A(handle.get());
  // The name is copied into a std::string before `info` goes out of scope. Falling back to the
  // printer name lets ClassifyDriverName still match a printer that carries its driver's name.
  const std::string driver =
      info && (*info)->pDriverName != nullptr ? (*info)->pDriverName : std::string();
  return driver.empty() ? printer : driver;
}

bool GetDefaultPrinterName(std::string* name) {
  char buffer[500];
  // GetDefaultPrinter counts in characters; sizeof fits because a char is one byte. A name of more
  // than 499 characters makes the call fail, and `*name` is then left unchanged.
  DWORD size = sizeof buffer;
  if (!GetDefaultPrinter(buffer, &size)) return false;
  *name = buffer;
  return true;
}

}  // namespace mfd::mgmthost

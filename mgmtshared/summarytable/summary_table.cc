// The table's state, its single SNMP reads and its queries. The read
// sequences are in read_sequence.cc.

#include "mgmtshared/summarytable/summary_table.h"

#include <algorithm>
#include <cstdlib>

#include "common/ansitext/ansi_text.h"
#include "common/docmonsettings/docmon_settings.h"
#include "platform/snmp/single_request.h"
#include "platform/win32/module.h"
#include "platform/win32/trace.h"

namespace mfd::mgmt {

using mfd::snmpelem::MIBMappingEntry;

namespace {

constexpr int kDebugCriticalSections = 26;
constexpr int kNoConnectTimeout = 105;

// Loaded together, in this order, into one table.
const char* const kMapFiles[] = {"HRMap.txt", "PrintMap.txt", "VolqMap.txt", "VolqJMap.txt",
                                 "VolqNMap.txt"};

}  // namespace

// Sets the values a read starts from, which are also what remains when a device does not answer.
// finisher_code, duplex_unit, inserter and each input's media_kind are not touched here.
void DeviceBlock::Reset() {
  status_text.clear();
  controller_name.clear();
  device_descr.clear();
  large_capacity_feeder = 0;
  memory_size = 128000;
  model.clear();
  pedestal_setup = 2;
  hole_punch_type = 2;
  fax_enabled = 2;
  location.clear();
  for (InputValues& input : inputs) {
    input.paper_size = 2;
    input.media_type = 2;
    input.percent_full = 0;
  }
  alerts.clear();
}

// Map files that cannot be read do not fail the construction: the map stays null and a later
// update answers E_FAIL. The session's own result lands in snmp_status_, which Request checks
// before it sends.
CMvxPrinterSummaryTable::CMvxPrinterSummaryTable(ReadSequence sequence, int settings_family,
                                                 const std::string& map_folder)
    : sequence_(sequence), settings_family_(settings_family), snmp_(snmp_status_) {
  address_ = mfd::com::Variant("");
  // Only switches traces of the table's work.
  debug_traces_ = mfd::docmon::GetDocMonSetting(kDebugCriticalSections, settings_family_) != 0;
  LoadMappingFiles(map_folder.empty() ? mfd::win32::ProgramFolder() : map_folder);
}

CMvxPrinterSummaryTable::~CMvxPrinterSummaryTable() = default;

// Drops the old map first, so after a failure there is no map rather than one from another folder.
// The new one is put in place only once its files are loaded.
bool CMvxPrinterSummaryTable::LoadMappingFiles(const std::string& folder) {
  map_.reset();
  if (folder.empty()) return false;
  std::vector<std::string> paths;
  for (const char* name : kMapFiles) paths.push_back(folder + "/" + name);
  auto map = std::make_unique<mfd::snmpelem::MIBMappingTable>();
  if (!map->LoadFiles(paths)) {
    mfd::Trace("CMvxPrinterSummaryTable::LoadMappingFiles: the map files in %s cannot be read",
               folder.c_str());
    return false;
  }
  map_ = std::move(map);
  return true;
}

// Passes the address to the management object, if there is one, and builds the SNMP target anew,
// so nothing of the previous target is carried over.
void CMvxPrinterSummaryTable::SetAddress(const std::string& address) {
  if (mgt != nullptr) mgt->select(MI_SELECT_DEVICE, 0);
  address_ = mfd::com::Variant(address);
  if (mgt != nullptr) mgt->setElement(999, 0, &address_);
  CTarget target;
  if (address.size() >= 16 && address.size() <= 21) {
    target.set_address(IpxAddress(address.c_str()));
  } else if (address.size() <= 15) {
    target.set_address(IpAddress(address.c_str()));
  }
  // Clamped at 0 because a negative setting would turn into a huge unsigned time-out.
  target.set_timeout(static_cast<unsigned long>(
      std::max(mfd::docmon::GetDocMonSetting(kNoConnectTimeout, settings_family_), 0)));
  target_ = target;
}

// Null for a missing map as for a missing element, so callers have one case to check.
const MIBMappingEntry* CMvxPrinterSummaryTable::FindElement(int element_id) const {
  return map_ != nullptr ? map_->FindElement(element_id) : nullptr;
}

// -1 leaves a part out: device 2 with row 1 appends ".2.1", device 2 with row -1 only ".2".
std::string CMvxPrinterSummaryTable::OidOf(const MIBMappingEntry& record, int device, int row) {
  std::string oid = record.GetOidText();
  if (device != -1) oid += "." + std::to_string(device);
  if (row != -1) oid += "." + std::to_string(row);
  return oid;
}

// The single way out to the device. Nothing is sent when the session failed, the target or the
// object id is invalid, or `stop` says so; callers see the same nullopt as for a missing answer.
// `stop` is also handed to the request, and may be empty.
std::optional<Vb> CMvxPrinterSummaryTable::Request(const std::string& oid_text, bool next) {
  const Oid requested(oid_text.c_str());
  if (snmp_status_ != SNMP_CLASS_SUCCESS || !target_.valid() || !requested.valid() ||
      (stop && stop())) {
    return std::nullopt;
  }
  mfd::snmp::SingleAnswer answer = mfd::snmp::RequestOne(
      snmp_, target_, requested,
      next ? mfd::snmp::RequestKind::kGetNext : mfd::snmp::RequestKind::kGet, stop);
  // Only traced; the caller gets answer.value either way.
  if (answer.outside && debug_traces_) {
    mfd::Trace("CMvxPrinterSummaryTable::SnmpGetNext: %s answered %s", oid_text.c_str(),
               answer.outside->get_printable_oid());
  }
  return std::move(answer.value);
}

std::optional<std::string> CMvxPrinterSummaryTable::GetText(const std::string& oid, bool next) {
  std::optional<Vb> answer = Request(oid, next);
  if (!answer) return std::nullopt;
  std::string text;
  OctetStr octets;
  // Octet strings are cut at their first zero octet; values of another type come as their
  // printable form.
  if (answer->get_value(octets) == SNMP_CLASS_SUCCESS) {
    text = octets.to_string();
    text = text.substr(0, text.find('\0'));
  } else {
    text = answer->get_printable_value();
  }
  // Never a double-byte character cut in two.
  return std::string(ansitext::CutText(ansitext::ProcessCodePage(), text, kMaxText));
}

std::optional<std::int32_t> CMvxPrinterSummaryTable::GetInt(const std::string& oid, bool next) {
  std::optional<Vb> answer = Request(oid, next);
  int value = 0;
  // A value that is not a number counts as no answer.
  if (!answer || answer->get_value(value) != SNMP_CLASS_SUCCESS) return std::nullopt;
  return value;
}

// Writes *value only on success. The read steps rely on this to keep their defaults when they
// ignore the result.
HRESULT CMvxPrinterSummaryTable::SnmpGetString(const MIBMappingEntry* record, int device,
                                               int row, std::string* value) {
  if (record == nullptr) return E_FAIL;
  std::optional<std::string> text = GetText(OidOf(*record, device, row));
  if (!text) return E_FAIL;
  *value = std::move(*text);
  return S_OK;
}

HRESULT CMvxPrinterSummaryTable::SnmpGetInt(const MIBMappingEntry* record, int device, int row,
                                            std::int32_t* value) {
  if (record == nullptr) return E_FAIL;
  std::optional<std::int32_t> number = GetInt(OidOf(*record, device, row));
  if (!number) return E_FAIL;
  *value = *number;
  return S_OK;
}

// Like SnmpGetString, but asks for the object that follows the built id.
HRESULT CMvxPrinterSummaryTable::SnmpGetNextString(const MIBMappingEntry* record, int device,
                                                   int row, std::string* value) {
  if (record == nullptr) return E_FAIL;
  std::optional<std::string> text = GetText(OidOf(*record, device, row), true);
  if (!text) return E_FAIL;
  *value = std::move(*text);
  return S_OK;
}

HRESULT CMvxPrinterSummaryTable::SnmpGetNextInt(const MIBMappingEntry* record, int device,
                                                int row, std::int32_t* value) {
  if (record == nullptr) return E_FAIL;
  std::optional<std::int32_t> number = GetInt(OidOf(*record, device, row), true);
  if (!number) return E_FAIL;
  *value = *number;
  return S_OK;
}

// The same location can have a different slot in each sequence: 3 is slot 1 for kMgmthost and 0
// otherwise. Slots must therefore be found through this method both when filling and when
// querying.
int CMvxPrinterSummaryTable::SlotOf(int location) const {
  if (sequence_ == ReadSequence::kMgmthost) {
    switch (location) {
      case 3: return 1;
      case 4: return 2;
      // Two locations share a slot here, so if a device reports both 5 and 8, the later row
      // replaces the earlier one.
      case 5: case 8: return 3;
      case 6: case 9: return 4;
      case 13: return 5;
      case 15: return 6;
      default: return -1;
    }
  }
  switch (location) {
    case 3: return 0;
    case 4: return 1;
    case 5: return 2;
    case 8: return 3;
    case 9: return 4;
    case 13: return 5;
    case 15: return 6;
    default: return -1;
  }
}

// Answers 0 when found and 1 for an unknown location or device, leaving the outputs untouched
// then. The device counts from 0, unlike n in the read steps. Null outputs are skipped.
int CMvxPrinterSummaryTable::GetInputByLocation(int location, std::int32_t* paper_size,
                                                std::int32_t* media_type,
                                                std::int32_t* media_kind,
                                                std::int32_t* percent_full, int device) const {
  const int slot = SlotOf(location);
  if (slot < 0 || device < 0 || device > 1) return 1;
  const InputValues& input = devices[device].inputs[slot];
  if (paper_size != nullptr) *paper_size = input.paper_size;
  if (media_type != nullptr) *media_type = input.media_type;
  if (media_kind != nullptr) *media_kind = input.media_kind;
  if (percent_full != nullptr) *percent_full = input.percent_full;
  return 0;
}

std::string CMvxPrinterSummaryTable::GetDeviceDescr(int device) const {
  return device >= 0 && device <= 1 ? devices[device].device_descr : std::string();
}

// Reads the hexadecimal number in parentheses at the start: "(1A) ..." gives 26. A text of three
// characters or fewer, no leading "(", no ")" or no hexadecimal digits gives 0.
std::int32_t CMvxPrinterSummaryTable::ParseAlertNumber(const std::string& description) {
  if (description.size() <= 3 || description.front() != '(') return 0;
  const std::size_t close = description.find(')', 1);
  if (close == std::string::npos) return 0;
  const std::string digits = description.substr(1, close - 1);
  return static_cast<std::int32_t>(std::strtoul(digits.c_str(), nullptr, 16));
}

// Returns the first match, so of alerts with equal codes only the first is found. The pointer goes
// into the vector and holds only until the list grows or is cleared. `device` counts from 0 and is
// not checked.
AlertRecord* CMvxPrinterSummaryTable::FindAlert(int device, std::int32_t alert_code) {
  for (AlertRecord& alert : devices[device].alerts) {
    if (alert.alert_code == alert_code) return &alert;
  }
  return nullptr;
}

}  // namespace mfd::mgmt

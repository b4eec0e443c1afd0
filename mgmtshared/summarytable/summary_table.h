// CMvxPrinterSummaryTable: what the printer-configuration classes of the
// management servers learn about a device, or a tandem pair of devices, in
// one pass over SNMP: names, model, description, options (pedestal, punch
// unit, duplex unit, inserter, large-capacity feeder, finisher, fax),
// memory, status, paper inputs and alerts. Each element's OID comes from the
// map files beside the server (MIBMappingTable); the device is asked
// directly, one request per value, and its address is also given to the
// management-interface object.
//
// Two read sequences share the table and its reads: mgmthost's
// (ReadSequence::kMgmthost: settings of family 1, inputs 5 and 8 and 6 and 9
// sharing a slot, finisher from the output names) and mgmthost3's
// (kMgmthost3: settings of the family its language test chose, one slot per
// input location, finisher from the finisher model).
//
// Differences from the servers it replaces, mending their faults:
// - A GET-NEXT answer counts only when its OID lies inside the requested
//   subtree (whole arcs) and after the requested OID; a text match anywhere
//   in the answer's OID is not enough.
// - The loops over alert rows, alert-code rows and mgmthost3's input rows
//   stop after kMaxRows rows (traced), so a device that answers every row
//   cannot hold the server.
//
// One thread uses a table (the server's, during one InitPrinter call).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/elements/mgtctl_idl.h"
#include "common/mapfile/mib_mapping_table.h"
#include "platform/com/variant.h"
#include "platform/snmp/snmp.h"

namespace mfd::mgmt {

enum class ReadSequence { kMgmthost, kMgmthost3 };

// Values of one input slot.
struct InputValues {
  std::int32_t paper_size = 2;
  std::int32_t media_type = 2;
  std::int32_t media_kind = 3;
  std::int32_t percent_full = 1;
};

struct AlertRecord {
  std::int32_t alert_code = 0;          // its two top bits give the severity
  std::int32_t printer_alert_code = 1;  // the prtAlertCode of its description
};

// One device of the table (index 0, or 1 for the tandem partner).
struct DeviceBlock {
  static constexpr std::size_t kInputSlots = 7;

  std::string status_text;
  std::string controller_name;
  std::int32_t inserter = 0;
  std::string device_descr;
  std::int32_t large_capacity_feeder = 0;
  std::int32_t memory_size = 0;
  std::string model;
  std::int32_t pedestal_setup = 0;
  std::int32_t hole_punch_type = 0;
  std::int32_t duplex_unit = 0;
  std::int32_t fax_enabled = 0;
  std::string location;
  std::int32_t finisher_code = 0;
  std::array<InputValues, kInputSlots> inputs{};
  std::vector<AlertRecord> alerts;

  // The values read before every pass; the inserter, duplex and finisher
  // codes and the media kinds keep theirs.
  void Reset();
};

class CMvxPrinterSummaryTable {
 public:
  // Rows read at most by the row loops that end only when a read fails.
  static constexpr int kMaxRows = 256;
  static constexpr std::size_t kMaxText = 259;

  // Loads the map files from `map_folder` (the server's own folder when
  // empty). Without them the table has no map and every read fails.
  // `settings_family` is the family whose settings 26 and 105 apply.
  CMvxPrinterSummaryTable(ReadSequence sequence, int settings_family,
                          const std::string& map_folder = {});
  CMvxPrinterSummaryTable(const CMvxPrinterSummaryTable&) = delete;
  CMvxPrinterSummaryTable& operator=(const CMvxPrinterSummaryTable&) = delete;
  ~CMvxPrinterSummaryTable();

  bool LoadMappingFiles(const std::string& folder);
  bool HasMap() const { return map_ != nullptr; }
  // The map's record of an element, or null.
  const mfd::snmpelem::MIBMappingEntry* FindElement(int element_id) const;

  // Selects device 0 of the management-interface object and gives it the
  // address (element 999), then points the SNMP target at it: IPX for 16 to
  // 21 characters, IP for at most 15, none when longer; time-out setting
  // 105 of the settings family.
  void SetAddress(const std::string& address);

  // The read sequence; S_OK, or the first failure (the table is then not
  // valid).
  HRESULT snmppUpdateTable();

  // The values of the slot of `location` of device `device`; nonzero (and
  // the outputs untouched) when the location has no slot.
  int GetInputByLocation(int location, std::int32_t* paper_size, std::int32_t* media_type,
                         std::int32_t* media_kind, std::int32_t* percent_full,
                         int device) const;
  std::string GetDeviceDescr(int device) const;

  // The single reads; device and row -1 leave their arc out. E_FAIL when the
  // record is missing or the request fails.
  HRESULT SnmpGetString(const mfd::snmpelem::MIBMappingEntry* record, int device, int row,
                        std::string* value);
  HRESULT SnmpGetInt(const mfd::snmpelem::MIBMappingEntry* record, int device, int row,
                     std::int32_t* value);
  HRESULT SnmpGetNextString(const mfd::snmpelem::MIBMappingEntry* record, int device, int row,
                            std::string* value);
  HRESULT SnmpGetNextInt(const mfd::snmpelem::MIBMappingEntry* record, int device, int row,
                         std::int32_t* value);

  // "(4A1) ..." gives 0x4A1; anything else 0.
  static std::int32_t ParseAlertNumber(const std::string& description);

  // Set by the caller. `stop`, when set, is asked before each request and
  // while it waits (at least every 50 ms); once it holds, requests fail at
  // once, so a caller's cancel need not wait out a silent device.
  std::int32_t family_code = 0;
  Imgt* mgt = nullptr;
  std::function<bool()> stop;

  // Read by the caller.
  bool tandem = false;
  bool valid = false;
  std::array<std::uint8_t, 2> detected_error{};
  std::string mac_address;
  std::array<DeviceBlock, 2> devices;

 private:
  std::optional<Vb> Request(const std::string& oid, bool next);
  static std::string OidOf(const mfd::snmpelem::MIBMappingEntry& record, int device, int row);
  std::optional<std::string> GetText(const std::string& oid, bool next = false);
  std::optional<std::int32_t> GetInt(const std::string& oid, bool next = false);
  const mfd::snmpelem::MIBMappingEntry* Find(int element_id) const { return FindElement(element_id); }
  int SlotOf(int location) const;
  AlertRecord* FindAlert(int device, std::int32_t alert_code);

  // The sequence's steps; `keep_valid` is set when a failure leaves the
  // valid flag as it was.
  HRESULT ReadDevices(bool* keep_valid);
  // Steps both sequences share.
  HRESULT snmppGetTandemState();
  HRESULT snmppGetMacAddress();
  HRESULT snmppGetControllerName(int n);
  HRESULT snmppGetLocation(int n);
  HRESULT snmppGetControllerModel(int n);
  HRESULT snmppGetDeviceDescr(int n);
  HRESULT snmppGetPedestalSetup(int n);
  HRESULT snmppGetHolePunchType(int n);
  HRESULT snmppGetFaxEnabled(int n);
  void snmppGetFinisherType(int n);
  HRESULT snmppGetFinisherModel(int n);
  HRESULT snmppGetDuplexUnit(int n);
  HRESULT snmppGetMemorySize(int n);
  void snmppGetPrinterStatus(int n);
  void snmppGetInserter(int n);
  void snmppGetInputs(int n);
  void snmppGetInputs3(int n);
  void snmppGetPrinterAlerts(int n);
  void snmppGetAlertCodes(int n);

  ReadSequence sequence_;
  int settings_family_;
  bool debug_traces_ = false;
  std::unique_ptr<mfd::snmpelem::MIBMappingTable> map_;
  int snmp_status_ = 0;
  Snmp snmp_;
  CTarget target_;
  mfd::com::Variant address_;
};

}  // namespace mfd::mgmt

// The read sequences of the two servers and their steps. Steps that name an
// element missing from the map fail the read, except where a step's result
// is ignored; single values a device does not answer keep the reset value or
// the fall-back each step names.

#include <cstdlib>

#include "common/devicemib/device_oids.h"
#include "mgmtshared/summarytable/summary_table.h"
#include "platform/win32/ascii.h"
#include "platform/win32/resource.h"
#include "platform/win32/trace.h"

namespace mfd::mgmt {

using mfd::snmpelem::MIBMappingEntry;

namespace {

// Element ids of the map files.
constexpr int kHrDeviceDescr = 1053;
constexpr int kHrPrinterStatus = 1066;
constexpr int kHrPrinterDetectedErrorState = 1067;
constexpr int kPrtOutputName = 2083;
constexpr int kPrtAlertCode = 2202;
constexpr int kPrtAlertDescription = 2203;
constexpr int kQvName = 3034;
constexpr int kQvModel = 3035;
constexpr int kPedestalSetup = 3047;
constexpr int kLocation = 3053;
constexpr int kFinisherPresent = 3058;
constexpr int kDuplexUnit = 3059;
constexpr int kFaxEnabled = 3060;
constexpr int kMacAddress = 3075;
constexpr int kInputPaperSize = 3130;
constexpr int kInputMediaType = 3131;
constexpr int kInputLocation = 3133;
constexpr int kInputPercentFull = 3134;
constexpr int kTandemState = 3143;
constexpr int kAlertCode = 3196;
constexpr int kFinisherModel = 3220;
constexpr int kFinisherStapling = 3222;
constexpr int kFinisherSaddleStitch = 3223;
constexpr int kHolePunchType = 3224;
constexpr int kFinisherInserter = 3225;

// Object ids read without a map record. kHrMemorySize is complete; the other ids are prefixes to
// which a step appends its index.
constexpr char kHrMemorySize[] = "1.3.6.1.2.1.25.2.2.0";
constexpr char kPedestalBits[] = "1.3.6.1.4.1.99473.2.3.50.1.3.5.1.1.4.1";
constexpr char kInputType[] = "1.3.6.1.2.1.43.8.2.1.2";
constexpr char kInserterState[] = "1.3.6.1.4.1.99473.2.3.50.1.2.4.1.35";
constexpr char kMediaKind[] = "1.3.6.1.4.1.99473.2.3.50.1.3.5.1.1.6";
// Must stay in upper case: it is compared exactly with the model, which snmppGetControllerModel
// turns to upper case.
constexpr char kXj3040[] = "XJ-3040";

// Module strings of the printer status texts.
constexpr UINT kStatusIdle = 250;
// These ids must match the string table that the server program links in.
constexpr UINT kStatusPrinting = 251;
constexpr UINT kStatusWarmup = 252;

// The buffer starts zeroed, so an id without a string gives an empty text.
std::string ModuleString(UINT id) {
  char text[260] = {};
  LoadString(nullptr, id, text, sizeof text);
  return text;
}

}  // namespace

// Both blocks go back to their reset values before the first request, so a read that fails
// half-way leaves the new values up to that step and reset values after it. Fields that
// DeviceBlock::Reset does not name keep their last value until a step writes them.
HRESULT CMvxPrinterSummaryTable::snmppUpdateTable() {
  for (DeviceBlock& device : devices) device.Reset();
  tandem = false;
  bool keep_valid = false;
  const HRESULT hr = ReadDevices(&keep_valid);
  if (SUCCEEDED(hr)) {
    // A success sets the flag and a failure clears it, unless ReadDevices asked through keep_valid
    // to leave it alone.
    valid = true;
  } else if (!keep_valid) {
    valid = false;
  }
  return hr;
}

// Runs the steps in an order they depend on. The tandem state comes first because it sets the
// number of devices; device 1 comes before device 2 because several steps fall back on devices[0].
// The first failing step that is checked ends the read, and later steps and devices are not
// reached.
HRESULT CMvxPrinterSummaryTable::ReadDevices(bool* keep_valid) {
  const bool mgmthost3 = sequence_ == ReadSequence::kMgmthost3;
  if (map_ == nullptr) return E_FAIL;
  if (HRESULT hr = snmppGetTandemState(); FAILED(hr)) return hr;
  if (HRESULT hr = snmppGetMacAddress(); FAILED(hr)) return hr;
  // n counts from 1 as in the object ids; the matching block is devices[n - 1].
  for (int n = 1; n <= (tandem ? 2 : 1); ++n) {
    // The model has to be read before the description, and before the finisher and status steps
    // below, since these choose their request or their result by it.
    for (auto step : {&CMvxPrinterSummaryTable::snmppGetControllerName,
                      &CMvxPrinterSummaryTable::snmppGetLocation,
                      &CMvxPrinterSummaryTable::snmppGetControllerModel,
                      &CMvxPrinterSummaryTable::snmppGetDeviceDescr,
                      &CMvxPrinterSummaryTable::snmppGetPedestalSetup,
                      &CMvxPrinterSummaryTable::snmppGetHolePunchType,
                      &CMvxPrinterSummaryTable::snmppGetFaxEnabled}) {
      if (HRESULT hr = (this->*step)(n); FAILED(hr)) return hr;
    }
    if (mgmthost3) {
      if (HRESULT hr = snmppGetFinisherModel(n); FAILED(hr)) return hr;
    } else {
      // Reports no failure: whatever the device leaves out, the code falls back. The two steps
      // after it can end the read.
      snmppGetFinisherType(n);
      if (HRESULT hr = snmppGetDuplexUnit(n); FAILED(hr)) return hr;
      if (HRESULT hr = snmppGetMemorySize(n); FAILED(hr)) return hr;
    }
    snmppGetPrinterStatus(n);
    // The second device is selected only after its status is read, and only with a management
    // object set. If the selection fails, its inserter, inputs and alerts stay unread.
    if (n == 2 && mgt != nullptr) {
      if (HRESULT hr = mgt->select(MI_SELECT_TANDEM_DEVICE, 1); FAILED(hr)) {
        // mgmthost returns it as it is, the valid flag left as it was.
        *keep_valid = !mgmthost3;
        return hr;
      }
    }
    snmppGetInserter(n);
    if (mgmthost3) {
      snmppGetInputs3(n);
    } else {
      snmppGetInputs(n);
    }
    snmppGetPrinterAlerts(n);
    snmppGetAlertCodes(n);
  }
  return S_OK;
}

// Only an answer of 3 means two devices; another number means one. No answer at all fails the
// whole read, since the number of devices would be unknown.
HRESULT CMvxPrinterSummaryTable::snmppGetTandemState() {
  std::int32_t state = 0;
  if (FAILED(SnmpGetInt(Find(kTandemState), 1, 1, &state))) return E_FAIL;
  tandem = state == 3;
  return S_OK;
}

HRESULT CMvxPrinterSummaryTable::snmppGetMacAddress() {
  std::string mac;
  if (FAILED(SnmpGetString(Find(kMacAddress), 1, 1, &mac))) return E_FAIL;
  // Twelve hexadecimal digits become six pairs joined by dots.
  for (std::size_t at : {10u, 8u, 6u, 4u, 2u}) {
    // Going from the back keeps the smaller positions right: "001122AABBCC" first becomes
    // "001122AABB.CC" and ends as "00.11.22.AA.BB.CC". The size check leaves short texts usable:
    // "0011" becomes "00.11", without a trailing dot.
    if (at < mac.size()) mac.insert(at, ".");
  }
  mac_address = mac;
  return S_OK;
}

// Fails only when the map lacks the element. A second device that gives no name, or an empty one,
// takes the first device's name, so devices[0] must be filled before.
HRESULT CMvxPrinterSummaryTable::snmppGetControllerName(int n) {
  const MIBMappingEntry* record = Find(kQvName);
  if (record == nullptr) return E_FAIL;
  std::string name;
  // Row -1 leaves the row out of the object id, which then ends with the device number.
  if (FAILED(SnmpGetString(record, n, -1, &name)) || (n == 2 && name.empty())) {
    name = devices[0].controller_name;
  }
  devices[n - 1].controller_name = name;
  return S_OK;
}

// Falls back like the controller name, but its object id carries a row, here 1.
HRESULT CMvxPrinterSummaryTable::snmppGetLocation(int n) {
  const MIBMappingEntry* record = Find(kLocation);
  if (record == nullptr) return E_FAIL;
  std::string location;
  if (FAILED(SnmpGetString(record, n, 1, &location)) || (n == 2 && location.empty())) {
    location = devices[0].location;
  }
  devices[n - 1].location = location;
  return S_OK;
}

// The system object id decides first, as the first family returns before the model element is
// asked for. If that id is not answered, the model element is read as for other controllers.
HRESULT CMvxPrinterSummaryTable::snmppGetControllerModel(int n) {
  const MIBMappingEntry* record = Find(kQvModel);
  if (record == nullptr) return E_FAIL;
  std::optional<std::string> object_id = GetText(devicemib::kSysObjectId);
  if (object_id && (mfd::win32::EqualsNoCase(*object_id, devicemib::kFirstFamilyController1) ||
                    mfd::win32::EqualsNoCase(*object_id, devicemib::kFirstFamilyController2))) {
    // The first family's controllers have no model of their own: mgmthost
    // leaves it empty, mgmthost3 names the family.
    if (sequence_ == ReadSequence::kMgmthost3) {
      devices[n - 1].model = devicemib::kFirstFamilyController1;
    }
    return S_OK;
  }
  std::string model;
  // Upper case lets later steps compare the model exactly, however the device spells it. Without
  // an answer the model stays empty from the reset.
  if (SUCCEEDED(SnmpGetString(record, n, -1, &model))) {
    devices[n - 1].model = mfd::win32::UpperAscii(model);
  }
  return S_OK;
}

HRESULT CMvxPrinterSummaryTable::snmppGetDeviceDescr(int n) {
  const MIBMappingEntry* record = Find(kHrDeviceDescr);
  if (record == nullptr) return E_FAIL;
  std::string descr;
  // This one model is read with get-next, so the answer is the object that follows the given id
  // rather than the id itself.
  const HRESULT hr = devices[n - 1].model == kXj3040
                         ? SnmpGetNextString(record, n, -1, &descr)
                         : SnmpGetString(record, n, -1, &descr);
  if (SUCCEEDED(hr)) devices[n - 1].device_descr = descr;
  return S_OK;
}

// Finds the setup in one of three ways. In the kMgmthost sequence, families 13 and 15 derive it
// from fixed object ids that do not contain n; otherwise the map's element is read for device n.
HRESULT CMvxPrinterSummaryTable::snmppGetPedestalSetup(int n) {
  DeviceBlock& device = devices[n - 1];
  if (sequence_ == ReadSequence::kMgmthost && family_code == 13) {
    // An index that is not answered counts as not set, so a silent device ends at 6 and not in a
    // failure.
    const auto bit = [this](int k) {
      return GetInt(std::string(kPedestalBits) + "." + std::to_string(k)).value_or(0);
    };
    // Index 2 adds 4 to the result in each branch, and the first one set of 5, 4 and 3 picks the
    // base. With 5 and 2 set the setup is 11, with 5 alone 7, with 4 and 3 set 9, with none 6.
    const bool q2 = bit(2) != 0;
    if (bit(5) != 0) {
      device.pedestal_setup = q2 ? 11 : 7;
    } else if (bit(4) != 0) {
      device.pedestal_setup = q2 ? 13 : 9;
    } else if (bit(3) != 0) {
      device.pedestal_setup = q2 ? 12 : 8;
    } else {
      device.pedestal_setup = q2 ? 10 : 6;
    }
    return S_OK;
  }
  if (sequence_ == ReadSequence::kMgmthost && family_code == 15) {
    // Only whether a row answers counts, not its value. Without the first row the reset value 2
    // stays; with it, an answer from the third row gives 4 and none gives 5.
    if (!GetInt(std::string(kInputType) + ".1.1")) return S_OK;
    device.pedestal_setup = GetInt(std::string(kInputType) + ".1.3") ? 4 : 5;
    return S_OK;
  }
  const MIBMappingEntry* record = Find(kPedestalSetup);
  if (record == nullptr) return E_FAIL;
  // The result can be ignored because SnmpGetInt writes its target only on success; otherwise the
  // reset value 2 stays.
  SnmpGetInt(record, n, 1, &device.pedestal_setup);
  return S_OK;
}

HRESULT CMvxPrinterSummaryTable::snmppGetHolePunchType(int n) {
  const MIBMappingEntry* record = Find(kHolePunchType);
  if (record == nullptr) return E_FAIL;
  // An unanswered request leaves the reset value 2 in place.
  SnmpGetInt(record, n, 1, &devices[n - 1].hole_punch_type);
  return S_OK;
}

HRESULT CMvxPrinterSummaryTable::snmppGetFaxEnabled(int n) {
  const MIBMappingEntry* record = Find(kFaxEnabled);
  if (record == nullptr) return E_FAIL;
  // As with the hole punch, no answer leaves 2.
  SnmpGetInt(record, n, 1, &devices[n - 1].fax_enabled);
  return S_OK;
}

// Derives the finisher code from the names of the output bins. Rows are tried in order and most
// matches end the scan at once; "FINISHER BIN1" may only set a provisional code that a later
// saddle tray replaces.
void CMvxPrinterSummaryTable::snmppGetFinisherType(int n) {
  DeviceBlock& device = devices[n - 1];
  const MIBMappingEntry* names = Find(kPrtOutputName);
  bool bin_seen = false;
  for (int row = 1; row <= 9; ++row) {
    std::string name;
    // An unanswered row is passed over and does not end the scan, so gaps in the table do no harm.
    // A null record fails each row and leads to the fall-back at the end.
    if (FAILED(SnmpGetString(names, n, row, &name))) continue;
    if (name == "OFFSET CATCH TRAY") {
      device.finisher_code = 2;
      return;
    }
    if (name == "JOB SEPARATOR UPPER") {
      device.finisher_code = 3;
      return;
    }
    // Counts only after a finisher bin in an earlier row. With bin 1 in row 1 and state 4 the code
    // is 32; a saddle tray in row 2 then makes it 33.
    if (name == "SADDLE TRAY1" && bin_seen) {
      device.finisher_code = 33;
      return;
    }
    if (name == "FINISHER BIN1") {
      std::int32_t present = 0;
      if (FAILED(SnmpGetInt(Find(kFinisherPresent), n, 1, &present))) continue;
      // States 3 and 4 keep scanning for the saddle tray, while 6 is final. Other states set
      // nothing and leave bin_seen false.
      if (present == 3 || present == 4) {
        device.finisher_code = present == 3 ? 31 : 32;
        bin_seen = true;
      } else if (present == 6) {
        device.finisher_code = 34;
        return;
      }
    }
  }
  // With no bin seen, the second device takes the first one's code; for the first device this
  // assigns the code to itself and changes nothing.
  if (!bin_seen) device.finisher_code = devices[0].finisher_code;
}

// Gives the same codes 31, 32 and 33 as snmppGetFinisherType, but from the finisher's model name.
// A name that matches no branch, on a controller other than the two named below, leaves the code
// as it was.
HRESULT CMvxPrinterSummaryTable::snmppGetFinisherModel(int n) {
  DeviceBlock& device = devices[n - 1];
  const MIBMappingEntry* record = Find(kFinisherModel);
  if (record == nullptr) return E_FAIL;
  std::string model;
  if (FAILED(SnmpGetString(record, n, 1, &model))) {
    device.finisher_code = devices[0].finisher_code;
    return S_OK;
  }
  if (model == "K310") {
    device.finisher_code = 31;
  } else if (model == "K311" || model == "K341") {
    device.finisher_code = 32;
  } else if (model == "K312" || model == "K340") {
    device.finisher_code = 33;
  } else if (model == "None") {
    device.finisher_code = 0;
  } else if (device.model == "QV-2" || device.model == "RX 480") {
    // Controllers that do not name their finisher: staple and saddle units.
    std::int32_t stapling = 0;
    std::int32_t saddle = 0;
    // Both units must answer, or the first device's code is used. Then stapling decides first: 3
    // with saddle 3 gives 33, 3 without it gives 32, and no stapling gives 0 whatever the saddle
    // says.
    if (FAILED(SnmpGetInt(Find(kFinisherStapling), n, 1, &stapling)) ||
        FAILED(SnmpGetInt(Find(kFinisherSaddleStitch), n, 1, &saddle))) {
      device.finisher_code = devices[0].finisher_code;
    } else if (stapling == 3) {
      device.finisher_code = saddle == 3 ? 33 : 32;
    } else {
      device.finisher_code = 0;
    }
  }
  return S_OK;
}

HRESULT CMvxPrinterSummaryTable::snmppGetDuplexUnit(int n) {
  const MIBMappingEntry* record = Find(kDuplexUnit);
  if (record == nullptr) return E_FAIL;
  std::int32_t unit = 0;
  // An answer of 3 is stored as 1, any other as 0; without an answer the old value stays.
  if (SUCCEEDED(SnmpGetInt(record, n, 1, &unit))) devices[n - 1].duplex_unit = unit == 3 ? 1 : 0;
  return S_OK;
}

// Stricter than its neighbours: a device that does not answer ends the whole read. The object id
// has no device number, so both passes of a tandem ask for the same object.
HRESULT CMvxPrinterSummaryTable::snmppGetMemorySize(int n) {
  std::optional<std::int32_t> size = GetInt(kHrMemorySize);
  if (!size) return E_FAIL;
  devices[n - 1].memory_size = *size;
  return S_OK;
}

// Status and error state are read independently: a failed status request does not keep the error
// state from being read, but a missing status element skips both.
void CMvxPrinterSummaryTable::snmppGetPrinterStatus(int n) {
  DeviceBlock& device = devices[n - 1];
  const bool next = device.model == kXj3040;
  const MIBMappingEntry* status_record = Find(kHrPrinterStatus);
  if (status_record == nullptr) return;
  std::int32_t status = 0;
  const HRESULT hr = next ? SnmpGetNextInt(status_record, n, -1, &status)
                          : SnmpGetInt(status_record, n, -1, &status);
  if (SUCCEEDED(hr)) {
    // A number not listed leaves the text as the reset left it, empty.
    switch (status) {
      case 1: device.status_text.clear(); break;
      case 3: device.status_text = ModuleString(kStatusIdle); break;
      case 4: device.status_text = ModuleString(kStatusPrinting); break;
      case 5: device.status_text = ModuleString(kStatusWarmup); break;
      default: break;
    }
  }
  const MIBMappingEntry* error_record = Find(kHrPrinterDetectedErrorState);
  std::string error;
  const HRESULT error_hr = next ? SnmpGetNextString(error_record, n, -1, &error)
                                : SnmpGetString(error_record, n, -1, &error);
  if (SUCCEEDED(error_hr)) {
    // Only the first octet is kept. GetText cuts at a zero octet, so a state that begins with zero
    // arrives empty and is stored as 0. The field belongs to the table and not to a block, so with
    // two devices the last one that answered is kept.
    detected_error[0] = error.empty() ? 0 : static_cast<std::uint8_t>(error[0]);
    detected_error[1] = 0;
  }
}

// Always writes 0 or 1, so a missing element or answer counts as no inserter. Family 15 compares
// text from a fixed object id, the rest a number from the map.
void CMvxPrinterSummaryTable::snmppGetInserter(int n) {
  DeviceBlock& device = devices[n - 1];
  if (sequence_ == ReadSequence::kMgmthost && family_code == 15) {
    std::optional<std::string> state = GetText(std::string(kInserterState) + ".1.1");
    device.inserter = state && *state == "3" ? 1 : 0;
    return;
  }
  std::int32_t inserter = 0;
  device.inserter =
      SUCCEEDED(SnmpGetInt(Find(kFinisherInserter), n, 1, &inserter)) && inserter == 3 ? 1 : 0;
}

// Tries seven rows and skips those that lack one of the four values, so a gap does not hide the
// rows after it.
void CMvxPrinterSummaryTable::snmppGetInputs(int n) {
  DeviceBlock& device = devices[n - 1];
  for (int row = 1; row <= 7; ++row) {
    std::int32_t location = 0;
    InputValues values;
    // The row is gathered in a local first; one that is only partly answered never reaches the
    // device's inputs.
    if (FAILED(SnmpGetInt(Find(kInputLocation), n, row, &location)) ||
        FAILED(SnmpGetInt(Find(kInputPaperSize), n, row, &values.paper_size)) ||
        FAILED(SnmpGetInt(Find(kInputMediaType), n, row, &values.media_type)) ||
        FAILED(SnmpGetInt(Find(kInputPercentFull), n, row, &values.percent_full))) {
      continue;
    }
    // The media kinds are read from the first device's rows.
    std::optional<std::string> kind =
        GetText(std::string(kMediaKind) + ".1." + std::to_string(row));
    // No answer counts as kind 3, while a text without a leading number becomes 0 through atoi.
    values.media_kind = kind ? std::atoi(kind->c_str()) : 3;
    const int slot = SlotOf(location);
    // SlotOf gives -1 for a location this sequence does not keep; indexing with it would leave the
    // array.
    if (slot < 0) continue;
    device.inputs[slot] = values;
    if (location == 15) device.large_capacity_feeder = 1;
  }
}

// Reads until the first row without location, paper or media, so unlike snmppGetInputs a gap ends
// the list.
void CMvxPrinterSummaryTable::snmppGetInputs3(int n) {
  DeviceBlock& device = devices[n - 1];
  for (int row = 1;; ++row) {
    // Bounds the loop for a device that answers every row number.
    if (row > kMaxRows) {
      mfd::Trace("CMvxPrinterSummaryTable::snmppGetInputs: device %d answered %d input rows; "
                 "the rest are not read", n, kMaxRows);
      return;
    }
    std::int32_t location = 0;
    std::int32_t paper = 0;
    std::int32_t media = 0;
    if (FAILED(SnmpGetInt(Find(kInputLocation), n, row, &location)) ||
        FAILED(SnmpGetInt(Find(kInputPaperSize), n, row, &paper)) ||
        FAILED(SnmpGetInt(Find(kInputMediaType), n, row, &media))) {
      return;
    }
    std::int32_t percent = 1;
    // A missing fill level neither ends the list nor drops the row; it counts as 1.
    if (FAILED(SnmpGetInt(Find(kInputPercentFull), n, row, &percent))) percent = 1;
    const int slot = SlotOf(location);
    if (slot < 0) continue;
    InputValues& input = device.inputs[slot];
    // The fields are written one by one because this sequence reads no media kind; assigning a
    // whole InputValues would overwrite the one in the slot.
    input.paper_size = paper;
    input.media_type = media;
    input.percent_full = percent;
    if (location == 15) device.large_capacity_feeder = 1;
  }
}

// Lists the device's alerts in row order, up to the first unanswered row. A null record fails at
// row 1 and leaves the list empty.
void CMvxPrinterSummaryTable::snmppGetPrinterAlerts(int n) {
  const MIBMappingEntry* record = Find(kAlertCode);
  for (int row = 1;; ++row) {
    if (row > kMaxRows) {
      mfd::Trace("CMvxPrinterSummaryTable::snmppGetPrinterAlerts: device %d answered %d alert "
                 "rows; the rest are not read", n, kMaxRows);
      return;
    }
    std::int32_t code = 0;
    if (FAILED(SnmpGetInt(record, n, row, &code))) return;
    devices[n - 1].alerts.push_back({code, 1});
  }
}

// Needs the list from snmppGetPrinterAlerts, which must run first. The two tables are joined by
// the number in the description and not by row: "(1A2B) ..." parses to 6699 and sets the code of
// the alert whose alert_code is 6699. Rows without a matching alert are passed over.
void CMvxPrinterSummaryTable::snmppGetAlertCodes(int n) {
  const MIBMappingEntry* codes = Find(kPrtAlertCode);
  const MIBMappingEntry* descriptions = Find(kPrtAlertDescription);
  if (codes == nullptr || descriptions == nullptr) return;
  for (int row = 1;; ++row) {
    if (row > kMaxRows) {
      mfd::Trace("CMvxPrinterSummaryTable::snmppGetAlertCodes: device %d answered %d alert "
                 "rows; the rest are not read", n, kMaxRows);
      return;
    }
    std::int32_t code = 0;
    std::string description;
    // Code and description must both answer; the first row that lacks one ends the table.
    if (FAILED(SnmpGetInt(codes, n, row, &code)) ||
        FAILED(SnmpGetString(descriptions, n, row, &description))) {
      return;
    }
    if (AlertRecord* alert = FindAlert(n - 1, ParseAlertNumber(description))) {
      alert->printer_alert_code = code;
    }
  }
}

}  // namespace mfd::mgmt

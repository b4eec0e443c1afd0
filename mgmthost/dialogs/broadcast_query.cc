/*
 * Turns a responder's address into a row for the discovery dialogs, or into nothing when the
 * device does not answer or is not wanted. Both identify functions ask for the system object id
 * first, sort the device by it, and from that choose the OID its name is read from; model and
 * location are then read alike. The network variant filters by search mode, the local one by the
 * caller's choices and code. The time-out of the queries depends on the printer family.
 */
#include "mgmthost/dialogs/broadcast_query.h"

#include "common/devicemib/device_oids.h"
#include "common/docmonsettings/docmon_settings.h"
#include "mgmtshared/discoveryui/device_query.h"
#include "mgmtshared/discoveryui/language_texts.h"
#include "platform/win32/ascii.h"

namespace mfd::mgmthost {
using discoveryui::LanguageTexts;
namespace {

using discoveryui::DeviceQuery;
using discoveryui::DeviceRow;
using discoveryui::MakerLine;
using discoveryui::OidAtOrBelow;
using win32::EqualsNoCase;

bool IsController(std::string_view oid) {
  return EqualsNoCase(oid, discoveryui::kPcControllerOid) ||
         EqualsNoCase(oid, discoveryui::kLinuxControllerOid);
}

// Arcs 7 to 12 inclusive, as exact matches: an id below one of these lines does not count.
bool IsOldLine(std::string_view oid) {
  for (int arc = 7; arc <= 12; ++arc) {
    if (EqualsNoCase(oid, MakerLine(arc))) return true;
  }
  return false;
}

bool IsNewLine(std::string_view oid) {
  return EqualsNoCase(oid, MakerLine(14) + ".1") || EqualsNoCase(oid, MakerLine(14) + ".2") ||
         OidAtOrBelow(oid, MakerLine(15)) || OidAtOrBelow(oid, MakerLine(16)) ||
         OidAtOrBelow(oid, MakerLine(17));
}

std::string ControllerNameWithInstance() {
  return std::string(devicemib::kControllerNameColumn) + ".1";
}

// Model and location, the same for both dialogs.
void ReadModelAndLocation(const DeviceQuery& query, DeviceRow* row) {
  // GetNext on the bare column needs no row index. A missing model or location becomes an empty
  // text and does not drop the device.
  row->model = query.GetNext(devicemib::kDeviceDescrColumn).value_or("");
  row->location = query.Get(devicemib::kLocation).value_or("");
}

}  // namespace

std::optional<DeviceRow> IdentifyNetworkResponder(const std::string& address, int mode_at_start,
                                                  int family, const std::function<bool()>& stop) {
  const DeviceQuery query(address, discoveryui::FamilyTimeOut(docmon::FamilyRootKey(family)),
                          stop);
  // This first query also tests whether the device answers at all; without an id there is no row.
  std::optional<std::string> object_id = query.Get(devicemib::kSysObjectId);
  if (!object_id) return std::nullopt;
  const bool old_kind = IsController(*object_id) || IsOldLine(*object_id);
  const bool new_kind = IsNewLine(*object_id);
  // Only the maker search drops unknown devices; in other modes they are kept and named by their
  // system name.
  if (!old_kind && !new_kind && mode_at_start == kSearchMaker) return std::nullopt;
  DeviceRow row;
  row.address = address;
  if (old_kind) {
    row.name = query.Get(devicemib::kControllerNameColumn).value_or("");
  } else if (new_kind) {
    row.name = query.Get(ControllerNameWithInstance()).value_or("");
  } else {
    row.name = query.Get(devicemib::kSysName).value_or("");
  }
  ReadModelAndLocation(query, &row);
  return row;
}

// The ranges have exceptions: 21 belongs to family 2, although 20 and 22 belong to family 3. Codes
// outside 0 to 23 have no family, and CallerTimeOut then uses the default.
std::optional<std::string> CallerFamilyRoot(int caller_code) {
  if (caller_code >= 0 && caller_code <= 5) return docmon::FamilyRootKey(1);
  if ((caller_code >= 6 && caller_code <= 14) || caller_code == 21) return docmon::FamilyRootKey(2);
  if ((caller_code >= 15 && caller_code <= 20) || caller_code == 22 || caller_code == 23) {
    return docmon::FamilyRootKey(3);
  }
  return std::nullopt;
}

unsigned long CallerTimeOut(int caller_code) {
  const std::optional<std::string> root = CallerFamilyRoot(caller_code);
  return root ? discoveryui::FamilyTimeOut(*root) : discoveryui::kDefaultTimeOut;
}

std::optional<DeviceRow> IdentifyLocalResponder(const std::string& address,
                                                const LocalChoices& choices,
                                                const std::function<bool()>& stop) {
  const DeviceQuery query(address, CallerTimeOut(choices.caller_code), stop);
  std::optional<std::string> object_id = query.Get(devicemib::kSysObjectId);
  if (!object_id) return std::nullopt;

  // Stays false unless a branch below accepts the device, so a controller that does not report its
  // model is dropped.
  bool accepted = false;
  bool jyr = false;
  std::string name_oid = ControllerNameWithInstance();
  if (IsController(*object_id)) {
    name_oid = devicemib::kControllerNameColumn;
    if (std::optional<std::string> model = query.Get(devicemib::kControllerModel)) {
      std::optional<LanguageTexts> texts = LanguageTexts::Load();
      // The two model names compared next come from the language texts, so without them a
      // controller cannot be identified and is dropped.
      if (!texts) return std::nullopt;
      const bool qv3 = EqualsNoCase(*model, (*texts)(458)) || EqualsNoCase(*model, (*texts)(459));
      // The && binds tighter than the conditional: a model matching either text depends on
      // choices.qv3 alone, any other must be XJ-3040 with choices.xj3040 set.
      accepted = qv3 ? choices.qv3 : EqualsNoCase(*model, "XJ-3040") && choices.xj3040;
    }
  } else if (OidAtOrBelow(*object_id, MakerLine(17))) {
    std::optional<std::string> vendor = query.Get(devicemib::kVendor);
    // Sets both flags to the same result; `jyr` is kept for the fax test below.
    jyr = accepted = vendor && EqualsNoCase(*vendor, "Corvantis") && choices.jyr;
  } else if (OidAtOrBelow(*object_id, MakerLine(16))) {
    accepted = choices.qv3;
  } else if (IsNewLine(*object_id)) {
    accepted = choices.koralt;  // lines .14.1, .14.2 and below .15
  } else if (!IsOldLine(*object_id)) {
    accepted = choices.others;
    name_oid = devicemib::kSysName;
  }
  if (!accepted) return std::nullopt;
  // Caller 17 also needs a fax setting that was answered and is not "4". Devices accepted through
  // the vendor check skip this query.
  if (choices.caller_code == 17 && !jyr) {
    std::optional<std::string> fax = query.Get(devicemib::kFaxSetting);
    if (!fax || *fax == "4") return std::nullopt;
  }
  DeviceRow row;
  row.address = address;
  row.name = query.Get(name_oid).value_or("");
  ReadModelAndLocation(query, &row);
  return row;
}

}  // namespace mfd::mgmthost

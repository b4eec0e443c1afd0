// The device lists of the discovery dialogs: four columns (name, address,
// location, model) in report-mode list views with the small images 2 (a
// device) and 3 (a device with a tandem partner), and the row rule of
// AddDiscoveredDevice.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "mgmtshared/discoveryui/last_discovered.h"
#include "platform/ui/controls/list_ctrl.h"

namespace mfd::discoveryui {

inline constexpr int kImageDevice = 2;
inline constexpr int kImageTandem = 3;

struct DeviceRow {
  std::string name;
  std::string address;
  std::string location;
  std::string model;
};

// Inserts the columns name (text 24, 158 pixels), address (25, 106),
// location (28, 106) and model (113, 104), left-aligned, with the headings
// `text` gives for those ids.
void InsertDeviceColumns(CListCtrl& list, const std::function<std::string(UINT)>& text);

DeviceRow ReadDeviceRow(const CListCtrl& list, int row);
// Inserts `row` at `index` with `image`; answers its index (-1 on failure).
int InsertDeviceRow(CListCtrl& list, int index, const DeviceRow& row, int image = kImageDevice);
// "%s::%s::%s::%s" of address, name, location and model.
std::string DeviceKey(const DeviceRow& row);
// The first row whose address (column 1) equals `address` ignoring case,
// or -1.
int FindRowByAddress(const CListCtrl& list, std::string_view address);
// The first row whose DeviceKey is `key`, or -1.
int FindRowByKey(const CListCtrl& list, std::string_view key);

// AddDiscoveredDevice: nothing when a row already has this address
// (ignoring case); otherwise appends the row (image 3 when `tandem` is
// nonzero, else 2) and, when the address holds a ".", appends the address
// to `found`. True when a row was added.
bool AddDiscoveredDevice(CListCtrl& list, const DeviceRow& row, int tandem,
                         LastDiscoveredList& found);

// Whether a list's item change selected a row that was not selected.
bool RowBecameSelected(const NMLISTVIEW& change);

}  // namespace mfd::discoveryui

/*
 * Keeps devices in four-column list views in which the address, column 1, tells whether a device
 * is already listed. AddDiscoveredDevice looks for the address, appends the row through
 * InsertDeviceRow and only then records a dotted address in the found list. ReadDeviceRow reads
 * the columns back in the order they were written, and DeviceKey joins them so that FindRowByKey
 * can find the same row again.
 */
#include "mgmtshared/discoveryui/device_rows.h"

#include "platform/win32/ascii.h"

namespace mfd::discoveryui {

void InsertDeviceColumns(CListCtrl& list, const std::function<std::string(UINT)>& text) {
  struct Column {
    UINT text_id;
    int width;
  };
  static constexpr Column kColumns[] = {{24, 158}, {25, 106}, {28, 106}, {113, 104}};
  int index = 0;
  for (const Column& column : kColumns) {
    list.InsertColumn(index++, text(column.text_id), LVCFMT_LEFT, column.width);
  }
}

DeviceRow ReadDeviceRow(const CListCtrl& list, int row) {
  return {list.GetItemText(row, 0), list.GetItemText(row, 1), list.GetItemText(row, 2),
          list.GetItemText(row, 3)};
}

int InsertDeviceRow(CListCtrl& list, int index, const DeviceRow& row, int image) {
  // The list answers where the item landed, which in a sorted list need not be `index`, so the
  // other columns go to `at`.
  const int at = list.InsertItem(index, row.name, image);
  if (at < 0) return at;
  list.SetItemText(at, 1, row.address);
  list.SetItemText(at, 2, row.location);
  list.SetItemText(at, 3, row.model);
  return at;
}

std::string DeviceKey(const DeviceRow& row) {
  return row.address + "::" + row.name + "::" + row.location + "::" + row.model;
}

int FindRowByAddress(const CListCtrl& list, std::string_view address) {
  for (int row = 0; row < list.GetItemCount(); ++row) {
    if (win32::EqualsNoCase(list.GetItemText(row, 1), address)) return row;
  }
  return -1;
}

int FindRowByKey(const CListCtrl& list, std::string_view key) {
  for (int row = 0; row < list.GetItemCount(); ++row) {
    if (DeviceKey(ReadDeviceRow(list, row)) == key) return row;
  }
  return -1;
}

bool AddDiscoveredDevice(CListCtrl& list, const DeviceRow& row, int tandem,
                         LastDiscoveredList& found) {
  // Checked before inserting, so a device that answers twice keeps its first row and adds nothing
  // to `found`.
  if (FindRowByAddress(list, row.address) >= 0) return false;
  if (InsertDeviceRow(list, list.GetItemCount(), row, tandem != 0 ? kImageTandem : kImageDevice) <
      0) {
    return false;
  }
  if (row.address.find('.') != std::string::npos) found.Append(row.address);
  return true;
}

bool RowBecameSelected(const NMLISTVIEW& change) {
  return (change.uChanged & LVIF_STATE) != 0 && (change.uNewState & LVIS_SELECTED) != 0 &&
         (change.uOldState & LVIS_SELECTED) == 0;
}

}  // namespace mfd::discoveryui

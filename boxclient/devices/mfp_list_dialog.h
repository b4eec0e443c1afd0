// CSHLIBMfpList (template 4041): the device-selection dialog. It lists the
// browser's device list (device_list.h) in four columns, with the row of
// the current device's address selected, and on OK makes the selected row
// the current device.
//
// DoModal: IDOK after OK (the current device's name and address then hold
// the selected row's, or stay when no row was selected), IDCANCEL after
// Cancel. Without QXLang.dll the rows are still added, but there are no
// columns to show them.
#pragma once

#include "boxclient/devices/device_list.h"
#include "boxclient/devices/lang_dialog.h"
#include "platform/ui/controls/image_list.h"

class CListCtrl;

class CSHLIBMfpList : public CLangDialog {
 public:
  // `devices` and `texts` (the current device's name and address) must
  // outlive the dialog.
  CSHLIBMfpList(CWnd* browser, const DeviceList* devices, DeviceListTexts* texts);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnListFocus(NMHDR*, LRESULT*);
  void InsertColumns(int average_char_width);
  // Widens the list to fit the columns and the dialog with it, and moves
  // OK and Cancel to the list's new right edge.
  void LayOut(int average_char_width);
  int AverageCharWidth();
  void AddRows();
  CListCtrl* list() const;

  const DeviceList* devices_;
  DeviceListTexts* texts_;
  CImageList images_;
};

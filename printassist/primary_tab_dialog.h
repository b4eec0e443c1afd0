// The primary tab dialog (4045): one tab stock, paper source and image
// shift for a whole job printed on tab stock.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "printassist/device_tab_table.h"

namespace mfd::printassist {

class CPrimaryTabDlg : public CDialog {
 public:
  explicit CPrimaryTabDlg(CWnd* parent = nullptr);

  // Tab type 2 starts at stock 2 and type 3 at stock 0, whatever `stock`
  // says. `table` (null: none) outlives the dialog.
  void SetParameters(int tab_type, int stock, int paper_source,
                     const std::vector<DeviceTabRow>* table, const char* image_shift);

  int GetTabManufacturer() const { return stock_index_; }
  int GetPaperSource() const { return paper_index_; }
  float GetImageShift() const { return image_shift_; }
  int GetShiftUnit() const { return unit_; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnStockChange();
  void OnUnitChange();
  void OnShiftChange();
  void ShowShift(const char* format, double value);
  int CurrentUnit() const;

  float image_shift_ = 0;
  int unit_ = 0;
  int stock_index_ = 0;
  int paper_index_ = 0;
  std::string paper_text_;
  std::string stock_text_;
  std::string shift_text_;
  const std::vector<DeviceTabRow>* table_ = nullptr;
  bool live_check_ = false;
};

}  // namespace mfd::printassist

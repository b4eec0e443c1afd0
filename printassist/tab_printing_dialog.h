// The tab printing dialog (4038): which pages of a job go on tab sheets
// ("Use For") or get a blank tab sheet before them ("Insert Before"), the
// tab stock, paper source, tabs per bank and image shift. 80 page rows are
// shown 8 at a time with a scroll bar.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "printassist/device_tab_table.h"
#include "printassist/tab_page_list.h"
#include "printassist/tab_units.h"

namespace mfd::printassist {

class CTabPrintingDlg : public CDialog {
 public:
  explicit CTabPrintingDlg(CWnd* parent = nullptr);

  // Null texts leave the list and the image shift empty.
  void SetParameters(const char* page_list, int stock, int paper_source, const char* image_shift);
  // Reads the device's tab stocks (message 5014 when there is no address or
  // no table).
  void LoadDeviceTabList(const char* address, int ipx);
  // Dialog 4045 with this dialog's device table; its choices come back
  // here whatever it answered.
  void RunPrimaryTabDialog(int tab_type, int stock, int paper_source, const char* image_shift);

  const std::string& GetTabPageList() const { return result_page_list_; }
  int GetTabManufacturer() const { return stock_index_; }
  int GetPaperSource() const { return paper_index_; }
  // "13.000mm,13000.000" into `out` (PRINTASSIST_IMAGE_SHIFT_SIZE bytes);
  // nothing when null.
  void FormatImageShift(char* out) const;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  const MessageMap* GetMessageMap() const override;

 private:
  bool has_table() const { return device_table_.has_value(); }
  void FillModeCombos();
  void FillStockCombo();
  void ShowInputRows();
  void ShowImageShift();
  void ApplyStockRule();
  void OnStockChange();
  void OnStockEdit();
  void OnPageEdit(UINT id);
  void OnTabsPerBankChange();
  void OnUnitChange();
  void OnShiftChange();
  LRESULT OnVScroll(WPARAM wparam, LPARAM lparam);

  // Rows and their controls.
  int RowNumber(int visible) const;
  void StoreVisibleRows();
  void ShowPage(int position);
  void ShowLabels();
  void EnableRow(int visible, bool enable);
  void EnableFirstEmptyPageEdit();
  void RefreshRows();
  void CompactWithMessage();
  int LastPageWithEntries() const;
  void SetDownArrow(bool enabled);

  std::string ShiftText() const;
  void ShowShiftDefault(ShiftUnit unit);
  void Message(const std::string& text, const std::string& caption);

  TabRows rows_{};
  int scroll_position_ = 0;
  int tabs_per_bank_ = 8;
  float image_shift_ = 0;
  int unit_ = 0;
  std::string input_page_list_;
  std::string result_page_list_;
  int stock_index_ = 0;
  std::string stock_text_;
  int paper_index_ = 0;
  std::string paper_text_;
  std::string shift_input_;
  std::optional<std::vector<DeviceTabRow>> device_table_;
  bool updating_ = false;
  bool rewriting_shift_ = false;
  bool down_arrow_enabled_ = true;
  // Each visible page edit's last text, to take back a typed 0.
  std::array<std::string, 8> shown_pages_;
  std::string insert_before_;
  std::string use_for_;
};

}  // namespace mfd::printassist

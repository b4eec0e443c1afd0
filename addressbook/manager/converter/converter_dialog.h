// The converter dialog (1009): a source file (an address-book backup
// ".abc" or a CSV file), the machine type and a destination (a restore
// file ".tbf", whose folder the converter gets, or a CSV file). OK runs the
// outside converter behind a progress box and waits for it while this
// thread keeps dispatching messages, the dialog disabled.
//
// The accepted pairs: .abc to .tbf, .abc to .csv, .csv to .csv.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"

namespace mfd::bookmgr {

struct ConverterJob;

class CMNGRConverterDlg : public CDialog {
 public:
  CMNGRConverterDlg();
  ~CMNGRConverterDlg() override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnSourceBrowse();
  void OnDestinationBrowse();
  void OnHelp();
  LRESULT OnPaint(WPARAM, LPARAM);
  void DrawPicture(HDC dc);
  // Runs the converter behind the progress box and ends the dialog.
  void Convert(const ConverterJob& job, const std::string& java);

  std::string source_path_;
  std::string destination_argument_;
  std::string source_operation_;
  std::string destination_operation_;
  bool source_is_csv_ = false;
  bool destination_is_csv_ = false;
};

// The restore file's default name for a UTC date: "BACKUP_ADDRyymmdd.tbf".
std::string DefaultRestoreFileName(int year, int month, int day);

}  // namespace mfd::bookmgr

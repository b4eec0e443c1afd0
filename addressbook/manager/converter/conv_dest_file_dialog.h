// The converter's save dialog for the destination: a restore file (.tbf,
// the first type) always takes the default name, so the name edit is read
// only while that type is chosen; a CSV file takes any name.
#pragma once

#include <string>

#include "platform/ui/file_dialog.h"

namespace mfd::bookmgr {

class CConvDestFileDlg : public CFileDialog {
 public:
  CConvDestFileDlg(const std::string& default_name, const std::string& filter, CWnd* parent);

 protected:
  BOOL OnInitDialog() override;
  void OnTypeChange() override;

 private:
  std::string default_name_;
};

}  // namespace mfd::bookmgr

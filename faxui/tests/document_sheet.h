// The fax printer's document sheet opened through the driver-UI host, as
// an application's print dialog opens it, for tests that drive its pages
// through automation and read back what the caller gets.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "faxui/devmode.h"
#include "faxui/recipient_files.h"
#include "faxui/tests/fax_printer.h"
#include "platform/driverui/driver_ui_host.h"
#include "platform/ui/automation.h"
#include "tests/support/assert_ok.h"
#include "tests/support/recording_opener.h"
#include "tests/support/ui_test_support.h"

namespace document_sheet {

inline constexpr char kCaption[] = "Fax Document Properties";

class DocumentSheetTest : public fax_printer::FaxPrinterTest {
 protected:
  // Opens the sheet (from `input` when given); `person` runs on the test's
  // side while it is up. Answers DocumentProperties' result.
  LONG Open(const std::function<void(HWND)>& person, mfd::faxui::FaxDevMode* input = nullptr) {
    mfd::driverui::PropertySheetHost host(kCaption);
    return mfd::ui::test::RunUi<LONG>(
        [&] {
          return mfd::driverui::DocumentProperties(
              &host, printer_, printer_name_.data(), &output_, input,
              mfd::faxui::DM_IN_PROMPT | mfd::faxui::DM_OUT_BUFFER |
                  (input != nullptr ? mfd::faxui::DM_IN_BUFFER : 0));
        },
        [&] {
          auto sheet = mfd::ui::automation::WaitForTitle(kCaption);
          ASSERT_OK(sheet);
          person(*sheet);
        });
  }
  // The sheet opens on printer `name` from now on instead of the fax printer.
  testing::AssertionResult UsePrinter(const std::u16string& name) {
    ClosePrinter(printer_);
    printer_ = nullptr;
    if (!OpenPrinterW(name.c_str(), &printer_, nullptr)) {
      return testing::AssertionFailure() << "the printer does not open";
    }
    printer_name_ = name;
    return testing::AssertionSuccess();
  }
  std::filesystem::path FaxFolder() const { return *mfd::faxui::GetFaxDataFolder(); }
  // The printer's own DEVMODE, as an application starts from it.
  mfd::faxui::FaxDevMode PrinterDevMode() const {
    mfd::faxui::FaxDevMode devmode;
    mfd::faxui::GetPrinterDevMode(printer_, &devmode.dm, &devmode.priv);
    return devmode;
  }

  std::u16string printer_name_ = fax_printer::kPrinterW;  // of printer_
  mfd::test::RecordingOpener opener_;
  mfd::faxui::FaxDevMode output_{};
};

}  // namespace document_sheet

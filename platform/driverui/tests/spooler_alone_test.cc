// A program that uses the spooler alone does not gain the dialog framework:
// the driver-UI host lives in a layer of its own.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/spooler/spooler.h"

namespace spooler_alone_test {

bool Mapped(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("/" + library) != std::string::npos) return true;
  }
  return false;
}

TEST(SpoolerAloneTest, DoesNotLoadTheDialogFramework) {
  ASSERT_TRUE(Mapped("libplatform_spooler.so")) << "the check reads the right map";
  HANDLE printer = nullptr;
  OpenPrinter("No Such Printer", &printer, nullptr);
  EXPECT_FALSE(Mapped("libplatform_ui.so"));
  EXPECT_FALSE(Mapped("libplatform_driverui.so"));
}

}  // namespace spooler_alone_test

// A fax printer installed for a test: the printer "Fax" and its driver
// from fax_printer.reg, the system folder in the sandbox, and the driver
// folder (".../w32x86/3") holding links to the build's libraries (faxui,
// KVQFfxrc beside it) and the kit's data file and description file. The
// dependent files are set here because REGEDIT4 text has no REG_MULTI_SZ.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/spooler/printer_drivers.h"
#include "platform/spooler/spooler.h"
#include "tests/support/build_folder_links.h"
#include "tests/support/test_env.h"

namespace fax_printer {

namespace fs = std::filesystem;

inline constexpr char kPrinter[] = "Fax";
inline constexpr char16_t kPrinterW[] = u"Fax";

inline void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
}

class FaxPrinterTest : public testing::Test {
 protected:
  void SetUp() override {
    system_ = mfd::test::SandboxDir() / "system";
    setenv("SYSTEM_FOLDER", system_.c_str(), 1);
    std::string error;
    ASSERT_EQ(mfd::registry::ImportRegFile(
                  (mfd::test::SourceDir() / "faxui/tests/fax_printer.reg").string(), &error),
              ERROR_SUCCESS)
        << error;
    drivers_ = mfd::test::BuildFolderLinks("system/spool/drivers/w32x86/3");
    ASSERT_TRUE(SetDependentFiles({"KVQFfxrc.dll", "FX.XPI"}));
    ASSERT_TRUE(OpenPrinter(kPrinter, &printer_, nullptr));
  }
  void TearDown() override {
    if (printer_ != nullptr) ClosePrinter(printer_);
    unsetenv("SYSTEM_FOLDER");
  }

  static testing::AssertionResult SetDependentFiles(const std::vector<std::string>& files) {
    const auto key = mfd::registry::Key::Open(
        HKEY_LOCAL_MACHINE, std::string(mfd::spooler::kDriversKey) + "\\Version-3\\Vandrix Fax",
        KEY_ALL_ACCESS);
    if (key.SetMultiString("Dependent Files", files) != ERROR_SUCCESS) {
      return testing::AssertionFailure() << "the driver's dependent files are not written";
    }
    return testing::AssertionSuccess();
  }

  fs::path system_;
  fs::path drivers_;
  HANDLE printer_ = nullptr;
};

// The fax printer and the user's profile folder (USERPROFILE) in the
// sandbox, where the driver keeps the user's recipient files.
class FaxUserTest : public FaxPrinterTest {
 protected:
  void SetUp() override {
    FaxPrinterTest::SetUp();
    profile_ = mfd::test::SandboxDir() / "profile";
    fs::create_directories(profile_);
    setenv("USERPROFILE", profile_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("USERPROFILE");
    FaxPrinterTest::TearDown();
  }

  fs::path profile_;
};

}  // namespace fax_printer

// Each in-process server registers and unregisters exactly the keys it
// always has: the REGEDIT4 export of both hives after DllRegisterServer and
// after DllUnregisterServer is compared with a stored export (the module
// folder written as <bin>). A difference prints the whole export.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/com/activation.h"
#include "platform/registry/registry.h"
#include "platform/win32/module.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"

namespace {

// Both hives a server writes, with the module folder replaced.
std::string Export() {
  std::string all;
  for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER}) {
    std::string text;
    if (mfd::registry::ExportRegText(root, "", &text) == ERROR_SUCCESS) all += text;
  }
  const std::string folder = mfd::test::ProgramDir().string();
  for (std::size_t at = all.find(folder); at != std::string::npos; at = all.find(folder, at)) {
    all.replace(at, folder.size(), "<bin>");
  }
  return all;
}

HRESULT Call(mfd::win32::Library& library, const char* name) {
  auto function = library.Get<DllRegisterServerFunction>(name);
  return function != nullptr ? function() : E_FAIL;
}

class ServerRegistration : public testing::TestWithParam<const char*> {};

TEST_P(ServerRegistration, KeysMatchTheStoredExport) {
  const std::string name = GetParam();
  const auto stored = mfd::test::SourceDir() / "tests/server_registration";
  mfd::win32::Library library(name.c_str());
  ASSERT_TRUE(library) << name;

  ASSERT_EQ(Call(library, "DllRegisterServer"), S_OK);
  EXPECT_EQ(Export(), mfd::test::ReadFileBytes(stored / (name + ".reg")));
  ASSERT_EQ(Call(library, "DllUnregisterServer"), S_OK);
  EXPECT_EQ(Export(), mfd::test::ReadFileBytes(stored / (name + ".unregistered.reg")));
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerRegistration,
                         testing::Values("snmpelem", "discsvc", "mgtctl"));

}  // namespace

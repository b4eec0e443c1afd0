// The fixture of the desktop-book import tests: bookmgr.so's GetAddressBook,
// a folder of vCard exports and the two bridge settings pointing into it.

#ifndef ADDRESSBOOK_MANAGER_TESTS_DESKTOP_IMPORT_FIXTURE_H_
#define ADDRESSBOOK_MANAGER_TESTS_DESKTOP_IMPORT_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "addressbook/manager/tests/manager_fixture.h"
#include "platform/registry/registry.h"
#include "platform/win32/folders.h"
#include "tests/support/test_env.h"

namespace bookmgr_test {

namespace fs = std::filesystem;

// Prepares one desktop import and runs it: cards go into folder_, a registry value under this key
// names that folder or a file, and the export runs beside a callback that can answer its message
// box. SetUp must run first, as it sets folder_ and deletes both bridge values, leaving a test
// unconfigured until it calls Configure.
inline constexpr char kSettingsKey[] = "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility";

class DesktopBookImportTest : public GetAddressBookTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp returns from that function alone; the wrapper makes this
    // one stop as well.
    ASSERT_NO_FATAL_FAILURE(GetAddressBookTest::SetUp());
    folder_ = mfd::test::SandboxDir() / "vcards";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    auto settings = mfd::registry::Key::Create(HKEY_CURRENT_USER, kSettingsKey);
    settings.DeleteValue("MAPI vCard Folder");
    settings.DeleteValue("WAB vCard File");
  }

  void Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete before an
    // import reads it.
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  void Configure(const char* value, const fs::path& path) {
    mfd::registry::Key::Create(HKEY_CURRENT_USER, kSettingsKey).SetString(value, path.string());
  }

  // GetAddressBook(text `book`, 0); `box` receives the text of a box shown.
  bool Import(UINT book, std::string* box = nullptr) {
    const std::string name = AnsiText(book);
    return RunExport<bool>([&] { return get_address_book_(name.c_str(), 0); },
                           [&] {
                             // Without a pointer, a box that appears is not answered here.
                             if (box != nullptr) *box = AnswerBox();
                           });
  }

  static bool NoExchangeFileLeft() {
    for (const auto& entry : fs::directory_iterator(mfd::win32::ProfileFolder())) {
      const std::string name = entry.path().filename().string();
      // rfind from position 0 can match only at the start, which makes this a prefix test.
      if (name.rfind("mapi_AddressBookViewer", 0) == 0 || name.rfind("WAB_AddressBookViewer", 0) == 0) {
        return false;
      }
    }
    return true;
  }

  fs::path folder_;
};

}  // namespace bookmgr_test

#endif  // ADDRESSBOOK_MANAGER_TESTS_DESKTOP_IMPORT_FIXTURE_H_

/*
 * Runs the exports of bookmgr.dll that show windows and hands each window to the test. A Manager
 * looks up the exports, and RunExport takes the export's call together with a second function that
 * waits for the window and passes it to the test's driver. Expected texts are read from
 * KVLang.dll, so the tests compare text ids and not wording. SetUp gives each test a fresh profile
 * folder, and the help check runs a dialog repeatedly between two prepared folders.
 */
#include "addressbook/manager/tests/manager_fixture.h"

#include <stdlib.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "addressbook/manager/resources/ldap_ids.h"
#include "addressbook/manager/resources/search_ids.h"
#include "platform/ui/help.h"
#include "platform/ui/wnd.h"
#include "platform/win32/folders.h"
#include "platform/win32/resource.h"
#include "platform/win32/text.h"
#include "tests/support/assert_ok.h"
#include "tests/support/recording_opener.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace bookmgr_test {

// The library is loaded in the initializer, before the lookups in the body that need it. No
// pointer is checked here; RunLdapServerSettings, for one, checks its own before the call.
Manager::Manager() : library("bookmgr.dll") {
  add_or_get_contact = library.Get<AddOrGetContactFn>("AddOrGetContact");
  add_or_get_group = library.Get<AddOrGetGroupFn>("AddOrGetGroup");
  get_device_settings = library.Get<GetDeviceSettingsFn>("GetDeviceSettings");
  get_protocol_settings = library.Get<GetProtocolSettingsFn>("GetProtocolSettings");
  get_ldap_server_settings = library.Get<GetLDAPServerSettingsFn>("GetLDAPServerSettings");
  find_contact = library.Get<FindContactFn>("FindContact");
}

// A text that cannot be loaded comes back as an empty string. The result is a copy, so it outlives
// the library object, which ends with this call.
std::string Text(UINT id) {
  mfd::win32::Library language("KVLang.dll");
  return mfd::win32::LoadStringText(language.get(), id).value_or("");
}

std::string AnsiText(UINT id) { return mfd::win32::ToAnsi(Text(id)); }

namespace {

// N is deduced from the array, so a field cannot be given a wrong size. At most N - 1 bytes are
// copied: "abcdef" in a field of 4 becomes "abc". The last byte is not written, so the field must
// be zeroed beforehand, as Contact does.
template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::strncpy(field, text.c_str(), N - 1);
}

}  // namespace

ContactEntry Contact(const std::string& first, const std::string& last, const std::string& fax) {
  ContactEntry entry{};
  Put(entry.first_name, first);
  Put(entry.last_name, last);
  Put(entry.fax_number, fax);
  return entry;
}

// The folder is removed and made anew, so no files pass from one test to the next. The error code
// overloads keep a failure from throwing.
void ManagerTest::SetUp() {
  std::error_code error;
  std::filesystem::remove_all(std::filesystem::path(mfd::win32::ProfileFolder()) / "bookview", error);
  std::filesystem::create_directories(std::filesystem::path(mfd::win32::ProfileFolder()) / "bookview", error);
}

void GetAddressBookTest::SetUp() {
  // The folder has to be fresh before the library is loaded and its export looked up.
  ManagerTest::SetUp();
  library_ = mfd::win32::Library("bookmgr.dll");
  ASSERT_TRUE(library_);
  get_address_book_ = library_.Get<bool (*)(const char*, int)>("GetAddressBook");
  ASSERT_NE(get_address_book_, nullptr);
}

HWND WaitForSheet(const std::string& title) {
  automation::WindowQuery query;
  query.title = title;
  // Restricts the search to property sheets, so another window with the same title is not taken.
  query.kind = automation::Kind::kPropertySheet;
  auto found = automation::WaitForWindow(query, std::chrono::seconds(10));
  EXPECT_TRUE(found.ok()) << "no sheet titled " << title;
  // A timeout is recorded as a failure but does not stop the caller, which then gets a null
  // window.
  return found.ok() ? *found : nullptr;
}

char NewContactSheet(ContactEntry* entry, const std::function<void(HWND sheet)>& driver) {
  Manager manager;
  return RunExport<char>([&] { return manager.add_or_get_contact(entry, nullptr, 0, 0); },
                         [&] { driver(WaitForSheet(Text(53))); });
}

// Differs from NewContactSheet in naming a book and a stored contact's id, in the last argument of
// the export and in the sheet's title text. The entry is local, so changes made to it are not
// passed back to the test.
char EditStoredContact(int id, UINT book_text, const std::function<void(HWND sheet)>& driver) {
  Manager manager;
  ContactEntry entry{};
  entry.contact_id = id;
  // Kept in a variable because the export gets a pointer into it, which has to stay valid for the
  // whole call.
  const std::string book = AnsiText(book_text);
  return RunExport<char>([&] { return manager.add_or_get_contact(&entry, book.c_str(), 0, 1); },
                         [&] { driver(WaitForSheet(Text(54))); });
}

// Needs no row count: it reads on until a row cannot be read, which also ends the list if a read
// fails for another reason.
std::vector<std::vector<std::string>> ResultRows(HWND dialog) {
  std::vector<std::vector<std::string>> rows;
  for (int row = 0;; ++row) {
    auto read = automation::GetRow(dialog, mfd::bookmgr::kIdResults, row);
    if (!read.ok()) break;
    rows.push_back(*read);
  }
  return rows;
}

std::vector<std::string> ResultNames(HWND dialog) {
  std::vector<std::string> names;
  // The name is the second column. A row with fewer columns throws instead of giving a wrong name.
  for (const auto& row : ResultRows(dialog)) names.push_back(row.at(1));
  return names;
}

void RunLdapServerSettings(const std::function<void(HWND)>& driver, std::chrono::milliseconds limit) {
  Manager manager;
  ASSERT_NE(manager.get_ldap_server_settings, nullptr);
  RunExport<int>(
      [&] {
        manager.get_ldap_server_settings();
        return 0;
      },
      [&] {
        // The limit covers only the wait for the dialog to appear, not the time the driver takes.
        auto dialog = automation::WaitForDialog(mfd::bookmgr::kLdapServerListTemplate, limit);
        ASSERT_OK(dialog);
        driver(*dialog);
      });
}

// The old current folder is recorded before it is changed, so the destructor can go back to it.
// Both folders must exist before the file is written and the current folder is switched.
HelpFolders::HelpFolders()
    : before_(std::filesystem::current_path()),
      system_(mfd::test::SandboxDir() / "system"),
      current_(mfd::test::SandboxDir() / "elsewhere") {
  std::filesystem::create_directories(system_);
  std::filesystem::create_directories(current_);
  ::setenv("SYSTEM_FOLDER", system_.c_str(), 1);
  // A decoy with the help file's name in the current folder. Opening help by bare name would find
  // it, while the full path leads to the system folder.
  std::ofstream(current_ / Text(238)) << "not this one";
  std::filesystem::current_path(current_);
}

HelpFolders::~HelpFolders() {
  std::filesystem::current_path(before_);
  ::unsetenv("SYSTEM_FOLDER");
}

std::filesystem::path HelpFolders::SystemHelpFile() const { return system_ / Text(238); }

void HelpFolders::PutSystemHelpFile(bool present) const {
  if (present) {
    std::ofstream(SystemHelpFile()) << "help";
  } else {
    std::filesystem::remove(SystemHelpFile());
  }
}

void ExpectHelpByFullPath(const std::function<void(const std::function<void(HWND)>&)>& run,
                          DWORD context) {
  const HelpFolders folders;
  const std::string help_text = Text(359);
  // The letter after the ampersand is the Alt key, so a text such as "&Help" gives 'H'. It is made
  // upper case because the virtual key codes of letters are the capitals.
  const std::size_t amp = help_text.find('&');
  ASSERT_TRUE(amp != std::string::npos && amp + 1 < help_text.size()) << "Help has no mnemonic";
  const char mnemonic = static_cast<char>(std::toupper(static_cast<unsigned char>(help_text[amp + 1])));
  struct Press {
    const char* how;
    std::function<void(HWND)> press;
  } presses[] = {
      {"the button", [](HWND dialog) { ASSERT_OK(automation::Click(dialog, IDHELP)); }},
      {"its Alt key",
       [&](HWND dialog) { ASSERT_OK(automation::PressKey(dialog, 0, mnemonic, automation::Modifiers::kAlt)); }},
  };
  // Each way of pressing Help is tried twice: without the system file a message must appear
  // despite the decoy, and with it exactly one help call must follow.
  for (const Press& p : presses) {
    SCOPED_TRACE(p.how);
    const mfd::test::RecordingOpener opener;
    folders.PutSystemHelpFile(false);
    // Drops the calls of the previous round, which would otherwise be counted in this one.
    ClearRecordedHelpCalls();
    run([&](HWND dialog) {
      p.press(dialog);
      EXPECT_EQ(AnswerBox(), Text(341)) << "the file of the current folder was taken";
    });
    EXPECT_TRUE(RecordedHelpCalls().empty());
    EXPECT_EQ(std::filesystem::current_path(), folders.current());

    folders.PutSystemHelpFile(true);
    run([&](HWND dialog) {
      p.press(dialog);
      // Keeps the dialog open until the call is recorded, since returning from the driver lets the
      // dialog close.
      mfd::test::WaitUntil([] { return !RecordedHelpCalls().empty(); }, std::chrono::seconds(10));
    });
    const std::vector<HelpCall> calls = RecordedHelpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, folders.SystemHelpFile().string());
    EXPECT_EQ(calls[0].command, HH_HELP_CONTEXT);
    EXPECT_EQ(calls[0].data, context);
    // The opener is new in each round, so exactly one call is expected, with the full path as its
    // only argument.
    EXPECT_EQ(opener.Calls(), (std::vector<std::vector<std::string>>{{folders.SystemHelpFile().string()}}));
    EXPECT_EQ(std::filesystem::current_path(), folders.current());
  }
}

}  // namespace bookmgr_test

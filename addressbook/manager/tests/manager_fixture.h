// The manager as the viewer uses it: bookmgr.so and contactdb.so loaded by
// name, books filled through contactdb's own exports, and the sheets driven
// through automation while an export runs on its UI thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/bookapi/bookmgr.h"
#include "platform/ui/automation.h"
#include "platform/win32/module.h"
#include "tests/support/focus_wait.h"
#include "tests/support/message_boxes.h"
#include "tests/support/test_books.h"

namespace bookmgr_test {

namespace automation = mfd::ui::automation;

// The exports of bookmgr.so.
struct Manager {
  Manager();
  mfd::win32::Library library;
  AddOrGetContactFn add_or_get_contact = nullptr;
  AddOrGetGroupFn add_or_get_group = nullptr;
  GetDeviceSettingsFn get_device_settings = nullptr;
  GetProtocolSettingsFn get_protocol_settings = nullptr;
  GetLDAPServerSettingsFn get_ldap_server_settings = nullptr;
  FindContactFn find_contact = nullptr;
};

// The books' file names, as callers name them to the library's exports.
inline constexpr char kContactsBook[] = "KVConDB";
inline constexpr char kGroupsBook[] = "KVGrpDB";
inline constexpr char kDeviceBook[] = "PublicConDB";

// Text `id` of KVLang (UTF-8), and in the ANSI code page.
std::string Text(UINT id);
std::string AnsiText(UINT id);

// A contact entry with the given names (ANSI bytes).
ContactEntry Contact(const std::string& first, const std::string& last,
                     const std::string& fax = "123");

using mfd::test::Books;

// Every test starts without books.
class ManagerTest : public testing::Test {
 protected:
  void SetUp() override;
};

// A test of GetAddressBook: bookmgr.dll loaded and its export at hand.
class GetAddressBookTest : public ManagerTest {
 protected:
  void SetUp() override;

  mfd::win32::Library library_;
  bool (*get_address_book_)(const char*, int) = nullptr;
};

// Runs `call` on a UI thread while `driver` drives what it shows.
template <class T>
T RunExport(std::function<T()> call, std::function<void()> driver);

// The first sheet shown (waits for it).
HWND WaitForSheet(const std::string& title);

// Runs AddOrGetContact for a new contact (no book, mode 0) into `entry`
// while `driver` drives its sheet (titled text 53); AddOrGetContact's
// answer.
char NewContactSheet(ContactEntry* entry, const std::function<void(HWND sheet)>& driver);

// Opens stored contact `id` of the book named by text `book_text` in its
// sheet (AddOrGetContact, mode 1) while `driver` drives the sheet;
// AddOrGetContact's answer.
char EditStoredContact(int id, UINT book_text, const std::function<void(HWND sheet)>& driver);

// The rows of a search dialog's result list, every column; and column 1
// (the name) of each.
std::vector<std::vector<std::string>> ResultRows(HWND dialog);
std::vector<std::string> ResultNames(HWND dialog);

// Runs GetLDAPServerSettings while `driver` drives its dialog, once shown
// within `limit`; the driver closes it.
void RunLdapServerSettings(const std::function<void(HWND)>& driver,
                           std::chrono::milliseconds limit = std::chrono::seconds(10));

using mfd::test::WaitForFocus;

// Answers the next message box (OK unless told) and gives its text.
using mfd::test::AnswerBox;

// The places of the help file (text 238) for a test of Help: a system
// folder (SYSTEM_FOLDER) without it, and as the current folder while this
// lives, another folder that holds a file of that name, which Help must not
// take.
class HelpFolders {
 public:
  HelpFolders();
  ~HelpFolders();
  HelpFolders(const HelpFolders&) = delete;
  HelpFolders& operator=(const HelpFolders&) = delete;

  // The help file in the system folder: put there, or taken away.
  std::filesystem::path SystemHelpFile() const;
  void PutSystemHelpFile(bool present) const;
  const std::filesystem::path& current() const { return current_; }

 private:
  std::filesystem::path before_;
  std::filesystem::path system_;
  std::filesystem::path current_;
};

// Presses a dialog's Help (the button, then its Alt key) with the help file
// only in the current folder, then in the system folder: message 341 and
// no help the first time, the system folder's file opened by its full path
// at context `context` the second, and the current folder never changed.
// `run` shows the dialog, hands it to its argument and closes it.
void ExpectHelpByFullPath(const std::function<void(const std::function<void(HWND)>&)>& run,
                          DWORD context);

}  // namespace bookmgr_test

#include "tests/support/ui_test_support.h"

template <class T>
T bookmgr_test::RunExport(std::function<T()> call, std::function<void()> driver) {
  return mfd::ui::test::RunUi<T>(std::move(call), std::move(driver), std::chrono::seconds(20));
}

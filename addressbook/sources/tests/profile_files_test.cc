// Every file the address-book sources write in the profile folder, with a
// link planted at its path beforehand: the write either replaces the link
// with a new private file or is refused, and the link's target is never
// touched.

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "common/abfiles/book_files.h"
#include "addressbook/sources/contactdb/book_stream.h"
#include "addressbook/sources/dirquery/directory_search.h"
#include "addressbook/sources/dirquery/ldap_log.h"
#include "addressbook/sources/dirquery/ldap_result_writer.h"
#include "addressbook/sources/faxbooksnmp/exchange_files.h"
#include "common/abfiles/fax_snmp_log.h"
#include "common/abfiles/device_book_files.h"
#include "common/abfiles/ldap_result_file.h"
#include "platform/registry/registry.h"
#include "platform/win32/folders.h"
#include "platform/win32/module.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"

namespace mfd {
namespace {

namespace fs = std::filesystem;

// kReplaced means the link is gone and a regular file with mode 0600 stands at the path; kRefused
// means the link is still there. In both cases the link's target must keep its text and mode.
enum class Outcome { kReplaced, kRefused };

struct Case {
  const char* file;
  // A function rather than a value, so the path is worked out when the loop reaches the case, not
  // while the table is built.
  std::function<fs::path()> path;
  // The result is checked only for kReplaced. The log cases return true whatever happened, since
  // they are judged by the files on disk.
  std::function<bool()> write;  // true when the component reports success
  Outcome outcome;
};

class ProfileFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    profile_ = win32::ProfileFolder();
    fs::create_directories(fs::path(profile_) / "bookview");
    // Set explicitly because create_directories leaves an existing folder's mode alone, and
    // BookFilePath turns down a folder that others can write into.
    fs::permissions(fs::path(profile_) / "bookview", fs::perms::owner_all);
    // Only the parent folder is made here; the target file itself is written by PlantLinkAt. The
    // folder test needs just that parent, as the place its directory link leads to.
    target_ = test::SandboxDir() / "elsewhere" / "target";
    fs::create_directories(target_.parent_path());
    auto key = registry::Key::Create(HKEY_CURRENT_USER,
                                     "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility");
    ASSERT_EQ(key.SetDword("EnableLog", 1), ERROR_SUCCESS);
  }

  // Resets the target's text and mode for each case, then puts the link at the path. The temporary
  // stream closes at the end of its statement, so the text is on disk before the write under test
  // runs.
  void PlantLinkAt(const fs::path& path) {
    std::ofstream(target_, std::ios::trunc) << "target";
    // Mode 0644 differs from the 0600 expected of a new file, so a chmod that went through the
    // link would show up on the target.
    fs::permissions(target_, fs::perms::owner_read | fs::perms::owner_write |
                                 fs::perms::group_read | fs::perms::others_read);
    // Removes a link itself, not what it leads to, and does nothing if the path is absent. Without
    // it create_symlink would throw when an earlier case left something there, as the two LDAP log
    // cases share one path.
    fs::remove(path);
    fs::create_symlink(target_, path);
  }

  std::string profile_;
  fs::path target_;
};

TEST_F(ProfileFilesTest, ALinkPlantedAtAFileIsReplacedOrRefusedNeverFollowed) {
  const std::string device = "127.0.0.1";
  const faxbooksnmp::DeviceContactRow contact{};
  const faxbooksnmp::DeviceGroupRow group{};
  const fs::path bookview = fs::path(win32::ProfileFolder()) / "bookview";
  const Case cases[] = {
      {"fax contact exchange file", [&] { return fs::path(*abfiles::DeviceContactFilePath(device)); },
       [&] {
         return faxbooksnmp::WriteDeviceContactFile(device, {&contact, 1}, 932) ==
                faxbooksnmp::kFileWritten;
       },
       Outcome::kReplaced},
      {"fax group exchange file", [&] { return fs::path(*abfiles::DeviceGroupFilePath(device)); },
       [&] {
         return faxbooksnmp::WriteDeviceGroupFile(device, {&group, 1}, 932) ==
                faxbooksnmp::kFileWritten;
       },
       Outcome::kReplaced},
      // Logs are appended to: a link there turns logging off.
      {"fax SNMP log", [] { return fs::path(abfiles::FaxSnmpLog::Path()); },
       [] {
         abfiles::FaxSnmpLog log(true);
         log.Write("snmp", " ", 5);
         return true;
       },
       Outcome::kRefused},
      {"LDAP log, started", [&] { return bookview / "ABVLDAPLog.dat"; },
       [] {
         dirquery::LdapLog::Start().Call("ldap_init", 0);
         return true;
       },
       Outcome::kReplaced},
      {"LDAP log, appended", [&] { return bookview / "ABVLDAPLog.dat"; },
       [&] {
         dirquery::LdapLog((bookview / "ABVLDAPLog.dat").string()).Call("ldap_init", 0);
         return true;
       },
       Outcome::kRefused},
      {"LDAP result file", [] { return fs::path(abfiles::LdapResultFilePath("127.0.0.1")); },
       [] {
         dirquery::LDAPResultNode node;
         std::snprintf(node.first_name, sizeof(node.first_name), "Ann");
         // Declared before the writer, so the library is unloaded only after the writer is
         // destroyed.
         const win32::Library language("KVLang.dll");
         dirquery::LdapResultWriter file;
         file.Start(language.get());
         file.Append(node);
         return file.Save(abfiles::LdapResultFilePath("127.0.0.1")) == 0;
       },
       Outcome::kReplaced},
      {"contact book", [&] { return bookview / "KVConDB"; },
       [&] {
         contactdb::BookStream stream;
         return stream.Open(*abfiles::BookFilePath("KVConDB"), 'w');
       },
       Outcome::kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = c.path();
    PlantLinkAt(path);
    const bool done = c.write();
    EXPECT_EQ(mfd::test::ReadFileBytes(target_), "target");
    // Masking with perms::all keeps the 0777 bits only, so the comparison is with exactly 0644.
    EXPECT_EQ(fs::status(target_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    if (c.outcome == Outcome::kReplaced) {
      EXPECT_TRUE(done);
      // Fatal because fs::status below follows links: with the link still in place it would report
      // the target's mode instead of the new file's.
      ASSERT_FALSE(fs::is_symlink(path));
      EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write);
    } else {
      EXPECT_TRUE(fs::is_symlink(path));
    }
  }
}

// The books' folder is accepted only when it is a real folder of the user
// that nobody else can write into.
TEST_F(ProfileFilesTest, TheBookFolderMustBeTheUsersOwnAndClosedToWriters) {
  const fs::path bookview = fs::path(win32::ProfileFolder()) / "bookview";
  struct Row {
    const char* what;
    std::function<void()> make;
    bool accepted;
  };
  // The order matters: the first row deletes the folder and BookFilePath makes it again, which
  // gives the two chmod rows a folder to work on. The link row comes last because it replaces the
  // folder.
  const Row rows[] = {
      {"missing: made private", [&] { fs::remove_all(bookview); }, true},
      {"readable by others", [&] { ::chmod(bookview.c_str(), 0755); }, true},
      {"writable by others", [&] { ::chmod(bookview.c_str(), 0777); }, false},
      {"a link to another folder", [&] {
         fs::remove_all(bookview);
         fs::create_directory_symlink(target_.parent_path(), bookview);
       }, false},
  };
  const char* const logs[] = {"ABVLDAPLog.dat", "ABVFaxSNMPLog.dat"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Done before make(), while bookview is still a real folder. A log left by the 0755 row would
    // otherwise still exist in the 0777 row and look as if it had been written there.
    for (const char* log : logs) fs::remove(bookview / log);
    row.make();
    auto path = abfiles::BookFilePath("KVConDB");
    EXPECT_EQ(path.has_value(), row.accepted);
    if (path) {
      contactdb::BookStream stream;
      EXPECT_TRUE(stream.Open(*path, 'w'));
    }
    // The link row points bookview at this folder, so a book appearing here would mean the link
    // was followed.
    EXPECT_FALSE(fs::exists(target_.parent_path() / "KVConDB"));
    // The logs beside the books take the folder on the same terms.
    dirquery::LdapLog::Start().Call("ldap_init", 0);
    abfiles::FaxSnmpLog(true).Write("snmp", " ", 5);
    for (const char* log : logs) {
      SCOPED_TRACE(log);
      EXPECT_EQ(fs::exists(bookview / log), row.accepted);
      EXPECT_FALSE(fs::exists(target_.parent_path() / log));
    }
  }
  struct stat info {};
  // The last row left bookview as a link; this removes the link only, so the next BookFilePath
  // call has to create the folder from nothing.
  fs::remove(bookview);
  ASSERT_TRUE(abfiles::BookFilePath("KVConDB"));
  // lstat does not follow links, so the mode checked is that of bookview itself. The mask drops
  // the file type bits, leaving 0700 for a folder open to its owner alone.
  ASSERT_EQ(::lstat(bookview.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace mfd

// The reg program run as a person runs it, in the test's registry: each verb
// and each value type, the query layout, a file round trip, and refused
// input that ends with exit 1 and changes nothing.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using mfd::registry::ExportRegText;
using mfd::registry::Key;
using mfd::test::ProgramRun;

// One key in three spellings: below its root for direct Key calls, with the short root as an
// argument to reg, and with the long root as reg prints it.
constexpr char kKey[] = "Software\\Vandrix\\Client";
constexpr char kKeyArgument[] = "HKCU\\Software\\Vandrix\\Client";
constexpr char kFullKey[] = "HKEY_CURRENT_USER\\Software\\Vandrix\\Client";
// Compared whole with the output of add and delete, so an extra line there fails the test.
constexpr char kDone[] = "The operation completed successfully.\n";

// Runs reg as a program of its own, so what it and the test's direct Key calls see of each other
// goes through the stored registry.
ProgramRun Reg(const std::vector<std::string>& arguments) {
  return mfd::test::RunProgram(mfd::test::ProgramDir() / "reg", arguments);
}

// Text on standard error counts as failure even with exit 0. Standard output is left to the caller
// to compare.
testing::AssertionResult Succeeded(const ProgramRun& run) {
  if (run.ended && run.exit_code == 0 && run.errors.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "ended " << run.ended << ", exit " << run.exit_code << ", errors: " << run.errors;
}

// Both hives as REGEDIT4 text.
std::string WholeRegistry() {
  // The empty path exports from the root down. RegRefusal compares this text before and after a
  // run to see that nothing changed.
  std::string text, machine;
  EXPECT_EQ(ExportRegText(HKEY_CURRENT_USER, "", &text), ERROR_SUCCESS);
  EXPECT_EQ(ExportRegText(HKEY_LOCAL_MACHINE, "", &machine), ERROR_SUCCESS);
  return text + machine;
}

// A literal passed here ends at its first NUL, so data with NULs inside has to come as a
// std::string built with its length.
std::vector<BYTE> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Without arguments the usage is an error: exit 1, on standard error. When asked for, the same
// program prints it on standard output and exits 0.
TEST(Reg, AloneOrAskedForHelpItPrintsItsUsage) {
  const ProgramRun alone = Reg({});
  EXPECT_EQ(alone.exit_code, 1);
  EXPECT_NE(alone.errors.find("usage: reg query KEY"), std::string::npos) << alone.errors;
  for (const char* help : {"/?", "-?", "--help"}) {
    SCOPED_TRACE(help);
    const ProgramRun run = Reg({help});
    EXPECT_TRUE(Succeeded(run));
    EXPECT_NE(run.output.find("without /f, add refuses to overwrite a value"), std::string::npos)
        << run.output;
  }
  // The key that add needs is missing here, yet the request for help wins over that error.
  const ProgramRun verb_help = Reg({"add", "/?"});
  EXPECT_TRUE(Succeeded(verb_help));
  EXPECT_NE(verb_help.output.find("usage:"), std::string::npos);
  // After /v, /t or /d the same words are names and data.
  const ProgramRun data = Reg({"add", kKeyArgument, "/v", "-?", "/d", "--help"});
  ASSERT_TRUE(Succeeded(data));
  EXPECT_EQ(data.output, kDone);
  // The stored value shows that both words were taken as operands; a usage printout would have
  // left no value behind.
  EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, kKey).GetString("-?"), "--help");
}

// A scratch registry named by a relative path is refused, never replaced by
// the user's own.
TEST(Reg, ARelativeRegistryRootIsRefused) {
  // Copied into a string because the setenv below may invalidate the pointer getenv returned. The
  // variable must be set at this point, as a string cannot be built from null.
  const std::string root = ::getenv("REGISTRY_ROOT");
  ::setenv("REGISTRY_ROOT", "scratch", 1);
  // Runs between the two setenv calls, so the relative root is in force for this run and the old
  // one is back before the key is looked up.
  const ProgramRun run = Reg({"add", kKeyArgument, "/v", "Name", "/d", "x"});
  ::setenv("REGISTRY_ROOT", root.c_str(), 1);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.errors, "ERROR: REGISTRY_ROOT must be an absolute path, not 'scratch'\n");
  // Looks under the restored root: the refused add must not have fallen back to writing there.
  EXPECT_FALSE(Key::Open(HKEY_CURRENT_USER, kKey));
}

// A registry folder the hives refuse is named with the reason, without a
// trace switch, and nothing is changed.
TEST(Reg, AnUnusableRegistryFolderIsRefusedWithItsReason) {
  const fs::path sandbox = mfd::test::SandboxDir();
  // A plain file standing where the registry folder should be.
  std::ofstream(sandbox / "a file") << "x";
  // The mode is set by chmod afterwards because, unlike a mode given at creation, it is not
  // narrowed by the umask.
  fs::create_directory(sandbox / "shared");
  ::chmod((sandbox / "shared").c_str(), 0777);
  struct Case {
    fs::path root;
    const char* reason;
  };
  const Case cases[] = {
      {sandbox / "a file", "is not a folder"},
      {sandbox / "shared", "is open to other users"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root.string());
    ::setenv("REGISTRY_ROOT", c.root.c_str(), 1);
    const ProgramRun run = Reg({"add", kKeyArgument, "/v", "Name", "/d", "x"});
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.exit_code, 1);
    // The whole message is compared: the folder's path, a space and the reason, then the end of
    // the line.
    EXPECT_EQ(run.errors, "ERROR: the registry folder cannot be used: " + c.root.string() + " " +
                              c.reason + "\n");
  }
}

// Each type as typed after /t and /d: the bytes stored and the line a query
// shows.
TEST(Reg, AddStoresEachTypeAndQueryShowsIt) {
  // One value as typed, as stored and as shown. The stored bytes and the printed line are checked
  // apart, so a parsing mistake cannot hide behind a matching formatting mistake.
  struct Case {
    const char* name;
    const char* type;  // nullptr: no /t (REG_SZ)
    const char* data;
    DWORD stored_type;
    // Given with an explicit length, since a plain literal would end at its first NUL.
    std::string stored;
    // The query line without its indent of four spaces.
    const char* line;
  };
  // The lengths count the terminators. "%HOME%\x" is 8 characters and a NUL, 9 in all, and is
  // stored unexpanded. The Hosts list is 4 + 10 + 6 bytes for its items with their NULs and 1 for
  // the closing NUL, 21 in all. An empty string and an empty list both store a single NUL, while
  // empty REG_BINARY data stores no bytes.
  const Case cases[] = {
      {"MAPI vCard Folder", "REG_SZ", "/home/me/vCards", REG_SZ,
       std::string("/home/me/vCards\0", 16), "MAPI vCard Folder    REG_SZ    /home/me/vCards"},
      {"Untyped", nullptr, "text", REG_SZ, std::string("text\0", 5), "Untyped    REG_SZ    text"},
      {"Empty", "reg_sz", "", REG_SZ, std::string("\0", 1), "Empty    REG_SZ    "},
      {"Expand", "REG_EXPAND_SZ", "%HOME%\\x", REG_EXPAND_SZ, std::string("%HOME%\\x\0", 9),
       "Expand    REG_EXPAND_SZ    %HOME%\\x"},
      {"Hosts", "REG_MULTI_SZ", "one\\0two words\\0three", REG_MULTI_SZ,
       std::string("one\0two words\0three\0\0", 21),
       "Hosts    REG_MULTI_SZ    one\\0two words\\0three"},
      {"NoHosts", "REG_MULTI_SZ", "", REG_MULTI_SZ, std::string("\0", 1),
       "NoHosts    REG_MULTI_SZ    "},
      {"Retries", "REG_DWORD", "42", REG_DWORD, std::string("\x2a\0\0\0", 4),
       "Retries    REG_DWORD    0x2a"},
      {"Mask", "REG_DWORD", "0xFFFFFFFF", REG_DWORD, std::string("\xff\xff\xff\xff", 4),
       "Mask    REG_DWORD    0xffffffff"},
      {"Largest", "REG_DWORD", "4294967295", REG_DWORD, std::string("\xff\xff\xff\xff", 4),
       "Largest    REG_DWORD    0xffffffff"},
      {"Zero", "REG_DWORD", "0", REG_DWORD, std::string("\0\0\0\0", 4), "Zero    REG_DWORD    0x0"},
      {"Blob", "REG_BINARY", "00ff10Ab", REG_BINARY, std::string("\x00\xff\x10\xab", 4),
       "Blob    REG_BINARY    00FF10AB"},
      {"NoBytes", "REG_BINARY", "", REG_BINARY, "", "NoBytes    REG_BINARY    "},
      {"", "REG_SZ", "the default value", REG_SZ, std::string("the default value\0", 18),
       "(Default)    REG_SZ    the default value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The default value has an empty name and is addressed by /ve instead of /v.
    const std::vector<std::string> value =
        *c.name ? std::vector<std::string>{"/v", c.name} : std::vector<std::string>{"/ve"};
    std::vector<std::string> add = {"add", kKeyArgument};
    add.insert(add.end(), value.begin(), value.end());
    if (c.type != nullptr) add.insert(add.end(), {"/t", c.type});
    // Passed even when the data is empty, because leaving /d out is a different case, refused when
    // a type is given.
    add.insert(add.end(), {"/d", c.data});
    const ProgramRun added = Reg(add);
    ASSERT_TRUE(Succeeded(added));
    EXPECT_EQ(added.output, kDone);

    // Opened after the add has ended; the first case relies on that add to create the key.
    const Key key = Key::Open(HKEY_CURRENT_USER, kKey);
    EXPECT_EQ(key.GetType(c.name), c.stored_type);
    // Reads the raw bytes whatever the type, terminators included.
    EXPECT_EQ(key.GetBinary(c.name), Bytes(c.stored));

    // Names the value, because those of earlier cases are still in the key and would be listed
    // too.
    std::vector<std::string> query = {"query", kKeyArgument};
    query.insert(query.end(), value.begin(), value.end());
    const ProgramRun queried = Reg(query);
    ASSERT_TRUE(Succeeded(queried));
    // A blank line, the key's full name, the indented value and a closing blank line.
    EXPECT_EQ(queried.output, std::string("\n") + kFullKey + "\n    " + c.line + "\n\n");
  }
}

// Builds a small tree directly and compares the complete output of a flat query and a recursive
// one, blank lines included.
TEST(Reg, QueryListsValuesThenSubkeysOrTheWholeTree) {
  Key key = Key::Create(HKEY_CURRENT_USER, kKey);
  ASSERT_EQ(key.SetString("Name", "value"), ERROR_SUCCESS);
  ASSERT_EQ(key.SetDword("Retries", 3), ERROR_SUCCESS);
  ASSERT_EQ(Key::Create(key.get(), "Sub").SetString("", "inner"), ERROR_SUCCESS);
  ASSERT_EQ(Key::Create(key.get(), "Sub\\Deeper").SetBinary("Raw", Bytes("\x01\x02")),
            ERROR_SUCCESS);
  // Created last but expected before Sub in both listings, so the order shown is not that of
  // creation. It has no values, which checks how a bare key is printed.
  ASSERT_TRUE(Key::Create(key.get(), "Also"));

  // The trailing backslash must be dropped; otherwise the key name would end in an empty part.
  const ProgramRun flat = Reg({"query", std::string(kKeyArgument) + "\\"});
  ASSERT_TRUE(Succeeded(flat));
  // The key's own values come first, then a blank line and its direct subkeys by full name.
  // Sub\Deeper is absent because only one level is listed without /s.
  EXPECT_EQ(flat.output, std::string("\n") + kFullKey +
                             "\n"
                             "    Name    REG_SZ    value\n"
                             "    Retries    REG_DWORD    0x3\n"
                             "\n" +
                             kFullKey + "\\Also\n" + kFullKey + "\\Sub\n");

  // Verb, root and switch come in unusual letter case, and the switch starts with "-". The output
  // still shows the root's long name in capitals.
  const ProgramRun tree = Reg({"QUERY", "hkey_current_user\\Software\\Vandrix\\Client", "-S"});
  ASSERT_TRUE(Succeeded(tree));
  // With /s each key gets a block of its own, closed by a blank line, and a parent comes before
  // its children. Also has no values, so its block is just its name.
  EXPECT_EQ(tree.output, std::string("\n") + kFullKey +
                             "\n"
                             "    Name    REG_SZ    value\n"
                             "    Retries    REG_DWORD    0x3\n"
                             "\n" +
                             kFullKey + "\\Also\n\n" + kFullKey +
                             "\\Sub\n"
                             "    (Default)    REG_SZ    inner\n"
                             "\n" +
                             kFullKey +
                             "\\Sub\\Deeper\n"
                             "    Raw    REG_BINARY    0102\n"
                             "\n");

  // HKEY_CLASSES_ROOT is the machine's Software\Classes.
  ASSERT_EQ(Key::Create(HKEY_LOCAL_MACHINE, "Software\\Classes\\.vcf").SetString("", "vcard"),
            ERROR_SUCCESS);
  const ProgramRun classes = Reg({"query", "HKCR\\.vcf", "/ve"});
  ASSERT_TRUE(Succeeded(classes));
  // The key was written through HKEY_LOCAL_MACHINE, but the output keeps the root the query named.
  EXPECT_EQ(classes.output, "\nHKEY_CLASSES_ROOT\\.vcf\n    (Default)    REG_SZ    vcard\n\n");
}

// Follows one key through overwriting, deletion of a value and deletion of the tree. The steps
// build on each other, hence the ASSERTs on the runs.
TEST(Reg, ForceOverwritesAndDeletes) {
  ASSERT_TRUE(Succeeded(
      Reg({"add", "HKLM\\Software\\Vandrix\\Snmp", "/v", "SNMPReadCommunity", "/d", "public"})));
  // The value already exists as a string, so this add needs /f.
  ASSERT_TRUE(Succeeded(Reg({"add", "HKLM\\Software\\Vandrix\\Snmp", "/v", "SNMPReadCommunity",
                             "/t", "REG_DWORD", "/d", "7", "/f"})));
  // Stays open over the runs below, so the later GetType has to see a deletion made by another
  // process through a key opened before it.
  Key key = Key::Open(HKEY_LOCAL_MACHINE, "Software\\Vandrix\\Snmp");
  EXPECT_EQ(key.GetDword("SNMPReadCommunity"), 7u) << "the type changes with the data";

  // Without /v, /t or /d only the key is made, along with its missing parent Empty.
  ASSERT_TRUE(Succeeded(Reg({"add", "HKLM\\Software\\Vandrix\\Snmp\\Empty\\Key"})));
  EXPECT_TRUE(Key::Open(HKEY_LOCAL_MACHINE, "Software\\Vandrix\\Snmp\\Empty\\Key"));

  // The name is given in lower case and must still find SNMPReadCommunity.
  const ProgramRun value =
      Reg({"delete", "HKLM\\Software\\Vandrix\\Snmp", "/v", "snmpreadcommunity", "/f"});
  ASSERT_TRUE(Succeeded(value));
  EXPECT_EQ(value.output, kDone);
  EXPECT_FALSE(key.GetType("SNMPReadCommunity"));

  // Without /v the key itself goes, together with Snmp and the subkeys made above.
  ASSERT_TRUE(Succeeded(Reg({"delete", "HKLM\\Software\\Vandrix", "/f"})));
  EXPECT_FALSE(Key::Open(HKEY_LOCAL_MACHINE, "Software\\Vandrix"));
  EXPECT_TRUE(Key::Open(HKEY_LOCAL_MACHINE, "Software")) << "only the named tree goes";
}

// Every refusal: exit 1, a one-line message on standard error that says
// what is wrong, nothing on standard output and nothing changed.
class RegRefusal : public testing::Test {
 protected:
  struct Case {
    std::vector<std::string> arguments;
    std::string message;  // part of the reason
  };

  // Gives the registry something to lose: the cases try to overwrite or delete these two values,
  // and in an empty registry such a change could not show. If an ASSERT fails here, the test body
  // is not run.
  void SetUp() override {
    Key key = Key::Create(HKEY_CURRENT_USER, kKey);
    ASSERT_EQ(key.SetString("WAB vCard File", "/home/me/book.vcf"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDword("Retries", 2), ERROR_SUCCESS);
  }

  static void ExpectEachRefused(const std::vector<Case>& cases) {
    // Taken once, before the first case. A case that changes the registry therefore fails the
    // comparison, and so do those after it; the first trace reported is the one to look at.
    const std::string before = WholeRegistry();
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::PrintToString(c.arguments));
      EXPECT_TRUE(RefusedWith(Reg(c.arguments), c.message));
      EXPECT_EQ(WholeRegistry(), before);
    }
  }

  static testing::AssertionResult RefusedWith(const ProgramRun& run, const std::string& message) {
    // The first newline must be the last character. The check for empty text is needed because
    // there size() - 1 wraps around to npos, which is also what find returns, and no message at
    // all would pass as one line.
    const bool one_line = !run.errors.empty() && run.errors.find('\n') == run.errors.size() - 1;
    // rfind with position 0 can match only at the start, so this tests for the prefix. The wanted
    // message may stand anywhere in the line.
    if (run.ended && run.exit_code == 1 && run.output.empty() && one_line &&
        run.errors.rfind("ERROR: ", 0) == 0 && run.errors.find(message) != std::string::npos) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "ended " << run.ended << ", exit " << run.exit_code << ", output \"" << run.output
           << "\", errors \"" << run.errors << "\", wanted \"" << message << "\"";
  }
};

// Bad types, bad data and bad key names. Most of the adds aim at a key that does not exist yet, so
// an add that created the key before checking its data would be caught by the comparison of the
// registry.
TEST_F(RegRefusal, DataTypesAndKeysThatAreNotTheRegistrysChangeNothing) {
  const std::string other = "HKCU\\Software\\Vandrix\\Other";
  // The cases sit at the limits: 4294967296 is one more than a REG_DWORD holds, "0x" has no digits
  // after its prefix, and the lists have their empty item in the middle, at the end and at the
  // start. REG_QWORD is a type that queries can name, yet add refuses it just like the unknown
  // REG_FOO.
  ExpectEachRefused({
      // Types and data that are not what reg add sets.
      {{"add", other, "/v", "X", "/t", "REG_FOO", "/d", "1"}, "invalid type REG_FOO"},
      {{"add", other, "/v", "X", "/t", "REG_QWORD", "/d", "1"}, "invalid type REG_QWORD"},
      {{"add", other, "/v", "X", "/t", "REG_SZ"}, "missing /d"},
      {{"add", other, "/ve"}, "missing /d"},
      {{"add", other, "/d", "1"}, "/t and /d need the value's name"},
      {{"add", other, "/v", "X", "/t", "REG_DWORD", "/d", "12x"}, "not a number"},
      {{"add", other, "/v", "X", "/t", "REG_DWORD", "/d", "-1"}, "not a number"},
      {{"add", other, "/v", "X", "/t", "REG_DWORD", "/d", "4294967296"}, "not a number"},
      {{"add", other, "/v", "X", "/t", "REG_DWORD", "/d", "0x"}, "not a number"},
      {{"add", other, "/v", "X", "/t", "REG_DWORD", "/d", ""}, "not a number"},
      {{"add", other, "/v", "X", "/t", "REG_BINARY", "/d", "abc"}, "odd count"},
      {{"add", other, "/v", "X", "/t", "REG_BINARY", "/d", "zz"}, "not a hex digit"},
      {{"add", other, "/v", "X", "/t", "REG_MULTI_SZ", "/d", "a\\0\\0b"}, "empty item"},
      {{"add", other, "/v", "X", "/t", "REG_MULTI_SZ", "/d", "a\\0"}, "empty item"},
      {{"add", other, "/v", "X", "/t", "REG_MULTI_SZ", "/d", "\\0a"}, "empty item"},
      // Keys that are not the registry's, or not there.
      {{"add", "HKXX\\Software", "/v", "X", "/d", "1"}, "invalid key name"},
      {{"add", "Software\\Vandrix", "/v", "X", "/d", "1"}, "invalid key name"},
      {{"add", "HKCU\\Software\\\\Vandrix", "/v", "X", "/d", "1"}, "invalid key name"},
      {{"add", "\\\\server\\HKCU\\Software", "/v", "X", "/d", "1"}, "invalid key name"},
      {{"query", "HKCU\\Software\\Nowhere"}, "unable to find"},
      {{"query", kKeyArgument, "/v", "Nothing"}, "unable to find"},
      {{"delete", "HKCU\\Software\\Nowhere", "/f"}, "unable to find"},
      {{"delete", kKeyArgument, "/v", "Nothing", "/f"}, "unable to find"},
      {{"export", "HKCU\\Software\\Nowhere", (mfd::test::SandboxDir() / "new.reg").string()},
       "unable to find"},
  });
}

// Unconfirmed changes, files that cannot be read or replaced, and malformed command lines. The
// files are prepared first, since each refusal depends on what is found at the path.
TEST_F(RegRefusal, ChangesItWouldAskAboutFilesAndCommandLinesChangeNothing) {
  const fs::path sandbox = mfd::test::SandboxDir();
  const fs::path existing = sandbox / "existing.reg";
  // The temporary stream closes at the end of the statement, so the text is in the file before reg
  // runs.
  std::ofstream(existing) << "keep me";
  const fs::path broken = sandbox / "broken.reg";
  std::ofstream(broken) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\New]\n\"A\"=\"1\"\n"
                        << "\"B\"=dword:xyz\n";
  // Opening a pipe for reading normally waits for a writer, and none comes here. The import has to
  // refuse it without getting stuck.
  const fs::path fifo = sandbox / "fifo.reg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string missing = (sandbox / "missing.reg").string();
  const std::string folder = sandbox.string();
  ExpectEachRefused({
      // Changes reg would have to ask about.
      {{"add", kKeyArgument, "/v", "wab vcard file", "/d", "/elsewhere.vcf"},
       "add /f to overwrite"},
      {{"delete", kKeyArgument, "/v", "Retries"}, "add /f to delete value Retries"},
      {{"delete", kKeyArgument}, "add /f to delete " + std::string(kFullKey)},
      {{"delete", "HKCU", "/f"}, "a root key cannot be deleted"},
      {{"export", kKeyArgument, existing.string()}, "add /y to replace it"},
      // Files that cannot be imported; a file that does not parse changes
      // nothing even where its first lines would.
      {{"import", missing}, "No such file"},
      {{"import", "/no-such-file.reg"}, "cannot open /no-such-file.reg"},
      {{"import", folder}, "not a regular file"},
      {{"import", fifo.string()}, "not a regular file"},
      {{"import", broken.string()}, "line 5: bad value"},
      // Command lines that do not say what to do.
      {{"frobnicate", kKeyArgument}, "unknown verb"},
      {{"query", kKeyArgument, "/x"}, "/x is not a switch of reg query"},
      {{"query", kKeyArgument, "/f"}, "/f is not a switch of reg query"},
      {{"query", kKeyArgument, "/v"}, "/v needs a value"},
      {{"query", kKeyArgument, "/v", "A", "/v", "B"}, "repeats"},
      {{"query", kKeyArgument, "/v", "A", "/s"}, "does not go with /v"},
      {{"query"}, "needs a key"},
      {{"export", kKeyArgument}, "needs a key and a file"},
      {{"query", kKeyArgument, "extra"}, "unexpected argument \"extra\""},
  });
  // The registry comparison does not cover files, so the refused export is checked here: the old
  // content must still be there.
  EXPECT_EQ(mfd::test::ReadFileBytes(existing), "keep me");
}

// Exports a tree, deletes it, imports the file and exports again. The two files must be equal, so
// what the first one holds has to come through the import unchanged, including value types and
// empty keys.
TEST(Reg, ExportDeleteImportRestoresTheTreeByteForByte) {
  Key key = Key::Create(HKEY_CURRENT_USER, kKey);
  ASSERT_EQ(key.SetString("", "default"), ERROR_SUCCESS);
  // Quotes and backslashes in both name and data, characters the file's own quoting uses.
  ASSERT_EQ(key.SetString("Quote\"and\\slash", "C:\\dir\\ \"x\""), ERROR_SUCCESS);
  // A line break inside the data, in a format that is itself read line by line.
  ASSERT_EQ(key.SetString("Lines", "a\nb"), ERROR_SUCCESS);
  ASSERT_EQ(key.SetString("Name", "日本語"), ERROR_SUCCESS);
  ASSERT_EQ(key.SetString("Expand", "%HOME%", REG_EXPAND_SZ), ERROR_SUCCESS);
  ASSERT_EQ(key.SetMultiString("List", {"a", "b c"}), ERROR_SUCCESS);
  ASSERT_EQ(key.SetDword("Retries", 5), ERROR_SUCCESS);
  std::string long_blob;
  // The bytes 0 to 99, so the data starts with a NUL and includes control characters.
  for (int i = 0; i < 100; ++i) long_blob += static_cast<char>(i);
  ASSERT_EQ(key.SetBinary("Blob", Bytes(long_blob)), ERROR_SUCCESS);
  // No bytes at all, under a type that reg add does not set, so only an import can bring it back.
  ASSERT_EQ(key.SetBinary("Nothing", {}, REG_NONE), ERROR_SUCCESS);
  ASSERT_EQ(Key::Create(key.get(), "Sub\\Deeper").SetDword("Level", 2), ERROR_SUCCESS);
  // A key without values has to survive as well.
  ASSERT_TRUE(Key::Create(key.get(), "Empty"));
  // Closed before reg, in its own process, exports and deletes the key.
  key.Close();

  const fs::path first = mfd::test::SandboxDir() / "first.reg";
  const fs::path second = mfd::test::SandboxDir() / "second.reg";
  ASSERT_TRUE(Succeeded(Reg({"export", kKeyArgument, first.string()})));
  ASSERT_TRUE(Succeeded(Reg({"delete", kKeyArgument, "/f"})));
  // Without a real deletion the import would have nothing to restore, and the comparison below
  // would prove nothing.
  ASSERT_FALSE(Key::Open(HKEY_CURRENT_USER, kKey));
  ASSERT_TRUE(Succeeded(Reg({"import", first.string()})));
  ASSERT_TRUE(Succeeded(Reg({"export", kKeyArgument, second.string()})));
  const std::string exported = mfd::test::ReadFileBytes(first);
  EXPECT_EQ(mfd::test::ReadFileBytes(second), exported);
  // Looks for a match at position 0 only: the header, a blank line and the exported key come
  // first.
  EXPECT_EQ(exported.rfind("REGEDIT4\n\n[" + std::string(kFullKey) + "]\n", 0), 0u) << exported;
  // Read directly from the registry, because something missing from both exports would leave them
  // equal.
  EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, std::string(kKey) + "\\Sub\\Deeper").GetDword("Level"),
            2u);

  // /y replaces an export file.
  ASSERT_TRUE(Succeeded(Reg({"add", kKeyArgument, "/v", "Added", "/d", "later"})));
  // The file exists from the export above, so this one needs /y. The value added just before shows
  // that the content is new.
  ASSERT_TRUE(Succeeded(Reg({"export", kKeyArgument, second.string(), "/y"})));
  EXPECT_NE(mfd::test::ReadFileBytes(second).find("\"Added\"=\"later\""), std::string::npos);
}

}  // namespace

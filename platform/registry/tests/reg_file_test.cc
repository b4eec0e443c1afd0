/*
 * Imports REGEDIT4 text into the registry, reads it back through Key, and exports it again to
 * compare it byte for byte with a fixed expected text. One test carries that text through a full
 * cycle of import, export, deletion and import again, first in memory and then through a file. The
 * others cover the edges: a FIFO or a missing file as input, a link at the output path, and
 * malformed text, which must give an exact message and leave no key behind.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/registry/reg_file.h"
#include "platform/registry/registry.h"
#include "tests/support/planted_link.h"
#include "tests/support/test_env.h"

namespace {

using mfd::registry::ExportRegText;
using mfd::registry::ImportRegText;
using mfd::registry::Key;

// Mixes input that kExport shows in another shape: a byte order mark, CRLF line ends, a comment
// and values out of name order. "Long" holds 26 bytes broken after the 21st (14), while kExport
// breaks after the 22nd (15), so an export that kept the input's own line breaks would fail the
// comparison.
const char kFile[] =
    "\xEF\xBB\xBFREGEDIT4\r\n"
    "\r\n"
    "; a printer and its port\r\n"
    "[HKEY_CURRENT_USER\\Software\\Vendor\\Printer]\r\n"
    "@=\"Default text\"\r\n"
    "\"Quote\\\"Back\\\\slash\"=\"C:\\\\dir\\\\\"\r\n"
    "\"Retries\"=dword:0000000a\r\n"
    "\"Blob\"=hex:00,01,02,ff\r\n"
    "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\\\r\n"
    "  15,16,17,18,19\r\n"
    "\"List\"=hex(7):61,00,62,00,00\r\n"
    "\"Expand\"=hex(2):25,48,4f,4d,45,25,00\r\n"
    "\"Lines\"=hex(1):61,0a,62,00\r\n"
    "\"Name\"=\"日本語\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Vendor\\Printer\\Sub]\r\n"
    "\"Empty\"=hex:\r\n";

// What an export of that file writes: values sorted by name, long hex
// lines wrapped, strings with control characters as hex(1).
const char kExport[] =
    "REGEDIT4\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Vendor\\Printer]\n"
    "@=\"Default text\"\n"
    "\"Blob\"=hex:00,01,02,ff\n"
    "\"Expand\"=hex(2):25,48,4f,4d,45,25,00\n"
    "\"Lines\"=hex(1):61,0a,62,00\n"
    "\"List\"=hex(7):61,00,62,00,00\n"
    "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
    "  16,17,18,19\n"
    "\"Name\"=\"日本語\"\n"
    "\"Quote\\\"Back\\\\slash\"=\"C:\\\\dir\\\\\"\n"
    "\"Retries\"=dword:0000000a\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Vendor\\Printer\\Sub]\n"
    "\"Empty\"=hex:\n"
    "\n";

TEST(RegFileTest, ImportExportRoundTrip) {
  std::string error;
  ASSERT_EQ(ImportRegText(kFile, &error), ERROR_SUCCESS) << error;
  Key key = Key::Open(HKEY_CURRENT_USER, "Software\\Vendor\\Printer");
  EXPECT_EQ(key.GetString(""), "Default text");
  EXPECT_EQ(key.GetString("Quote\"Back\\slash"), "C:\\dir\\");
  EXPECT_EQ(key.GetDword("Retries"), 10u);
  // The hex(7) bytes 61,00,62,00,00 are "a", NUL, "b", NUL and the NUL that ends the list, so two
  // strings come back.
  EXPECT_EQ(key.GetMultiString("List"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(key.GetString("Lines"), "a\nb");
  EXPECT_EQ(key.GetType("Expand"), static_cast<DWORD>(REG_EXPAND_SZ));

  std::string text;
  ASSERT_EQ(ExportRegText(HKEY_CURRENT_USER, "Software\\Vendor\\Printer", &text),
            ERROR_SUCCESS);
  EXPECT_EQ(text, kExport);

  // Exported text imports to the same registry content.
  ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software\\Vendor"), ERROR_SUCCESS);
  // The tree was deleted just above, so a second export equal to the first can only come from what
  // this import wrote.
  ASSERT_EQ(ImportRegText(text, &error), ERROR_SUCCESS) << error;
  std::string again;
  ASSERT_EQ(ExportRegText(HKEY_CURRENT_USER, "Software\\Vendor\\Printer", &again),
            ERROR_SUCCESS);
  EXPECT_EQ(again, text);

  // Deletions: a value and a whole key.
  ASSERT_EQ(ImportRegText("REGEDIT4\n[HKCU\\Software\\Vendor\\Printer]\n\"Blob\"=-\n"
                          "[-HKEY_CURRENT_USER\\Software\\Vendor\\Printer\\Sub]\n",
                          &error),
            ERROR_SUCCESS)
      << error;
  EXPECT_EQ(key.GetBinary("Blob"), std::nullopt);
  EXPECT_TRUE(key.SubKeyNames().empty());

  std::string file = (mfd::test::SandboxDir() / "out.reg").string();
  // The file holds the whole "Software" key, which is then deleted, so Retries can be read below
  // only if the file alone restores the nested path.
  ASSERT_EQ(mfd::registry::ExportRegFile(HKEY_CURRENT_USER, "Software", file),
            ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software"), ERROR_SUCCESS);
  ASSERT_EQ(mfd::registry::ImportRegFile(file, &error), ERROR_SUCCESS) << error;
  EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, "Software\\Vendor\\Printer").GetDword("Retries"),
            10u);
  EXPECT_EQ(ExportRegText(HKEY_CURRENT_USER, "Software\\Nope", &text),
            ERROR_FILE_NOT_FOUND);
}

TEST(RegFileTest, ImportReadsOnlyARegularFile) {
  const std::filesystem::path fifo = mfd::test::SandboxDir() / "fifo.reg";
  // Opening a FIFO for reading normally blocks until a writer appears, and this one has none.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  EXPECT_EQ(mfd::registry::ImportRegFile(fifo.string(), &error), ERROR_INVALID_DATA)
      << "a FIFO without a writer must not block the import";
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  // The error text is optional: this call leaves it out and still gets its status.
  EXPECT_EQ(mfd::registry::ImportRegFile((mfd::test::SandboxDir() / "none.reg").string()),
            ERROR_FILE_NOT_FOUND);
}

// The exported file is named by the caller: a link there is replaced by the
// export, and what it pointed at stays as it was.
TEST(RegFileTest, ExportReplacesALinkAtTheFileNotItsTarget) {
  mfd::test::PlantedLink planted(mfd::test::SandboxDir() / "linked.reg");
  // The key must exist first, because exporting a missing key gives ERROR_FILE_NOT_FOUND.
  ASSERT_TRUE(Key::Create(HKEY_CURRENT_USER, "Software\\Linked"));
  ASSERT_EQ(mfd::registry::ExportRegFile(HKEY_CURRENT_USER, "Software\\Linked",
                                         planted.at().string()),
            ERROR_SUCCESS);
  EXPECT_TRUE(planted.VictimUntouched());
  EXPECT_TRUE(planted.ReplacedByPrivateFile());
  std::ifstream in(planted.at());
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "REGEDIT4");
}

TEST(RegFileTest, BadFilesChangeNothing) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "line 0: not a REGEDIT4 file"},
      {"REGEDIT5\n", "line 1: not a REGEDIT4 file"},
      {"REGEDIT4\n\"a\"=\"b\"\n", "line 2: value outside a key"},
      {"REGEDIT4\n[HKEY_USERS\\x]\n", "line 2: unknown root key"},
      {"REGEDIT4\n[HKCU\\x\n", "line 2: unterminated key name"},
      {"REGEDIT4\n[-HKCU]\n", "line 2: a root key cannot be deleted"},
      {"REGEDIT4\n[HKCU\\x]\n\"a\"=\"unterminated\n", "line 3: bad value"},
      {"REGEDIT4\n[HKCU\\x]\n\"a\"=dword:123456789\n", "line 3: bad value"},  // 9 digits
      {"REGEDIT4\n[HKCU\\x]\n\"a\"=hex:0g\n", "line 3: bad value"},
      {"REGEDIT4\n[HKCU\\x]\n\"a\"=hex(zz):00\n", "line 3: bad value"},
      {"REGEDIT4\n[HKCU\\x]\n\"a\"\"b\"\n", "line 3: missing '='"},
      {"REGEDIT4\n[HKCU\\x]\n\"a\\q\"=\"b\"\n", "line 3: bad value name"},  // unknown escape
      {"REGEDIT4\n[HKCU\\x]\n\"a\"=hex:00,\\\n  01,\\\n  zz\n", "line 3: bad value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_EQ(ImportRegText(c.text, &error), ERROR_BAD_FORMAT);
    EXPECT_EQ(error, c.error);
  }
  // Cases such as the 9-digit dword open [HKCU\x] properly before their bad line. No "x" may exist
  // afterwards, so the import has to find errors before it creates the first key.
  EXPECT_FALSE(Key::Open(HKEY_CURRENT_USER, "x"));
}

}  // namespace

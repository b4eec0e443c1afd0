// The kit's driver files of an installed fax printer: finding them, reading
// the description file and extending the .PDF data file.

#include "faxui/driver_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faxui/tests/description_builder.h"
#include "faxui/tests/fax_printer.h"

namespace driver_files_test {

namespace db = description_builder;
namespace fs = std::filesystem;
using fax_printer::ReadFile;
using fax_printer::WriteFile;
using mfd::faxui::FindDriverFile;

class DriverFilesTest : public fax_printer::FaxPrinterTest {};

TEST_F(DriverFilesTest, FindsFilesInSearchOrderWhateverTheirCase) {
  // The order matters, as the first dependent file that matches wins. The entry with a path is
  // expected back unchanged, while bare names are expected with the driver folder in front.
  ASSERT_TRUE(SetDependentFiles({"/opt/kit/Old.Pdf.d/readme.txt", "KVQFfxrc.dll", "fx.xpi"}));
  const std::string folder = drivers_.string() + "/";
  struct Case {
    const char* why;
    const char16_t* pattern;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      // A folder name holding ".PDF" among the dependent files comes first.
      {"data file pattern", u".PDF", "/opt/kit/Old.Pdf.d/readme.txt"},
      {"description, lower-case on disk", u".XPI", folder + "fx.xpi"},
      {"user-mode library is the driver path: not searched", u"UM.DLL", std::nullopt},
      {"help file before configuration file", u".CH", folder + "KVfx.chm"},
      {"configuration file", u"FAXUI", folder + "faxui.dll"},
  };
  // No "XPI" printer data exists yet, so each case is decided by the caller's own pattern.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(FindDriverFile(printer_, u"XPI", c.pattern), c.found);
  }
  // The printer data "XPI" replaces the caller's pattern.
  const std::u16string pattern = u"KVQF";
  // The size is in bytes and includes the terminator: four characters and a null make (4 + 1) * 2
  // = 10.
  ASSERT_EQ(SetPrinterDataW(printer_, u"XPI", REG_SZ, reinterpret_cast<const BYTE*>(pattern.c_str()),
                            static_cast<DWORD>((pattern.size() + 1) * 2)),
            ERROR_SUCCESS);
  // The pattern that found fx.xpi above now finds the resource library, because the stored "KVQF"
  // is searched for instead of ".XPI".
  EXPECT_EQ(FindDriverFile(printer_, u"XPI", u".XPI"), folder + "KVQFfxrc.dll");
}

TEST_F(DriverFilesTest, DescriptionFileAndDataFileSize) {
  EXPECT_FALSE(mfd::faxui::OpenDescriptionFile(printer_)) << "not there yet";
  // Without a data file the answer is the kNoFileSize marker; once FX.PDF is written below, it is
  // that file's length, 1234.
  EXPECT_EQ(mfd::faxui::GetDriverFileSize(printer_), mfd::faxui::kNoFileSize);
  const std::vector<std::uint8_t> description = db::Build({.n = 1, .fonts = {{u"Arial"}}});
  WriteFile(drivers_ / "FX.XPI", description);
  WriteFile(drivers_ / "FX.PDF", std::vector<std::uint8_t>(1234, 0x11));
  EXPECT_EQ(mfd::faxui::OpenDescriptionFile(printer_), description);
  EXPECT_EQ(mfd::faxui::GetDriverFileSize(printer_), 1234u);
  // A folder where the file should be is no file.
  fs::remove(drivers_ / "FX.XPI");
  // A folder of the right name passes a plain existence check, so this case needs the file type
  // looked at or the failed read noticed.
  fs::create_directory(drivers_ / "FX.XPI");
  EXPECT_FALSE(mfd::faxui::OpenDescriptionFile(printer_));
}

// The base length, the block and the font records are put together here by hand and compared with
// the whole file, so a wrong offset, order or length shows up.
TEST_F(DriverFilesTest, UpdatePdfFileAppendsTheBlockThenTheFontRecords) {
  const std::vector<std::uint8_t> description =
      db::Build({.n = 2, .fonts = {{u"Arial", 50}, {u"Tahoma", 70}}});
  const std::vector<std::uint8_t> base(300, 0x11);
  WriteFile(drivers_ / "FX.PDF", base);
  fs::permissions(drivers_ / "FX.PDF", fs::perms::owner_read);  // read-only, as installed
  const auto main = mfd::faxui::ReadDescriptionHeader(description);
  ASSERT_TRUE(main);
  // The last argument is the offset at which the added data starts, here 300, the length of the
  // untouched data file.
  ASSERT_TRUE(mfd::faxui::UpdatePdfFile(printer_, *main, static_cast<DWORD>(base.size())));

  std::vector<std::uint8_t> expected = base;
  const std::vector<std::uint8_t> block = db::Block(2);
  expected.insert(expected.end(), block.begin(), block.end());
  // The 32-bit value at offset 36 of the description tells where the font records begin. They run
  // to the end of the description, so all bytes from there on are expected after the block.
  const std::size_t fonts = db::Get32(description, 36);
  expected.insert(expected.end(), description.begin() + fonts, description.end());
  EXPECT_EQ(ReadFile(drivers_ / "FX.PDF"), expected);
  // Again at the same base: the same file, not a second copy.
  ASSERT_TRUE(mfd::faxui::UpdatePdfFile(printer_, *main, static_cast<DWORD>(base.size())));
  EXPECT_EQ(ReadFile(drivers_ / "FX.PDF"), expected);
}

TEST_F(DriverFilesTest, NoExtendWordOrMissingDataFileLeavesThingsAlone) {
  std::vector<std::uint8_t> description = db::Build({.n = 1, .fonts = {{u"Arial"}}});
  // With 3 in this word the header still reads, but the update has nothing to add: it reports
  // success and the ten bytes stay as they are.
  db::Put16(description, db::kMainAt + 2, 3);
  const auto kept = mfd::faxui::ReadDescriptionHeader(description);
  ASSERT_TRUE(kept);
  WriteFile(drivers_ / "FX.PDF", std::vector<std::uint8_t>(10, 0x22));
  EXPECT_TRUE(mfd::faxui::UpdatePdfFile(printer_, *kept, 10));
  EXPECT_EQ(ReadFile(drivers_ / "FX.PDF"), std::vector<std::uint8_t>(10, 0x22));

  const std::vector<std::uint8_t> sound = db::Build({.n = 1, .fonts = {}});
  const auto main = mfd::faxui::ReadDescriptionHeader(sound);
  ASSERT_TRUE(main);
  fs::remove(drivers_ / "FX.PDF");
  // A missing data file is a failure, unlike the case above, and the update must not create one
  // holding only the added part.
  EXPECT_FALSE(mfd::faxui::UpdatePdfFile(printer_, *main, 10));
  EXPECT_FALSE(fs::exists(drivers_ / "FX.PDF")) << "never created";
}

TEST_F(DriverFilesTest, DisplaySubstitutionListNamesInstalledFaces) {
  const std::vector<std::uint8_t> description =
      db::Build({.fonts = {{u"Liberation Mono"}, {u"No Such Face"}}});
  const auto main = mfd::faxui::ReadDescriptionHeader(description);
  ASSERT_TRUE(main);
  // Each installed face appears twice, as a pair of null-terminated strings, and another null ends
  // the list: 15 + 1 + 15 + 1 + 1 = 33 characters. The length is given because a string built from
  // the literal alone would stop at the first null. The face that is not installed leaves no
  // entry.
  EXPECT_EQ(mfd::faxui::BuildDisplayFontSubsList(*main),
            std::u16string(u"Liberation Mono\0Liberation Mono\0\0", 33));
}

}  // namespace driver_files_test

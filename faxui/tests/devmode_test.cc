// The fax printer's DEVMODE on an installed printer: the builder's bytes
// against the exchanged layout, the validator, the printer's own DEVMODE,
// the no-dialog output rules and DrvConvertDevMode through faxui.so.

#include "faxui/devmode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "faxui/tests/description_builder.h"
#include "faxui/tests/fax_printer.h"
#include "platform/win32/error.h"
#include "platform/win32/module.h"
#include "platform/win32/text.h"

namespace devmode_test {

namespace db = description_builder;
using fax_printer::WriteFile;
using namespace mfd::faxui;

using Bytes = std::vector<std::uint8_t>;

// Writes the low `width` bytes of `value`, lowest byte first whatever the host's byte order:
// 0x0401 with width 2 becomes 01 04. There is no bounds check, so `at + width` must stay within
// `bytes`.
void Put(Bytes& bytes, std::size_t at, std::uint32_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
// Each UTF-16 unit takes two bytes, so "Courier New" (11 units) put at private offset 12 fills
// private bytes 12 to 33. No terminator is written; the zero-filled buffer supplies it.
void PutText(Bytes& bytes, std::size_t at, std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) Put(bytes, at + 2 * i, text[i], 2);
}
void PutText(Bytes& bytes, std::size_t at, std::string_view text) {
  std::memcpy(bytes.data() + at, text.data(), text.size());
}

// The default DEVMODE written out from the exchanged layout's tables, not
// from the code's templates: standard part, then private part at 220.
Bytes ExpectedDefault(std::u16string_view device, std::u16string_view gui, std::uint32_t fonts,
                      std::uint32_t base, std::uint32_t n) {
  // Starting from zeros turns every offset not named below into an expectation as well: a byte the
  // builder leaves non-zero there shows up as a difference.
  Bytes b(kWholeSize, 0);
  PutText(b, 0, device);
  Put(b, 64, 0x0401, 2);
  Put(b, 66, 0x0928, 2);
  Put(b, 68, 220, 2);
  // 220 + 3868 makes the 4088 bytes of the whole DEVMODE, the size the tests further down pass and
  // expect.
  Put(b, 70, 3868, 2);
  Put(b, 72, 0xE70F, 4);
  // Pairs of offset and value, each value two bytes wide. Paper lengths count tenths of a
  // millimetre, so 2794 by 2159 is a sheet of 279.4 x 215.9 mm.
  const std::pair<std::size_t, std::uint32_t> words[] = {
      {76, 1}, {78, 1}, {80, 2794}, {82, 2159}, {84, 100}, {86, 1}, {88, 1025},
      {90, 600}, {92, 1}, {94, 1}, {96, 600}, {98, 2}, {100, 0}};
  for (const auto& [at, value] : words) Put(b, at, value, 2);
  const std::size_t p = 220;
  Put(b, p + 0, 0xCACA0001, 4);
  PutText(b, p + 12, u"Courier New");
  PutText(b, p + 76, u"Times New Roman");
  b[p + 140] = 0x0A;
  Put(b, p + 160, 600, 2);
  b[p + 180] = 0x01;
  for (std::size_t at : {430u, 444u, 454u}) Put(b, p + at, 0xFFFF0401, 4);
  b[p + 438] = 0x01;
  b[p + 440] = 0x01;
  PutText(b, p + 1504, std::string_view("Plain"));
  b[p + 1568] = 0x02;
  b[p + 1607] = 0x20;
  b[p + 1660] = 0x01;
  Put(b, p + 1668, 0x0401, 2);
  Put(b, p + 1690, 0xFFFF, 2);
  // What the builder sets.
  Put(b, p + 4, fonts, 4);
  // The data size grows with the square of n: base 5000 and n 2 give 5000 + 2 * 2 * 32 = 5128,
  // while n 0 leaves the base alone.
  Put(b, p + 8, base + n * n * 32, 4);
  if (n > 0) Put(b, p + 144, 2, 4);
  Put(b, p + 148, base, 4);
  Put(b, p + 152, n, 4);
  Put(b, p + 1500, 0, 4);
  Put(b, p + 1578, 68, 2);
  // This field ends where the next text begins, at 604 + 640 = 1244, and that one's 256 bytes end
  // at 1500. Tests that expect no job texts therefore clear 640 + 256 bytes from 604 on.
  PutText(b, p + 604, std::string_view("@PJL JOB NAME=\"!JOBNAME\"\r\n@PJL SET GUISTARTJOB=1\r\n"));
  PutText(b, p + 1244, std::string_view("@PJL EOJ\r\n"));
  PutText(b, p + 1824, gui);
  return b;
}

// Where two DEVMODEs first differ, for a readable failure.
testing::AssertionResult SameBytes(const Bytes& actual, const Bytes& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  // If one buffer is a prefix of the other, the scan stops at the shorter length. The private
  // offset is signed, so a difference in the standard part reads as negative: byte 70 is reported
  // as private -150.
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return testing::AssertionFailure() << "first difference at byte " << at << " (private "
                                     << static_cast<long>(at) - 220 << ")";
}

// Lays the two structures end to end, the form ExpectedDefault produces, so a comparison covers
// both parts in one go.
Bytes Whole(const DEVMODEW& dm, const PRIVATEDEVMODE& priv) {
  Bytes bytes(kWholeSize);
  std::memcpy(bytes.data(), &dm, kStandardSize);
  std::memcpy(bytes.data() + kStandardSize, &priv, kPrivateSize);
  return bytes;
}

// Puts a description file and a 5000-byte FX.PDF into the driver folder. The tests expect 3 fonts
// although Tahoma comes twice, so repeated names are not merged, and they expect the length of
// FX.PDF as the base data size.
class DevModeTest : public fax_printer::FaxPrinterTest {
 protected:
  void SetUp() override {
    FaxPrinterTest::SetUp();
    WriteFile(drivers_ / "FX.XPI",
              db::Build({.n = 2, .fonts = {{u"Arial"}, {u"Tahoma"}, {u"Tahoma"}}}));
    WriteFile(drivers_ / "FX.PDF", Bytes(5000, 0x11));
  }

  // The printer data `name` as bytes, or nothing.
  std::optional<Bytes> Data(const char16_t* name) {
    // Asks twice: the first call has no buffer and must answer ERROR_MORE_DATA with the size
    // needed, the second fetches the bytes. Any other first answer counts as "no such data".
    DWORD needed = 0;
    if (GetPrinterDataW(printer_, name, nullptr, nullptr, 0, &needed) != ERROR_MORE_DATA) {
      return std::nullopt;
    }
    Bytes data(needed);
    EXPECT_EQ(GetPrinterDataW(printer_, name, nullptr, data.data(), needed, &needed), ERROR_SUCCESS);
    return data;
  }

  // EXPECT_TRUE is used because gtest's fatal assertions need a function returning void; after a
  // failure the caller goes on with whatever was filled in.
  FaxDevMode Default() {
    FaxDevMode whole;
    EXPECT_TRUE(BuildDefaultDevMode(printer_, u"Fax", &whole.dm, &whole.priv));
    return whole;
  }
};

TEST_F(DevModeTest, DefaultDevModeIsTheExchangedLayoutByteForByte) {
  FaxDevMode whole;
  std::memset(&whole, 0x5A, sizeof whole);  // nothing of the poison may stay
  ASSERT_TRUE(BuildDefaultDevMode(printer_, u"\\\\server\\Fax,Local", &whole.dm, &whole.priv));
  EXPECT_TRUE(SameBytes(Whole(whole.dm, whole.priv),
                        ExpectedDefault(u"Fax", u"Vandrix Fax", 3, 5000, 2)));
  // The stored value is the full 32 WCHARs, padded with zeros, not just the three letters and a
  // NUL.
  Bytes device(64, 0);
  PutText(device, 0, u"Fax");
  EXPECT_EQ(Data(u"DeviceName"), device);
  EXPECT_EQ(Data(u"TotalRecip"), Bytes(4, 0));

  // BasePDFSize, when the printer has it, is the base data size.
  const DWORD base = 4000;
  // The printer's own value takes precedence over the 5000 bytes of FX.PDF. Only the base changes,
  // so the data size becomes 4000 + 128 = 4128.
  ASSERT_EQ(SetPrinterDataW(printer_, u"BasePDFSize", REG_DWORD, reinterpret_cast<const BYTE*>(&base),
                            sizeof base),
            ERROR_SUCCESS);
  ASSERT_TRUE(BuildDefaultDevMode(printer_, u"Fax", &whole.dm, &whole.priv));
  EXPECT_TRUE(SameBytes(Whole(whole.dm, whole.priv),
                        ExpectedDefault(u"Fax", u"Vandrix Fax", 3, 4000, 2)));
}

// Result and content are separate matters: the first row returns FALSE yet still yields a complete
// DEVMODE, and the second returns TRUE with zero counts. FX.PDF stays in place throughout, so a
// base of 0 shows that its size is not used unless the header could be read.
TEST_F(DevModeTest, DescriptionFileDecidesCountsAndResult) {
  struct Case {
    const char* why;
    std::optional<Bytes> description;  // nullopt: no file
    BOOL result;
    std::uint32_t fonts, base, n;
    bool paper_set;  // step 8 ran
  };
  Bytes version3 = db::Build({.n = 1, .fonts = {{u"Arial"}}});
  db::Put32(version3, 0, 3);
  const Case cases[] = {
      {"no description file", std::nullopt, FALSE, 0, 0, 0, false},
      // The header is unreadable: zero counts, still a success.
      {"version 3", version3, TRUE, 0, 0, 0, false},
      {"no block, no fonts", db::Build({.n = 0, .fonts = {}}), TRUE, 0, 5000, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Takes away the file of the fixture or of the row before; otherwise the row without a
    // description file would still find one.
    std::filesystem::remove(drivers_ / "FX.XPI");
    if (c.description) WriteFile(drivers_ / "FX.XPI", *c.description);
    FaxDevMode whole;
    EXPECT_EQ(BuildDefaultDevMode(printer_, u"Fax", &whole.dm, &whole.priv), c.result);
    Bytes expected = ExpectedDefault(u"Fax", u"Vandrix Fax", c.fonts, c.base, c.n);
    if (!c.paper_set) {
      // Step 8 did not run: no job texts, no DataSize.
      std::memset(expected.data() + 220 + 604, 0, 640 + 256);
      Put(expected, 220 + 8, 0, 4);
    }
    EXPECT_TRUE(SameBytes(Whole(whole.dm, whole.priv), expected));
  }
}

// Even with the result FALSE, the defaults are written in full, with zero counts and a fixed text
// in place of the driver's GUI name.
TEST_F(DevModeTest, PrinterWithoutDriverNameGetsTheFixedGuiName) {
  HANDLE bare = nullptr;
  ASSERT_TRUE(OpenPrinter("Fax Without Driver", &bare, nullptr));
  FaxDevMode whole;
  // No driver: no description file either.
  EXPECT_FALSE(BuildDefaultDevMode(bare, u"Fax Without Driver", &whole.dm, &whole.priv));
  ClosePrinter(bare);
  Bytes expected = ExpectedDefault(u"Fax Without Driver", u"Zelmarch GUI not initialized", 0, 0, 0);
  std::memset(expected.data() + 220 + 604, 0, 640 + 256);
  Put(expected, 220 + 8, 0, 4);
  EXPECT_TRUE(SameBytes(Whole(whole.dm, whole.priv), expected));
}

// The rows pin down where the cuts fall: after the last backslash, and at ",Local" wherever it
// stands, so "My,LocalFax" becomes "My" and not "MyFax". In the longest name, 26 letters and the
// digits 0 to 4 make up the 31 characters kept.
TEST(DeviceNameTest, ServerPrefixAndLocalSuffixAreCutAndANulAlwaysFollows) {
  struct Case {
    const char16_t* printer;
    const char16_t* device;
  };
  const Case cases[] = {
      {u"\\\\server\\Fax,Local", u"Fax"},
      {u"Fax", u"Fax"},
      {u"\\\\a\\b\\Office Fax", u"Office Fax"},
      {u"My,LocalFax", u"My"},
      {u"", u""},
      // 40 characters: 31 stay, the 32nd WCHAR is the terminator.
      {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(mfd::win32::Utf16ToUtf8(c.printer));
    EXPECT_EQ(DeviceNameOf(c.printer), c.device);
  }
}

TEST(ValidateDevModeTest, EdgeCasesAndRepairs) {
  struct Case {
    const char* why;
    void (*change)(DEVMODEW&);
    BOOL valid;
    void (*check)(const DEVMODEW&);
  };
  const Case cases[] = {
      {"the template", [](DEVMODEW&) {}, TRUE, nullptr},
      {"4088 with no extra is repaired",
       [](DEVMODEW& d) {
         // Here the whole 220 + 3868 bytes are given as dmSize and nothing as extra. The validator
         // splits them again instead of rejecting the DEVMODE.
         d.dmSize = 4088;
         d.dmDriverExtra = 0;
       },
       TRUE, [](const DEVMODEW& d) { EXPECT_EQ(d.dmSize, 220); EXPECT_EQ(d.dmDriverExtra, 3868); }},
      {"driver version 0x0931 (low byte 49)", [](DEVMODEW& d) { d.dmDriverVersion = 0x0931; }, TRUE,
       nullptr},
      // Rejected rows.
      {"driver version 0x0932 (50)", [](DEVMODEW& d) { d.dmDriverVersion = 0x0932; }, FALSE, nullptr},
      {"driver version 0x0828 (high byte 8)", [](DEVMODEW& d) { d.dmDriverVersion = 0x0828; }, FALSE,
       nullptr},
      {"empty device name", [](DEVMODEW& d) { d.dmDeviceName[0] = 0; }, FALSE, nullptr},
      {"spec version 0x0400", [](DEVMODEW& d) { d.dmSpecVersion = 0x0400; }, FALSE, nullptr},
      {"dmSize 156", [](DEVMODEW& d) { d.dmSize = 156; }, FALSE, nullptr},
      {"4088 with an extra of its own",
       [](DEVMODEW& d) {
         d.dmSize = 4088;
         d.dmDriverExtra = 3868;
       },
       FALSE, nullptr},
      {"driver extra 2048", [](DEVMODEW& d) { d.dmDriverExtra = 2048; }, FALSE, nullptr},
      // dmFields 0 rejects at once and repairs nothing.
      {"dmFields 0",
       [](DEVMODEW& d) {
         d.dmFields = 0;
         d.dmCopies = 0;
       },
       FALSE, [](const DEVMODEW& d) { EXPECT_EQ(d.dmFields, 0u); EXPECT_EQ(d.dmCopies, 0); }},
      // A clear bit is set and its value repaired; a set bit's value stays.
      {"clear bits repaired",
       [](DEVMODEW& d) {
         // One unrelated bit keeps dmFields non-zero; with 0 the DEVMODE would be rejected before
         // any repair.
         d.dmFields = DM_TTOPTION;
         d.dmCopies = 0;
         d.dmCollate = 5;
         d.dmDefaultSource = 0;
         d.dmOrientation = 3;
         d.dmPaperSize = 0;
       },
       TRUE,
       [](const DEVMODEW& d) {
         EXPECT_EQ(d.dmFields, DM_TTOPTION | DM_COPIES | DM_COLLATE | DM_DEFAULTSOURCE |
                                   DM_ORIENTATION | DM_PAPERSIZE);
         EXPECT_EQ(d.dmCopies, 1);
         EXPECT_EQ(d.dmCollate, 0);
         EXPECT_EQ(d.dmDefaultSource, 1025);
         EXPECT_EQ(d.dmOrientation, 1);
         EXPECT_EQ(d.dmPaperSize, 1) << "C locale: English (United States)";
       }},
      {"set bits not checked",
       [](DEVMODEW& d) {
         d.dmCopies = 0;
         d.dmOrientation = 7;
       },
       TRUE, [](const DEVMODEW& d) { EXPECT_EQ(d.dmCopies, 0); EXPECT_EQ(d.dmOrientation, 7); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The validator repairs in place, so every row starts from its own copy of the template.
    DEVMODEW dm = StandardTemplate();
    c.change(dm);
    EXPECT_EQ(ValidateDevMode(&dm), c.valid);
    if (c.check != nullptr) c.check(dm);
  }
}

// The result is 1 for a stored DEVMODE and 0 both for built defaults and for bare templates, so
// those two can be told apart only by their content.
TEST_F(DevModeTest, PrinterDevModeReadStoredOrBuilt) {
  FaxDevMode read;
  EXPECT_EQ(GetPrinterDevMode(printer_, &read.dm, &read.priv), 0) << "none stored: built";
  const FaxDevMode built = Default();
  EXPECT_EQ(Whole(read.dm, read.priv), Whole(built.dm, built.priv));

  FaxDevMode stored = built;
  stored.dm.dmCopies = 7;
  stored.priv.CoverType = 2;
  ASSERT_TRUE(SetPrinterDevMode(printer_, &stored));
  EXPECT_EQ(GetPrinterDevMode(printer_, &read.dm, &read.priv), 1);
  EXPECT_EQ(Whole(read.dm, read.priv), Whole(stored.dm, stored.priv));

  // A printer whose information cannot be read gives the templates.
  std::memset(&read, 0x5A, sizeof read);
  EXPECT_EQ(GetPrinterDevMode(reinterpret_cast<HANDLE>(0x1234), &read.dm, &read.priv), 0);
  EXPECT_EQ(Whole(read.dm, read.priv), Whole(StandardTemplate(), PrivateTemplate()));
}

TEST_F(DevModeTest, NoDialogOutputRules) {
  // The printer's own DEVMODE, told apart by its copies and cover type.
  FaxDevMode printers = Default();
  printers.dm.dmCopies = 7;
  printers.priv.CoverType = 3;
  ASSERT_TRUE(SetPrinterDevMode(printer_, &printers));
  // Copies and cover type are 2 and 1 here against 7 and 3 in the printer's DEVMODE, so each half
  // of the output reveals its source. Copies 2 with cover 3, as in the foreign row, means a
  // standard part from the input and a private part from the printer.
  FaxDevMode input = Default();
  input.dm.dmCopies = 2;
  input.priv.CoverType = 1;
  // This byte and the colour and duplex settings below give the final changes something to undo.
  input.priv.Kit1636[3] = 9;
  input.dm.dmFields |= DM_COLOR | DM_DUPLEX;
  input.dm.dmDuplex = 2;
  FaxDevMode foreign = input;
  foreign.priv.Signature = 0x12345678;
  FaxDevMode invalid = input;
  invalid.dm.dmSize = 156;  // an older, smaller standard part
  FaxDevMode refused = input;
  refused.dm.dmDriverExtra = 2048;

  struct Case {
    const char* why;
    FaxDevMode* in;
    DWORD mode;
    DWORD size;
    short copies;          // of the output's standard part; 0: untouched
    WORD cover;            // of its private part at 220
    bool handed_out;       // the step-6 changes were made
    std::size_t written;   // bytes of the output written
  };
  const DWORD inout = DM_IN_BUFFER | DM_OUT_BUFFER;
  const Case cases[] = {
      {"valid input", &input, inout, 4088, 2, 1, true, 4088},
      {"foreign private part: the printer's", &foreign, inout, 4088, 2, 3, true, 4088},
      // Mended: the printer's standard part is taken whole, the private part
      // lands at 220.
      {"invalid input: the printer's whole", &invalid, inout, 4088, 7, 3, true, 4088},
      {"driver extra 2048: untouched", &refused, inout, 4088, 0, 0, false, 0},
      {"no input buffer bit: the printer's", &input, DM_OUT_BUFFER, 4088, 7, 3, true, 4088},
      {"no output bit: untouched", &input, DM_IN_BUFFER, 4088, 0, 0, false, 0},
      {"output 1000: standard and 780 private bytes", &input, inout, 1000, 2, 1, false, 1000},
      // Mended: below the standard size only what fits is copied.
      {"output 100: the first 100 bytes", &input, inout, 100, 0, 0, false, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FaxDevMode in = *c.in;
    // The fill value and the eight bytes beyond the whole size expose any write past `written`.
    std::vector<std::uint8_t> out(kWholeSize + 8, 0xEE);
    auto* out_dm = reinterpret_cast<DEVMODEW*>(out.data());
    // The result is 1 in every row, also where nothing is written, so it tells a caller nothing
    // about the output.
    EXPECT_EQ(DocumentPropertiesWithoutDialog(printer_, &in.dm, out_dm, c.size, c.mode), 1);
    for (std::size_t at = c.written; at < out.size(); ++at) {
      ASSERT_EQ(out[at], 0xEE) << "written past " << c.written << " at " << at;
    }
    if (c.written < 220) continue;
    EXPECT_EQ(out_dm->dmCopies, c.copies);
    // The cover type occupies private bytes 2408 and 2409, hence 2410. The 1000-byte output ends
    // after 780 private bytes, so it skips this check.
    if (c.written >= 220 + 2410) {
      WORD cover = 0;
      std::memcpy(&cover, out.data() + 220 + 2408, 2);
      EXPECT_EQ(cover, c.cover);
    }
    const auto* priv = reinterpret_cast<const PRIVATEDEVMODE*>(out.data() + 220);
    if (c.handed_out) {
      EXPECT_EQ(out_dm->dmColor, 1);
      EXPECT_EQ(out_dm->dmDuplex, 0);
      EXPECT_EQ(out_dm->dmPrintQuality, 600);
      EXPECT_EQ(out_dm->dmYResolution, 600);
      EXPECT_EQ(out_dm->dmFields & (DM_COLOR | DM_DUPLEX), 0u);
      EXPECT_EQ(priv->Kit1636[3], 0);
    } else {
      EXPECT_EQ(out_dm->dmDuplex, 2) << "as the input had it";
      if (c.written >= 220 + 1660) {
        EXPECT_EQ(priv->Kit1636[3], 9);
      }
    }
  }
}

// 0C0C and 040C are both French but give different paper, so the country counts and not the
// language alone. Paper 1 is Letter and 9 is A4.
TEST(PaperTest, DefaultPaperFollowsTheUsersLanguage) {
  struct Case {
    const char* locale;
    short paper;
  };
  const Case cases[] = {{"00000809", 9},  // English (United Kingdom)
                        {"00000C0C", 1},  // French (Canada)
                        {"00000409", 1},  // English (United States)
                        {"00001009", 1},  // English (Canada)
                        {"0000040C", 9},  // French (France)
                        {"00000407", 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    auto key = mfd::registry::Key::Create(HKEY_CURRENT_USER, "Control Panel\\International");
    ASSERT_EQ(key.SetString("Locale", c.locale), ERROR_SUCCESS);
    EXPECT_EQ(GetDefaultPaperSize(), c.paper);
  }
  short width = -1;
  short length = -1;
  GetPaperDimensions(9, &width, &length);
  EXPECT_EQ(width, 2100);
  EXPECT_EQ(length, 2970);
  GetPaperDimensions(257, &width, &length);
  EXPECT_EQ(width, 2570);
  // The call leaves both outputs alone, so they still hold what was written for paper 257.
  GetPaperDimensions(2, &width, &length);  // not in the table
  EXPECT_EQ(width, 2570);
  EXPECT_EQ(length, 3560);
}

using ConvertFn = BOOL (*)(LPCWSTR, void*, void*, LONG*, DWORD);

TEST_F(DevModeTest, DrvConvertDevModeThroughTheDriverLibrary) {
  mfd::win32::Library faxui((drivers_ / "faxui.so").string());
  ASSERT_TRUE(faxui);
  const auto convert = faxui.Get<ConvertFn>("DrvConvertDevMode");
  ASSERT_NE(convert, nullptr);
  const FaxDevMode built = Default();
  FaxDevMode valid = built;
  // Three copies set this DEVMODE apart from a built default, which has one. The foreign variant
  // also carries three, so its row shows that the input is replaced whole and not merely given a
  // new private part.
  valid.dm.dmCopies = 3;
  FaxDevMode foreign = valid;
  foreign.priv.Signature = 0;

  struct Case {
    const char* why;
    const char16_t* printer;
    const FaxDevMode* in;
    LONG size;
    bool with_size, with_output;
    BOOL result;
    DWORD error;
    const FaxDevMode* expected;  // the output, or null: untouched
  };
  const Case cases[] = {
      {"no size pointer", u"Fax", &valid, 4088, false, true, FALSE, 87, nullptr},
      {"small buffer", u"Fax", &valid, 4087, true, true, FALSE, 122, nullptr},
      {"no output", u"Fax", &valid, 4088, true, false, FALSE, 122, nullptr},
      {"unknown printer", u"No Such Fax", &valid, 4088, true, true, FALSE, 1801, nullptr},
      {"valid input copied", u"Fax", &valid, 4088, true, true, TRUE, 0, &valid},
      {"foreign input replaced", u"Fax", &foreign, 5000, true, true, TRUE, 0, &built},
      {"no input: the default", u"Fax", nullptr, 4088, true, true, TRUE, 0, &built},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FaxDevMode in = c.in != nullptr ? *c.in : FaxDevMode{};
    std::vector<std::uint8_t> out(kWholeSize + 8, 0xEE);
    LONG size = c.size;
    // With a recognisable code set beforehand, the rows expecting 0 prove that success resets the
    // last error instead of leaving it as it was.
    SetLastError(0xDEAD);
    EXPECT_EQ(convert(c.printer, c.in != nullptr ? &in.dm : nullptr,
                      c.with_output ? reinterpret_cast<DEVMODEW*>(out.data()) : nullptr,
                      c.with_size ? &size : nullptr, 0),
              c.result);
    EXPECT_EQ(GetLastError(), c.error);
    // The size comes back as 4088 on failure and success alike, whether the caller passed 4087 or
    // 5000.
    if (c.with_size) {
      EXPECT_EQ(size, 4088);
    }
    const Bytes written(out.begin(), out.begin() + kWholeSize);
    if (c.expected == nullptr) {
      EXPECT_EQ(written, Bytes(kWholeSize, 0xEE));
    } else {
      EXPECT_TRUE(SameBytes(written, Whole(c.expected->dm, c.expected->priv)));
    }
    // A claimed size of 5000 must not lead to a write beyond the 4088 bytes; this byte right
    // behind them would show it.
    EXPECT_EQ(out[kWholeSize], 0xEE);
  }
}

}  // namespace devmode_test

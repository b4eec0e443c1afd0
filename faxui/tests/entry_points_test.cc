// The fax driver's entry points as the spooler calls them: through the
// driver-UI host (which loads faxui.so from the driver folder) and through
// the library's exports.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "faxui/capabilities.h"
#include "faxui/devmode.h"
#include "faxui/tests/description_builder.h"
#include "faxui/tests/fax_printer.h"
#include "platform/driverui/compstui.h"
#include "platform/driverui/driver_ui_host.h"
#include "platform/registry/registry.h"
#include "platform/ui/ui_types.h"
#include "platform/win32/module.h"

namespace entry_points_test {

namespace fs = std::filesystem;
using namespace mfd::faxui;
using fax_printer::kPrinterW;

// Buffers are filled with this byte before a call, so a byte that still holds it afterwards was
// not written.
constexpr std::uint8_t kPoison = 0xAB;

class EntryPointsTest : public fax_printer::FaxPrinterTest {
 protected:
  // Asks through the host by printer name. A null output asks for the value or count alone.
  DWORD Capability(WORD capability, void* output) {
    return DeviceCapabilitiesW(kPrinterW, nullptr, capability, output, nullptr);
  }
  // Takes the type and the raw bytes separately so that a test can also store values of the wrong
  // type or length.
  testing::AssertionResult SetMemory(DWORD type, std::vector<BYTE> data) {
    if (SetPrinterDataW(printer_, u"Memory", type, data.data(), static_cast<DWORD>(data.size())) !=
        ERROR_SUCCESS) {
      return testing::AssertionFailure() << "the printer's Memory value is not set";
    }
    return testing::AssertionSuccess();
  }
  mfd::win32::Library Faxui() const { return mfd::win32::Library((drivers_ / "faxui.so").string()); }
};

TEST_F(EntryPointsTest, SizeQueryAnswersTheWholeDevModeAndSetsTheHeader) {
  // 4088 is the whole DEVMODE: the 220 bytes of the standard part and 3868 private bytes, which
  // DC_SIZE and DC_EXTRA answer separately.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinterW), nullptr,
                                nullptr, 0),
            4088);
  const mfd::win32::Library faxui = Faxui();
  using SheetsFn = LONG (*)(PROPSHEETUI_INFO*, LPARAM);
  const auto sheets = faxui.Get<SheetsFn>("DrvDocumentPropertySheets");
  ASSERT_NE(sheets, nullptr);
  FaxDevMode output;
  // Three of the four combinations are size queries: no buffer with either mode, and a buffer
  // without DM_OUT_BUFFER. The fourth asks for real output and is skipped.
  for (void* out : {static_cast<void*>(nullptr), static_cast<void*>(&output)}) {
    for (DWORD mode : {DWORD{0}, DM_OUT_BUFFER}) {
      if (out != nullptr && mode != 0) continue;  // not a size query
      DOCUMENTPROPERTYHEADER header{};
      header.cbSize = kDocumentPropertyHeaderSize;
      header.hPrinter = printer_;
      header.pdmOut = out;
      header.fMode = mode;
      // A wrong size is put in first, so the check below passes only if the driver itself stores
      // 4088.
      header.cbOut = 7;
      EXPECT_EQ(sheets(nullptr, reinterpret_cast<LPARAM>(&header)), 4088);
      EXPECT_EQ(header.cbOut, 4088u);
    }
  }
}

TEST_F(EntryPointsTest, DocumentPropertiesHandsOutOnlyWhatTheInputSizeSays) {
  const mfd::win32::Library faxui = Faxui();
  using DocumentPropertiesFn = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
  const auto properties = faxui.Get<DocumentPropertiesFn>("DrvDocumentProperties");
  ASSERT_NE(properties, nullptr);
  FaxDevMode printer_devmode;
  GetPrinterDevMode(printer_, &printer_devmode.dm, &printer_devmode.priv);
  // A whole DEVMODE whose standard part says 220 bytes.
  FaxDevMode whole_input = printer_devmode;
  DEVMODEW& input = whole_input.dm;
  input.dmCopies = 3;
  // The case rests on this size: the private part is present in memory, but dmSize claims only the
  // standard 220 bytes.
  ASSERT_EQ(input.dmSize, kStandardSize);

  // The 16 spare bytes behind a whole DEVMODE reveal a write past its end.
  std::vector<std::uint8_t> output(kWholeSize + 16, kPoison);
  auto* out = reinterpret_cast<DEVMODEW*>(output.data());
  // This call goes straight to the driver's export, while the one further down goes through the
  // host. An answer of 1 is IDOK.
  EXPECT_EQ(properties(nullptr, printer_, const_cast<LPWSTR>(kPrinterW), out, &input,
                       DM_IN_BUFFER | DM_OUT_BUFFER),
            1);
  EXPECT_EQ(out->dmCopies, 3);
  EXPECT_EQ(std::memcmp(out, &input, kStandardSize), 0);
  // Starts at byte 220 and runs to the end of the buffer, so it covers both the private part and
  // the spare bytes.
  for (std::size_t i = kStandardSize; i < output.size(); ++i) {
    ASSERT_EQ(output[i], kPoison) << "byte " << i << " written past the 220-byte part";
  }

  // Without an input buffer the whole DEVMODE is the printer's, and the
  // host hands out all of it.
  std::fill(output.begin(), output.end(), kPoison);
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinterW), out, nullptr,
                                DM_OUT_BUFFER),
            1);
  const auto* whole = reinterpret_cast<const FaxDevMode*>(output.data());
  EXPECT_EQ(whole->dm.dmSize, kStandardSize);
  EXPECT_EQ(whole->priv.Signature, PRIVATEDEVMODE_SIGNATURE);
  // The field is compared as raw bytes over its full size, so what follows a terminator has to
  // match too.
  EXPECT_EQ(std::memcmp(&whole->priv.GuiName, &printer_devmode.priv.GuiName,
                        sizeof(whole->priv.GuiName)),
            0);
  EXPECT_EQ(output[kWholeSize], kPoison);
}

TEST_F(EntryPointsTest, FixedAnswersOfTheOtherEntryPoints) {
  const mfd::win32::Library faxui = Faxui();
  using AdvancedFn = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*);
  using QueryFn = BOOL (*)(void*);
  using UpgradeFn = BOOL (*)(DWORD, BYTE*);
  const auto advanced = faxui.Get<AdvancedFn>("DrvAdvancedDocumentProperties");
  const auto query = faxui.Get<QueryFn>("DevQueryPrintEx");
  const auto upgrade = faxui.Get<UpgradeFn>("DrvUpgradePrinter");
  // All three exports are checked before the first call, since calling through a null pointer
  // would end the test program instead of failing the test.
  ASSERT_TRUE(advanced != nullptr && query != nullptr && upgrade != nullptr);
  // The null arguments show that these answers do not depend on a DEVMODE, a printer name or
  // driver data.
  EXPECT_EQ(advanced(nullptr, printer_, nullptr, nullptr, nullptr), 10);
  EXPECT_EQ(query(nullptr), TRUE);
  EXPECT_EQ(upgrade(2, nullptr), TRUE);
}

// Once loaded the library stays: its windows and the spooler call into it
// after the loader's own reference is gone.
TEST_F(EntryPointsTest, TheLibraryStaysLoadedOnceLoaded) {
  const std::string path = (drivers_ / "faxui.so").string();
  {
    // The inner block ends this object's life, and with it the loader's reference, before the
    // module is looked up by the same path.
    const mfd::win32::Library faxui(path);
    ASSERT_TRUE(faxui);
  }
  EXPECT_NE(GetModuleHandle(path.c_str()), nullptr);
}

struct Names {
  std::size_t slot;
  std::vector<std::u16string> texts;
};

// Reads `count` names that start `slot` characters apart. Each is read up to its null, so a slot
// must hold a terminator and `area` must have room for count * slot characters.
std::vector<std::u16string> ReadNames(const std::vector<WCHAR>& area, std::size_t slot,
                                      DWORD count) {
  std::vector<std::u16string> names;
  for (DWORD i = 0; i < count; ++i) names.emplace_back(area.data() + i * slot);
  return names;
}

TEST_F(EntryPointsTest, CapabilitiesTable) {
  struct Case {
    WORD capability;
    DWORD answer;
  };
  // Values, and the counts of the lists (checked item by item below).
  const Case cases[] = {
      {DC_FIELDS, 0xF70F},        {DC_PAPERS, 11},          {DC_PAPERSIZE, 11},
      {DC_MINEXTENT, 1400 | (2100u << 16)}, {DC_MAXEXTENT, 2970 | (4318u << 16)},
      {DC_BINS, 1},               {DC_BINNAMES, 1},         {DC_SIZE, 220},
      {DC_EXTRA, 3868},           {DC_VERSION, 0x0401},     {DC_DRIVER, 0x0928},
      {DC_ENUMRESOLUTIONS, 1},    {DC_TRUETYPE, 3},         {DC_PAPERNAMES, 11},
      {DC_ORIENTATION, 90},       {DC_COPIES, 999},         {DC_COLLATE, 1},
      {DC_PERSONALITY, 1},        {DC_PRINTRATE, 85},       {DC_PRINTRATEPPM, 85},
      {DC_PRINTRATEUNIT, 1},      {DC_MEDIAREADY, 1},       {DC_NUP, 7},
      {DC_DUPLEX, 0},             // not offered
      {14, 0}, {99, 0},           // unknown ids
  };
  // The two extents pack a width into the low word and a length into the high word, in tenths of a
  // millimetre: 1400 and 2100 stand for 140 by 210 mm. An id that is not offered or not known
  // answers 0, not the -1 of a failed call.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capability);
    // Counts come without an output and nothing is written anywhere.
    EXPECT_EQ(Capability(c.capability, nullptr), c.answer);
  }

  std::vector<std::uint8_t> area(4096, kPoison);
  // The buffer is poisoned again before each list, so the item after the last expected one shows
  // whether a list ran over its count.
  ASSERT_EQ(Capability(DC_PAPERS, area.data()), 11u);
  const WORD papers[] = {1, 4, 5, 6, 257, 9, 8, 11, 12, 13, 14};
  EXPECT_EQ(std::memcmp(area.data(), papers, sizeof(papers)), 0);
  EXPECT_EQ(area[sizeof(papers)], kPoison);

  std::fill(area.begin(), area.end(), kPoison);
  ASSERT_EQ(Capability(DC_PAPERSIZE, area.data()), 11u);
  // The sizes follow the order of the paper ids above. Entry 0 belongs to id 1, Letter at 215.9 by
  // 279.4 mm, and entry 6 to id 8, A3 at 297 by 420 mm.
  const auto* sizes = reinterpret_cast<const POINT*>(area.data());
  EXPECT_EQ(sizes[0].x, 2159);
  EXPECT_EQ(sizes[0].y, 2794);
  EXPECT_EQ(sizes[6].x, 2970);
  EXPECT_EQ(sizes[6].y, 4200);
  EXPECT_EQ(area[11 * sizeof(POINT)], kPoison);

  std::fill(area.begin(), area.end(), kPoison);
  ASSERT_EQ(Capability(DC_BINS, area.data()), 1u);
  // A bin id is a 16-bit value, put together here from its low and high byte; the third byte must
  // be untouched.
  EXPECT_EQ(area[0] | (area[1] << 8), 7);
  EXPECT_EQ(area[2], kPoison);

  std::fill(area.begin(), area.end(), kPoison);
  ASSERT_EQ(Capability(DC_ENUMRESOLUTIONS, area.data()), 1u);
  // A single resolution is a pair of LONG values, horizontal and vertical, so the count of 1 goes
  // with two numbers.
  const auto* resolution = reinterpret_cast<const LONG*>(area.data());
  EXPECT_EQ(resolution[0], 600);
  EXPECT_EQ(resolution[1], 600);

  std::fill(area.begin(), area.end(), kPoison);
  ASSERT_EQ(Capability(DC_NUP, area.data()), 7u);
  const WORD nup[] = {1, 2, 4, 6, 8, 9, 16};
  EXPECT_EQ(std::memcmp(area.data(), nup, sizeof(nup)), 0);
}

TEST_F(EntryPointsTest, NamesComeFromTheResourceLibraryInZeroedSlots) {
  // Eight characters more than eleven slots, so that a write past the last slot lands in memory
  // the test owns and can check.
  std::vector<WCHAR> area(11 * kPaperNameSlot + 8, 0xABAB);
  ASSERT_EQ(Capability(DC_PAPERNAMES, area.data()), 11u);
  const std::vector<std::u16string> papers = ReadNames(area, kPaperNameSlot, 11);
  EXPECT_EQ(papers.front(), u"Letter");
  // The names keep the order of the paper ids: A4 is id 9 at index 5 in that list, and Folio is id
  // 14 at its end.
  EXPECT_EQ(papers[5], u"A4");
  EXPECT_EQ(papers.back(), u"Folio");
  // Zeroes up to the last character of the slot mean that no leftover buffer content reaches a
  // caller who copies whole slots.
  EXPECT_EQ(area[kPaperNameSlot - 1], 0) << "the rest of a slot is zeroed";
  EXPECT_EQ(area[11 * kPaperNameSlot], 0xABAB);

  std::fill(area.begin(), area.end(), 0xABAB);
  ASSERT_EQ(Capability(DC_BINNAMES, area.data()), 1u);
  EXPECT_EQ(std::u16string(area.data()), u"Automatically Select");
  // Bin names use a slot size of their own, so the end of the written part is checked at
  // kBinNameSlot.
  EXPECT_EQ(area[kBinNameSlot - 1], 0);
  EXPECT_EQ(area[kBinNameSlot], 0xABAB);

  std::fill(area.begin(), area.end(), 0xABAB);
  ASSERT_EQ(Capability(DC_PERSONALITY, area.data()), 1u);
  EXPECT_EQ(std::u16string(area.data()), u"PCL XL");

  // Without the resource library there are no names, and nothing is written.
  fs::remove(drivers_ / "KVQFfxrc.so");
  std::fill(area.begin(), area.end(), 0xABAB);
  EXPECT_EQ(Capability(DC_PAPERNAMES, area.data()), 0u);
  EXPECT_EQ(Capability(DC_BINNAMES, area.data()), 0u);
  // The count of 11 seen in the table also depends on the library: without it even a query with no
  // output answers 0.
  EXPECT_EQ(Capability(DC_PAPERNAMES, nullptr), 0u);
  EXPECT_EQ(area[0], 0xABAB);
}

TEST_F(EntryPointsTest, MediumReadyFollowsTheUsersLanguage) {
  struct Case {
    const char* locale;
    const char16_t* medium;
  };
  // The locale is stored as a hexadecimal language id in text form. United States English and
  // Canadian French expect Letter, German expects A4, so the choice cannot rest on the English
  // language alone.
  const Case cases[] = {{"00000409", u"Letter"}, {"00000C0C", u"Letter"}, {"00000407", u"A4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    auto key = mfd::registry::Key::Create(HKEY_CURRENT_USER, "Control Panel\\International");
    ASSERT_EQ(key.SetString("Locale", c.locale), ERROR_SUCCESS);
    // Exactly one paper-name slot, because a single medium is reported.
    std::vector<WCHAR> area(kPaperNameSlot, 0xABAB);
    ASSERT_EQ(Capability(DC_MEDIAREADY, area.data()), 1u);
    EXPECT_EQ(std::u16string(area.data()), c.medium);
  }
}

// The printer's memory in kilobytes. A value that cannot be read answers
// the 128 MB initialisation stores, not -1 shifted by 10.
TEST_F(EntryPointsTest, PrinterMemoryInKilobytes) {
  // The default is 128 megabytes, and 128 * 1024 = 131072.
  EXPECT_EQ(Capability(DC_PRINTERMEM, nullptr), 131072u) << "no Memory value";
  struct Case {
    const char* why;
    DWORD type;
    std::vector<BYTE> data;
    DWORD kilobytes;
  };
  const Case cases[] = {
      {"128 MB as stored", REG_DWORD, {128, 0, 0, 0}, 131072},
      {"64 MB", REG_DWORD, {64, 0, 0, 0}, 65536},
      {"not a DWORD", REG_SZ, {'6', 0, '4', 0, 0, 0}, 131072},
      {"too short", REG_BINARY, {64}, 131072},
  };
  // The data bytes are little-endian, so {64, 0, 0, 0} reads as 64 and answers 64 * 1024 = 65536.
  // The text "64" is not parsed as a number, and a single byte is too short for a DWORD, so both
  // fall back to 131072. Each row overwrites the value of the row before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(SetMemory(c.type, c.data));
    EXPECT_EQ(Capability(DC_PRINTERMEM, nullptr), c.kilobytes);
  }
}

// The printer installed through the host's event: the memory it stores is
// what DC_PRINTERMEM then answers.
TEST_F(EntryPointsTest, InstallationEventThroughTheHost) {
  ASSERT_TRUE(SetDependentFiles({"KVQFfxrc.dll", "FX.XPI", "FXUM.DLL"}));
  // The event is given a description and a data file to work with, both named as in the dependent
  // files set above.
  fax_printer::WriteFile(drivers_ / "FX.XPI", description_builder::Build({.n = 2, .fonts = {}}));
  fax_printer::WriteFile(drivers_ / "FX.PDF", std::vector<std::uint8_t>(500, 0x11));
  ASSERT_TRUE(SendPrinterEvent(kPrinterW, 3, 0));  // PRINTER_EVENT_INITIALIZE
  DWORD type = 0;
  DWORD megabytes = 0;
  DWORD needed = 0;
  // Memory is read back directly from the printer data first, so a wrong stored value can be told
  // apart from a wrong conversion to kilobytes.
  ASSERT_EQ(GetPrinterDataW(printer_, u"Memory", &type, reinterpret_cast<BYTE*>(&megabytes),
                            sizeof(megabytes), &needed),
            ERROR_SUCCESS);
  EXPECT_EQ(megabytes, 128u);
  EXPECT_EQ(Capability(DC_PRINTERMEM, nullptr), 131072u);
  // Cleared so that the non-zero error expected below must come from the failing call and not from
  // an earlier one.
  SetLastError(0);
  EXPECT_FALSE(SendPrinterEvent(u"No Such Fax", 3, 0));
  EXPECT_NE(GetLastError(), 0u);
}

// The spooler's DEVMODE conversion goes through the host into the driver's
// DrvConvertDevMode, whose answer and last error come back unchanged.
TEST_F(EntryPointsTest, DevModeConversionThroughTheHost) {
  FaxDevMode printer_devmode;
  GetPrinterDevMode(printer_, &printer_devmode.dm, &printer_devmode.priv);
  FaxDevMode valid = printer_devmode;
  // The changed copy count marks the caller's DEVMODE, so the test can tell it from the printer's
  // own in the output.
  valid.dm.dmCopies = 4;
  FaxDevMode foreign = valid;
  // A zero signature alone makes the input foreign; the rest equals the valid one. The conversion
  // must then hand out the printer's DEVMODE in place of the whole input, not a mixture.
  foreign.priv.Signature = 0;

  struct Case {
    const char* why;
    const FaxDevMode* in;
    LONG size;
    BOOL result;
    DWORD error;
    const FaxDevMode* expected;  // the output, or null: untouched
  };
  const Case cases[] = {
      {"valid input copied", &valid, kWholeSize, TRUE, 0, &valid},
      {"foreign input: the printer's", &foreign, kWholeSize + 8, TRUE, 0, &printer_devmode},
      {"no input: the printer's", nullptr, kWholeSize, TRUE, 0, &printer_devmode},
      {"small buffer", &valid, kWholeSize - 1, FALSE, ERROR_INSUFFICIENT_BUFFER, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Eight bytes larger than needed, which matches the row that offers kWholeSize + 8: even with
    // that room the driver may write only 4088 bytes.
    std::vector<std::uint8_t> output(kWholeSize + 8, kPoison);
    LONG size = c.size;
    // A successful conversion is expected to set the last error to 0, and this value would show
    // through if it were left alone.
    SetLastError(0xDEAD);
    EXPECT_EQ(ConvertDriverDevMode(kPrinterW, c.in, output.data(), &size, 0), c.result);
    EXPECT_EQ(GetLastError(), c.error);
    // The size goes in as the room available and comes back as the room needed. It is 4088 in each
    // row, so a caller with a small buffer learns what to allocate.
    EXPECT_EQ(size, static_cast<LONG>(kWholeSize));
    if (c.expected == nullptr) {
      // A buffer one byte short gets nothing at all, not a truncated DEVMODE.
      EXPECT_EQ(output, std::vector<std::uint8_t>(output.size(), kPoison));
    } else {
      EXPECT_EQ(std::memcmp(output.data(), c.expected, kWholeSize), 0);
    }
    EXPECT_EQ(output[kWholeSize], kPoison);
  }

  LONG size = kWholeSize;
  FaxDevMode output;
  SetLastError(0);
  EXPECT_FALSE(ConvertDriverDevMode(u"No Such Fax", &valid, &output, &size, 0));
  EXPECT_NE(GetLastError(), 0u);
  // The conversions above went through this library, yet with its file gone the host has to report
  // that the module is not found.
  fs::remove(drivers_ / "faxui.so");
  EXPECT_FALSE(ConvertDriverDevMode(kPrinterW, &valid, &output, &size, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(EntryPointsTest, HostFailsClearlyForAnUnknownPrinterOrLibrary) {
  SetLastError(0);
  // Failure is -1 as a DWORD, because 0 is already a regular answer for a capability that is not
  // offered.
  EXPECT_EQ(DeviceCapabilitiesW(u"No Such Fax", nullptr, DC_SIZE, nullptr, nullptr),
            static_cast<DWORD>(-1));
  EXPECT_NE(GetLastError(), 0u);
  fs::remove(drivers_ / "faxui.so");
  EXPECT_EQ(DeviceCapabilitiesW(kPrinterW, nullptr, DC_SIZE, nullptr, nullptr),
            static_cast<DWORD>(-1));
  // The exact code tells a missing driver library from an unknown printer, for which the test asks
  // only for some non-zero error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

}  // namespace entry_points_test

// The fax printer's installation: the printer data after the spooler's
// INITIALIZE event, the .PDF data file extended, and the connection events.

#include "faxui/printer_setup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "faxui/devmode.h"
#include "faxui/tests/description_builder.h"
#include "faxui/tests/fax_printer.h"

namespace printer_setup_test {

namespace db = description_builder;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using fax_printer::ReadFile;
using fax_printer::WriteFile;
using mfd::faxui::PrinterEvent;

// A golden value: hex bytes, whitespace between them.
Bytes Golden(const std::string& name) {
  // A file that cannot be opened yields no bytes, so a missing golden value shows up as a failed
  // comparison in the test that uses it.
  std::ifstream in(mfd::test::SourceDir() / "faxui/tests/printer_data" / (name + ".hex"));
  Bytes bytes;
  // The numbers are read into an unsigned because >> into a byte type would take single characters
  // instead. "01 ff" becomes the bytes 1 and 255, and reading stops at the first token that is not
  // hex.
  unsigned value = 0;
  while (in >> std::hex >> value) bytes.push_back(static_cast<std::uint8_t>(value));
  return bytes;
}

class PrinterSetupTest : public fax_printer::FaxPrinterTest {
 protected:
  void SetUp() override {
    // The base class goes first, since the files below are written into the driver folder it
    // supplies.
    FaxPrinterTest::SetUp();
    // FXUM.DLL in this list is the name the first test expects back in SPLUserModePrinterDriver.
    ASSERT_TRUE(SetDependentFiles({"KVQFfxrc.dll", "FX.XPI", "FXUM.DLL"}));
    // The n of 2 must agree with db::Block(2) in Appended, or the expected file no longer matches
    // this description.
    description_ = db::Build({.n = 2, .fonts = {{u"Arial", 50}, {u"Tahoma", 70}}});
    WriteFile(drivers_ / "FX.XPI", description_);
    WriteFile(drivers_ / "FX.PDF", shipped_);
  }

  // The printer data `name`, or nullopt; its type in *type.
  std::optional<Bytes> Value(const char16_t* name, DWORD* type = nullptr) {
    DWORD t = 0;
    DWORD needed = 0;
    // The first call passes no buffer and only asks for the size, so ERROR_MORE_DATA is the answer
    // of a value that has data. Any other result, a missing value included, becomes nullopt.
    if (GetPrinterDataW(printer_, name, &t, nullptr, 0, &needed) != ERROR_MORE_DATA) {
      return std::nullopt;
    }
    Bytes data(needed);
    if (GetPrinterDataW(printer_, name, &t, data.data(), needed, &needed) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    // *type is written only after a successful read; otherwise the caller's variable keeps what it
    // held.
    if (type != nullptr) *type = t;
    return data;
  }

  std::optional<DWORD> Dword(const char16_t* name) {
    const std::optional<Bytes> data = Value(name);
    // A value of any other length is refused, while the registry type is not looked at.
    if (!data || data->size() != 4) return std::nullopt;
    // The bytes are put together lowest first: F4 01 00 00 gives 0xF4 + 0x100 = 500. The casts to
    // DWORD keep the shift by 24 out of the sign bit of an int.
    return DWORD{(*data)[0]} | DWORD{(*data)[1]} << 8 | DWORD{(*data)[2]} << 16 |
           DWORD{(*data)[3]} << 24;
  }

  // The .PDF file after one append of the description data to `base`.
  Bytes Appended(const Bytes& base) {
    // The expected file is the base unchanged, then the block, then the end of the description.
    // Passing an earlier result back in as the base gives the expectation for a second append.
    Bytes expected = base;
    const Bytes block = db::Block(2);
    expected.insert(expected.end(), block.begin(), block.end());
    // The 32-bit number at offset 36 of the description is the offset from which it is copied,
    // through to its last byte.
    const std::size_t fonts = db::Get32(description_, 36);
    expected.insert(expected.end(), description_.begin() + fonts, description_.end());
    return expected;
  }

  // The callback stands in for making the fax data folder; passing false plays the case where that
  // fails.
  BOOL Initialize(bool folder_made = true) {
    return PrinterEvent(fax_printer::kPrinterW, mfd::faxui::PRINTER_EVENT_INITIALIZE,
                        [&] { return folder_made; });
  }
  BOOL AddConnection() {
    return PrinterEvent(fax_printer::kPrinterW, mfd::faxui::PRINTER_EVENT_ADD_CONNECTION,
                        [] { return true; });
  }

  Bytes description_;
  // The 500 equal bytes are easy to tell from appended data, and their count is the BasePDFSize
  // the first test expects.
  const Bytes shipped_ = Bytes(500, 0x11);
};

std::u16string Text(const Bytes& data) {
  // The terminating NUL stays in the result, so the expected strings must contain it too.
  std::u16string text(data.size() / 2, u'\0');
  std::memcpy(text.data(), data.data(), text.size() * 2);
  return text;
}

TEST_F(PrinterSetupTest, InitializeStoresThePrinterDataByteForByte) {
  ASSERT_TRUE(Initialize());
  struct Case {
    const char16_t* name;
    DWORD type;
    Bytes expected;
  } const kCases[] = {
      {u"Margin", REG_BINARY, Golden("Margin")},
      {u"PaperSizes", REG_BINARY, Golden("PaperSizes")},
      {u"PaperNames", REG_BINARY, Golden("PaperNames")},
      {u"DeviceInfo", REG_BINARY, Golden("DeviceInfo")},
      {u"Memory", REG_DWORD, {128, 0, 0, 0}},
      {u"BasePDFSize", REG_DWORD, {500 & 0xFF, 500 >> 8, 0, 0}},
  };
  for (const Case& c : kCases) {
    // The trace message takes narrow text, so the name is copied character by character, which
    // works because these names are plain ASCII.
    SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    DWORD type = 0;
    const std::optional<Bytes> value = Value(c.name, &type);
    ASSERT_TRUE(value);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(*value, c.expected);
  }
  // Pinning the length makes a golden file that is missing or cut short show up by itself, since
  // Golden reports neither.
  EXPECT_EQ(Golden("Margin").size(), 1458u);
  // Empty multi-strings (the registry keeps an empty list as one NUL).
  for (const char16_t* name : {u"FontSubs", u"FontSubAll"}) {
    DWORD type = 0;
    const std::optional<Bytes> list = Value(name, &type);
    ASSERT_TRUE(list);
    EXPECT_EQ(type, REG_MULTI_SZ);
    // The list is compared with zeros of its own length, so the test does not depend on how many
    // NULs are kept.
    EXPECT_EQ(*list, Bytes(list->size(), 0));
  }
  // The explicit length keeps the terminator: six characters and one NUL make 7. Without it the
  // string would end before the NUL. The next line counts 8 + 1 in the same way.
  EXPECT_EQ(Text(*Value(u"PDFName")), std::u16string(u"FX.PDF\0", 7));
  EXPECT_EQ(Text(*Value(u"SPLUserModePrinterDriver")), std::u16string(u"FXUM.DLL\0", 9));
  EXPECT_EQ(ReadFile(drivers_ / "FX.PDF"), Appended(shipped_));
  EXPECT_EQ(mfd::faxui::GetDeviceInfoData(printer_), (std::array<std::uint8_t, 16>{
                                                         1, 4, 0, 0, 1, 4, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0}));
  // The printer's DEVMODE is the default one.
  mfd::faxui::FaxDevMode stored{};
  EXPECT_EQ(mfd::faxui::GetPrinterDevMode(printer_, &stored.dm, &stored.priv), 1);
}

TEST_F(PrinterSetupTest, StopsAtTheFirstFailingStepKeepingEarlierValues) {
  // No fax data folder: nothing is stored.
  EXPECT_FALSE(Initialize(/*folder_made=*/false));
  EXPECT_FALSE(Value(u"DeviceInfo"));
  EXPECT_FALSE(Value(u"Margin"));

  // No .PDF data file: the values before it stay, nothing after it is
  // stored and the file is not created.
  struct Case {
    const char* why;
    const char* data_file;  // the driver's data file
    bool pdf_name_stored;
  } const kCases[] = {
      {"the driver names no .PDF file", "FX.DAT", false},
      {"the .PDF file named is not there", "GONE.PDF", true},
  };
  // Both rows use the same printer and stored values stay, so the order matters: the row that
  // expects no PDFName must come before the one that stores it.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    const auto key = mfd::registry::Key::Open(
        HKEY_LOCAL_MACHINE, std::string(mfd::spooler::kDriversKey) + "\\Version-3\\Vandrix Fax",
        KEY_ALL_ACCESS);
    // This changes the data file in the driver's registration, which is where the initialisation
    // finds the name.
    ASSERT_EQ(key.SetString("Data File", c.data_file), ERROR_SUCCESS);
    EXPECT_FALSE(Initialize());
    EXPECT_EQ(Value(u"Margin"), Golden("Margin"));
    EXPECT_EQ(Value(u"PaperNames"), Golden("PaperNames"));
    EXPECT_TRUE(Value(u"DeviceInfo"));
    // PDFName is stored before the file itself is needed, so a missing file still leaves the name
    // behind, while BasePDFSize is never reached.
    EXPECT_EQ(Value(u"PDFName").has_value(), c.pdf_name_stored);
    EXPECT_FALSE(Value(u"BasePDFSize"));
    EXPECT_FALSE(fs::exists(drivers_ / c.data_file));
    EXPECT_EQ(ReadFile(drivers_ / "FX.PDF"), shipped_) << "not touched";
  }
}

TEST_F(PrinterSetupTest, RepeatedInitialisationAndConnectionAdds) {
  ASSERT_TRUE(Initialize());
  const Bytes once = Appended(shipped_);
  // Initialising again takes the extended file as the base and appends again.
  ASSERT_TRUE(Initialize());
  // The recorded base is the length after the first append, not the 500 shipped bytes.
  EXPECT_EQ(Dword(u"BasePDFSize"), once.size());
  EXPECT_EQ(ReadFile(drivers_ / "FX.PDF"), Appended(once));

  // A client whose .PDF still has the shipped size gets the data once.
  WriteFile(drivers_ / "FX.PDF", once);
  // BasePDFSize still holds once.size(), and the file was just put back to that length. Equal
  // sizes mark a file that has not been extended yet, so this add appends.
  EXPECT_TRUE(AddConnection());
  EXPECT_EQ(ReadFile(drivers_ / "FX.PDF"), Appended(once));
  EXPECT_TRUE(AddConnection());
  // The file is now longer than BasePDFSize, which is how the second add knows that the data is
  // already there.
  EXPECT_EQ(ReadFile(drivers_ / "FX.PDF"), Appended(once)) << "second add leaves it alone";

  // The other events answer TRUE and change nothing.
  for (int event : {mfd::faxui::PRINTER_EVENT_DELETE_CONNECTION, 0, 4, 99}) {
    SCOPED_TRACE(event);
    // The callback answers false here to show that these events succeed whatever becomes of the
    // folder.
    EXPECT_TRUE(PrinterEvent(fax_printer::kPrinterW, event, [] { return false; }));
  }
  EXPECT_EQ(ReadFile(drivers_ / "FX.PDF"), Appended(once));
  // A printer that cannot be opened: the add does nothing, still TRUE.
  EXPECT_TRUE(PrinterEvent(u"No Such Printer", mfd::faxui::PRINTER_EVENT_ADD_CONNECTION,
                           [] { return true; }));
  // Initialising reports the printer that cannot be opened, unlike the add above.
  EXPECT_FALSE(PrinterEvent(u"No Such Printer", mfd::faxui::PRINTER_EVENT_INITIALIZE,
                            [] { return true; }));
}

TEST_F(PrinterSetupTest, DeviceInfoAndFontSubsReadBack) {
  EXPECT_EQ(mfd::faxui::GetDeviceInfoData(printer_)[0], 1) << "absent: the default";
  // The 9 differs from the default's first byte, 1, so the next check shows which of the two was
  // returned.
  const std::uint8_t odd[15] = {9};
  ASSERT_EQ(SetPrinterDataW(printer_, u"DeviceInfo", REG_BINARY, odd, sizeof odd), ERROR_SUCCESS);
  EXPECT_EQ(mfd::faxui::GetDeviceInfoData(printer_)[0], 1) << "15 bytes: the default";
  std::array<std::uint8_t, 16> mine{};
  mine.fill(7);
  ASSERT_EQ(mfd::faxui::SetDeviceInfoData(printer_, mine), ERROR_SUCCESS);
  EXPECT_EQ(mfd::faxui::GetDeviceInfoData(printer_), mine);

  EXPECT_FALSE(mfd::faxui::GetFontSubsData(printer_));
  // In UTF-16 this is two strings "A", each with its NUL, and one more NUL that closes the list:
  // five units, ten bytes.
  const Bytes list = {'A', 0, 0, 0, 'A', 0, 0, 0, 0, 0};
  ASSERT_EQ(mfd::faxui::SetFontSubsAndAll(printer_, list), ERROR_SUCCESS);
  EXPECT_EQ(mfd::faxui::GetFontSubsData(printer_), list);
  // The single call above wrote both values, so FontSubAll must hold the same bytes as FontSubs.
  EXPECT_EQ(Value(u"FontSubAll"), list);
}

}  // namespace printer_setup_test

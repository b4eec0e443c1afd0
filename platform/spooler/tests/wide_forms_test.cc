// The UTF-16 forms of the spooler calls and the DEVMODE a printer keeps,
// against the narrow forms over the same registry data.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/spooler/printer_drivers.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/error.h"
#include "platform/win32/text.h"
#include "tests/support/test_env.h"

namespace wide_forms_test {

using mfd::win32::Utf16ToUtf8;
using mfd::win32::Utf8ToUtf16;

constexpr char kInstalled[] = R"(REGEDIT4

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Fax]
"Port"="IP_10.1.2.3"
"Printer Driver"="Vandrix Fax"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Environments\Windows NT x86\Drivers\Version-3\Vandrix Fax]
"Driver"="fxum.dll"
"Data File"="FX.PDF"
"Configuration File"="faxui.dll"
"Help File"="KVfx.chm"
"Monitor"=""
"Datatype"="RAW"
)";

constexpr BYTE kSentinel = 0xA5;

class WideFormsTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SYSTEM_FOLDER", (mfd::test::SandboxDir() / "system").c_str(), 1);
    std::string error;
    ASSERT_EQ(mfd::registry::ImportRegText(kInstalled, &error), ERROR_SUCCESS) << error;
    const auto key = mfd::registry::Key::Open(
        HKEY_LOCAL_MACHINE, std::string(mfd::spooler::kDriversKey) + "\\Version-3\\Vandrix Fax",
        KEY_ALL_ACCESS);
    ASSERT_EQ(key.SetMultiString("Dependent Files", {"KVQFfxrc.dll", "FX.XPI", "\xc3\xa9t\xc3\xa9.dll"}),
              ERROR_SUCCESS);
    ASSERT_TRUE(OpenPrinterW(u"Fax", &printer_, nullptr));
  }
  void TearDown() override {
    ClosePrinter(printer_);
    unsetenv("SYSTEM_FOLDER");
  }

  // GetPrinterW at level 2 into a buffer of the size it asks for.
  std::vector<BYTE> PrinterW() {
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(printer_, 2, nullptr, 0, &needed));
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetPrinterW(printer_, 2, buffer.data(), needed, &needed));
    return buffer;
  }
  std::vector<BYTE> PrinterA() {
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinter(printer_, 2, nullptr, 0, &needed));
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetPrinter(printer_, 2, buffer.data(), needed, &needed));
    return buffer;
  }

  HANDLE printer_ = nullptr;
};

// A DEVMODEW-shaped block: dmSize and dmDriverExtra at 68 and 70, a pattern
// elsewhere.
std::vector<BYTE> DevMode(WORD size, WORD extra) {
  std::vector<BYTE> bytes(std::max<std::size_t>(std::size_t{size} + extra, 72));
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 7 + 1);
  std::memcpy(bytes.data() + 68, &size, 2);
  std::memcpy(bytes.data() + 70, &extra, 2);
  return bytes;
}

std::vector<BYTE> Utf16Bytes(std::u16string_view text) {
  const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
  return std::vector<BYTE>(bytes, bytes + text.size() * sizeof(char16_t));
}

TEST_F(WideFormsTest, PrinterDataOfEachTypeWithTheLayersBufferRules) {
  const DWORD dword = 0x01020304;
  const auto* dword_bytes = reinterpret_cast<const BYTE*>(&dword);
  struct Case {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> bytes;  // as the W forms carry them, terminators included
    std::optional<std::string> narrow;  // the text the narrow form reads
  };
  const Case cases[] = {
      {u"DeviceName", REG_SZ, Utf16Bytes(std::u16string_view(u"Fax \u00e9\0", 6)),
       std::string("Fax \xc3\xa9\0", 7)},
      {u"TotalRecip", REG_DWORD, std::vector<BYTE>(dword_bytes, dword_bytes + 4), std::nullopt},
      {u"DeviceInfo", REG_BINARY, {1, 4, 0, 0, 0xFF, 0, 0x80}, std::nullopt},
      {u"FontSubs", REG_MULTI_SZ, Utf16Bytes(std::u16string_view(u"Arial\0Arial\0\0", 13)),
       std::string("Arial\0Arial\0\0", 13)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.name));
    ASSERT_EQ(SetPrinterDataW(printer_, c.name, c.type, c.bytes.data(),
                              static_cast<DWORD>(c.bytes.size())),
              ERROR_SUCCESS);
    const DWORD exact = static_cast<DWORD>(c.bytes.size());
    // Asking for the size, then a buffer one byte short: nothing written.
    DWORD needed = 0;
    DWORD type = 0xDEAD;
    EXPECT_EQ(GetPrinterDataW(printer_, c.name, &type, nullptr, 0, &needed), ERROR_MORE_DATA);
    EXPECT_EQ(needed, exact);
    std::vector<BYTE> buffer(exact + 4, kSentinel);
    needed = 0;
    EXPECT_EQ(GetPrinterDataW(printer_, c.name, &type, buffer.data(), exact - 1, &needed),
              ERROR_MORE_DATA);
    EXPECT_EQ(needed, exact);
    EXPECT_EQ(buffer, std::vector<BYTE>(exact + 4, kSentinel)) << "a short buffer stays untouched";
    // The exact size: the bytes, the type, nothing behind them.
    EXPECT_EQ(GetPrinterDataW(printer_, c.name, &type, buffer.data(), exact, &needed),
              ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(needed, exact);
    EXPECT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + exact), c.bytes);
    EXPECT_EQ(buffer[exact], kSentinel);
    // The narrow form reads the same value.
    std::string narrow_name = Utf16ToUtf8(c.name);
    char narrow[64] = {};
    DWORD narrow_size = 0;
    ASSERT_EQ(GetPrinterData(printer_, narrow_name.data(), &type, reinterpret_cast<BYTE*>(narrow),
                             sizeof narrow, &narrow_size),
              ERROR_SUCCESS);
    const std::string expected =
        c.narrow ? *c.narrow : std::string(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(std::string(narrow, narrow_size), expected);
  }
  DWORD needed = 0;
  EXPECT_EQ(GetPrinterDataW(printer_, u"Missing", nullptr, nullptr, 0, &needed),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetPrinterDataW(reinterpret_cast<HANDLE>(0x1234), u"DeviceName", nullptr, nullptr, 0,
                            &needed),
            ERROR_INVALID_HANDLE);
}

TEST_F(WideFormsTest, DevModeRoundTripThroughSetPrinterW) {
  // No DEVMODE yet: the record carries none.
  std::vector<BYTE> record = PrinterW();
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(record.data());
  EXPECT_EQ(info->pDevMode, nullptr);
  EXPECT_EQ(std::u16string(info->pPrinterName), u"Fax");
  EXPECT_EQ(std::u16string(info->pDriverName), u"Vandrix Fax");

  const std::vector<BYTE> devmode = DevMode(220, 3868);
  std::vector<BYTE> with_tail = devmode;
  with_tail.resize(with_tail.size() + 16, kSentinel);  // not part of the DEVMODE
  info->pDevMode = with_tail.data();
  ASSERT_TRUE(SetPrinterW(printer_, 2, record.data(), 0));

  const std::vector<BYTE> wide = PrinterW();
  const auto* wide_info = reinterpret_cast<const PRINTER_INFO_2W*>(wide.data());
  ASSERT_NE(wide_info->pDevMode, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide_info->pDevMode) % 8, 0u);
  EXPECT_EQ(std::vector<BYTE>(static_cast<const BYTE*>(wide_info->pDevMode),
                              static_cast<const BYTE*>(wide_info->pDevMode) + devmode.size()),
            devmode);
  EXPECT_EQ(std::u16string(wide_info->pPortName), u"IP_10.1.2.3") << "texts behind the DEVMODE";
  EXPECT_EQ(mfd::spooler::GetPrinterDevMode("Fax"), devmode);
  const std::vector<BYTE> narrow = PrinterA();
  const auto* narrow_info = reinterpret_cast<const PRINTER_INFO_2A*>(narrow.data());
  ASSERT_NE(narrow_info->pDevMode, nullptr);
  EXPECT_EQ(std::memcmp(narrow_info->pDevMode, devmode.data(), devmode.size()), 0);
  EXPECT_STREQ(narrow_info->pPortName, "IP_10.1.2.3");

  // A buffer one byte short of the record with its DEVMODE gets nothing.
  DWORD needed = 0;
  std::vector<BYTE> short_buffer(wide.size() - 1, kSentinel);
  EXPECT_FALSE(GetPrinterW(printer_, 2, short_buffer.data(),
                           static_cast<DWORD>(short_buffer.size()), &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(needed, wide.size());
  EXPECT_EQ(short_buffer, std::vector<BYTE>(wide.size() - 1, kSentinel));

  // The narrow SetPrinter stores through the same value; a null pDevMode
  // keeps it.
  const std::vector<BYTE> smaller = DevMode(220, 0);
  PRINTER_INFO_2A narrow_record{};
  narrow_record.pDevMode = const_cast<BYTE*>(smaller.data());
  ASSERT_TRUE(SetPrinter(printer_, 2, reinterpret_cast<BYTE*>(&narrow_record), 0));
  narrow_record.pDevMode = nullptr;
  ASSERT_TRUE(SetPrinter(printer_, 2, reinterpret_cast<BYTE*>(&narrow_record), 0));
  EXPECT_EQ(mfd::spooler::GetPrinterDevMode("Fax"), smaller);
}

TEST_F(WideFormsTest, SetPrinterRefusesWhatItCannotStore) {
  const std::vector<BYTE> too_short = DevMode(71, 0);  // dmSize inside the header
  PRINTER_INFO_2W record{};
  record.pDevMode = const_cast<BYTE*>(too_short.data());
  struct Case {
    const char* why;
    HANDLE printer;
    DWORD level;
    BYTE* info;
    DWORD command;
    DWORD error;
  };
  BYTE* info = reinterpret_cast<BYTE*>(&record);
  const Case cases[] = {
      {"dmSize below the header", printer_, 2, info, 0, ERROR_INVALID_PARAMETER},
      {"no record", printer_, 2, nullptr, 0, ERROR_INVALID_PARAMETER},
      {"a command", printer_, 2, info, 1, ERROR_INVALID_PARAMETER},
      {"level 1", printer_, 1, info, 0, ERROR_INVALID_LEVEL},
      {"not a handle", reinterpret_cast<HANDLE>(0x1234), 2, info, 0, ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SetLastError(0);
    EXPECT_FALSE(SetPrinterW(c.printer, c.level, c.info, c.command));
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(mfd::spooler::GetPrinterDevMode("Fax"), std::nullopt);
  HANDLE none = nullptr;
  EXPECT_FALSE(OpenPrinterW(u"No Such Fax", &none, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
}

// The texts of a NUL-separated list ended by an empty one.
template <typename Char>
std::vector<std::basic_string<Char>> ListOf(const Char* list) {
  std::vector<std::basic_string<Char>> names;
  for (; *list != 0; list += names.back().size() + 1) names.emplace_back(list);
  return names;
}

TEST_F(WideFormsTest, DriverInfo3WMatchesTheNarrowLevel3) {
  DWORD needed = 0;
  ASSERT_FALSE(GetPrinterDriver(printer_, nullptr, 3, nullptr, 0, &needed));
  std::vector<BYTE> narrow(needed);
  ASSERT_TRUE(GetPrinterDriver(printer_, nullptr, 3, narrow.data(), needed, &needed));
  const auto& a = *reinterpret_cast<const DRIVER_INFO_3A*>(narrow.data());

  ASSERT_FALSE(GetPrinterDriverW(printer_, nullptr, 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::vector<BYTE> wide(needed + 8, kSentinel);
  ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 3, wide.data(), needed, &needed));
  EXPECT_EQ(wide[needed], kSentinel);
  const auto& w = *reinterpret_cast<const DRIVER_INFO_3W*>(wide.data());

  EXPECT_EQ(w.cVersion, a.cVersion);
  const std::pair<const char*, const char16_t*> texts[] = {
      {a.pName, w.pName},           {a.pEnvironment, w.pEnvironment},
      {a.pDriverPath, w.pDriverPath}, {a.pDataFile, w.pDataFile},
      {a.pConfigFile, w.pConfigFile}, {a.pHelpFile, w.pHelpFile},
      {a.pMonitorName, w.pMonitorName}, {a.pDefaultDataType, w.pDefaultDataType}};
  for (const auto& [narrow_text, wide_text] : texts) {
    EXPECT_EQ(Utf16ToUtf8(wide_text), narrow_text);
  }
  std::vector<std::string> wide_files;
  for (const std::u16string& file : ListOf(w.pDependentFiles)) {
    wide_files.push_back(Utf16ToUtf8(file));
  }
  EXPECT_EQ(wide_files, ListOf(a.pDependentFiles));
  EXPECT_EQ(wide_files.size(), 3u);
  EXPECT_EQ(wide_files[2],
            (mfd::test::SandboxDir() / "system/spool/drivers/w32x86/3/\xc3\xa9t\xc3\xa9.dll").string());

  EXPECT_FALSE(GetPrinterDriverW(printer_, nullptr, 2, wide.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}

TEST_F(WideFormsTest, DriverDirectoryWIsBelowTheSandboxesSystemFolder) {
  const std::u16string expected =
      Utf8ToUtf16((mfd::test::SandboxDir() / "system/spool/drivers/w32x86").string());
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(needed, (expected.size() + 1) * sizeof(char16_t));
  std::vector<char16_t> folder(expected.size() + 4, u'#');
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1,
                                          reinterpret_cast<BYTE*>(folder.data()), needed - 1,
                                          &needed));
  EXPECT_EQ(folder[0], u'#');
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1,
                                         reinterpret_cast<BYTE*>(folder.data()), needed, &needed));
  EXPECT_EQ(std::u16string(folder.data()), expected);
  EXPECT_EQ(folder[expected.size() + 1], u'#');
}

}  // namespace wide_forms_test

// The getters' VARIANT forms: flags and the inserter as their low 16 bits,
// option texts as BSTRs of their ANSI bytes, and locations outside the
// served ones leaving the VARIANT untouched.

#include "mgmtshared/printerconfig/config_results.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/com/bstr.h"
#include "tests/support/scoped_env.h"

namespace mfd::mgmt {
namespace {

TEST(PrinterConfigResults, FlagsAndShortsCarryTheLowSixteenBits) {
  VARIANT out;
  VariantInit(&out);
  ASSERT_EQ(PutFlag(&out, 1), S_OK);
  EXPECT_EQ(out.vt, VT_BOOL);
  EXPECT_EQ(out.boolVal, 1) << "true is 1, not VARIANT_TRUE";
  // 0x10002 has low bits 0x0002, so the flag reads 2: it is neither reduced to 1 nor widened to
  // VARIANT_TRUE.
  ASSERT_EQ(PutFlag(&out, 0x10002), S_OK);
  EXPECT_EQ(out.boolVal, 2);
  ASSERT_EQ(PutShort(&out, 0x12345), S_OK);
  EXPECT_EQ(out.vt, VT_I2);
  EXPECT_EQ(out.iVal, 0x2345);
  ASSERT_EQ(PutLong(&out, -7), S_OK);
  EXPECT_EQ(out.vt, VT_I4);
  EXPECT_EQ(out.lVal, -7);
  // A null pointer must be refused before anything is written through it.
  EXPECT_EQ(PutLong(nullptr, 1), E_POINTER);
}

TEST(PrinterConfigResults, OptionTextsAreTheirAnsiBytes) {
  VARIANT out;
  VariantInit(&out);
  // Starts from an owned BSTR, so the first PutAnsiText has an old value to clear. Later passes
  // replace the string of the pass before.
  out.vt = VT_BSTR;
  out.bstrVal = mfd::com::AllocBstr("replaced and freed");
  const std::string odd = "Finisher";  // 8 bytes
  // The lengths are 15, 8 and 0 bytes. Fifteen bytes are no whole number of wide characters, so
  // only a byte-counted allocation keeps the length exact, and the empty text must still give a
  // real BSTR.
  for (const std::string& text : {std::string("Saddle finisher"), odd, std::string()}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(PutAnsiText(&out, text), S_OK);
    ASSERT_EQ(out.vt, VT_BSTR);
    ASSERT_EQ(SysStringByteLen(out.bstrVal), text.size());
    EXPECT_EQ(std::memcmp(out.bstrVal, text.data(), text.size()), 0);
    // The terminator lies just past the counted bytes, so it is read at text.size() and is not
    // part of SysStringByteLen.
    EXPECT_EQ(reinterpret_cast<const char*>(out.bstrVal)[text.size()], '\0')
        << "readable as an ANSI string";
  }
  VariantClear(&out);
}

TEST(PrinterConfigResults, OptionTextsAreCutOnACharacterBoundary) {
  ConfigTables tables{};
  // With five bytes, "Finisher" loses three. In code page 932 the second row is 1 + 3 * 2 = 7
  // bytes and keeps "a" and two characters; the third is 4 bytes and stays whole.
  tables.max_option_text = 5;
  struct Row {
    const char* code_page;
    std::string utf8;
    std::string ansi;
  } rows[] = {
      {"1252", "Finisher", "Finis"},
      {"932", "a\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5", "a\x93\xFA\x93\xFA"},  // not half a character
      {"932", "ab\xE6\x97\xA5", "ab\x93\xFA"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code_page);
    // The code page is set for one row only, and must be in place before OptionText asks for it.
    const mfd::test::ScopedEnv code_page("ANSI_CODEPAGE", row.code_page);
    EXPECT_EQ(OptionText(tables, row.utf8), row.ansi);
  }
}

TEST(PrinterConfigResults, NamesAreWideAndAMissingOneIsNotImplemented) {
  VARIANT out;
  VariantInit(&out);
  ASSERT_EQ(PutName(&out, std::string("PC-17")), S_OK);
  ASSERT_EQ(out.vt, VT_BSTR);
  EXPECT_EQ(mfd::com::BstrToUtf8(out.bstrVal), "PC-17");
  // The VARIANT still owns "PC-17" here; a missing name must not clear it, and the VariantClear
  // below frees it.
  EXPECT_EQ(PutName(&out, std::nullopt), E_NOTIMPL);
  EXPECT_EQ(out.vt, VT_BSTR) << "untouched";
  VariantClear(&out);
}

TEST(PrinterConfigResults, ServedLocationsOnly) {
  PrinterConfigValues values;
  // Written through the non-const Input and read back below through FindInput, which shows that
  // both reach the same slot.
  values.Input(15)->paper = 11;
  for (int location : kConfigLocations) {
    // Reset on each pass, so a pointer left from the previous location cannot satisfy the check.
    const InputConfig* input = nullptr;
    EXPECT_EQ(FindInput(values, location, &input), S_OK) << location;
    EXPECT_NE(input, nullptr);
  }
  const InputConfig* input = nullptr;
  ASSERT_EQ(FindInput(values, 15, &input), S_OK);
  EXPECT_EQ(input->paper, 11);
  // 14 is the one location with its own answer. 6 lies between served locations but is not listed,
  // and 0, -3 and 16 lie outside their range.
  const std::pair<long, HRESULT> refused[] = {
      {14, E_NOTIMPL}, {6, E_INVALIDARG}, {0, E_INVALIDARG}, {-3, E_INVALIDARG},
      {16, E_INVALIDARG}};
  for (const auto& [location, expected] : refused) {
    EXPECT_EQ(FindInput(values, location, &input), expected) << location;
  }
}

}  // namespace
}  // namespace mfd::mgmt

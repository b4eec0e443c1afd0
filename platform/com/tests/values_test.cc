/*
 * Checks strings, variants, dates, safe arrays and GUIDs through their public functions. The tests
 * build a value by hand, pass it through copying, conversion or text, and compare the result with
 * its type tag, length or bounds. Several failure cases also check that an output argument keeps
 * what it held before the call. Ownership matters throughout: raw strings are freed by the test
 * itself, while Variant and Bstr objects release what they hold at the end of their scope.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/variant.h"

namespace {

using mfd::com::Variant;

TEST(Bstr, LengthPrefixTerminatorAndBytes) {
  BSTR text = SysAllocString(u"ab\u00e9");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SysStringLen(text), 3u);
  EXPECT_EQ(SysStringByteLen(text), 6u);
  EXPECT_EQ(text[3], 0);
  SysFreeString(text);

  // ANSI bytes carried without conversion: odd length, terminated.
  BSTR bytes = SysAllocStringByteLen("QV-3", 3);
  EXPECT_EQ(SysStringByteLen(bytes), 3u);
  // Reading as a C string stops at the first zero byte, so this also proves that a terminator
  // follows the third byte.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes)), "QV-");
  SysFreeString(bytes);

  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  SysFreeString(nullptr);

  mfd::com::Bstr utf8("Grüße");
  // The UTF-8 source has 7 bytes, since ü and ß take two each, but Length counts 5 UTF-16 units.
  EXPECT_EQ(utf8.Length(), 5u);
  EXPECT_EQ(utf8.Utf8(), "Grüße");
}

TEST(Variant, CopyIsDeepAndClearFrees) {
  Variant text("hello");
  Variant copy(text);
  ASSERT_EQ(copy.vt, VT_BSTR);
  // A shared pointer would be freed twice, once for each Variant.
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  EXPECT_EQ(mfd::com::BstrToUtf8(copy.bstrVal), "hello");

  VARIANT bad;
  VariantInit(&bad);
  bad.vt = VT_CY;  // not covered: refused, left as it was
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(bad.vt, VT_CY);

  LONG target = 5;
  VARIANT ref;
  VariantInit(&ref);
  // The variant only points at target, so VariantCopyInd has to follow the pointer and drop
  // VT_BYREF, leaving plain with its own 5.
  ref.vt = VT_BYREF | VT_I4;
  ref.plVal = &target;
  Variant plain;
  ASSERT_EQ(VariantCopyInd(&plain, &ref), S_OK);
  EXPECT_EQ(plain.vt, VT_I4);
  EXPECT_EQ(plain.lVal, 5);
}

TEST(Variant, ChangeTypeTable) {
  struct Case {
    Variant from;
    VARTYPE to;
    USHORT flags;
    HRESULT hr;
    std::string text;  // expected value as text (VT_BSTR of the result)
  };
  const Case cases[] = {
      {Variant(LONG{42}), VT_BSTR, 0, S_OK, "42"},
      {Variant(" -17 "), VT_I4, 0, S_OK, "-17"},
      {Variant("2.5"), VT_I4, 0, S_OK, "2"},  // halves round to even
      {Variant("3.5"), VT_I4, 0, S_OK, "4"},
      {Variant("abc"), VT_I4, 0, DISP_E_TYPEMISMATCH, ""},          // not a number
      {Variant("70000"), VT_I2, 0, DISP_E_OVERFLOW, ""},            // beyond 16 bits
      {Variant("99999999999"), VT_I4, 0, DISP_E_OVERFLOW, ""},      // beyond 32 bits
      {Variant(true), VT_BSTR, 0, S_OK, "-1"},
      {Variant(true), VT_BSTR, VARIANT_ALPHABOOL, S_OK, "True"},
      {Variant("false"), VT_BOOL, 0, S_OK, "0"},
      {Variant(), VT_I4, 0, S_OK, "0"},
      {Variant(), VT_BSTR, 0, S_OK, ""},
      {Variant("10/30/2005 14:35:16"), VT_DATE, 0, S_OK, "10/30/2005 14:35:16"},
      {Variant("2005-10-30"), VT_DATE, 0, S_OK, "10/30/2005"},
      {Variant("13/01/2005"), VT_DATE, 0, DISP_E_TYPEMISMATCH, ""},  // month 13
      {Variant("02/30/2005"), VT_DATE, 0, DISP_E_TYPEMISMATCH, ""},  // no 30 February
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    Variant out(LONG{777});  // poison: must stay on failure
    ASSERT_EQ(VariantChangeType(&out, &c.from, c.flags, c.to), c.hr);
    if (FAILED(c.hr)) {
      EXPECT_EQ(out.vt, VT_I4);
      EXPECT_EQ(out.lVal, 777);
      continue;
    }
    EXPECT_EQ(out.vt, c.to);
    Variant as_text;
    // Turning the result back into text lets one string column serve all target types. Flags are 0
    // here, so the "false" row shows its VT_BOOL as "0".
    ASSERT_EQ(VariantChangeType(&as_text, &out, 0, VT_BSTR), S_OK);
    EXPECT_EQ(mfd::com::BstrToUtf8(as_text.bstrVal), c.text);
  }
}

TEST(Variant, ChangeTypeInPlace) {
  Variant v("123");
  ASSERT_EQ(v.ChangeType(VT_I4), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 123);
}

TEST(Date, FixedTextFormAndRoundTrip) {
  DATE date = 0;
  ASSERT_EQ(VarDateFromStr(u"10/30/2005 14:35:16", 0x411, 0, &date), S_OK);  // locale ignored
  mfd::com::DateParts parts;
  ASSERT_TRUE(mfd::com::PartsFromDate(date, &parts));
  EXPECT_EQ(parts.year, 2005);
  EXPECT_EQ(parts.month, 10);
  EXPECT_EQ(parts.day, 30);
  EXPECT_EQ(parts.hour, 14);
  EXPECT_EQ(parts.second, 16);
  // Day zero prints as a time only, and half of 86400 seconds is 12 hours.
  EXPECT_EQ(mfd::com::DateToText(0.5), "12:00:00");
  // Serial 0 is 1899-12-30, so 2.0 is midnight two days later; a whole day prints without a time.
  EXPECT_EQ(mfd::com::DateToText(2.0), "01/01/1900");
  // Before 1899-12-30 the fraction still counts forward within the day.
  EXPECT_EQ(mfd::com::DateToText(-1.25), "12/29/1899 06:00:00");
  BSTR text = nullptr;
  EXPECT_EQ(VarBstrFromDate(1e9, 0, 0, &text), DISP_E_OVERFLOW);
  EXPECT_EQ(text, nullptr);
  DATE untouched = 7;
  EXPECT_EQ(VarDateFromStr(u"yesterday", 0, 0, &untouched), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(untouched, 7);
}

TEST(SafeArray, ElementsBoundsAndCopies) {
  // Lower bound 1 with three elements makes 1 to 3 valid, so index 4 below is the first one out of
  // range.
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 1, 3);
  ASSERT_NE(array, nullptr);
  mfd::com::Bstr second("two");
  LONG index = 2;
  // For VT_BSTR the string itself is passed, not its address. The array stores a copy, so second
  // still owns its text.
  ASSERT_EQ(SafeArrayPutElement(array, &index, second.Get()), S_OK);
  index = 4;
  EXPECT_EQ(SafeArrayPutElement(array, &index, second.Get()), DISP_E_BADINDEX);
  LONG lower = 0, upper = 0;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 3);

  Variant holder;
  holder.vt = VT_ARRAY | VT_BSTR;
  holder.parray = array;  // owned by holder now
  Variant copy(holder);
  ASSERT_NE(copy.parray, array);
  BSTR fetched = nullptr;
  index = 2;
  ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, &fetched), S_OK);
  EXPECT_EQ(mfd::com::BstrToUtf8(fetched), "two");
  SysFreeString(fetched);

  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  // The lock must go before holder leaves its scope, because a locked array refuses to be
  // destroyed.
  SafeArrayUnaccessData(array);
}

TEST(Guid, TextForms) {
  const GUID guid = {0x08495DB3, 0x2375, 0x436B, {0x98, 0x00, 0xD2, 0x5B, 0x7D, 0x04, 0x65, 0x87}};
  EXPECT_EQ(mfd::com::GuidToString(guid), "{08495DB3-2375-436B-9800-D25B7D046587}");
  auto lower = mfd::com::GuidFromString("{08495db3-2375-436b-9800-d25b7d046587}");
  ASSERT_TRUE(lower.ok());
  EXPECT_EQ(*lower, guid);
  // The last three are 38 characters long like a valid text, so a length check alone would not
  // catch them.
  const char* bad[] = {
      "{08495DB3-2375-436B-9800-D25B7D04658}",   // too short
      "{08495DB3-2375-436B-9800+D25B7D046587}",  // hyphen missing
      "{08495DB3-2375-436B-9800-D25B7D04658G}",  // not a hex digit
      "(08495DB3-2375-436B-9800-D25B7D046587)",  // wrong braces
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(mfd::com::GuidFromString(text).ok());
  }
  OLECHAR buffer[39];
  EXPECT_EQ(StringFromGUID2(guid, buffer, 38), 0);  // no room for the terminator
  EXPECT_EQ(StringFromGUID2(guid, buffer, 39), 39);
  LPOLESTR text = nullptr;
  ASSERT_EQ(StringFromCLSID(guid, &text), S_OK);
  CLSID back{};
  EXPECT_EQ(CLSIDFromString(text, &back), S_OK);
  EXPECT_EQ(back, guid);
  // StringFromCLSID allocates the text and the caller has to free it.
  CoTaskMemFree(text);
  GUID made{};
  ASSERT_EQ(CoCreateGuid(&made), S_OK);
  EXPECT_EQ(made.Data3 >> 12, 4);  // version 4
}

}  // namespace

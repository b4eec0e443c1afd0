/*
 * Converts directory values from the character set a query names into the system's code page.
 * FindSourceEncoding matches the name against texts from the language library; ConvertValue then
 * copies values that need no change and sends the rest through Decode to UTF-16 and on through
 * Encode. With UTF-16 in the middle, each encoding needs one decoder and each page one encoder,
 * not a table per pair. Nothing is kept between calls.
 */
#include "addressbook/sources/dirquery/value_converter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/codepage/codepage.h"
#include "platform/win32/resource.h"
#include "platform/win32/text.h"

namespace mfd::dirquery {
namespace {

using Decoder = int (*)(std::uint32_t, const char*, std::uint32_t, std::uint32_t*, char16_t*);
using Encoder = int (*)(std::uint32_t, const char16_t*, std::uint32_t, std::uint32_t*, char*);

struct CharsetText {
  UINT string_id;
  SourceEncoding encoding;
};

constexpr CharsetText kCharsetTexts[] = {
    {371, SourceEncoding::kUtf8},   {372, SourceEncoding::kShiftJis},
    {373, SourceEncoding::kEucJp},  {376, SourceEncoding::kSystem},
    {438, SourceEncoding::kGb2312}, {460, SourceEncoding::kBig5},
    {462, SourceEncoding::kUhc},
};

constexpr char16_t kReplacement = 0xFFFD;
constexpr int kWesternRow = 2;  // code page 1252 among the single-byte rows

// The system code page in which each encoding is native.
UINT NativeCodePage(SourceEncoding source) {
  // UTF-8 and EUC-JP yield 0, which equals none of these page numbers, so they are converted.
  // EUC-JP needs that even on page 932: BB B3 there becomes 8E 52.
  switch (source) {
    case SourceEncoding::kShiftJis: return 932;
    case SourceEncoding::kGb2312: return 936;
    case SourceEncoding::kBig5: return 950;
    case SourceEncoding::kUhc: return 949;
    default: return 0;
  }
}

Decoder DecoderFor(SourceEncoding source) {
  switch (source) {
    case SourceEncoding::kUtf8: return codepage::DecodeUtf8;
    case SourceEncoding::kShiftJis: return codepage::DecodeShiftJis;
    case SourceEncoding::kEucJp: return codepage::DecodeEucJp;
    case SourceEncoding::kGb2312: return codepage::DecodeEucCn;
    case SourceEncoding::kBig5: return codepage::DecodeBig5;
    case SourceEncoding::kUhc: return codepage::DecodeUhc;
    case SourceEncoding::kSystem: break;
  }
  // Decode calls the result without a check, so kSystem must never get that far; ConvertValue
  // returns a copy for it first.
  return nullptr;
}

Encoder EncoderFor(UINT system_code_page) {
  switch (system_code_page) {
    case 932: return codepage::ConvertUcs2ToShiftJis;
    case 936: return codepage::ConvertUcs2ToGb2312;
    case 949: return codepage::ConvertUcs2ToUhc;
    case 950: return codepage::ConvertUcs2ToBig5;
    // Null means that the page has no double-byte encoder. ConvertValue's ASCII shortcut relies on
    // this answer too.
    default: return nullptr;
  }
}

Result<std::u16string> Decode(SourceEncoding source, std::string_view value) {
  // One unit per input byte is enough: three UTF-8 bytes make one unit, four make two. The decoder
  // counts in bytes, hence the doubling here and the halving below.
  std::u16string units(value.size(), u'\0');
  std::uint32_t bytes = 0;
  if (!DecoderFor(source)(static_cast<std::uint32_t>(value.size()), value.data(),
                          static_cast<std::uint32_t>(units.size() * 2), &bytes,
                          units.data())) {
    return MakeError(ErrorKind::kMalformed, "value cannot be decoded");
  }
  units.resize(bytes / 2);
  // A character cut off at the end of the value leaves a replacement unit last, so "ab" followed
  // by E5 B1 comes out as "ab". Replacements further in stay.
  if (!units.empty() && units.back() == kReplacement) units.pop_back();
  return units;
}

Result<std::string> Encode(UINT system_code_page, SourceEncoding source,
                           const std::u16string& units) {
  const auto in_bytes = static_cast<std::uint32_t>(units.size() * 2);
  // Double-byte pages need at most two bytes per unit; the extra byte keeps the buffer from being
  // empty for an empty value.
  std::string out(units.size() * 2 + 1, '\0');
  std::uint32_t written = 0;
  int ok = 0;
  if (Encoder encoder = EncoderFor(system_code_page)) {
    ok = encoder(in_bytes, units.data(), static_cast<std::uint32_t>(out.size()), &written,
                 out.data());
  } else if (source == SourceEncoding::kUtf8) {
    int n = WideCharToMultiByte(CP_ACP, 0, units.data(), static_cast<int>(units.size()),
                                out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    // WideCharToMultiByte returns 0 on failure but also for no input, so an empty value has to
    // count as success.
    ok = n > 0 || units.empty();
    written = static_cast<std::uint32_t>(n > 0 ? n : 0);
  } else {
    ok = codepage::ConvertUcs2ToAnsiPage(kWesternRow, in_bytes, units.data(),
                                         static_cast<std::uint32_t>(out.size()), &written,
                                         out.data());
  }
  if (!ok) return MakeError(ErrorKind::kMalformed, "value cannot be encoded");
  out.resize(written);
  return out;
}

}  // namespace

std::optional<SourceEncoding> FindSourceEncoding(HMODULE language,
                                                 const char* character_set) {
  // The comparison is exact, case included. The loop runs on after a match, so if two strings had
  // the same text, the later entry would win.
  std::optional<SourceEncoding> found;
  if (character_set == nullptr) return found;
  for (const CharsetText& entry : kCharsetTexts) {
    auto text = win32::LoadStringText(language, entry.string_id);
    if (text && *text == character_set) found = entry.encoding;
  }
  return found;
}

Result<std::string> ConvertValue(SourceEncoding source, UINT system_code_page,
                                 std::string_view value) {
  // A copied value is not checked: the bytes FF FE marked as system text come back unchanged.
  if (source == SourceEncoding::kSystem || NativeCodePage(source) == system_code_page) {
    return std::string(value);
  }
  // Most directory values are plain ASCII, which reads the same in UTF-8 and
  // in every ANSI code page WideCharToMultiByte serves.
  if (source == SourceEncoding::kUtf8 && EncoderFor(system_code_page) == nullptr &&
      std::all_of(value.begin(), value.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::string(value);
  }
  auto units = Decode(source, value);
  if (!units.ok()) return units.error();
  return Encode(system_code_page, source, *units);
}

}  // namespace mfd::dirquery

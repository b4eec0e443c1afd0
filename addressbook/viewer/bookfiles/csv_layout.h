// The layouts of the address book's CSV files and how the first line of a
// file chooses one.
//
// A CSV file is 8-bit text in the process's ANSI code page, lines ending with
// CR LF on disk. The import reads it as a text-mode stream would
// (csv_text_reader.h), so a line as seen here ends with a single LF.
//
// - full: the full header (34 names) or no header at all, then contact and
//   group records separated by ",";
// - counted: a first line of decimal digits only, then the records of the
//   full layout with a "," after every field, the last one included;
// - short: one of the four short headers (six names, or seven with
//   Furigana; each plain or with every name in double quotes), then contact
//   records of first name, last name, e-mail, fax, company, department
//   (and furigana).
#pragma once

#include <optional>
#include <string_view>

namespace mfd::bookview {

enum class CsvLayout { kFull, kCounted, kShort, kShortWithFurigana };

// Header lines without their line end.
inline constexpr std::string_view kCsvFullHeader =
    "Group Name,Contact Key,Prefix,First Name,Last Name,Suffix,Display Name,Company Name,"
    "Department Name,First Fax Number,Second Fax Number,Email Address,Furigana,One Touch ID,"
    "Notes,Attenuation,Error Correction Mode,Fax Mode,Line Monitor,Line Selection,Option Type,"
    "Oversea Calls,Print Transmission Report,Short Protocol,Transmission Type,"
    "UseDeviceSettings,UseSubAddSID,Compression,PageWidth,Resolution,Password,"
    "SenderIdentification,SEP,SubAddress";
inline constexpr std::string_view kCsvShortHeader =
    "First Name,Last Name,Email Address,Tel Number,Company,Department";
inline constexpr std::string_view kCsvShortQuotedHeader =
    "\"First Name\",\"Last Name\",\"Email Address\",\"Tel Number\",\"Company\",\"Department\"";
inline constexpr std::string_view kCsvShortFuriganaHeader =
    "First Name,Last Name,Email Address,Tel Number,Company,Department,Furigana";
inline constexpr std::string_view kCsvShortQuotedFuriganaHeader =
    "\"First Name\",\"Last Name\",\"Email Address\",\"Tel Number\",\"Company\",\"Department\","
    "\"Furigana\"";
// Headers of other programs' exports that are known and refused.
inline constexpr std::string_view kCsvRefusedHeaders[] = {
    "Prefix,First Name,Last Name,Suffix,Display,SubAddress,SubId,Use Sub-Sid,Company,"
    "Department,Fax,E-Mail Address,Notes,Group",
    "Prefix,First Name,Last Name,Suffix,Display,SubAddress,SubPwd,Use Sub-Pwd,Company,"
    "Department,Fax,E-Mail Address,Notes,Group",
};

// Longest first line the recognition reads, in bytes.
inline constexpr std::size_t kCsvFirstLineLimit = 2199;

// The layout that `first_line` (as read, at most kCsvFirstLineLimit bytes,
// with its LF when it has one) selects; nullopt when the file is refused.
// A header matches only as the whole line, byte for byte. A line of digits
// selects the counted layout; some digits (or none) followed by 29 to 33
// commas select the full layout without a header. Records start on the next
// line in every case. An empty `first_line` (an empty file) is refused here;
// the caller handles it before.
std::optional<CsvLayout> RecognizeCsvLayout(std::string_view first_line);

}  // namespace mfd::bookview

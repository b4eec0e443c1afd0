// The columns of the CSV layouts and the ContactEntry fields they fill or
// come from, both ways: records read by the import (csv_splitter.h) become
// entries and groups; entries and groups become the export's lines in the
// full layout.
//
// Reading: a text column takes at most its width in bytes without splitting
// a double-byte character, LF becoming a blank (Notes: CR LF; SubAddress and
// the group's furigana: kept). Option columns read "0" or "1", anything else
// as 0; Compression reads "0" to "3", anything else as 1; PageWidth and
// Resolution "0" to "2", anything else as 0. A column the record does not
// supply leaves its field 0 or empty.
//
// Writing: a text value has its double quotes doubled and is enclosed in
// double quotes when it holds a quote, a comma, a CR or an LF (so that a
// line break never splits the record); Notes are always enclosed. A CR LF
// pair in a value is written as LF, which the file holds as CR LF again. Lines end with LF here: the file gets CR LF from
// ToCrLfText, as a text-mode stream writes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/bookapi/contactdb.h"
#include "addressbook/viewer/bookfiles/csv_layout.h"
#include "addressbook/viewer/bookfiles/csv_splitter.h"
#include "platform/win32/types.h"

namespace mfd::bookview {

// The fields of a group record of the full and counted layouts.
struct CsvGroupRecord {
  std::string name;      // at most 19 bytes, LF as a blank
  std::int32_t key = 0;
  std::int32_t member_key = 0;  // 0: no member
  std::string furigana;  // at most 19 bytes, as read
};

// Decimal value as the import reads keys: leading white space skipped, an
// optional sign, digits up to the first other byte (none: 0); values beyond
// 32 bits are held at the nearest limit.
std::int32_t CsvKeyValue(std::string_view text);

// True when `text` is not empty and holds only ASCII blanks and double-byte
// blanks (lead byte 0x81, trail byte 0x40 or 0xC0); a tab is not a blank.
bool IsBlankImportText(std::string_view text);

// A contact record of `layout` as an entry (cleared first; contact id 0) and
// its Contact Key (0 in the short layouts).
void ReadCsvContact(UINT code_page, CsvLayout layout, const CsvRecord& record,
                    ContactEntry* entry, std::int32_t* contact_key);

CsvGroupRecord ReadCsvGroup(UINT code_page, const CsvRecord& record);

// The name a record is known by, as the file spells it: a group record's
// name; a contact's first and last name joined by a space, or its display
// name when both are empty.
std::string CsvRecordName(CsvLayout layout, const CsvRecord& record);

// The export's lines, each with its LF.
std::string CsvHeaderLine();
// Contact Key = the entry's contact id, then columns 3 to 34 as stored.
std::string CsvContactLine(UINT code_page, const ContactEntry& entry);
// One member (four fields), or none (member key 0 and 30 empty fields).
std::string CsvGroupMemberLine(std::string_view name, std::int32_t key, std::int32_t member_id,
                               std::string_view furigana);
std::string CsvEmptyGroupLine(std::string_view name, std::int32_t key, std::string_view furigana);

// `text` with every LF written as CR LF.
std::string ToCrLfText(std::string_view text);

}  // namespace mfd::bookview

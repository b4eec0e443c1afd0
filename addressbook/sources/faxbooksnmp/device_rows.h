// The rows read from a device's fax address-book tables, the columns asked
// for in each row, and how one answered cell is stored into its row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/win32/types.h"

namespace mfd::faxbooksnmp {

// Option values in the order of contact-line fields 18 to 30.
enum OptionIndex {
  kOverseaCalls,
  kErrorCorrectionMode,
  kPrintTransmissionReport,
  kAttenuation,
  kShortProtocol,
  kLineMonitor,
  kTransmissionType,
  kLineSelection,
  kFaxMode,
  kOptionType,  // no column feeds it: always 0
  kResolution,
  kCompression,
  kPageWidth,
  kOptionCount,
};

// One row of the device's contact table: exactly the values of one contact
// line of the exchange file. Text fields are NUL-terminated inside their
// width. Zero-filled means "not read".
struct DeviceContactRow {
  char furigana[65];
  char first_name[33];
  char last_name[33];
  char company[65];
  char department[65];
  char fax1[129];
  char fax2[129];
  char email[193];
  char notes[257];
  char prefix[6];  // no column feeds it
  char suffix[6];  // no column feeds it
  char display_name[101];
  char one_touch_id[6];
  char SubAddress[21];
  char SenderIdentification[21];
  char SEP[21];
  char Password[21];
  std::int32_t options[kOptionCount];
  std::int32_t row_read;  // 1 once every column of the row was asked for
  char security1[31];
  char security2[31];
  char security3[15];
  std::int32_t device_entry_id;
};

// One row of the device's group table: one group paired with one member.
struct DeviceGroupRow {
  std::int32_t column2;
  char name[21];
  std::int32_t column5;
  char column6[193];
  char column7[129];
  std::int32_t member_id;
  std::int32_t member_type;  // 1 fax destination, 2 e-mail destination
  std::int32_t group_code;
  char furigana[21];
};

enum class CellKind {
  kInteger,
  kText,           // the device's bytes as sent
  kConvertedText,  // UCS-2 from the device, turned into the ANSI code page
  kOneTouch,       // integer whose decimal text becomes the one-touch id
};

// Where one column's answer goes: `offset` into the row (an int32 for
// integers, a char array of `width` bytes for texts), `kept` the most text
// bytes stored.
struct ColumnSpec {
  int column;
  CellKind kind;
  std::size_t offset;
  std::size_t width;
  std::size_t kept;
};

// The 31 contact columns and the 9 group columns, in the order asked for.
std::span<const ColumnSpec> ContactColumns();
std::span<const ColumnSpec> GroupColumns();

// The most bytes of a text cell taken from the device.
inline constexpr std::size_t kCellBytes = 260;

// Turns the UCS-2 bytes of a device text (low byte first) into the code
// page's bytes, with the encoder that serves that page (932, 936, 949, 950;
// any other page: the Western single-byte table). `out` receives the text
// NUL-terminated; false (and `out` empty) when the encoder refuses it.
bool ConvertDeviceText(UINT code_page, std::span<const std::uint8_t> ucs2,
                       char (&out)[kCellBytes + 1]);

// Stores an answered cell into `row` (a DeviceContactRow or DeviceGroupRow):
// integers as they are; texts up to their first NUL, at most `kept` bytes,
// cut at a character boundary of `code_page`, converted first when the
// column says so (a refused conversion leaves the field empty).
void StoreIntegerCell(const ColumnSpec& spec, std::int32_t value, void* row);
void StoreTextCell(const ColumnSpec& spec, std::span<const std::uint8_t> value,
                   UINT code_page, void* row);

// Decimal text of a one-touch number for the 5-byte field; empty for a
// number that needs more than 5 characters.
void FormatOneTouchId(std::int32_t value, char (&field)[6]);

}  // namespace mfd::faxbooksnmp

/*
 * Maps the columns of the device's contact and group tables to places in a row structure and
 * stores answered cells there. The walk takes the column lists from ContactColumns and
 * GroupColumns, asks for the cells in that order, and hands each answer with its ColumnSpec to
 * StoreIntegerCell or StoreTextCell. These find the destination by byte offset from an untyped row
 * pointer, so a spec from one table must be used only with that table's row type. Converted texts
 * pass through ConvertDeviceText on their way to the field.
 */
#include "addressbook/sources/faxbooksnmp/device_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/ansitext/ansi_text.h"
#include "common/codepage/codepage.h"

namespace mfd::faxbooksnmp {
namespace {

// Row of the single-byte table used when the code page is not double-byte.
constexpr int kWesternRow = 2;

// Column 0 is a placeholder that At replaces. Taking offset and width from the member itself keeps
// a spec right when a field is moved or resized, but `kept` is given by hand.
#define MFD_TEXT(Row, field, kind, kept) \
  ColumnSpec { 0, kind, offsetof(Row, field), sizeof(Row::field), kept }
#define MFD_INT(Row, field, kind) ColumnSpec { 0, kind, offsetof(Row, field), 0, 0 }

constexpr ColumnSpec At(int column, ColumnSpec spec) {
  spec.column = column;
  return spec;
}

// The option values share one int32 array, so the offset is the array's start plus index times 4:
// kErrorCorrectionMode is 1 and lands 4 bytes in.
constexpr ColumnSpec Option(int column, int index) {
  return ColumnSpec{column, CellKind::kInteger,
                    offsetof(DeviceContactRow, options) +
                        static_cast<std::size_t>(index) * sizeof(std::int32_t),
                    0, 0};
}

using C = DeviceContactRow;
using G = DeviceGroupRow;

// The order matters: a column the device lacks ends the contact walk, and the row then holds at
// most the columns listed before it.
constexpr ColumnSpec kContactColumns[] = {
    At(3, MFD_TEXT(C, display_name, CellKind::kConvertedText, 70)),
    At(4, MFD_TEXT(C, fax1, CellKind::kText, 128)),
    At(6, MFD_TEXT(C, SubAddress, CellKind::kText, 20)),
    At(7, MFD_TEXT(C, SenderIdentification, CellKind::kText, 20)),
    Option(5, kErrorCorrectionMode),
    At(10, MFD_TEXT(C, last_name, CellKind::kConvertedText, 32)),
    At(11, MFD_TEXT(C, first_name, CellKind::kConvertedText, 32)),
    At(9, MFD_TEXT(C, furigana, CellKind::kConvertedText, 64)),
    At(29, MFD_TEXT(C, company, CellKind::kConvertedText, 64)),
    At(30, MFD_TEXT(C, department, CellKind::kConvertedText, 64)),
    At(12, MFD_TEXT(C, fax2, CellKind::kText, 128)),
    At(22, MFD_TEXT(C, email, CellKind::kText, 192)),
    At(31, MFD_TEXT(C, notes, CellKind::kConvertedText, 256)),
    At(13, MFD_TEXT(C, SEP, CellKind::kText, 20)),
    At(14, MFD_TEXT(C, Password, CellKind::kText, 20)),
    Option(15, kOverseaCalls),
    Option(18, kPrintTransmissionReport),
    Option(20, kAttenuation),
    Option(21, kShortProtocol),
    Option(23, kLineMonitor),
    Option(16, kTransmissionType),
    Option(17, kLineSelection),
    Option(27, kFaxMode),
    Option(24, kResolution),
    Option(25, kCompression),
    Option(26, kPageWidth),
    At(34, MFD_TEXT(C, security1, CellKind::kConvertedText, 30)),
    At(35, MFD_TEXT(C, security2, CellKind::kText, 30)),
    At(33, MFD_TEXT(C, security3, CellKind::kText, 14)),
    At(8, MFD_INT(C, device_entry_id, CellKind::kInteger)),
    At(37, MFD_TEXT(C, one_touch_id, CellKind::kOneTouch, 5)),
};

constexpr ColumnSpec kGroupColumns[] = {
    At(2, MFD_INT(G, column2, CellKind::kInteger)),
    At(3, MFD_TEXT(G, name, CellKind::kConvertedText, 20)),
    At(4, MFD_TEXT(G, furigana, CellKind::kConvertedText, 20)),
    At(5, MFD_INT(G, column5, CellKind::kInteger)),
    At(6, MFD_TEXT(G, column6, CellKind::kText, 192)),
    At(7, MFD_TEXT(G, column7, CellKind::kText, 128)),
    At(8, MFD_INT(G, member_id, CellKind::kInteger)),
    At(9, MFD_INT(G, member_type, CellKind::kInteger)),
    At(10, MFD_INT(G, group_code, CellKind::kInteger)),
};

#undef MFD_TEXT
#undef MFD_INT

static_assert(std::size(kContactColumns) == 31);
static_assert(std::size(kGroupColumns) == 9);

char* Field(const ColumnSpec& spec, void* row) { return static_cast<char*>(row) + spec.offset; }

}  // namespace

std::span<const ColumnSpec> ContactColumns() { return kContactColumns; }
std::span<const ColumnSpec> GroupColumns() { return kGroupColumns; }

bool ConvertDeviceText(UINT code_page, std::span<const std::uint8_t> ucs2,
                       char (&out)[kCellBytes + 1]) {
  // The value followed by zero bytes, as UCS-2 units low byte first.
  std::uint8_t bytes[kCellBytes] = {};
  // Bytes past 260 are dropped, and an odd last byte is paired with a zero high byte.
  std::memcpy(bytes, ucs2.data(), std::min(ucs2.size(), kCellBytes));
  char16_t units[kCellBytes / 2];
  for (std::size_t i = 0; i < std::size(units); ++i) {
    // Low byte first: 0x42 0x30 becomes 0x3042.
    units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  std::memset(out, 0, sizeof out);
  std::uint32_t length = 0;
  int ok = 0;
  switch (code_page) {
    case 932:
      ok = codepage::ConvertUcs2ToShiftJis(kCellBytes, units, kCellBytes, &length, out);
      break;
    case 936:
      ok = codepage::ConvertUcs2ToGb2312(kCellBytes, units, kCellBytes, &length, out);
      break;
    case 949:
      ok = codepage::ConvertUcs2ToUhc(kCellBytes, units, kCellBytes, &length, out);
      break;
    case 950:
      ok = codepage::ConvertUcs2ToBig5(kCellBytes, units, kCellBytes, &length, out);
      break;
    default:
      ok = codepage::ConvertUcs2ToAnsiPage(kWesternRow, kCellBytes, units, kCellBytes, &length,
                                           out);
      break;
  }
  if (ok != 1) {
    // Clearing again keeps any partial output of a refused conversion from reaching the caller.
    std::memset(out, 0, sizeof out);
    return false;
  }
  return true;
}

void StoreIntegerCell(const ColumnSpec& spec, std::int32_t value, void* row) {
  if (spec.kind == CellKind::kOneTouch) {
    // The cast needs a char[6] field; one_touch_id, the one kOneTouch column, is that.
    FormatOneTouchId(value, *reinterpret_cast<char(*)[6]>(Field(spec, row)));
    return;
  }
  std::memcpy(Field(spec, row), &value, sizeof value);
}

void StoreTextCell(const ColumnSpec& spec, std::span<const std::uint8_t> value, UINT code_page,
                   void* row) {
  char text[kCellBytes + 1] = {};
  value = value.first(std::min(value.size(), kCellBytes));
  if (spec.kind == CellKind::kConvertedText) {
    // An empty value skips the encoder; `text` is already all zeros, so the field ends up empty.
    if (!value.empty() && !ConvertDeviceText(code_page, value, text)) text[0] = '\0';
  } else {
    std::memcpy(text, value.data(), value.size());
  }
  // At most `kept` bytes, never half of a double-byte character.
  std::size_t width = std::min(spec.width, spec.kept + 1);
  // display_name is 101 bytes wide but keeps 70, so `width` is 71, one byte being for the NUL. The
  // memset still clears all 101, so nothing of an earlier value remains.
  char* field = Field(spec, row);
  std::memset(field, 0, spec.width);
  ansitext::CopyTextToField(code_page, field, width, text);
}

void FormatOneTouchId(std::int32_t value, char (&field)[6]) {
  char text[16];
  int length = std::snprintf(text, sizeof text, "%d", value);
  std::memset(field, 0, sizeof field);
  // 12345 and -1234 fit with their NUL; 123456 has length 6 and leaves the field empty rather than
  // holding a cut, wrong number.
  if (length > 0 && static_cast<std::size_t>(length) < sizeof field) {
    std::memcpy(field, text, static_cast<std::size_t>(length));
  }
}

}  // namespace mfd::faxbooksnmp

// The box table (column walks) and the box password maps.

#include <array>
#include <cstdlib>
#include <cstring>

#include "common/ansitext/ansi_text.h"
#include "common/codepage/codepage.h"
#include "printassist/code_dialogs.h"
#include "printassist/queries.h"

namespace mfd::printassist {
namespace {

constexpr char kNumberColumn[] = "1.3.6.1.4.1.99473.2.3.50.1.3.23.1.1.2";
constexpr char kNameColumn[] = "1.3.6.1.4.1.99473.2.3.50.1.3.23.1.1.3";
constexpr char kPasswordMaps[] = "1.3.6.1.4.1.99473.2.3.50.1.3.23.2.1.2.1.";
constexpr char kNoPasswordIndex[] = "100001";
constexpr std::size_t kNameValueBytes = 260;
constexpr std::size_t kNameCapacity = 260;
constexpr std::size_t kNumberField = 64;
constexpr std::size_t kNameField = 68;
constexpr std::size_t kMapBytes = 32;
// One bit per box: 32 bytes of 8 bits.
constexpr int kMapBoxes = 256;

std::optional<std::string> ConvertName(const Vb& row, UINT code_page) {
  std::array<unsigned char, kNameValueBytes> bytes{};
  unsigned long length = 0;
  // A value that cannot be read counts as an empty name, not as a failure.
  if (row.get_value(bytes.data(), length, bytes.size()) != SNMP_CLASS_SUCCESS) length = 0;
  return BoxNameText(std::span<const unsigned char>(bytes.data(), length), code_page);
}

// The password's map: up to 32 bytes, missing ones zero; nullopt when the
// request failed.
std::optional<std::array<unsigned char, kMapBytes>> PasswordMap(DeviceSession& device,
                                                               const std::string& index) {
  std::optional<Vb> answer = device.Get(Oid((kPasswordMaps + index).c_str()));
  if (!answer) return std::nullopt;
  // A set bit means the box opens, so the zero fill leaves the boxes beyond a short answer closed.
  std::array<unsigned char, kMapBytes> map{};
  unsigned long length = 0;
  answer->get_value(map.data(), length, map.size());
  return map;
}

bool Opens(const std::array<unsigned char, kMapBytes>& map, int box) {
  if (box < 0 || box >= kMapBoxes) return false;
  // Bits run from the most significant down: box 0 is 0x80 of byte 0, and box 10 is byte 1 shifted
  // right by 5.
  return (map[box / 8] >> (7 - box % 8)) & 1;
}

std::string MapIndex(long password) {
  // Indexes are the password plus one, so 0 asks for 1 and 99999 for 100000. The index for no
  // password lies just above that range and cannot clash with a five-digit one.
  return password == -1 ? kNoPasswordIndex : std::to_string(password + 1);
}

}  // namespace

std::optional<std::string> BoxNameText(std::span<const unsigned char> value, UINT code_page) {
  const std::size_t length = std::min(value.size(), kNameValueBytes);
  std::array<char16_t, kNameValueBytes / 2> units{};
  // Rounds down to whole two-byte units: 7 bytes give 6, and the odd one is dropped.
  const std::uint32_t unit_bytes = static_cast<std::uint32_t>(length / 2 * 2);
  for (std::size_t i = 0; i < unit_bytes / 2; ++i) {
    // The low byte comes first: 0x41 0x00 becomes 0x0041.
    units[i] = static_cast<char16_t>(value[2 * i] | (value[2 * i + 1] << 8));
  }
  std::array<char, kNameCapacity> out{};
  std::uint32_t written = 0;
  int converted = 0;
  switch (code_page) {
    case 936:
      converted = codepage::ConvertUcs2ToGb2312(unit_bytes, units.data(), out.size(), &written, out.data());
      break;
    case 950:
      converted = codepage::ConvertUcs2ToBig5(unit_bytes, units.data(), out.size(), &written, out.data());
      break;
    case 932:
      converted = codepage::ConvertUcs2ToShiftJis(unit_bytes, units.data(), out.size(), &written, out.data());
      break;
    case 949:
      converted = codepage::ConvertUcs2ToUhc(unit_bytes, units.data(), out.size(), &written, out.data());
      break;
    default:
      converted = codepage::ConvertUcs2ToAnsiPage(1, unit_bytes, units.data(), out.size(), &written,
                                                  out.data(), codepage::AnsiRowSet::kPrintAssist);
      break;
  }
  if (!converted) return std::nullopt;
  // The name field holds 67 bytes, cut on a character boundary.
  char field[kNameField] = {};
  // The explicit length takes just what was converted, and the string adds a terminator even when
  // `out` is full.
  const std::string text(out.data(), written);
  ansitext::CopyTextToField(code_page, field, sizeof field, text.c_str());
  return std::string(field);
}

bool ReadBoxTable(const std::string& address, UINT code_page, Timing timing,
                  std::vector<BoxRow>* rows) {
  DeviceSession device(GenAddress(address.c_str()), timing);
  rows->clear();
  // The number column decides how many rows there are. A failure later on returns false with the
  // rows read so far still in `rows`.
  snmp::ColumnWalk numbers(Oid(kNumberColumn), kMaxBoxRows);
  while (device.NextRow(numbers)) {
    char field[kNumberField] = {};
    ansitext::CopyTextToField(code_page, field, sizeof field,
                              numbers.row().get_printable_value());
    rows->push_back(BoxRow{field, {}});
  }
  if (WalkFailed(numbers)) return false;
  // Names are joined to numbers by position, so this walk is limited to the rows already found. If
  // the names end early, the remaining boxes keep empty names.
  snmp::ColumnWalk names(Oid(kNameColumn), rows->size());
  for (BoxRow& box : *rows) {
    if (!device.NextRow(names)) break;
    std::optional<std::string> name = ConvertName(names.row(), code_page);
    if (!name) return false;
    box.name = std::move(*name);
  }
  return !WalkFailed(names);
}

// Gives 0 when the box opens, 1 when the user cancels and -1 when a request fails. The device is
// asked which boxes a password opens, and the box's bit is looked up here. The loop repeats with
// each new entry, and password_out is written only after the dialog is confirmed.
int CheckBoxPasswordOn(const std::string& address, const char* box, const char* password,
                       char* password_out, Timing timing) {
  const std::string given = password != nullptr ? password : "";
  // No password is tried first as -1, so a box that opens without one brings up no dialog. A null
  // `box` is looked up as box 0.
  long current = given.empty() ? -1 : std::atol(given.c_str());
  const int box_number = box != nullptr ? std::atoi(box) : 0;
  std::string shown = given.substr(0, kCodeDigits);
  DeviceSession device(GenAddress(address.c_str()), timing);
  for (;;) {
    std::optional<std::array<unsigned char, kMapBytes>> map = PasswordMap(device, MapIndex(current));
    if (!map) return -1;
    if (Opens(*map, box_number)) return 0;
    std::string entry = shown;
    if (!EditBoxPassword(&entry)) return 1;
    if (entry.empty()) {
      password_out[0] = '\0';
      current = -1;
    } else {
      // Five characters and no terminator: the caller's buffer is zero-filled.
      const std::size_t length = std::min(entry.size(), kCodeDigits);
      std::memcpy(password_out, entry.data(), length);
      // Converted from the same cut text that was copied out, so the password checked next is the
      // one the caller receives.
      current = std::atol(entry.substr(0, length).c_str());
    }
    // The length is bounded because a full-length entry has no terminator of its own.
    shown.assign(password_out, ::strnlen(password_out, kCodeDigits));
  }
}

int BoxStatus(const std::string& address, Timing timing) {
  DeviceSession device(GenAddress(address.c_str()), timing);
  std::optional<std::array<unsigned char, kMapBytes>> map = PasswordMap(device, kNoPasswordIndex);
  // Tests box 0 in the map for no password: 0 means it does not open without one. A failed request
  // gives 1, just as an open box does.
  return map && !((*map)[0] & 0x80) ? 0 : 1;
}

}  // namespace mfd::printassist

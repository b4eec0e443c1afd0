// Numbers of the tab dialogs: the image shift in millimetres or inches, the
// user's decimal separator, and the image-shift texts exchanged with
// drivers.
//
// The two conversions are not inverses of 25.4: millimetres = inches x
// 25.641026 and inches = millimetres x 0.039 (1 / 25.641026). Drivers and
// stored jobs carry values made with them ("0.500in,12820.513"), so they
// stay.
#pragma once

#include <string>
#include <string_view>

namespace mfd::printassist {

enum class ShiftUnit { kMillimetres = 0, kInches = 1 };

inline constexpr double kMillimetresPerInch = 25.641026;
inline constexpr double kInchesPerMillimetre = 0.039;
inline constexpr double kMaxShiftMillimetres = 30.0;
inline constexpr double kMaxShiftInches = 1.19;
// The inch bound as the dialogs compare a typed or converted value.
inline constexpr double kMaxShiftInchesCompared = 1.1900001;
inline constexpr double kDefaultShiftMillimetres = 13.0;
inline constexpr double kDefaultShiftInches = 0.507;

struct ImageShift {
  double value = kDefaultShiftMillimetres;
  ShiftUnit unit = ShiftUnit::kMillimetres;
};

double DefaultShift(ShiftUnit unit);
double MaxShift(ShiftUnit unit);

// The first character of the user's decimal separator.
char GetDecimalSeparator();

// `text` with "." replaced by the separator.
std::string WithSeparator(std::string text);
// `format` (printf, one double) of `value`, "." replaced by the separator.
std::string ShowNumber(const char* format, double value);
// A shown text with the separator turned back into ".".
std::string WithDot(std::string_view shown);

// An image-shift text of a driver: its leading number, in inches when the
// rest holds "in", else millimetres; an empty text or one outside 0 to the
// unit's limit gives the unit's default.
ImageShift ParseImageShift(std::string_view text);

// "0.500in,12820.513": the value and unit, then micrometres (at most 30 mm).
std::string FormatImageShift(const ImageShift& shift);

// The shown value converted to `to` (the other unit): to inches 30 becomes
// 1.19, else x 0.039; to millimetres x 25.641026, at most 30.
double ConvertShift(double value, ShiftUnit to);

// "( 0.0 - 30.0 mm )" or "( 0.0 - 1.19 in )", the "in" taken from the first
// two characters of the loaded inch unit text.
std::string RangeText(ShiftUnit unit, std::string_view inches_text);

// Whether a typed image shift is acceptable while typing: digits and at
// most one separator.
bool IsShiftTyping(std::string_view shown, char separator);

}  // namespace mfd::printassist

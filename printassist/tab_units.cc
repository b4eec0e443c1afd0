/*
 * Converts, parses and prints the image shift of the tab dialogs. A driver's text enters through
 * ParseImageShift, which yields a value within its unit's limit, and leaves through
 * FormatImageShift. ShowNumber and WithDot translate between "." and the user's separator, which
 * is read from the locale again at each call, so nothing is kept between calls.
 */
#include "printassist/tab_units.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/locale/locale.h"

namespace mfd::printassist {

double DefaultShift(ShiftUnit unit) {
  return unit == ShiftUnit::kInches ? kDefaultShiftInches : kDefaultShiftMillimetres;
}

double MaxShift(ShiftUnit unit) {
  return unit == ShiftUnit::kInches ? kMaxShiftInches : kMaxShiftMillimetres;
}

char GetDecimalSeparator() {
  char text[8] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, sizeof text) == 0 ||
      text[0] == '\0') {
    return '.';
  }
  return text[0];
}

std::string WithSeparator(std::string text) {
  std::replace(text.begin(), text.end(), '.', GetDecimalSeparator());
  return text;
}

std::string ShowNumber(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return WithSeparator(text);
}

std::string WithDot(std::string_view shown) {
  std::string text(shown);
  std::replace(text.begin(), text.end(), GetDecimalSeparator(), '.');
  return text;
}

ImageShift ParseImageShift(std::string_view text) {
  // strtod needs a terminated string, which a string_view does not promise; `rest` then points
  // into this copy.
  const std::string copy(text);
  char* rest = nullptr;
  const double value = std::strtod(copy.c_str(), &rest);
  ImageShift shift;
  shift.unit = std::string_view(rest).find("in") != std::string_view::npos
                   ? ShiftUnit::kInches
                   : ShiftUnit::kMillimetres;
  // The unit has to be known first: 5 is fine in millimetres, but "5in" is above 1.19 and becomes
  // 0.507 in.
  const bool usable = !copy.empty() && value >= 0 && value <= MaxShift(shift.unit);
  shift.value = usable ? value : DefaultShift(shift.unit);
  return shift;
}

std::string FormatImageShift(const ImageShift& shift) {
  double millimetres = shift.value;
  if (shift.unit == ShiftUnit::kInches) {
    // 1.19 in would come out as 30.51 mm; the cap makes the second number 30000.000.
    millimetres = std::min(shift.value * kMillimetresPerInch, kMaxShiftMillimetres);
  }
  char text[96];
  std::snprintf(text, sizeof text, "%0.3f%s,%0.3f", shift.value,
                shift.unit == ShiftUnit::kInches ? "in" : "mm", millimetres * 1000);
  return text;
}

double ConvertShift(double value, ShiftUnit to) {
  if (to == ShiftUnit::kInches) {
    // By the factor alone 30 mm would become 1.17 in, so the limit is mapped to the limit.
    return value == kMaxShiftMillimetres ? kMaxShiftInches : value * kInchesPerMillimetre;
  }
  return std::min(value * kMillimetresPerInch, kMaxShiftMillimetres);
}

std::string RangeText(ShiftUnit unit, std::string_view inches_text) {
  if (unit == ShiftUnit::kMillimetres) return WithSeparator("( 0.0 - 30.0 mm )");
  std::string text = "( 0.0 - 1.19 in )";
  // The fourth character from the end starts the "in" of "in )"; a text under two characters
  // leaves it as it is.
  if (inches_text.size() >= 2) text.replace(text.size() - 4, 2, inches_text.substr(0, 2));
  return WithSeparator(text);
}

bool IsShiftTyping(std::string_view shown, char separator) {
  int separators = 0;
  // An empty text passes, so the field can be cleared while typing; a minus sign does not.
  for (char c : shown) {
    if (c == separator) {
      ++separators;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return separators <= 1;
}

}  // namespace mfd::printassist

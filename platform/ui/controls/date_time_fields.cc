/*
 * Parses a picture once into a list of elements, then shows and edits one SYSTEMTIME through that
 * list. The text, the current range and hit testing measure elements with PartText, so their
 * offsets agree with what is shown. Typed digits pass from Type to TypeDigit or TypeYearDigit and
 * are stored by SetPartValue, which pulls the day back into a changed month. A half-typed number
 * belongs to the current part, so selecting another part or stepping drops it. Editing calls
 * report whether the value changed, not whether the key was used.
 */
#include "platform/ui/controls/date_time_fields.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace mfd::ui {
namespace {

// Case decides the part: 'M' is the month and 'm' the minute, 'h' the 12-hour and 'H' the 24-hour
// clock. Any other character counts as plain text.
PicturePart PartOf(char letter) {
  switch (letter) {
    case 'd': return PicturePart::kDay;
    case 'M': return PicturePart::kMonth;
    case 'y': return PicturePart::kYear;
    case 'h': return PicturePart::kHour12;
    case 'H': return PicturePart::kHour24;
    case 'm': return PicturePart::kMinute;
    case 's': return PicturePart::kSecond;
    case 't': return PicturePart::kMarker;
    default: return PicturePart::kText;
  }
}

// Neighbouring pieces of plain text join into one element, so quoted text followed by a space is a
// single kText entry.
void AddText(std::vector<PictureElement>& out, std::string_view text) {
  if (out.empty() || out.back().part != PicturePart::kText) out.push_back(PictureElement{});
  out.back().text += text;
}

int DaysIn(int month, int year) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Keeps the table index in bounds for the zeroed month a value holds before SetValue.
  if (month < 1 || month > 12) return 31;
  // Century years are leap years only when divisible by 400: February has 29 days in 2000 but 28
  // in 1900.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The smallest number of a part: days, months and 12-hour clocks start at 1.
int Smallest(PicturePart part) {
  return part == PicturePart::kDay || part == PicturePart::kMonth || part == PicturePart::kHour12 ? 1 : 0;
}

// A year of four digits, or of two within the century of `near`.
bool FourDigitYear(const PictureElement& e) { return e.letters >= 3; }

// The years the field shows in four digits.
constexpr int kFirstYear = 1601;
constexpr int kLastYear = 9999;

// `digits` is a minimum width: Number(7, 2) gives "07" and Number(12, 1) gives "12".
std::string Number(int n, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", digits, n);
  return text;
}

}  // namespace

// "h:mm tt" becomes five elements: hour (1 letter), ":", minute (2), " ", marker (2).
std::vector<PictureElement> ParsePicture(std::string_view picture) {
  std::vector<PictureElement> out;
  for (std::size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (c == '\'') {
      std::size_t end = i + 1;
      if (end < picture.size() && picture[end] == '\'') {  // '' outside quotes
        AddText(out, "'");
        i = end + 1;
        continue;
      }
      std::string quoted;
      for (; end < picture.size(); ++end) {
        if (picture[end] != '\'') {
          quoted.push_back(picture[end]);
        } else if (end + 1 < picture.size() && picture[end + 1] == '\'') {
          // Steps over the second quote of a pair, so 'o''clock' yields o'clock and the quoted
          // text goes on.
          quoted.push_back(picture[++end]);
        } else {
          break;
        }
      }
      AddText(out, quoted);
      // `end` is at the closing quote, or at the picture's end when the quote is never closed; the
      // loop then stops.
      i = end + 1;
      continue;
    }
    const PicturePart part = PartOf(c);
    if (part == PicturePart::kText) {
      AddText(out, picture.substr(i, 1));
      ++i;
      continue;
    }
    // A run of the same letter is one element; its length later decides padding, year digits and
    // whether the part can be edited.
    std::size_t end = i;
    while (end < picture.size() && picture[end] == c) ++end;
    out.push_back(PictureElement{part, static_cast<int>(end - i), {}});
    i = end;
  }
  return out;
}

DateTimeFields::DateTimeFields(std::string_view picture, std::string am, std::string pm)
    : elements_(ParsePicture(picture)), am_(std::move(am)), pm_(std::move(pm)) {
  SelectFirst();
}

// The largest number a person may type into a part: a 12-hour part also
// takes the afternoon's hours as on a 24-hour clock; a day, the days of the
// month shown.
int DateTimeFields::Largest(PicturePart part) const {
  // The day's limit follows the month and year shown, 30 in April. The -1 tells TypeDigit that the
  // part takes no number.
  switch (part) {
    case PicturePart::kDay: return DaysIn(value_.wMonth, value_.wYear);
    case PicturePart::kMonth: return 12;
    case PicturePart::kHour12:
    case PicturePart::kHour24: return 23;
    case PicturePart::kMinute:
    case PicturePart::kSecond: return 59;
    default: return -1;
  }
}

bool DateTimeFields::Editable(std::size_t i) const {
  if (i >= elements_.size()) return false;
  const PictureElement& e = elements_[i];
  // Names of days and months ("ddd", "MMM") are shown as numbers are not.
  if ((e.part == PicturePart::kDay || e.part == PicturePart::kMonth) && e.letters > 2) return false;
  return e.part != PicturePart::kText;
}

std::string DateTimeFields::PartText(const PictureElement& e) const {
  // One letter shows the number without padding, two or more pad it to two digits.
  const int pad = e.letters >= 2 ? 2 : 1;
  switch (e.part) {
    case PicturePart::kText: return e.text;
    case PicturePart::kDay: return Number(value_.wDay, pad);
    case PicturePart::kMonth: return Number(value_.wMonth, pad);
    case PicturePart::kYear: {
      const bool four = FourDigitYear(e);
      // While a year is being typed the field shows its digits so far: "2" then "0" reads "0020".
      // The current element is recognised by address, so callers must pass a reference into
      // elements_, not a copy.
      if (year_digits_ > 0 && &e == &elements_[current_]) return Number(typed_year_, four ? 4 : 2);
      return four ? Number(value_.wYear, 4) : Number(value_.wYear % 100, pad);
    }
    // Hours 0 and 12 both show as 12, and 15 shows as 3.
    case PicturePart::kHour12: return Number(value_.wHour % 12 == 0 ? 12 : value_.wHour % 12, pad);
    case PicturePart::kHour24: return Number(value_.wHour, pad);
    case PicturePart::kMinute: return Number(value_.wMinute, pad);
    case PicturePart::kSecond: return Number(value_.wSecond, pad);
    case PicturePart::kMarker: {
      const std::string& marker = value_.wHour >= 12 ? pm_ : am_;
      return e.letters == 1 ? marker.substr(0, 1) : marker;
    }
  }
  return {};
}

std::string DateTimeFields::Text() const {
  std::string text;
  for (const PictureElement& e : elements_) text += PartText(e);
  return text;
}

// Adds up the shown lengths before the current element, in bytes. With no editable part current_
// equals the element count, so no index matches.
std::pair<int, int> DateTimeFields::CurrentRange() const {
  int from = 0;
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    const int to = from + static_cast<int>(PartText(elements_[i]).size());
    if (i == current_) return {from, to};
    from = to;
  }
  return {0, 0};
}

void DateTimeFields::SelectFirst() {
  ForgetTyping();
  current_ = 0;
  while (current_ < elements_.size() && !Editable(current_)) ++current_;
}

// At the last editable part nothing moves and half-typed digits stay.
bool DateTimeFields::SelectNext() {
  for (std::size_t i = current_ + 1; i < elements_.size(); ++i) {
    if (!Editable(i)) continue;
    current_ = i;
    ForgetTyping();
    return true;
  }
  return false;
}

bool DateTimeFields::SelectPrevious() {
  // Tests before decrementing, so the unsigned index starts one below current_ and stops at 0
  // without wrapping.
  for (std::size_t i = current_; i-- > 0;) {
    if (!Editable(i)) continue;
    current_ = i;
    ForgetTyping();
    return true;
  }
  return false;
}

// Remembers the last editable element that starts at or before the offset. In "HH:mm", offset 2
// (the colon) picks the hour and offset 3 the minute; with none before the offset, the first
// editable part is taken.
void DateTimeFields::SelectAt(int offset) {
  std::size_t chosen = elements_.size();
  int from = 0;
  for (std::size_t i = 0; i < elements_.size() && from <= offset; ++i) {
    if (Editable(i)) chosen = i;
    from += static_cast<int>(PartText(elements_[i]).size());
  }
  if (chosen == elements_.size()) return SelectFirst();
  current_ = chosen;
  ForgetTyping();
}

void DateTimeFields::ForgetTyping() {
  pending_ = -1;
  typed_year_ = 0;
  year_digits_ = 0;
}

// A day past the end of a month that changed is the month's last.
void DateTimeFields::KeepDayInMonth() {
  // From 31 January, month 4 gives day 30; from 29 February 2024, year 2023 gives day 28.
  value_.wDay = static_cast<WORD>(std::min<int>(value_.wDay, DaysIn(value_.wMonth, value_.wYear)));
}

void DateTimeFields::SetPartValue(PicturePart part, int typed) {
  const auto n = static_cast<WORD>(typed);
  switch (part) {
    case PicturePart::kHour12:
      // Numbers up to 12 stay in the half of the day shown: 12 in the morning stores 0, 3 in the
      // afternoon stores 15. A larger number such as 15 is stored as it is.
      value_.wHour = static_cast<WORD>(typed <= 12 ? typed % 12 + Half() : typed);
      break;
    case PicturePart::kHour24: value_.wHour = n; break;
    case PicturePart::kMinute: value_.wMinute = n; break;
    case PicturePart::kSecond: value_.wSecond = n; break;
    case PicturePart::kDay: value_.wDay = n; break;
    case PicturePart::kMonth:
      value_.wMonth = n;
      KeepDayInMonth();
      break;
    case PicturePart::kYear:
      value_.wYear = n;
      KeepDayInMonth();
      break;
    default: break;
  }
}

// Year digits are gathered until the year is complete (four, or two within
// the century shown); only then does the value change.
bool DateTimeFields::TypeYearDigit(int digit) {
  const bool four = FourDigitYear(elements_[current_]);
  typed_year_ = typed_year_ * 10 + digit;
  if (++year_digits_ < (four ? 4 : 2)) return false;
  // Two digits keep the century shown: 31 typed over 2024 gives 2031. This must be worked out
  // before ForgetTyping clears typed_year_.
  const int year = four ? typed_year_ : value_.wYear / 100 * 100 + typed_year_;
  const WORD before = value_.wYear;
  const WORD day_before = value_.wDay;
  ForgetTyping();
  SetPartValue(PicturePart::kYear, year);
  SelectNext();
  return value_.wYear != before || value_.wDay != day_before;
}

bool DateTimeFields::TypeDigit(int digit) {
  if (current_ >= elements_.size()) return false;
  const PicturePart part = elements_[current_].part;
  if (part == PicturePart::kYear) return TypeYearDigit(digit);
  const int largest = Largest(part);
  if (largest < 0) return false;
  const SYSTEMTIME before = value_;
  // A second digit completes the number if it fits: month 1 then 2 is 12. In 1 then 5, 15 is too
  // large, so the 5 falls through and starts a new number.
  if (pending_ >= 0) {
    const int typed = pending_ * 10 + digit;
    pending_ = -1;
    if (typed <= largest && typed >= Smallest(part)) {
      SetPartValue(part, typed);
      SelectNext();
      return std::memcmp(&before, &value_, sizeof before) != 0;
    }
  }
  // No second digit could fit, so the part is complete: 6 in the minutes moves on at once (60 >
  // 59), while 5 waits.
  if (digit * 10 > largest) {
    SetPartValue(part, digit);
    SelectNext();
  } else {
    // The first digit is stored at once as well as remembered, so typing 1 then 2 in the minutes
    // passes through 1 before 12.
    pending_ = digit;
    // No day, month or 12-hour clock's hour 0: wait for the second digit.
    if (digit >= Smallest(part)) SetPartValue(part, digit);
  }
  // Compares the whole value, because a new month can also change the day.
  return std::memcmp(&before, &value_, sizeof before) != 0;
}

bool DateTimeFields::Type(char c) {
  if (std::isdigit(static_cast<unsigned char>(c))) return TypeDigit(c - '0');
  if (current_ >= elements_.size() || elements_[current_].part != PicturePart::kMarker) return false;
  const auto lower = [](char x) { return std::tolower(static_cast<unsigned char>(x)); };
  const WORD before = value_.wHour;
  if (!am_.empty() && lower(c) == lower(am_[0])) {
    // Only the half of the day changes: 15 becomes 3 here, and 3 becomes 15 in the branch below.
    value_.wHour = static_cast<WORD>(value_.wHour % 12);
  } else if (!pm_.empty() && lower(c) == lower(pm_[0])) {
    value_.wHour = static_cast<WORD>(value_.wHour % 12 + 12);
  }
  return value_.wHour != before;
}

bool DateTimeFields::Step(int delta) {
  if (current_ >= elements_.size()) return false;
  ForgetTyping();
  // The remainder of a negative number is negative in C++, so `count` is added back: -1 of 60
  // gives 59.
  const auto wrap = [](int n, int count) { return static_cast<WORD>(((n % count) + count) % count); };
  const SYSTEMTIME before = value_;
  switch (elements_[current_].part) {
    // Wraps inside the half of the day: one up from 23 gives 12, not 0.
    case PicturePart::kHour12: value_.wHour = static_cast<WORD>(wrap(value_.wHour % 12 + delta, 12) + Half()); break;
    case PicturePart::kHour24: value_.wHour = wrap(value_.wHour + delta, 24); break;
    case PicturePart::kMinute: value_.wMinute = wrap(value_.wMinute + delta, 60); break;
    case PicturePart::kSecond: value_.wSecond = wrap(value_.wSecond + delta, 60); break;
    // With two markers either direction is the same switch, so delta is not used.
    case PicturePart::kMarker: value_.wHour = wrap(value_.wHour + 12, 24); break;
    case PicturePart::kDay:
      if (!Editable(current_)) return false;
      // Days and months count from 1, so they are shifted to 0 for wrapping and back; 31 January
      // steps up to 1 January.
      value_.wDay = static_cast<WORD>(wrap(value_.wDay - 1 + delta, DaysIn(value_.wMonth, value_.wYear)) + 1);
      break;
    case PicturePart::kMonth:
      if (!Editable(current_)) return false;
      value_.wMonth = static_cast<WORD>(wrap(value_.wMonth - 1 + delta, 12) + 1);
      KeepDayInMonth();
      break;
    case PicturePart::kYear: {
      const int year = value_.wYear + delta;
      // Unlike the other parts, the year stops at its ends instead of wrapping.
      if (year < kFirstYear || year > kLastYear) return false;
      SetPartValue(PicturePart::kYear, year);
      break;
    }
    default: return false;
  }
  return std::memcmp(&before, &value_, sizeof before) != 0;
}

}  // namespace mfd::ui

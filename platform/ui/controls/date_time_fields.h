// A date-time picker's text as its picture shows it ("h:mm tt", "HH:mm:ss",
// "dd.MM.yyyy", "M/d/yy"), part by part, and a person's editing of it as the
// control does it: one part is current; digits fill it and move on once it
// is complete, Up and Down step it (a day within its month), the marker
// takes the first letter of its texts. A day past a changed month's end
// becomes its last day. Backends show pickers with it, so what a person
// sees and types is what the model holds.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win32/types.h"

namespace mfd::ui {

enum class PicturePart { kText, kDay, kMonth, kYear, kHour12, kHour24, kMinute, kSecond, kMarker };

struct PictureElement {
  PicturePart part = PicturePart::kText;
  int letters = 0;   // "h" 1, "hh" 2, "tt" 2, "yyyy" 4
  std::string text;  // kText only
};

// Picture letters: d M y (day and month names, "ddd" and "MMM" on, are not
// editable), h H m s t; text in single quotes is copied ('' is a quote),
// other characters too.
std::vector<PictureElement> ParsePicture(std::string_view picture);

class DateTimeFields {
 public:
  // `am` and `pm`: the time markers' texts.
  DateTimeFields(std::string_view picture, std::string am, std::string pm);

  const SYSTEMTIME& value() const { return value_; }
  // Keeps the current part and a half-typed number or year.
  void SetValue(const SYSTEMTIME& value) { value_ = value; }

  std::string Text() const;
  // The current part's place in Text(), [first, second); (0, 0) without
  // an editable part.
  std::pair<int, int> CurrentRange() const;

  // Moves the current part; false when there is none that way.
  void SelectFirst();
  bool SelectNext();
  bool SelectPrevious();
  // The part under a character offset of Text() (the nearest one before it
  // for text between parts).
  void SelectAt(int offset);

  // A typed character; true when the value changed.
  bool Type(char c);
  // Up (+1) or Down (-1) on the current part, wrapping; true when changed.
  bool Step(int delta);

 private:
  bool Editable(std::size_t i) const;
  int Largest(PicturePart part) const;
  std::string PartText(const PictureElement& e) const;
  bool TypeDigit(int digit);
  bool TypeYearDigit(int digit);
  void ForgetTyping();
  void KeepDayInMonth();
  void SetPartValue(PicturePart part, int typed);
  int Half() const { return value_.wHour >= 12 ? 12 : 0; }

  std::vector<PictureElement> elements_;
  std::string am_, pm_;
  SYSTEMTIME value_{};
  std::size_t current_ = 0;  // an element index; elements_.size() when none
  int pending_ = -1;         // the first digit of a two-digit number, -1 when none
  int typed_year_ = 0;       // the year's digits typed so far, and how many
  int year_digits_ = 0;
};

}  // namespace mfd::ui

#include "platform/ui/controls/date_time_fields.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace mfd::ui {
namespace {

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

void AddText(std::vector<PictureElement>& out, std::string_view text) {
  if (out.empty() || out.back().part != PicturePart::kText) out.push_back(PictureElement{});
  out.back().text += text;
}

// The largest number a person may type into a part: a 12-hour part also
// takes the afternoon's hours as on a 24-hour clock.
int Largest(PicturePart part) {
  switch (part) {
    case PicturePart::kHour12:
    case PicturePart::kHour24: return 23;
    case PicturePart::kMinute:
    case PicturePart::kSecond: return 59;
    default: return -1;
  }
}

std::string Number(int n, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", digits, n);
  return text;
}

}  // namespace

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
          quoted.push_back(picture[++end]);
        } else {
          break;
        }
      }
      AddText(out, quoted);
      i = end + 1;
      continue;
    }
    const PicturePart part = PartOf(c);
    if (part == PicturePart::kText) {
      AddText(out, picture.substr(i, 1));
      ++i;
      continue;
    }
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

bool DateTimeFields::Editable(std::size_t i) const {
  if (i >= elements_.size()) return false;
  const PicturePart p = elements_[i].part;
  return Largest(p) > 0 || p == PicturePart::kMarker;
}

std::string DateTimeFields::PartText(const PictureElement& e) const {
  const int pad = e.letters >= 2 ? 2 : 1;
  switch (e.part) {
    case PicturePart::kText: return e.text;
    case PicturePart::kDay: return Number(value_.wDay, pad);
    case PicturePart::kMonth: return Number(value_.wMonth, pad);
    case PicturePart::kYear: return e.letters <= 2 ? Number(value_.wYear % 100, pad) : Number(value_.wYear, 4);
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
  pending_ = -1;
  current_ = 0;
  while (current_ < elements_.size() && !Editable(current_)) ++current_;
}

bool DateTimeFields::SelectNext() {
  for (std::size_t i = current_ + 1; i < elements_.size(); ++i) {
    if (!Editable(i)) continue;
    current_ = i;
    pending_ = -1;
    return true;
  }
  return false;
}

bool DateTimeFields::SelectPrevious() {
  for (std::size_t i = current_; i-- > 0;) {
    if (!Editable(i)) continue;
    current_ = i;
    pending_ = -1;
    return true;
  }
  return false;
}

void DateTimeFields::SelectAt(int offset) {
  std::size_t chosen = elements_.size();
  int from = 0;
  for (std::size_t i = 0; i < elements_.size() && from <= offset; ++i) {
    if (Editable(i)) chosen = i;
    from += static_cast<int>(PartText(elements_[i]).size());
  }
  if (chosen == elements_.size()) return SelectFirst();
  current_ = chosen;
  pending_ = -1;
}

void DateTimeFields::SetPartValue(PicturePart part, int typed) {
  const auto n = static_cast<WORD>(typed);
  switch (part) {
    case PicturePart::kHour12:
      value_.wHour = static_cast<WORD>(typed <= 12 ? typed % 12 + Half() : typed);
      break;
    case PicturePart::kHour24: value_.wHour = n; break;
    case PicturePart::kMinute: value_.wMinute = n; break;
    case PicturePart::kSecond: value_.wSecond = n; break;
    default: break;
  }
}

bool DateTimeFields::TypeDigit(int digit) {
  if (current_ >= elements_.size()) return false;
  const PicturePart part = elements_[current_].part;
  const int largest = Largest(part);
  if (largest < 0) return false;
  const SYSTEMTIME before = value_;
  if (pending_ >= 0) {
    const int typed = pending_ * 10 + digit;
    pending_ = -1;
    if (typed <= largest) {
      SetPartValue(part, typed);
      SelectNext();
      return std::memcmp(&before, &value_, sizeof before) != 0;
    }
  }
  if (digit * 10 > largest) {
    SetPartValue(part, digit);
    SelectNext();
  } else {
    pending_ = digit;
    // A 12-hour clock has no hour 0: wait for the second digit.
    if (digit > 0 || part != PicturePart::kHour12) SetPartValue(part, digit);
  }
  return std::memcmp(&before, &value_, sizeof before) != 0;
}

bool DateTimeFields::Type(char c) {
  if (std::isdigit(static_cast<unsigned char>(c))) return TypeDigit(c - '0');
  if (current_ >= elements_.size() || elements_[current_].part != PicturePart::kMarker) return false;
  const auto lower = [](char x) { return std::tolower(static_cast<unsigned char>(x)); };
  const WORD before = value_.wHour;
  if (!am_.empty() && lower(c) == lower(am_[0])) {
    value_.wHour = static_cast<WORD>(value_.wHour % 12);
  } else if (!pm_.empty() && lower(c) == lower(pm_[0])) {
    value_.wHour = static_cast<WORD>(value_.wHour % 12 + 12);
  }
  return value_.wHour != before;
}

bool DateTimeFields::Step(int delta) {
  if (current_ >= elements_.size()) return false;
  pending_ = -1;
  const auto wrap = [](int n, int count) { return static_cast<WORD>(((n % count) + count) % count); };
  const SYSTEMTIME before = value_;
  switch (elements_[current_].part) {
    case PicturePart::kHour12: value_.wHour = static_cast<WORD>(wrap(value_.wHour % 12 + delta, 12) + Half()); break;
    case PicturePart::kHour24: value_.wHour = wrap(value_.wHour + delta, 24); break;
    case PicturePart::kMinute: value_.wMinute = wrap(value_.wMinute + delta, 60); break;
    case PicturePart::kSecond: value_.wSecond = wrap(value_.wSecond + delta, 60); break;
    case PicturePart::kMarker: value_.wHour = wrap(value_.wHour + 12, 24); break;
    default: return false;
  }
  return std::memcmp(&before, &value_, sizeof before) != 0;
}

}  // namespace mfd::ui

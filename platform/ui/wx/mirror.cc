/*
 * Brings a widget in line with its window's latest state and converts text between the model and
 * the toolkit. Update compares the new state with the last one shown and passes differences to the
 * virtual Show and Place hooks, whose defaults act on widget(). ShowState runs on every update, so
 * an override has to find the differences itself. Send records an input's number, which later
 * updates' input_done is measured against.
 */
#include "platform/ui/wx/mirror.h"

#include <wx/window.h>

#include <algorithm>

#include "platform/ui/wx/fonts.h"

namespace mfd::ui::wx {

Mirror::Mirror(const WindowInfo& info)
    : ref_{info.top, info.hwnd, info.id}, parent_(info.parent), class_name_(info.class_name) {}

void Mirror::DestroyWidget() {
  if (wxWindow* w = widget()) w->Destroy();
}

void Mirror::Update(const WindowUpdate& update) {
  const bool resync = first_ || update.input_done > input_done_;
  input_done_ = std::max(input_done_, update.input_done);
  const ShownState& now = update.shown;
  const ShownState before = first_ ? ShownState{} : shown_;
  // Moved before any hook runs, so PixelsChanged and overrides can compare both sets of details.
  previous_details_ = std::move(details_);
  details_ = update.details;
  if (first_ || details_.font != previous_details_.font) ShowFont(details_.font);
  if (resync || now.text != before.text) ShowText(now.text, resync);
  ShowState(now, before, resync);
  if (first_ || now.left != before.left || now.top != before.top || now.right != before.right ||
      now.bottom != before.bottom) {
    // SetOrigin alone moves nothing; the origin counts when the rectangle next differs. Left 10
    // with origin_.x 4 lands at 14.
    Place(RECT{now.left + origin_.x, now.top + origin_.y, now.right + origin_.x,
               now.bottom + origin_.y});
  }
  const bool enabled = (now.style & WS_DISABLED) == 0;
  if (first_ || ((now.style ^ before.style) & WS_DISABLED) != 0) widget()->Enable(enabled);
  const bool visible = (now.style & WS_VISIBLE) != 0;
  if (first_ || ((now.style ^ before.style) & WS_VISIBLE) != 0) ShowVisible(visible);
  // Stored last: during the hooks, shown() and style() still give the previous state.
  shown_ = now;
  first_ = false;
}

void Mirror::ShowText(const std::string& text, bool) { widget()->SetLabel(ToWx(text)); }

void Mirror::ShowState(const ShownState&, const ShownState&, bool) {}

void Mirror::Place(const RECT& rect) {
  widget()->SetSize(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void Mirror::ShowVisible(bool visible) { widget()->Show(visible); }

void Mirror::ShowFont(const FontDetail& font) {
  const wxFont shown = ToWxFont(font, widget());
  if (shown.IsOk()) widget()->SetFont(shown);
}

std::uint64_t Mirror::Send(std::function<void(const ControlRef&)> action) {
  input_sent_ = PostInput(ref_, std::move(action));
  return input_sent_;
}

// Drops every '\r', so "a\r\nb" becomes "a\nb".
wxString ToWx(const std::string& text) {
  std::string plain;
  plain.reserve(text.size());
  std::copy_if(text.begin(), text.end(), std::back_inserter(plain), [](char c) { return c != '\r'; });
  return wxString::FromUTF8(plain.data(), plain.size());
}

std::string FromWx(const wxString& text, bool crlf) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  std::string out(utf8.data(), utf8.length());
  if (!crlf) return out;
  std::string with_cr;
  for (char c : out) {
    if (c == '\n') with_cr += '\r';
    with_cr += c;
  }
  return with_cr;
}

}  // namespace mfd::ui::wx

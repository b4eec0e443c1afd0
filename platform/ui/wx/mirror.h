// Mirror: the toolkit widget that shows one framework window, on the GUI
// thread. A mirror keeps the state it last showed (ShownState) and, on each
// update, changes only what differs; parts a person can change (an edit's
// text, a check, a selection) are also shown again after an input was
// handled, so an input the model refused is undone on screen. While input
// the window's thread has not handled yet is under way, the widget keeps
// what the person typed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "platform/ui/wx/input.h"
#include "platform/ui/wx/window_info.h"

class wxWindow;

namespace mfd::ui::wx {

class Mirror {
 public:
  explicit Mirror(const WindowInfo& info);
  virtual ~Mirror() = default;
  Mirror(const Mirror&) = delete;
  Mirror& operator=(const Mirror&) = delete;

  HWND hwnd() const { return ref_.hwnd; }
  HWND top() const { return ref_.top; }
  int id() const { return ref_.id; }
  HWND parent() const { return parent_; }
  const ShownState& shown() const { return shown_; }
  // The details of the update being shown, and of the one before.
  const WindowDetails& details() const { return details_; }
  const WindowDetails& previous_details() const { return previous_details_; }
  const std::string& class_name() const { return class_name_; }
  // True when the update being shown brings other pixels (details().pixels).
  bool PixelsChanged() const { return details_.pixels != previous_details_.pixels; }

  virtual wxWindow* widget() const = 0;
  // Where the window's children go, and where in client() the model's
  // origin of those children lies.
  virtual wxWindow* client() const { return widget(); }
  virtual wxPoint ChildOrigin() const { return wxPoint(0, 0); }
  void SetOrigin(const wxPoint& origin) { origin_ = origin; }
  // Puts a new child's widget where Tab reaches it among client()'s
  // children (by default in creation order).
  virtual void OrderChild(wxWindow*) {}
  // Takes the widget away (the mirror is going).
  virtual void DestroyWidget();

  void Update(const WindowUpdate& update);
  // The model's focus was given to the widget.
  virtual void FocusShown() {}
  // True when the widget cannot show `now` (a style the toolkit's widget
  // takes only when made): a new mirror must show the window.
  virtual bool Outgrown(const ShownState&) const { return false; }

 protected:
  // What differs from `before`; `resync` after the person's input was
  // handled (show person-changeable parts again) and on the first update.
  virtual void ShowText(const std::string& text, bool resync);
  virtual void ShowState(const ShownState& now, const ShownState& before, bool resync);
  virtual void Place(const RECT& rect);
  virtual void ShowVisible(bool visible);
  virtual void ShowFont(const FontDetail& font);

  // Hands the person's input to the window's thread; the input's number.
  std::uint64_t Send(std::function<void(const ControlRef&)> action);
  // True while an input sent has not been handled yet.
  bool InputPending() const { return input_sent_ > input_done_; }
  // The number of the last input the window's thread has handled.
  std::uint64_t InputsDone() const { return input_done_; }
  const ControlRef& ref() const { return ref_; }
  DWORD style() const { return shown_.style; }

 private:
  ControlRef ref_;
  HWND parent_;
  std::string class_name_;
  ShownState shown_;
  WindowDetails details_;
  WindowDetails previous_details_;
  wxPoint origin_{0, 0};
  bool first_ = true;
  std::uint64_t input_sent_ = 0;
  std::uint64_t input_done_ = 0;
};

// Text of the model (UTF-8, "\r\n" line ends) for the toolkit, and back.
wxString ToWx(const std::string& text);
std::string FromWx(const wxString& text, bool crlf = false);

// The mirror of a framework window: a top-level dialog window, a control of
// a known kind, or a plain framed area (hosted controls, custom windows).
// `parent` is the parent mirror's client (null for a top-level window).
// Null for windows that show nothing of their own (popup menu hosts).
std::unique_ptr<Mirror> MakeMirror(const WindowInfo& info, wxWindow* parent);

}  // namespace mfd::ui::wx

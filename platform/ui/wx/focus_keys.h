// Keys that move the focus between a window's controls. The model's dialog
// manager decides where Tab, Shift+Tab and an arrow key on a button take
// it, and the toolkit's focus follows; the toolkit's own key navigation is
// off for the window, since its stops are not the model's (the inner
// widgets of combo boxes, buttons without a tab stop, an edit box's
// neighbours for the arrow keys). Keys pressed before the model has
// answered such a key wait, and then reach the widget the focus went to,
// in the order they were pressed, as typing ahead does on Windows.
#pragma once

#include <cstdint>
#include <deque>

class wxWindow;

namespace mfd::ui::wx {

class FocusKeys {
 public:
  // `frame`: the top-level window whose keys these are.
  explicit FocusKeys(wxWindow* frame);
  ~FocusKeys();
  FocusKeys(const FocusKeys&) = delete;
  FocusKeys& operator=(const FocusKeys&) = delete;

  // From the frame's key hook, before it looks at the key: true when the
  // key being handled was held, a move being under way.
  bool Hold();
  // The key sent to the model as input `input` moves the focus.
  void MoveSent(std::uint64_t input);
  // The window's inputs up to `done` have been handled: true once, when
  // that answers the move under way; its focus is to be shown, then Replay
  // called.
  bool MoveAnswered(std::uint64_t done);
  // Hands the held keys to the toolkit in order, until one of them starts
  // another move.
  void Replay();

 private:
  std::uint64_t move_ = 0;  // the input of the move under way; 0: none
  bool answered_ = false;
  std::deque<void*> held_;  // the toolkit's copies of the key events
};

}  // namespace mfd::ui::wx

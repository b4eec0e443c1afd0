// An animation control's widget: it shows the open clip's frames one after
// the other while the model plays them (GUI thread).
#pragma once

#include <wx/panel.h>
#include <wx/timer.h>

#include <vector>

#include "platform/ui/wx/window_details.h"

namespace mfd::ui::wx {

class ClipPlayer final : public wxPanel {
 public:
  explicit ClipPlayer(wxWindow* parent);

  using wxPanel::Show;  // showing and hiding the panel stays as it is
  // The clip's frames and pace; frames `first`..`last` play while `playing`.
  void Show(const ImageStrip& frames, int frame_ms, bool playing, int first, int last);
  bool playing() const { return timer_.IsRunning(); }
  int frame() const { return frame_; }
  int frame_count() const { return static_cast<int>(frames_.images.size()); }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnTick(wxTimerEvent& event);

  ImageStrip frames_;
  int first_ = 0;
  int last_ = 0;
  int frame_ = 0;
  wxTimer timer_;
};

}  // namespace mfd::ui::wx

// Animation controls: the clip's frames drawn centred, advanced by a timer
// while the model plays them. values: {clip, playing, first, last, repeat}.

#include <wx/dcclient.h>

#include <algorithm>

#include "platform/ui/wx/clip_player.h"
#include "platform/ui/wx/controls.h"
#include "platform/ui/wx/images.h"

namespace mfd::ui::wx {

// A model update that changes the clip goes through Animation to ClipPlayer::Show, which sets the
// play range and starts or stops the timer. Ticks only move frame_ and ask for a repaint; OnPaint
// alone turns the current frame into a bitmap. Nothing is sent back to the model.
ClipPlayer::ClipPlayer(wxWindow* parent) : wxPanel(parent, wxID_ANY), timer_(this) {
  Bind(wxEVT_PAINT, &ClipPlayer::OnPaint, this);
  Bind(wxEVT_TIMER, &ClipPlayer::OnTick, this);
}

void ClipPlayer::Show(const ImageStrip& frames, int frame_ms, bool playing, int first, int last) {
  frames_ = frames;
  const int count = frame_count();
  first_ = std::clamp(first, 0, std::max(0, count - 1));
  // The lower bound is the clamped first_, so the range is never reversed: with 5 frames, first 2
  // and last 9 play 2 to 4. With no frames both ends are 0.
  last_ = std::clamp(last, first_, std::max(0, count - 1));
  frame_ = first_;
  if (playing && count > 0) {
    timer_.Start(std::max(frame_ms, 10));
  } else {
    timer_.Stop();
  }
  Refresh();
}

void ClipPlayer::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  // An empty strip leaves frame_ at 0 with a count of 0, so no image is indexed.
  if (frame_ < 0 || frame_ >= frame_count()) return;
  const wxBitmap shown = ToWxBitmap(frames_.width, frames_.height, *frames_.images[static_cast<std::size_t>(frame_)]);
  const wxSize size = GetClientSize();
  dc.DrawBitmap(shown, (size.x - frames_.width) / 2, (size.y - frames_.height) / 2);
}

void ClipPlayer::OnTick(wxTimerEvent&) {
  frame_ = frame_ >= last_ ? first_ : frame_ + 1;
  Refresh();
}

namespace {

class Animation final : public Mirror {
 public:
  Animation(const WindowInfo& info, wxWindow* parent) : Mirror(info) { player_ = new ClipPlayer(parent); }
  wxWindow* widget() const override { return player_; }

 protected:
  void ShowText(const std::string&, bool) override {}

  void ShowState(const ShownState& now, const ShownState& before, bool resync) override {
    if (now.values.size() < 5) return;
    // Show restarts at the first frame, so an update that changes neither values nor images must
    // stop here, or a running clip would jump back.
    if (!resync && now.values == before.values && details().image_list == previous_details().image_list) return;
    player_->Show(details().image_list, details().frame_ms, now.values[1] != 0, now.values[2], now.values[3]);
  }

 private:
  ClipPlayer* player_;
};

}  // namespace

std::unique_ptr<Mirror> MakeAnimationMirror(const WindowInfo& info, wxWindow* parent) {
  return std::make_unique<Animation>(info, parent);
}

}  // namespace mfd::ui::wx

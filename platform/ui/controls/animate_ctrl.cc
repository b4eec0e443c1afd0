// Animation controls.

#include "platform/ui/controls/animate_ctrl.h"

#include "platform/ui/internal/window_core.h"
#include "platform/ui/resources.h"

namespace mfd::ui::internal {
namespace {

// Keeps what an animation control has open and playing, and answers its ACM_ messages. Open, Play
// and Stop of CAnimateCtrl go through SendMessage to DefaultProc of the state, so method callers
// and message senders take the same path, while the getters read the state directly and fall back
// to 0, FALSE or null without one. Play needs an open clip, whose frame count bounds the range.
AnimationClip CopyFrames(const AnimationResource& res) {
  const std::size_t size = static_cast<std::size_t>(res.width) * static_cast<std::size_t>(res.height) *
                           static_cast<std::size_t>(res.frame_count);
  return AnimationClip{res.width, res.height, res.frame_count, res.frame_ms,
                       std::vector<std::uint32_t>(res.pixels, res.pixels + size)};
}

class AnimateState final : public ControlState {
 public:
  UINT clip = 0;
  AnimationClip frames;
  bool playing = false;
  UINT from = 0;
  UINT to = 0;
  int repeat = 0;

  bool DefaultProc(CWnd& self, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override {
    switch (message) {
      case ACM_OPEN:
        *result = Open(self, static_cast<HMODULE>(reinterpret_cast<void*>(wparam)),
                       static_cast<UINT>(lparam));
        return true;
      case ACM_PLAY:
        *result = Play(self, LOWORD(static_cast<std::uintptr_t>(lparam)),
                       HIWORD(static_cast<std::uintptr_t>(lparam)), static_cast<int>(wparam));
        return true;
      case ACM_STOP:
        *result = Stop(self);
        return true;
      case ACM_ISPLAYING:
        *result = playing ? TRUE : FALSE;
        return true;
      default:
        return false;
    }
  }

 private:
  BOOL Open(CWnd& self, HMODULE module, UINT id) {
    // Stops while the old clip is still current, so a playing clip sends ACN_STOP even when the
    // new id turns out not to exist.
    Stop(self);
    const AnimationResource* res = id == 0 ? nullptr : FindAnimationResource(id, module);
    // A clip that is not found counts as id 0, so a failed open leaves the control closed.
    const UINT opened = res == nullptr ? 0 : id;
    frames = res == nullptr ? AnimationClip{} : CopyFrames(*res);
    if (opened != clip) {
      clip = opened;
      from = to = 0;
      repeat = 0;
      self.NotifyChanged(WindowChange::kValue);
    }
    if (id == 0) return TRUE;  // closing
    if (res == nullptr) return FALSE;
    if ((self.GetStyle() & ACS_AUTOPLAY) != 0) Play(self, 0, 0xFFFF, -1);
    return TRUE;
  }

  BOOL Play(CWnd& self, UINT first, UINT last, int times) {
    if (clip == 0) return FALSE;
    // For a clip of 10 frames, 0xFFFF becomes 9. With no frames the subtraction wraps to the
    // largest UINT, which the next check refuses.
    if (last == 0xFFFF) last = static_cast<UINT>(frames.frame_count - 1);
    if (first > last || last >= static_cast<UINT>(frames.frame_count) || times == 0) return FALSE;
    // Play on a clip that already plays takes the new range and count without a second ACN_START.
    const bool started = !playing;
    playing = true;
    from = first;
    to = last;
    repeat = times;
    self.NotifyChanged(WindowChange::kValue);
    if (started) self.NotifyParent(ACN_START);
    return TRUE;
  }

  BOOL Stop(CWnd& self) {
    if (!playing) return clip != 0 ? TRUE : FALSE;
    // Cleared before the parent is told, so a handler of ACN_STOP that asks IsPlaying gets FALSE.
    playing = false;
    self.NotifyChanged(WindowChange::kValue);
    self.NotifyParent(ACN_STOP);
    return TRUE;
  }
};

}  // namespace
}  // namespace mfd::ui::internal

using mfd::ui::internal::AnimateState;

std::unique_ptr<mfd::ui::internal::ControlState> CAnimateCtrl::NewState(DWORD) {
  return std::make_unique<AnimateState>();
}

BOOL CAnimateCtrl::Open(UINT id, HMODULE module) {
  return static_cast<BOOL>(SendMessage(ACM_OPEN, reinterpret_cast<WPARAM>(module), id));
}

BOOL CAnimateCtrl::Play(UINT from, UINT to, UINT repeat) {
  // The cast through int lets a repeat of UINT(-1) arrive in the handler as -1, for ever. The
  // frame numbers keep only their low 16 bits.
  return static_cast<BOOL>(SendMessage(ACM_PLAY, static_cast<WPARAM>(static_cast<int>(repeat)),
                                       MAKELPARAM(static_cast<WORD>(from), static_cast<WORD>(to))));
}

BOOL CAnimateCtrl::Stop() { return static_cast<BOOL>(SendMessage(ACM_STOP)); }

BOOL CAnimateCtrl::IsPlaying() const {
  auto* s = StateAs<AnimateState>();
  return s != nullptr && s->playing ? TRUE : FALSE;
}

UINT CAnimateCtrl::clip() const {
  auto* s = StateAs<AnimateState>();
  return s == nullptr ? 0 : s->clip;
}

UINT CAnimateCtrl::first_frame() const {
  auto* s = StateAs<AnimateState>();
  return s == nullptr ? 0 : s->from;
}

UINT CAnimateCtrl::last_frame() const {
  auto* s = StateAs<AnimateState>();
  return s == nullptr ? 0 : s->to;
}

int CAnimateCtrl::repeat() const {
  auto* s = StateAs<AnimateState>();
  return s == nullptr ? 0 : s->repeat;
}

// Points into the control's state, so the next Open replaces what it shows.
const AnimationClip* CAnimateCtrl::open_clip() const {
  auto* s = StateAs<AnimateState>();
  return s == nullptr || s->clip == 0 ? nullptr : &s->frames;
}

// Animation controls, in place of "SysAnimate32" and the framework's
// CAnimateCtrl: a clip (an AnimationResource of resources.h, where a module
// keeps its AVI clips) opened by id, played between two frames a number of
// times or for ever, and stopped.
//
// The model keeps what is open and whether it plays (readable by automation,
// automation::GetAnimation) and the open clip's frames, copied when it
// opens so that a backend reads them after the resource scope the clip was
// opened in has ended; the frames themselves run in the rendering backend. Differences from Windows: a clip played a finite number of times
// counts as playing until it is stopped, closed or another clip opens;
// clips come only from resource tables (no files); ACS_TIMER and
// ACS_TRANSPARENT change nothing. Notifications: ACN_START and ACN_STOP
// (WM_COMMAND) to the parent when playing starts and stops.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/wnd.h"

namespace mfd::ui::internal {
class ControlState;
}

inline constexpr DWORD ACS_CENTER = 0x0001;
inline constexpr DWORD ACS_TRANSPARENT = 0x0002;
inline constexpr DWORD ACS_AUTOPLAY = 0x0004;
inline constexpr DWORD ACS_TIMER = 0x0008;

// ACM_OPEN: wParam the module (null: the resource handle and registered
// tables), lParam the clip id (0 closes); TRUE when the clip opened (or
// was closed).
inline constexpr UINT ACM_OPENA = WM_USER + 100;
inline constexpr UINT ACM_OPEN = ACM_OPENA;
// ACM_PLAY: wParam the repeat count (-1: for ever), lParam
// MAKELONG(from, to) (to 0xFFFF: the last frame); TRUE when it plays.
inline constexpr UINT ACM_PLAY = WM_USER + 101;
inline constexpr UINT ACM_STOP = WM_USER + 102;
inline constexpr UINT ACM_ISPLAYING = WM_USER + 104;
inline constexpr WORD ACN_START = 1;
inline constexpr WORD ACN_STOP = 2;

// The frames of an open clip, one under the other.
struct AnimationClip {
  int width = 0;
  int height = 0;
  int frame_count = 0;
  int frame_ms = 0;
  std::vector<std::uint32_t> pixels;
};

class CAnimateCtrl : public CWnd {
 public:
  // Opens clip `id`; FALSE (and nothing open) when there is none. With
  // ACS_AUTOPLAY it starts playing all frames for ever.
  BOOL Open(UINT id, HMODULE module = nullptr);
  // FALSE without a clip, or for frames outside it (from after to).
  BOOL Play(UINT from, UINT to, UINT repeat);
  BOOL Stop();
  BOOL Close() { return Open(0); }
  BOOL IsPlaying() const;
  // The open clip's id (0: none), and the frames and repeat count played.
  UINT clip() const;
  UINT first_frame() const;
  UINT last_frame() const;
  int repeat() const;
  // The open clip's frames; null when none is open. On the window's thread.
  const AnimationClip* open_clip() const;

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};

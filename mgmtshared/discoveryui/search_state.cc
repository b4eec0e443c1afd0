/*
 * Moves and paints the search animation and supplies the message-dispatching waits. Advance and
 * Reset only change frame_ and invalidate its area; the drawing follows when the dialog's WM_PAINT
 * reaches Paint. Create must come first, as it sets the dialog, the origin and the image lists;
 * until then Paint and Repaint do nothing.
 */
#include "mgmtshared/discoveryui/search_state.h"

#include <algorithm>

#include "platform/ui/message_loop.h"
#include "platform/ui/text_output.h"
#include "platform/win32/sync.h"

namespace mfd::discoveryui {
namespace {

constexpr int kFrameSize = 31;
constexpr int kAreaSize = 32;
constexpr int kSmallSize = 16;
constexpr int kLastFrame = 6;

}  // namespace

BOOL SearchAnimation::Create(CWnd& dialog) {
  dialog_ = &dialog;
  if (CWnd* frame = dialog.GetDlgItem(kIdAnimationFrame)) {
    RECT rect{};
    frame->GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    origin_ = {rect.left, rect.top};
  }
  // Both lists are tried before the results are combined, so a missing animation bitmap does not
  // cost the dialog its small images.
  const BOOL frames = frames_.Create(kBitmapAnimation, kFrameSize, 7, RGB(255, 0, 255));
  const BOOL small = small_.Create(kBitmapSmallImages, kSmallSize, 4, RGB(0, 128, 128));
  return frames && small;
}

void SearchAnimation::Advance() {
  frame_ = frame_ >= kLastFrame ? 2 : frame_ + 1;
  Repaint();
}

void SearchAnimation::Reset() {
  frame_ = 1;
  Repaint();
}

void SearchAnimation::Paint() {
  if (dialog_ == nullptr || dialog_->GetSafeHwnd() == nullptr) return;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dialog_->GetSafeHwnd(), &paint);
  if (dc == nullptr) return;
  // frame_ counts from 1 and the image list from 0: idle frame 1 draws image 0.
  frames_.Draw(dc, frame_ - 1, origin_, ILD_TRANSPARENT);
  EndPaint(dialog_->GetSafeHwnd(), &paint);
}

void SearchAnimation::Repaint() {
  if (dialog_ == nullptr || dialog_->GetSafeHwnd() == nullptr) return;
  RECT area{origin_.x, origin_.y, origin_.x + kAreaSize, origin_.y + kAreaSize};
  dialog_->InvalidateRect(&area);
}

bool WaitPumpingMessages(HANDLE handle, std::chrono::milliseconds limit) {
  // The zero timeout only polls the handle, so the check does not hold up the dispatching of
  // messages.
  return ui::PumpMessagesUntil(
      [handle] { return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }, limit);
}

void PumpMessagesFor(std::chrono::milliseconds duration) {
  ui::PumpMessagesUntil([] { return false; }, duration);
}

}  // namespace mfd::discoveryui

/*
 * Carries progress from a worker to the box in two window messages. The Post methods pack a number
 * into a message parameter, and WindowProc unpacks it on the window's thread and sets the bar.
 * OnInitDialog must have stored the window handle before the first post.
 */
#include "common/progressbox/worker_progress_box.h"

#include "platform/ui/data_exchange.h"
#include "platform/ui/message_loop.h"

namespace mfd::progressbox {
namespace {

constexpr UINT kSetRangeMessage = WM_APP + 1;
// Derived boxes number their messages from WM_APP + 3, so another message here means raising
// kFirstOwnMessage.
constexpr UINT kSetPositionMessage = WM_APP + 2;

}  // namespace

WorkerProgressBox::WorkerProgressBox(UINT template_id, CWnd* owner, int text_id, int progress_id)
    : CDialog(template_id, owner), text_id_(text_id), progress_id_(progress_id) {}

WorkerProgressBox::WorkerProgressBox(const DialogResource* dialog_template, int text_id,
                                     int progress_id)
    : CDialog(dialog_template), text_id_(text_id), progress_id_(progress_id) {}

void WorkerProgressBox::PostRange(std::uint32_t range) {
  PostToBox(kSetRangeMessage, 0, static_cast<LPARAM>(range));
}

void WorkerProgressBox::PostPosition(std::uint32_t position) {
  PostToBox(kSetPositionMessage, static_cast<WPARAM>(position), 0);
}

void WorkerProgressBox::PostToBox(UINT message, WPARAM wparam, LPARAM lparam) const {
  ::PostMessage(window_, message, wparam, lparam);
}

BOOL WorkerProgressBox::OnInitDialog() {
  CDialog::OnInitDialog();
  window_ = m_hWnd;
  // Clears the flag left by an earlier Cancel, so that a box opened again does not stop its new
  // worker at once.
  m_bCancel = false;
  return TRUE;
}

void WorkerProgressBox::OnCancel() {
  m_bCancel = true;
  CDialog::OnCancel();
}

void WorkerProgressBox::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, text_id_, text_);
  DDX_Control(dx, progress_id_, progress_);
}

LRESULT WorkerProgressBox::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kSetRangeMessage:
      progress_.SetRange32(0, static_cast<int>(lparam));
      return 0;
    case kSetPositionMessage:
      progress_.SetPos(static_cast<int>(wparam));
      return 0;
    default:
      return CDialog::WindowProc(message, wparam, lparam);
  }
}

}  // namespace mfd::progressbox

// A modeless box that a worker thread feeds: a text, a progress bar and
// Cancel. The worker reaches the box only through PostRange and
// PostPosition, which post to the box's window and never wait for its
// thread, and polls m_bCancel; Cancel (the button, Esc or the close box)
// sets m_bCancel and hides the box. The texts are the derived box's: its
// OnInitDialog puts them in, after this class's.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/ui/controls/progress_ctrl.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/dialog.h"

namespace mfd::progressbox {

class WorkerProgressBox : public CDialog {
 public:
  // For the worker, once the window exists.
  void PostRange(std::uint32_t range);
  void PostPosition(std::uint32_t position);

  // Written on the window's thread, read by the worker.
  std::atomic<bool> m_bCancel{false};

 protected:
  // Messages a derived box posts to its own window start here.
  static constexpr UINT kFirstOwnMessage = WM_APP + 3;

  // `text_id` and `progress_id` are the template's text and progress bar.
  WorkerProgressBox(UINT template_id, CWnd* owner, int text_id, int progress_id);
  WorkerProgressBox(const DialogResource* dialog_template, int text_id, int progress_id);

  // Posts `message` to the box's window from any thread, once it exists.
  void PostToBox(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const;
  CStatic& text() { return text_; }

  BOOL OnInitDialog() override;
  void OnCancel() override;
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  int text_id_;
  int progress_id_;
  CStatic text_;
  CProgressCtrl progress_;
  // The box's window, kept on its thread before any worker starts, so that
  // the worker never reads the window object itself.
  HWND window_ = nullptr;
};

}  // namespace mfd::progressbox

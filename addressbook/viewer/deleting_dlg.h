// The modeless "Deleting" box shown while the delete worker runs. Cancel
// (the button, Esc or the close box) sets m_bCancel, which the worker polls
// from its own thread, and hides the box at once.
//
// A box started with Start owns its worker: the worker reaches the box only
// through posted messages (its progress text, its end); at the end the box
// joins the worker on the window's thread, runs the finishing step there
// and destroys itself. Cancel does not enable the main window: the
// finishing step does, once the worker has ended, so no other command
// shares contactdb.so's single stream with it.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "addressbook/viewer/delete_worker.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/dialog.h"

namespace mfd::bookview {

class CDeletingDlg : public CDialog {
 public:
  explicit CDeletingDlg(CWnd* parent = nullptr);
  // Cancels and joins a worker still running (the window went first).
  ~CDeletingDlg() override;

  // Runs `work` on a thread of its own, then `finish` with its outcome on
  // the window's thread; the box is then destroyed and deleted. Call once,
  // after Create, on a box made with new.
  void Start(std::function<DeleteOutcome()> work, std::function<void(const DeleteOutcome&)> finish);
  // For the worker: the progress text, shown in control 3009.
  void PostProgress(std::string text);

  int m_nTotal = 0;     // entries of the book or group worked on
  int m_nSelected = 0;  // entries selected for deletion
  // Written on the window's thread, read by the worker: atomic.
  std::atomic<bool> m_bCancel{false};
  CStatic m_wndMessage;  // control 3009, the worker's progress text

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  void PostNcDestroy() override;

 private:
  void Finish();

  HWND window_ = nullptr;  // the box's window, for the worker's posts
  std::thread worker_;
  std::function<void(const DeleteOutcome&)> finish_;
  bool owns_itself_ = false;
  std::mutex progress_lock_;
  std::string progress_;   // the latest text, under progress_lock_
  DeleteOutcome outcome_;  // written by the worker before its last post
};

}  // namespace mfd::bookview

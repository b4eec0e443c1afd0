// The modeless boxes shown while the CSV import (CImportingDlg, template
// 3017) or export (CExportingDlg, template 3021) runs on its worker thread:
// a text, a progress bar and Cancel. Cancel (the button, Esc or the close
// box) sets m_bCancel, which the worker polls, and hides the box.
//
// A box owns its worker: Start runs the work on a thread of its own; the
// work reaches the box only through posted messages (progress, and its end).
// At the end the box joins the worker on the window's thread, runs the
// finishing step there and destroys itself. The viewer window stays
// disabled from the start to the end, so no other command shares
// contactdb.so's single stream with the worker.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include "common/progressbox/worker_progress_box.h"

namespace mfd::bookview {

class CTransferBox : public progressbox::WorkerProgressBox {
 public:
  // Runs `work` on the worker thread, then `finish` on the window's thread;
  // the box is destroyed after `finish`. Call once, after Create.
  void Start(std::function<void(CTransferBox&)> work, std::function<void()> finish);

  std::string m_strFilePath;

 protected:
  CTransferBox(UINT template_id, CWnd* owner, int caption_text, int detail_text, int text_id,
               int progress_id);
  ~CTransferBox() override;

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  void PostNcDestroy() override;

 private:
  // Posted by the worker when its work is done.
  static constexpr UINT kFinishedMessage = kFirstOwnMessage;

  int caption_text_;
  int detail_text_;
  std::thread worker_;
  std::function<void()> finish_;
};

class CImportingDlg : public CTransferBox {
 public:
  explicit CImportingDlg(CWnd* owner);
};

class CExportingDlg : public CTransferBox {
 public:
  explicit CExportingDlg(CWnd* owner);
};

}  // namespace mfd::bookview

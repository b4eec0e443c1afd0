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

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "platform/ui/controls/progress_ctrl.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/dialog.h"

namespace mfd::bookview {

class CTransferBox : public CDialog {
 public:
  // Runs `work` on the worker thread, then `finish` on the window's thread;
  // the box is destroyed after `finish`. Call once, after Create.
  void Start(std::function<void(CTransferBox&)> work, std::function<void()> finish);

  // For the worker: progress posted to the box.
  void PostRange(std::uint32_t range);
  void PostPosition(std::uint32_t position);

  std::string m_strFilePath;
  // Written on the window's thread, read by the worker.
  std::atomic<bool> m_bCancel{false};

 protected:
  CTransferBox(UINT template_id, CWnd* owner, int caption_text, int detail_text, int text_id,
               int progress_id);
  ~CTransferBox() override;

  BOOL OnInitDialog() override;
  void OnCancel() override;
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  void PostNcDestroy() override;

 private:
  int caption_text_;
  int detail_text_;
  int text_id_;
  int progress_id_;
  CStatic text_;
  CProgressCtrl progress_;
  HWND window_ = nullptr;  // the box's window, for the worker's posts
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

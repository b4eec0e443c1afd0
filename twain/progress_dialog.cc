/*
 * Shows how far a transfer has come and passes the user's Cancel to the transfer object. Create
 * makes the window, OnInitDialog fills in its texts, sizes the bar and starts the animation, and
 * from then on the owner pushes in document, page and percent. The bar advances in single steps,
 * and page_steps_ holds how many of the current page's steps are shown, so a repeated report adds
 * nothing.
 */
#include "twain/progress_dialog.h"

#include <algorithm>

#include "common/fittedline/fitted_line.h"
#include "common/qxlang/language_library.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "platform/win32/text.h"
#include "twain/data_source.h"
#include "twain/resources/boxscan_resources.h"

namespace progress_dialog {

constexpr UINT kTitleText = 1;
constexpr UINT kCancelText = 3;
constexpr UINT kWaitText = 273;
constexpr UINT kCancelledText = 350;
constexpr UINT kPageCountText = 479;
// The bar's steps for one page.
constexpr int kStepsPerPage = 100;
// A text is at most this many characters.
constexpr std::size_t kTextLimit = 100;

}  // namespace progress_dialog

using namespace progress_dialog;  // NOLINT: this file's own names

CTransferProgressDlg::CTransferProgressDlg(CDataSourceTransfer* transfer, int page_total)
    : CDialog(mfd::boxscan::kProgressTemplate),
      transfer_(transfer),
      page_total_(page_total),
      language_(mfd::qxlang::Load()) {}

BOOL CTransferProgressDlg::Create() {
  const mfd::boxscan::BoxscanResourceScope resources;
  return CDialog::Create(mfd::boxscan::kProgressTemplate, nullptr);
}

void CTransferProgressDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, mfd::boxscan::kIdAnimation, animation_);
  DDX_Control(dx, IDCANCEL, cancel_);
  DDX_Control(dx, mfd::boxscan::kIdProgressBar, bar_);
}

BOOL CTransferProgressDlg::OnInitDialog() {
  // Comes first because the lines below use cancel_, bar_ and animation_, which DoDataExchange
  // ties to their controls.
  CDialog::OnInitDialog();
  SetWindowText(Text(kTitleText));
  SetDlgItemText(mfd::boxscan::kIdPageText, Text(kWaitText));
  cancel_.SetWindowText(Text(kCancelText));
  // Three pages give 0 to 300; a negative total counts as none. A 16-bit range would end at 65535,
  // too little beyond 655 pages.
  bar_.SetRange32(0, std::max(page_total_, 0) * kStepsPerPage);
  bar_.SetStep(1);
  bar_.SetPos(0);
  page_steps_ = 0;
  PlayAnimation(true);
  return TRUE;
}

std::string CTransferProgressDlg::Text(UINT id) {
  if (!language_) {
    mfd::qxlang::ShowMissing(m_hWnd, {"", MB_OK});
    return "";
  }
  const std::optional<std::string> text = mfd::win32::LoadStringText(language_.get(), id);
  if (!text) {
    MessageBox(m_hWnd, "Error In Loading String", "", MB_OK);
    return "";
  }
  return std::string(mfd::win32::CutUtf8(*text, kTextLimit));
}

void CTransferProgressDlg::SetDocumentText(const std::string& document) {
  CWnd* control = GetDlgItem(mfd::boxscan::kIdDocumentText);
  if (control != nullptr) mfd::fittedline::ShowFolderAndName(*control, folder_name_, document);
}

void CTransferProgressDlg::SetPageText(int page) {
  std::string text;
  if (page >= 1) {
    text = Text(kPageCountText);
    for (const int number : {page, page_total_}) {
      // Each round fills the first field left, so "%d/%d" with page 2 of 5 becomes "2/5"; a text
      // with fewer fields ends the loop early.
      const std::size_t field = text.find("%d");
      if (field == std::string::npos) break;
      text.replace(field, 2, std::to_string(number));
    }
  } else {
    text = Text(kTitleText);
  }
  SetDlgItemText(mfd::boxscan::kIdPageText, text);
}

void CTransferProgressDlg::StepBar(int steps) {
  for (int i = 0; i < steps; ++i) {
    bar_.StepIt();
    Invalidate();
  }
}

void CTransferProgressDlg::SetPageProgress(int percent) {
  // With 30 shown, 45 adds 15 steps and a later 40 is ignored.
  if (percent < 1 || percent > kStepsPerPage || percent <= page_steps_) return;
  StepBar(percent - page_steps_);
  page_steps_ = percent;
}

void CTransferProgressDlg::CompletePageProgress() {
  // A page that never reported progress adds no steps here, and neither does a second call, as
  // page_steps_ is then 0.
  if (page_steps_ > 0) StepBar(kStepsPerPage - page_steps_);
  page_steps_ = 0;
}

void CTransferProgressDlg::FillOverallProgress() {
  int lower = 0;
  int upper = 0;
  // The end is read from the control, and the loop must stop there: a step past the maximum starts
  // the bar over.
  bar_.GetRange(lower, upper);
  while (bar_.GetPos() < upper) bar_.StepIt();
  page_steps_ = 0;
}

void CTransferProgressDlg::PlayAnimation(bool on) {
  if (on && !playing_) {
    const mfd::boxscan::BoxscanResourceScope resources;
    // ACM_PLAY is sent only if the clip opened, and playing_ is set only if both succeed, so a
    // later call can retry a failed start.
    playing_ = animation_.SendMessage(ACM_OPEN, 0, mfd::boxscan::kTransferClip) != 0 &&
               animation_.SendMessage(ACM_PLAY, static_cast<WPARAM>(-1), 0) != 0;
  } else if (!on && playing_) {
    animation_.SendMessage(ACM_STOP, 0, 0);
    playing_ = false;
  }
}

void CTransferProgressDlg::OnCancel() {
  SetDlgItemText(mfd::boxscan::kIdPageText, Text(kCancelledText));
  PlayAnimation(false);
  cancel_.EnableWindow(FALSE);
  // Asked for last, once the button is disabled. The base OnCancel is not called here, so the
  // window stays up for its owner to close.
  if (transfer_ != nullptr) transfer_->CancelTransfer();
}

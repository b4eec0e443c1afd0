/*
 * Runs the deletion on a thread of its own and brings its outcome back to the window's thread.
 * Start needs a created window, because the worker posts to the handle copied there. Progress and
 * the end arrive as posted messages; the last one joins the thread, calls the finish callback and
 * destroys the window, which also frees the box.
 */
#include "addressbook/viewer/deleting_dlg.h"

#include <utility>

#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/win32/resource.h"

namespace mfd::bookview {
namespace {

constexpr UINT kProgressMessage = WM_APP + 1;
constexpr UINT kFinishedMessage = WM_APP + 2;

}  // namespace

CDeletingDlg::CDeletingDlg(CWnd* parent) : CDialog(kDeletingTemplate, parent) {}

// A std::thread destroyed while joinable ends the program, so the flag is set first and the join
// then waits for the worker.
CDeletingDlg::~CDeletingDlg() {
  m_bCancel = true;
  if (worker_.joinable()) worker_.join();
}

BOOL CDeletingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_wndMessage.SubclassDlgItem(kIdDeletingMessage, this);
  // This box has no caption of its own.
  kvlang::LanguageLibrary language(m_hWnd, {kLanguageMissing, nullptr, MB_OK | MB_ICONERROR});
  if (!language) return TRUE;
  auto caption = win32::LoadStringText(language.get(), 71);
  auto message = win32::LoadStringText(language.get(), 74);
  if (!caption || !message) {
    MessageBox(m_hWnd, "Failed to load the string in the Language Dll", kFallbackCaption,
               MB_OK | MB_ICONERROR);
    return TRUE;
  }
  SetWindowText(*caption);
  m_bCancel = false;
  m_wndMessage.SetWindowText(*message);
  SetDlgItemText(IDCANCEL, LanguageText(language.get(), 357));
  return TRUE;
}

// The box hides at once; the worker stops after the id at hand.
void CDeletingDlg::OnCancel() {
  m_bCancel = true;
  CDialog::OnCancel();
}

void CDeletingDlg::Start(std::function<DeleteOutcome()> work, std::function<void(const DeleteOutcome&)> finish) {
  finish_ = std::move(finish);
  window_ = m_hWnd;
  // From here PostNcDestroy frees the box; until then its creator must delete it, as
  // DeleteSelectedContacts does when the book won't open.
  owns_itself_ = true;
  worker_ = std::thread([this, work = std::move(work)] {
    outcome_ = work();
    ::PostMessage(window_, kFinishedMessage, 0, 0);
  });
}

// Called on the worker thread. Only the newest text is kept, so two quick calls may show the
// second text twice.
void CDeletingDlg::PostProgress(std::string text) {
  {
    std::lock_guard<std::mutex> hold(progress_lock_);
    progress_ = std::move(text);
  }
  ::PostMessage(window_, kProgressMessage, 0, 0);
}

LRESULT CDeletingDlg::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kProgressMessage: {
      std::string text;
      {
        std::lock_guard<std::mutex> hold(progress_lock_);
        text = progress_;
      }
      m_wndMessage.SetWindowText(text);
      return 0;
    }
    case kFinishedMessage:
      Finish();
      return 0;
    default:
      return CDialog::WindowProc(message, wparam, lparam);
  }
}

void CDeletingDlg::Finish() {
  // Once joined, the worker can no longer touch outcome_, so it is read without a lock.
  if (worker_.joinable()) worker_.join();
  ShowWindow(SW_HIDE);
  std::function<void(const DeleteOutcome&)> finish = std::move(finish_);
  if (finish) finish(outcome_);
  // Must come last, since the box deletes itself during this call.
  DestroyWindow();
}

void CDeletingDlg::PostNcDestroy() {
  if (owns_itself_) delete this;
}

}  // namespace mfd::bookview

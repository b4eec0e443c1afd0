/*
 * Shows a box with texts in the user's language while a worker thread runs, then ends both in a
 * fixed order. Start launches the thread, whose last act is to post a message; WindowProc answers
 * it by joining the thread, running the finishing step and destroying the window, which deletes
 * the object. The two derived classes only choose template, texts and control ids.
 */
#include "addressbook/viewer/transfer_boxes.h"

#include <utility>

#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "platform/ui/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"

namespace mfd::bookview {
namespace {

constexpr int kTextImporting = 72;
constexpr int kTextExporting = 76;
constexpr int kTextPleaseWait = 74;
constexpr int kTextImportDetail = 73;
constexpr int kTextExportDetail = 75;
constexpr int kTextCancel = 357;

}  // namespace

CTransferBox::CTransferBox(UINT template_id, CWnd* owner, int caption_text, int detail_text,
                           int text_id, int progress_id)
    : WorkerProgressBox(template_id, owner, text_id, progress_id),
      caption_text_(caption_text),
      detail_text_(detail_text) {}

CTransferBox::~CTransferBox() {
  // Destroying a thread that is still joinable ends the process, so a box that goes before the
  // finished message waits here.
  if (worker_.joinable()) worker_.join();
}

BOOL CTransferBox::OnInitDialog() {
  WorkerProgressBox::OnInitDialog();
  kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return TRUE;
  auto caption = win32::LoadStringText(language.get(), caption_text_);
  auto wait = win32::LoadStringText(language.get(), kTextPleaseWait);
  auto detail = win32::LoadStringText(language.get(), detail_text_);
  auto cancel = win32::LoadStringText(language.get(), kTextCancel);
  // Either all the texts are replaced or none is.
  if (!caption || !wait || !detail || !cancel) {
    MessageBox(m_hWnd, "Failed to load the string from the Language Dll", kFallbackCaption,
               MB_OK | MB_ICONERROR);
    return TRUE;
  }
  SetWindowText(*caption);
  text().SetWindowText(*wait + "\n\n" + *detail);
  SetDlgItemText(IDCANCEL, *cancel);
  return TRUE;
}

void CTransferBox::Start(std::function<void(CTransferBox&)> work, std::function<void()> finish) {
  // Stored before the thread starts, so the finished message can't arrive ahead of it.
  finish_ = std::move(finish);
  worker_ = std::thread([this, work = std::move(work)] {
    work(*this);
    PostToBox(kFinishedMessage);
  });
}

LRESULT CTransferBox::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kFinishedMessage) return WorkerProgressBox::WindowProc(message, wparam, lparam);
  if (worker_.joinable()) worker_.join();
  // The step is held in a local variable, and nothing may touch a member after DestroyWindow.
  std::function<void()> finish = std::move(finish_);
  ShowWindow(SW_HIDE);
  if (finish) finish();
  DestroyWindow();
  return 0;
}

// The box must therefore be created with new.
void CTransferBox::PostNcDestroy() { delete this; }

CImportingDlg::CImportingDlg(CWnd* owner)
    : CTransferBox(kImportingTemplate, owner, kTextImporting, kTextImportDetail,
                   kIdImportingText, kIdImportingProgress) {}

CExportingDlg::CExportingDlg(CWnd* owner)
    : CTransferBox(kExportingTemplate, owner, kTextExporting, kTextExportDetail,
                   kIdExportingText, kIdExportingProgress) {}

}  // namespace mfd::bookview

#include "addressbook/viewer/transfer_boxes.h"

#include <utility>

#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"

namespace mfd::bookview {
namespace {

constexpr UINT kSetRangeMessage = WM_APP + 1;
constexpr UINT kSetPositionMessage = WM_APP + 2;
constexpr UINT kFinishedMessage = WM_APP + 3;

constexpr int kTextImporting = 72;
constexpr int kTextExporting = 76;
constexpr int kTextPleaseWait = 74;
constexpr int kTextImportDetail = 73;
constexpr int kTextExportDetail = 75;
constexpr int kTextCancel = 357;

}  // namespace

CTransferBox::CTransferBox(UINT template_id, CWnd* owner, int caption_text, int detail_text,
                           int text_id, int progress_id)
    : CDialog(template_id, owner),
      caption_text_(caption_text),
      detail_text_(detail_text),
      text_id_(text_id),
      progress_id_(progress_id) {}

CTransferBox::~CTransferBox() {
  if (worker_.joinable()) worker_.join();
}

BOOL CTransferBox::OnInitDialog() {
  CDialog::OnInitDialog();
  m_bCancel = false;
  kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return TRUE;
  auto caption = win32::LoadStringText(language.get(), caption_text_);
  auto wait = win32::LoadStringText(language.get(), kTextPleaseWait);
  auto detail = win32::LoadStringText(language.get(), detail_text_);
  auto cancel = win32::LoadStringText(language.get(), kTextCancel);
  if (!caption || !wait || !detail || !cancel) {
    MessageBox(m_hWnd, "Failed to load the string from the Language Dll", kFallbackCaption,
               MB_OK | MB_ICONERROR);
    return TRUE;
  }
  SetWindowText(*caption);
  text_.SetWindowText(*wait + "\n\n" + *detail);
  SetDlgItemText(IDCANCEL, *cancel);
  return TRUE;
}

void CTransferBox::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, text_id_, text_);
  DDX_Control(dx, progress_id_, progress_);
}

void CTransferBox::OnCancel() {
  m_bCancel = true;
  CDialog::OnCancel();
}

void CTransferBox::Start(std::function<void(CTransferBox&)> work, std::function<void()> finish) {
  finish_ = std::move(finish);
  window_ = m_hWnd;
  worker_ = std::thread([this, work = std::move(work)] {
    work(*this);
    ::PostMessage(window_, kFinishedMessage, 0, 0);
  });
}

void CTransferBox::PostRange(std::uint32_t range) {
  ::PostMessage(window_, kSetRangeMessage, 0, static_cast<LPARAM>(range));
}

void CTransferBox::PostPosition(std::uint32_t position) {
  ::PostMessage(window_, kSetPositionMessage, static_cast<WPARAM>(position), 0);
}

LRESULT CTransferBox::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kSetRangeMessage:
      progress_.SetRange32(0, static_cast<int>(lparam));
      return 0;
    case kSetPositionMessage:
      progress_.SetPos(static_cast<int>(wparam));
      return 0;
    case kFinishedMessage: {
      if (worker_.joinable()) worker_.join();
      std::function<void()> finish = std::move(finish_);
      ShowWindow(SW_HIDE);
      if (finish) finish();
      DestroyWindow();
      return 0;
    }
    default:
      return CDialog::WindowProc(message, wparam, lparam);
  }
}

void CTransferBox::PostNcDestroy() { delete this; }

CImportingDlg::CImportingDlg(CWnd* owner)
    : CTransferBox(kImportingTemplate, owner, kTextImporting, kTextImportDetail,
                   kIdImportingText, kIdImportingProgress) {}

CExportingDlg::CExportingDlg(CWnd* owner)
    : CTransferBox(kExportingTemplate, owner, kTextExporting, kTextExportDetail,
                   kIdExportingText, kIdExportingProgress) {}

}  // namespace mfd::bookview

/*
 * Shows a modal error notice on a thread of its own and lets another thread close it.
 * StartRetryNotice creates the link that both sides share; the dialog keeps its window in it from
 * OnInitDialog to WM_DESTROY, and the thread object's destructor sets ended as the last step.
 * CloseRetryNotice works from these two fields alone and never touches the dialog or thread
 * object.
 */
#include "boxclient/browser/retry_notice.h"

#include <utility>

#include "boxclient/lang_text.h"
#include "boxclient/resources/boxlib_resources.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/message_map.h"
#include "platform/ui/text_output.h"

using mfd::boxlib::kIdRetryNoticeText;
using mfd::boxlib::kRetryNoticeTemplate;

namespace {

constexpr UINT kRetryingText = 498;
constexpr int kErrorIconAt = 20;

}  // namespace

CRetryMsgDlg::CRetryMsgDlg(HMODULE language, CWnd* parent, std::shared_ptr<RetryNoticeLink> link,
                           std::string cause)
    : CDialog(kRetryNoticeTemplate, parent),
      language_(language),
      link_(std::move(link)),
      cause_(std::move(cause)) {}

void CRetryMsgDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kIdRetryNoticeText, message_);
}

BOOL CRetryMsgDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (language_ != nullptr) {
    const std::string notice = LoadLangText(kRetryingText, language_);
    message_.SetWindowText(cause_.empty() ? notice : notice + "\n" + cause_);
  }
  // Published only after the controls and texts are set up, so a close request meets a finished
  // dialog.
  link_->notice.store(m_hWnd);
  return TRUE;
}

void CRetryMsgDlg::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  if (dc == nullptr) return;
  DrawIcon(dc, kErrorIconAt, kErrorIconAt, LoadIcon(nullptr, IDI_ERROR));
  EndPaint(m_hWnd, &paint);
}

// Runs on the notice's own thread, to which SendMessage hands the request, so the dialog is ended
// by the thread that owns it.
LRESULT CRetryMsgDlg::OnCloseRequest(WPARAM, LPARAM) {
  OnOK();
  return 0;
}

// The handle is withdrawn while the window is going down, so that a later CloseRetryNotice finds
// null and sends nothing.
LRESULT CRetryMsgDlg::OnDestroy(WPARAM, LPARAM) {
  link_->notice.store(nullptr);
  return Default();
}

const MessageMap* CRetryMsgDlg::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CRetryMsgDlg>(CDialog::GetMessageMap())
                                    .OnMessage(WM_PAINT, &CRetryMsgDlg::OnPaint)
                                    .OnMessage(kMsgRetryNoticeClose, &CRetryMsgDlg::OnCloseRequest)
                                    .OnMessage(WM_DESTROY, &CRetryMsgDlg::OnDestroy);
  return &map;
}

// notice_ is declared before link_ and so is initialised first: the dialog takes a copy of the
// link before the member moves it away.
CRetryMsgThread::CRetryMsgThread(CWnd* browser, HMODULE language,
                                 std::shared_ptr<RetryNoticeLink> link, std::string cause)
    : notice_(std::make_unique<CRetryMsgDlg>(language, browser, link, std::move(cause))),
      link_(std::move(link)) {
  m_bAutoDelete = TRUE;
}

CRetryMsgThread::~CRetryMsgThread() { link_->ended.store(true); }

// DoModal returns only when the notice is closed. TRUE then lets Run follow, which goes straight
// to ExitInstance.
BOOL CRetryMsgThread::InitInstance() {
  notice_->DoModal();
  return TRUE;
}

int CRetryMsgThread::ExitInstance() {
  notice_.reset();
  return CWinThread::ExitInstance();
}

std::shared_ptr<RetryNoticeLink> StartRetryNotice(CWnd* browser, HMODULE language,
                                                  std::string cause) {
  auto link = std::make_shared<RetryNoticeLink>();
  // When no thread starts, nobody would ever set ended; the null result keeps CloseRetryNotice
  // from waiting for it.
  if (AfxBeginThread<CRetryMsgThread>(0, browser, language, link, std::move(cause)) == nullptr) {
    return nullptr;
  }
  return link;
}

// The notice may still be on its way up: its window is waited for, so the
// close is never lost and the wait never outlasts the user's OK.
void CloseRetryNotice(const std::shared_ptr<RetryNoticeLink>& link) {
  if (link == nullptr) return;
  mfd::ui::PumpMessagesUntil([&] { return link->ended.load() || link->notice.load() != nullptr; });
  if (HWND notice = link->notice.load(); notice != nullptr) {
    ::SendMessage(notice, kMsgRetryNoticeClose, 0, 0);
  }
  // Waits for the thread object's end and not just the window's, as the dialog is freed in
  // between.
  mfd::ui::PumpMessagesUntil([&] { return link->ended.load(); });
}

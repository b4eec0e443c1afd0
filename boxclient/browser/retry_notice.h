// The retry notice of the automatic download: dialog 4362 ("Error", the
// system's error icon, text 498 and the failure's cause) shown modally on
// a user-interface thread of its own, so the browser's thread goes on
// counting down to the next poll. It ends when the user presses OK or
// when the browser sends it kMsgRetryNoticeClose at that poll.
//
// The thread object deletes itself when the notice has ended. The browser
// therefore never keeps a pointer to it: both share a RetryNoticeLink,
// which outlives either side and tells the browser the notice's window and
// whether the thread has ended.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/win_thread.h"

// WM_RETRYDLG_CLOSE: closes the notice as its OK button does.
inline constexpr UINT kMsgRetryNoticeClose = WM_USER + 10;

struct RetryNoticeLink {
  std::atomic<HWND> notice{nullptr};  // set while the notice's window exists
  std::atomic<bool> ended{false};     // the thread object is gone
};

class CRetryMsgDlg : public CDialog {
 public:
  CRetryMsgDlg(HMODULE language, CWnd* parent, std::shared_ptr<RetryNoticeLink> link,
               std::string cause);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnPaint();
  LRESULT OnCloseRequest(WPARAM, LPARAM);
  LRESULT OnDestroy(WPARAM, LPARAM);

  CStatic message_;
  HMODULE language_;
  std::shared_ptr<RetryNoticeLink> link_;
  std::string cause_;
};

class CRetryMsgThread : public CWinThread {
 public:
  // `browser` owns the notice while it is up; `language` stays loaded as
  // long as the browser lives.
  CRetryMsgThread(CWnd* browser, HMODULE language, std::shared_ptr<RetryNoticeLink> link,
                  std::string cause);
  // Marks the link ended.
  ~CRetryMsgThread() override;

  BOOL InitInstance() override;
  // No message loop after the notice: the thread ends with it.
  int Run() override { return ExitInstance(); }
  int ExitInstance() override;

 private:
  std::unique_ptr<CRetryMsgDlg> notice_;
  std::shared_ptr<RetryNoticeLink> link_;
};

// Starts a retry notice owned by `browser` that names `cause` (empty:
// none known): its link, or null when the thread could not start.
std::shared_ptr<RetryNoticeLink> StartRetryNotice(CWnd* browser, HMODULE language,
                                                  std::string cause);

// Closes the notice of `link` (null: none) and waits until its thread has
// ended, handling the calling thread's messages meanwhile.
void CloseRetryNotice(const std::shared_ptr<RetryNoticeLink>& link);

// AutoDownloadHandling: the browser during an automatic download in
// stand-alone mode. It owns the engine's use by the browser: the Start
// command with its wizard, the engine's notifications (message 1030) with
// the run's progress window, the poll and minute timers, the retry notice,
// the Stop and Summary commands and the question before closing during a
// run. While a run is on, the browser is a disabled status window.
//
// All of it runs on the browser's thread.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "boxclient/autodownload/ad_settings.h"
#include "boxclient/boxlib.h"
#include "boxclient/browser/browser_context.h"
#include "boxclient/browser/browser_feedback.h"
#include "platform/ui/wnd.h"

class CAutoDownload;
class CSHLIBDownLoadInProgress;
struct RetryNoticeLink;

// The automatic download's timers: the next poll, and the minute countdown.
inline constexpr UINT_PTR kPollTimer = 4003;
inline constexpr UINT_PTR kMinuteTimer = 4008;

// What the handling asks of the browser's views.
class AutoDownloadHost {
 public:
  // Refills the settings list (its automatic download "On" or "Off").
  virtual void ShowAutoDownloadSettings() = 0;
  // The shown device forgotten: loader stopped, tree and lists emptied.
  virtual void ForgetShownDevice() = 0;
  // The Refresh command: the device shown again after a run.
  virtual void OnRefresh() = 0;
  // The tree's last box item forgotten, so the next selection opens its box.
  virtual void ForgetLastBoxItem() = 0;
  // The tree, the list and the tool bar enabled or disabled.
  virtual void EnableBrowsing(bool enable) = 0;
  // The emptied tree and list drawn again.
  virtual void RedrawViews() = 0;
  // The status bar's panes drawn again at once.
  virtual void RefreshStatusPanes() = 0;
  // The device's box list, for the wizard.
  virtual std::span<const BOX_RECORD> BoxList() const = 0;
  // Where the help file lies.
  virtual std::string HelpFolder() const = 0;

 protected:
  ~AutoDownloadHost() = default;
};

class AutoDownloadHandling {
 public:
  // `window`: the browser, in stand-alone mode (0) the engine's window;
  // `engine` answers the library's engine when a device is shown.
  AutoDownloadHandling(CWnd& window, const BrowserContext& context, AutoDownloadHost& host,
                       ADSettingsRecord& settings, CAutoDownload* (*engine)());
  ~AutoDownloadHandling();
  AutoDownloadHandling(const AutoDownloadHandling&) = delete;
  AutoDownloadHandling& operator=(const AutoDownloadHandling&) = delete;

  // Stand-alone mode with a device shown: the engine and its pop-up, also
  // when the device comes only after a failed first connection.
  void OfferAutoDownload();
  // The engine's notifications (1030) and the timers.
  LRESULT OnNotify(WPARAM code, LPARAM value);
  LRESULT OnTimer(WPARAM id);
  void OnStart();
  void OnStop();
  void OnSummary();
  // False when the user kept the browser open during a run.
  bool ConfirmCloseDuringRun();

 private:
  void OpenRunProgress();
  void CloseRunProgress();
  void ShowRunDocument(const char* path);
  void EndRun(WPARAM code);
  void EndAutoDownload();
  // Finish of the wizard: the browser becomes a disabled status window
  // and the first run starts.
  void StartAutoDownload();
  void LockBrowser();
  void UnlockBrowser();
  void EnableMenuBar(bool enable);
  void ShowRunSummary(int run_state, bool modeless);
  void StartPollTimers();
  int StartRun();
  std::string Text(UINT id) const { return context_.feedback.Text(id); }

  CWnd& window_;
  const BrowserContext context_;
  AutoDownloadHost& host_;
  ADSettingsRecord& settings_;
  CAutoDownload* (*engine_)();

  CAutoDownload* m_pAutoDownload = nullptr;  // stand-alone mode: the library's engine
  // The run's progress window, the retries in a row, and the retry notice
  // up (null: none).
  std::unique_ptr<CSHLIBDownLoadInProgress> run_progress_;
  bool closing_run_progress_ = false;
  int m_nAutoDownloadRetries = 0;
  std::shared_ptr<RetryNoticeLink> retry_notice_;
};

// The browser during an automatic download: the Start command with its
// wizard, the engine's notifications (message 1030), the poll and minute
// timers, the retry notice and the Stop and Summary commands.
#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>

#include "boxclient/browser/auto_download_handling.h"

#include "boxclient/autodownload/ad_log.h"
#include "boxclient/autodownload/auto_download.h"
#include "boxclient/autodownload/summary_dialog.h"
#include "boxclient/autodownload/wizard_pages.h"
#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/download_dialogs.h"
#include "boxclient/browser/menu_state.h"
#include "boxclient/browser/retry_notice.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/ui/cursor.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/win32/sync.h"

using namespace mfd::boxlib;     // NOLINT: the browser's ids
using namespace browser_texts;  // NOLINT: the browser's texts
using namespace menu_bits;      // NOLINT: UpdateMenus's bits

namespace {

constexpr UINT kBrowserTitleText = 6;
constexpr UINT kRunTitleText = 443;           // "%s": the box label
constexpr UINT kRunStartedText = 372;
constexpr UINT kRunInProgressText = 373;
constexpr UINT kRunEndedText = 350;
constexpr UINT kRunSucceededText = 351;
constexpr UINT kCountdownText = 382;          // "%d" minutes, "%s" the box label
constexpr UINT kOneMinuteCountdownText = 530;  // the same with one minute to go
constexpr UINT kCouldNotRunText = 503;
constexpr UINT kStoppedText = 381;
constexpr UINT kCompletedText = 437;
constexpr UINT kCloseDuringRunText = 379;
constexpr UINT kAutoDownloadCaption = 380;
constexpr UINT kMinuteMs = 60000;
constexpr int kMenuBarPopups = 5;
// Everything the browser offers when it is unlocked again, and what it
// greys while locked.
constexpr unsigned kUnlockedItems = 0xE8474;
constexpr unsigned kLockedItems = 0xE847F;
constexpr unsigned kStopAndSummary = kAutoDownloadStop | kAutoDownloadSummary;
constexpr int kWaitingForPoll = 2;

// Why the engine's last run failed; empty without an engine or a code.
std::string FailureCause(const CAutoDownload* engine) {
  return engine != nullptr ? engine->m_strFailure : std::string();
}

// The countdown's text for `minutes` to go.
UINT CountdownTextFor(int minutes) {
  return minutes == 1 ? kOneMinuteCountdownText : kCountdownText;
}

// `format` with its first "%d" replaced by `number` and its first "%s" by
// `text`; the language library's texts are never used as printf formats.
std::string FillFormat(std::string format, int number, const std::string& text) {
  if (auto at = format.find("%d"); at != std::string::npos) {
    format.replace(at, 2, std::to_string(number));
  }
  if (auto at = format.find("%s"); at != std::string::npos) format.replace(at, 2, text);
  return format;
}

}  // namespace

AutoDownloadHandling::AutoDownloadHandling(CWnd& window, const BrowserContext& context,
                                           AutoDownloadHost& host, ADSettingsRecord& settings,
                                           CAutoDownload* (*engine)())
    : window_(window), context_(context), host_(host), settings_(settings), engine_(engine) {}

AutoDownloadHandling::~AutoDownloadHandling() = default;

LRESULT AutoDownloadHandling::OnNotify(WPARAM code, LPARAM value) {
  switch (code) {
    case kADRunStarted:
      host_.ForgetLastBoxItem();
      window_.SetWindowText(FillFormat(Text(kRunTitleText), 0, settings_.boxLabel));
      break;
    case kADThreadStarted:
      context_.feedback.SetStatusPaneText(Text(kRunStartedText), 1);
      break;
    case kADWalkStarted:
      OpenRunProgress();
      break;
    case kADDocumentPages:
      context_.state.auto_download_page_count = static_cast<int>(value);
      break;
    case kADDocumentPath:
      ShowRunDocument(reinterpret_cast<const char*>(value));
      break;
    case kADDocumentCopied:
      if (run_progress_ != nullptr) run_progress_->FillOverallProgress();
      Sleep(1000);
      break;
    case kADPageStarted:
      if (run_progress_ != nullptr) {
        run_progress_->CompletePageProgress();
        run_progress_->SetPageCountText(static_cast<int>(value),
                                        context_.state.auto_download_page_count);
      }
      break;
    case kADRunSucceeded:
    case kADRunFailed:
    case kADRunRetried:
      EndRun(code);
      break;
    case kADPageProgress:
      if (run_progress_ != nullptr) {
        run_progress_->page_steps = static_cast<int>(value);
        run_progress_->StepProgress(1);
      }
      [[fallthrough]];
    case kADStopWaiting:
      window_.UpdateWindow();
      if (run_progress_ != nullptr) run_progress_->UpdateWindow();
      break;
    default:
      break;
  }
  return 0;
}

void AutoDownloadHandling::OpenRunProgress() {
  window_.EnableWindow(TRUE);
  CloseRunProgress();
  auto progress = std::make_unique<CSHLIBDownLoadInProgress>(&window_, context_.state);
  if (progress->Create()) {
    run_progress_ = std::move(progress);
    run_progress_->ShowWindow(SW_SHOW);
    run_progress_->UpdateWindow();
  }
  window_.EnableWindow(FALSE);
  context_.feedback.SetStatusPaneText(Text(kRunInProgressText), 1);
}

// The run's own end of its progress window is no stop request: the
// window's destruction would otherwise send the Stop command.
void AutoDownloadHandling::CloseRunProgress() {
  if (run_progress_ == nullptr) return;
  closing_run_progress_ = true;
  run_progress_->EndProgress();
  run_progress_.reset();
  closing_run_progress_ = false;
  window_.EnableWindow(TRUE);
}

// `path`: "folder/name", or a name alone at the box's top level.
void AutoDownloadHandling::ShowRunDocument(const char* path) {
  if (run_progress_ == nullptr || path == nullptr) return;
  const int pages = context_.state.auto_download_page_count;
  run_progress_->StartDocumentBar(pages);
  const std::string text = path;
  const auto slash = text.rfind('/');
  run_progress_->SetTargetPath(slash == std::string::npos ? std::string() : text.substr(0, slash));
  run_progress_->SetFileNameText(slash == std::string::npos ? text : text.substr(slash + 1));
  run_progress_->SetPageCountText(0, pages);
}

void AutoDownloadHandling::EndRun(WPARAM code) {
  if (run_progress_ != nullptr) {
    if (context_.mode == 0 && m_pAutoDownload != nullptr) {
      context_.feedback.UpdateMenus(code != kADRunFailed, kStopAndSummary, true);
      context_.feedback.UpdateMenus(code == kADRunFailed, kAutoDownloadStart, true);
    }
    CloseRunProgress();
  }
  if (code == kADRunFailed) EndAutoDownload();
  if (code == kADRunSucceeded) context_.feedback.SetStatusPaneText(Text(kRunSucceededText), 1);
  if (m_pAutoDownload != nullptr && m_pAutoDownload->m_nState.load() > 0) StartPollTimers();
  if (code == kADRunRetried) {
    ++m_nAutoDownloadRetries;
    retry_notice_ = StartRetryNotice(&window_, context_.language, FailureCause(m_pAutoDownload));
  } else {
    m_nAutoDownloadRetries = 0;
  }
}

// The automatic download failed for good: said once when no retry was
// made (after retries the log stays open for the next Start to append).
void AutoDownloadHandling::EndAutoDownload() {
  if (m_nAutoDownloadRetries < 1) {
    const std::string cause = FailureCause(m_pAutoDownload);
    MessageBox(window_.m_hWnd,
               Text(kCouldNotRunText) + Text(kStoppedText) + (cause.empty() ? "" : "\n" + cause),
               Text(kErrorCaption).c_str(), MB_ICONERROR);
    ADLogClose();
  }
  UnlockBrowser();
  window_.SetWindowText(Text(kBrowserTitleText));
  context_.feedback.SetStatusPaneText(Text(kRunEndedText), 1);
  context_.feedback.SetStatusPaneText(Text(kReadyText), 0);
  host_.RefreshStatusPanes();
  ShowRunSummary(m_pAutoDownload != nullptr ? m_pAutoDownload->m_nState.load() : 0, false);
  host_.OnRefresh();
}

// Stand-alone mode with a device shown: the engine and its pop-up, also
// when the device comes only after a failed first connection.
void AutoDownloadHandling::OfferAutoDownload() {
  if (context_.mode == 0) m_pAutoDownload = engine_();
  if (m_pAutoDownload != nullptr) context_.feedback.UpdateMenus(true, kAutoDownload, true);
}

void AutoDownloadHandling::OnStart() {
  if (m_pAutoDownload == nullptr) return;
  if (m_pAutoDownload->m_nState.load() < 1 && !context_.state.auto_download_active) {
    WizardContext context;
    context.boxes = host_.BoxList();
    context.device = &context_.state.device;
    context.current_box_index = &context_.state.current_box_index;
    context.help_folder = host_.HelpFolder();
    context.browser = window_.m_hWnd;
    // The pages choose their box through the shared selection: a wizard
    // that did not finish leaves the browser on the box it shows.
    const BoxSelection shown_selection = context_.back_end.selection();
    const int shown_box_index = context_.state.current_box_index;
    if (RunAutoDownloadWizard(context_.language, &context) == kWizardFinish) {
      StartAutoDownload();
    } else {
      context_.back_end.selection() = shown_selection;
      context_.state.current_box_index = shown_box_index;
    }
  }
  if (context_.mode == 0 && context_.state.auto_download_active) {
    context_.feedback.UpdateMenus(true, kStopAndSummary, true);
    context_.feedback.UpdateMenus(false, kAutoDownloadStart, true);
    EnableMenuBar(true);
  }
  host_.ShowAutoDownloadSettings();
}

void AutoDownloadHandling::StartAutoDownload() {
  LockBrowser();
  // The loader goes before the connection: a fetch cut off by the closed
  // connection would report an error the user never caused. The engine
  // opens connections of its own.
  host_.ForgetShownDevice();
  host_.RedrawViews();
  CSHLIBException ignored;
  context_.back_end.CloseConnection(&ignored);
  ADLogOpen(context_.state.temp_folder_path + "/", context_.language);
  ADLogWriteHeader(context_.state.device.device_name, context_.state.device.device_address,
                   settings_.boxLabel, settings_.targetFolder, settings_.fileFormat,
                   context_.state.device.shrink_to_half, settings_.compression,
                   settings_.pollMinutes, settings_.deleteAfterDownload);
  if (StartRun() != 0) context_.feedback.SetStatusPaneText(Text(kRunStartedText), 1);
}

void AutoDownloadHandling::LockBrowser() {
  context_.state.auto_download_active = true;
  window_.EnableWindow(FALSE);
  host_.EnableBrowsing(false);
  context_.feedback.UpdateMenus(false, kLockedItems, true);
  EnableMenuBar(false);
}

void AutoDownloadHandling::UnlockBrowser() {
  context_.state.auto_download_active = false;
  window_.EnableWindow(TRUE);
  host_.EnableBrowsing(true);
  EnableMenuBar(true);
  context_.feedback.UpdateMenus(true, kUnlockedItems, true);
  host_.ShowAutoDownloadSettings();
}

void AutoDownloadHandling::EnableMenuBar(bool enable) {
  CMenu* menu = window_.GetMenu();
  if (menu == nullptr) return;
  for (int position = 0; position < kMenuBarPopups; ++position) {
    menu->EnableMenuItem(position, MF_BYPOSITION | (enable ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
  }
  window_.DrawMenuBar();
}

namespace {

// The log reached through the held temporary folder, in the form the
// opener (another process of this user) can follow while the browser
// lives: no one can put another file behind that name.
std::string HeldLogPath(const std::string& held_folder) {
  constexpr std::string_view kOwnEntry = "/proc/self/";
  const std::string folder =
      held_folder.starts_with(kOwnEntry)
          ? "/proc/" + std::to_string(::getpid()) + "/" + held_folder.substr(kOwnEntry.size())
          : held_folder;
  return folder + "/" + kLogFileName;
}

}  // namespace

// The status dialog of the last run: modal without owner at the end, or
// modeless in front of the browser for the Summary command.
void AutoDownloadHandling::ShowRunSummary(int run_state, bool modeless) {
  if (m_pAutoDownload == nullptr) return;
  const CAutoDownload& engine = *m_pAutoDownload;
  auto* summary =
      new CADSumry(context_.language, engine.m_strStartTime, engine.m_strStopTime,
                   engine.FormatCountText(), HeldLogPath(context_.state.temp_folder_path),
                   engine.FormatSize(-1), run_state, &context_.state.device);
  // Either way the dialog deletes itself.
  if (modeless) {
    summary->CreateModeless(&window_);
  } else {
    summary->DoModal();
  }
}

void AutoDownloadHandling::StartPollTimers() {
  window_.SetTimer(kPollTimer, static_cast<UINT>(settings_.pollMinutes) * kMinuteMs);
  window_.SetTimer(kMinuteTimer, kMinuteMs);
  context_.state.minutes_since_poll = 1;
  context_.feedback.SetStatusPaneText(FillFormat(Text(CountdownTextFor(settings_.pollMinutes)),
                                                 settings_.pollMinutes, settings_.boxLabel),
                                      1);
  context_.feedback.SetStatusMessage(kStatusErrorBitmap);
}

LRESULT AutoDownloadHandling::OnTimer(WPARAM id) {
  if (id == kMinuteTimer && context_.state.minutes_since_poll != 0) {
    const int left = settings_.pollMinutes - static_cast<int>(context_.state.minutes_since_poll);
    context_.feedback.SetStatusPaneText(
        FillFormat(Text(CountdownTextFor(left)), left, settings_.boxLabel), 1);
    host_.RefreshStatusPanes();
    ++context_.state.minutes_since_poll;
  } else if (id == kPollTimer) {
    CloseRetryNotice(std::exchange(retry_notice_, nullptr));
    if (m_pAutoDownload == nullptr || m_pAutoDownload->m_nState.load() != kWaitingForPoll ||
        !context_.state.auto_download_active) {
      return 0;
    }
    context_.state.minutes_since_poll = 1;
    window_.KillTimer(kPollTimer);
    window_.KillTimer(kMinuteTimer);
    if (StartRun() != 0) {
      context_.feedback.SetStatusPaneText(Text(kRunStartedText), 1);
      context_.feedback.SetStatusMessage(kStatusConnectedBitmap);
    }
  }
  return 0;
}

int AutoDownloadHandling::StartRun() {
  ADRunTarget target;
  target.browser = window_.m_hWnd;
  target.device_address = context_.state.device.device_address;
  target.current_box_index = &context_.state.current_box_index;
  target.retry_count = m_nAutoDownloadRetries;
  return m_pAutoDownload->StartRun(settings_, target);
}

void AutoDownloadHandling::OnStop() {
  if (m_pAutoDownload == nullptr || closing_run_progress_) return;
  CWaitCursor wait;
  CAutoDownload& engine = *m_pAutoDownload;
  if (engine.m_nState.load() > 0 && context_.state.auto_download_active) {
    context_.feedback.SetStatusPaneText(Text(kRunEndedText), 1);
    context_.feedback.SetStatusPaneText(Text(kReadyText), 0);
    host_.RefreshStatusPanes();
    engine.Stop();
    engine.m_bCancelRequested = 0;
    CloseRunProgress();
    ADLogWriteFooter(Text(kCompletedText), engine.m_strStopTime, engine.FormatCountText(),
                     engine.FormatSize(-1));
    window_.KillTimer(kPollTimer);
    window_.KillTimer(kMinuteTimer);
    host_.ForgetLastBoxItem();
    m_nAutoDownloadRetries = 0;
    UnlockBrowser();
    window_.SetWindowText(Text(kBrowserTitleText));
    // The state the stop left, not the wait for the next poll it ended.
    ShowRunSummary(engine.m_nState.load(), false);
    host_.OnRefresh();
  }
  if (context_.mode == 0) {
    context_.feedback.UpdateMenus(false, kStopAndSummary, true);
    context_.feedback.UpdateMenus(true, kAutoDownloadStart, true);
  }
  host_.ShowAutoDownloadSettings();
}

void AutoDownloadHandling::OnSummary() {
  if (m_pAutoDownload == nullptr || m_pAutoDownload->m_nState.load() == 1) return;
  ShowRunSummary(m_pAutoDownload->m_nState.load(), true);
}

// Closing while a run goes on or waits asks first; OK closes the log.
bool AutoDownloadHandling::ConfirmCloseDuringRun() {
  if (m_pAutoDownload == nullptr || m_pAutoDownload->m_nState.load() <= 0) return true;
  if (MessageBox(window_.m_hWnd, Text(kCloseDuringRunText), Text(kAutoDownloadCaption).c_str(),
                 MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
    return false;
  }
  ADLogClose();
  return true;
}

// The browser during an automatic download: the Start command with its
// wizard, the engine's notifications (message 1030), the poll and minute
// timers, the retry notice and the Stop and Summary commands.
#include <cstddef>
#include <string>
#include <utility>

#include "boxclient/autodownload/ad_log.h"
#include "boxclient/autodownload/ad_settings.h"
#include "boxclient/autodownload/auto_download.h"
#include "boxclient/autodownload/summary_dialog.h"
#include "boxclient/autodownload/wizard_pages.h"
#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/download_dialogs.h"
#include "boxclient/browser/menu_state.h"
#include "boxclient/browser/retry_notice.h"
#include "boxclient/browser/shared_library_dialog.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/ui/cursor.h"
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

LRESULT CSHLIBSharedLibrary::OnAutoDownloadNotify(WPARAM code, LPARAM value) {
  SHLIBBrowserState& state = TheBrowserState();
  switch (code) {
    case kADRunStarted:
      tree_nav_.last_box_item = nullptr;
      SetWindowText(FillFormat(Text(kRunTitleText), 0, ADSettings().boxLabel));
      break;
    case kADThreadStarted:
      SetStatusPaneText(Text(kRunStartedText), 1);
      break;
    case kADWalkStarted:
      OpenRunProgress();
      break;
    case kADDocumentPages:
      state.auto_download_page_count = static_cast<int>(value);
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
        run_progress_->SetPageCountText(static_cast<int>(value), state.auto_download_page_count);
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
      UpdateWindow();
      if (run_progress_ != nullptr) run_progress_->UpdateWindow();
      break;
    default:
      break;
  }
  return 0;
}

void CSHLIBSharedLibrary::OpenRunProgress() {
  EnableWindow(TRUE);
  CloseRunProgress();
  auto progress = std::make_unique<CSHLIBDownLoadInProgress>(this);
  if (progress->Create()) {
    run_progress_ = std::move(progress);
    run_progress_->ShowWindow(SW_SHOW);
    run_progress_->UpdateWindow();
  }
  EnableWindow(FALSE);
  SetStatusPaneText(Text(kRunInProgressText), 1);
}

// The run's own end of its progress window is no stop request: the
// window's destruction would otherwise send the Stop command.
void CSHLIBSharedLibrary::CloseRunProgress() {
  if (run_progress_ == nullptr) return;
  closing_run_progress_ = true;
  run_progress_->EndProgress();
  run_progress_.reset();
  closing_run_progress_ = false;
  EnableWindow(TRUE);
}

// `path`: "folder/name", or a name alone at the box's top level.
void CSHLIBSharedLibrary::ShowRunDocument(const char* path) {
  if (run_progress_ == nullptr || path == nullptr) return;
  const int pages = TheBrowserState().auto_download_page_count;
  run_progress_->StartDocumentBar(pages);
  const std::string text = path;
  const auto slash = text.rfind('/');
  run_progress_->SetTargetPath(slash == std::string::npos ? std::string() : text.substr(0, slash));
  run_progress_->SetFileNameText(slash == std::string::npos ? text : text.substr(slash + 1));
  run_progress_->SetPageCountText(0, pages);
}

void CSHLIBSharedLibrary::EndRun(WPARAM code) {
  if (run_progress_ != nullptr) {
    if (mode() == 0 && m_pAutoDownload != nullptr) {
      UpdateMenus(code != kADRunFailed, kStopAndSummary, true);
      UpdateMenus(code == kADRunFailed, kAutoDownloadStart, true);
    }
    CloseRunProgress();
  }
  if (code == kADRunFailed) EndAutoDownload();
  if (code == kADRunSucceeded) SetStatusPaneText(Text(kRunSucceededText), 1);
  if (m_pAutoDownload != nullptr && m_pAutoDownload->m_nState.load() > 0) StartPollTimers();
  if (code == kADRunRetried) {
    ++m_nAutoDownloadRetries;
    retry_notice_ = StartRetryNotice(this, language());
  } else {
    m_nAutoDownloadRetries = 0;
  }
}

// The automatic download failed for good: said once when no retry was
// made (after retries the log stays open for the next Start to append).
void CSHLIBSharedLibrary::EndAutoDownload() {
  if (m_nAutoDownloadRetries < 1) {
    MessageBox(m_hWnd, Text(kCouldNotRunText) + Text(kStoppedText), Text(kErrorCaption).c_str(),
               MB_ICONERROR);
    ADLogClose();
  }
  UnlockBrowser();
  SetWindowText(Text(kBrowserTitleText));
  SetStatusPaneText(Text(kRunEndedText), 1);
  SetStatusPaneText(Text(kReadyText), 0);
  m_wndStatusBar.RefreshPanes(TRUE, TRUE);
  ShowRunSummary(m_pAutoDownload != nullptr ? m_pAutoDownload->m_nState.load() : 0, false);
  OnRefresh();
}

// Stand-alone mode with a device shown: the engine and its pop-up, also
// when the device comes only after a failed first connection.
void CSHLIBSharedLibrary::OfferAutoDownload() {
  if (mode() == 0) m_pAutoDownload = GetAutoDownload();
  if (m_pAutoDownload != nullptr) UpdateMenus(true, kAutoDownload, true);
}

void CSHLIBSharedLibrary::OnAutoDownloadStart() {
  if (m_pAutoDownload == nullptr) return;
  SHLIBBrowserState& state = TheBrowserState();
  if (m_pAutoDownload->m_nState.load() < 1 && !state.auto_download_active) {
    WizardContext context;
    context.boxes = {box_array_, box_array_ != nullptr ? static_cast<std::size_t>(m_nBoxCount) : 0};
    context.device = &state.device;
    context.current_box_index = &state.current_box_index;
    context.help_folder = LibraryFolder().string();
    context.browser = m_hWnd;
    if (RunAutoDownloadWizard(language(), &context) == kWizardFinish) StartAutoDownload();
  }
  if (mode() == 0 && state.auto_download_active) {
    UpdateMenus(true, kStopAndSummary, true);
    UpdateMenus(false, kAutoDownloadStart, true);
    EnableMenuBar(true);
  }
  ShowAutoDownloadSettings();
}

void CSHLIBSharedLibrary::StartAutoDownload() {
  SHLIBBrowserState& state = TheBrowserState();
  const ADSettingsRecord& settings = ADSettings();
  LockBrowser();
  // The loader goes before the connection: a fetch cut off by the closed
  // connection would report an error the user never caused. The engine
  // opens connections of its own.
  ForgetShownDevice();
  m_wndTree.Invalidate();
  m_wndList.Invalidate();
  CSHLIBException ignored;
  TheBackEnd().CloseConnection(&ignored);
  ADLogOpen(state.temp_folder_path + "/", language());
  ADLogWriteHeader(state.device.device_name, state.device.device_address, settings.boxLabel,
                   settings.targetFolder, settings.fileFormat, state.device.shrink_to_half,
                   settings.compression, settings.pollMinutes, settings.deleteAfterDownload);
  if (StartRun() != 0) SetStatusPaneText(Text(kRunStartedText), 1);
}

void CSHLIBSharedLibrary::LockBrowser() {
  TheBrowserState().auto_download_active = true;
  EnableWindow(FALSE);
  m_wndTree.EnableWindow(FALSE);
  m_wndList.EnableWindow(FALSE);
  m_wndToolBar.EnableWindow(FALSE);
  UpdateMenus(false, kLockedItems, true);
  EnableMenuBar(false);
}

void CSHLIBSharedLibrary::UnlockBrowser() {
  TheBrowserState().auto_download_active = false;
  EnableWindow(TRUE);
  m_wndTree.EnableWindow(TRUE);
  m_wndList.EnableWindow(TRUE);
  m_wndToolBar.EnableWindow(TRUE);
  EnableMenuBar(true);
  UpdateMenus(true, kUnlockedItems, true);
  ShowAutoDownloadSettings();
}

void CSHLIBSharedLibrary::EnableMenuBar(bool enable) {
  CMenu* menu = GetMenu();
  if (menu == nullptr) return;
  for (int position = 0; position < kMenuBarPopups; ++position) {
    menu->EnableMenuItem(position, MF_BYPOSITION | (enable ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
  }
  DrawMenuBar();
}

// The status dialog of the last run: modal without owner at the end, or
// modeless in front of the browser for the Summary command.
void CSHLIBSharedLibrary::ShowRunSummary(int run_state, bool modeless) {
  if (m_pAutoDownload == nullptr) return;
  const CAutoDownload& engine = *m_pAutoDownload;
  auto* summary = new CADSumry(language(), engine.m_strStartTime, engine.m_strStopTime,
                               engine.FormatCountText(),
                               TheBrowserState().temp_folder_shown + "/LogFile.txt",
                               engine.FormatSize(-1), run_state, &TheBrowserState().device);
  // Either way the dialog deletes itself.
  if (modeless) {
    summary->CreateModeless(this);
  } else {
    summary->DoModal();
  }
}

void CSHLIBSharedLibrary::StartPollTimers() {
  const ADSettingsRecord& settings = ADSettings();
  SetTimer(kPollTimer, static_cast<UINT>(settings.pollMinutes) * kMinuteMs);
  SetTimer(kMinuteTimer, kMinuteMs);
  TheBrowserState().minutes_since_poll = 1;
  SetStatusPaneText(FillFormat(Text(kCountdownText), settings.pollMinutes, settings.boxLabel), 1);
  SetStatusMessage(kStatusErrorBitmap);
}

LRESULT CSHLIBSharedLibrary::OnTimer(WPARAM id, LPARAM) {
  SHLIBBrowserState& state = TheBrowserState();
  const ADSettingsRecord& settings = ADSettings();
  if (id == kMinuteTimer && state.minutes_since_poll != 0) {
    const int left = settings.pollMinutes - static_cast<int>(state.minutes_since_poll);
    SetStatusPaneText(FillFormat(Text(kCountdownText), left, settings.boxLabel), 1);
    m_wndStatusBar.RefreshPanes(TRUE, TRUE);
    ++state.minutes_since_poll;
  } else if (id == kPollTimer) {
    CloseRetryNotice(std::exchange(retry_notice_, nullptr));
    if (m_pAutoDownload == nullptr || m_pAutoDownload->m_nState.load() != kWaitingForPoll ||
        !state.auto_download_active) {
      return 0;
    }
    state.minutes_since_poll = 1;
    KillTimer(kPollTimer);
    KillTimer(kMinuteTimer);
    if (StartRun() != 0) {
      SetStatusPaneText(Text(kRunStartedText), 1);
      SetStatusMessage(kStatusConnectedBitmap);
    }
  }
  return 0;
}

int CSHLIBSharedLibrary::StartRun() {
  SHLIBBrowserState& state = TheBrowserState();
  ADRunTarget target;
  target.browser = m_hWnd;
  target.device_address = state.device.device_address;
  target.current_box_index = &state.current_box_index;
  target.retry_count = m_nAutoDownloadRetries;
  return m_pAutoDownload->StartRun(ADSettings(), target);
}

void CSHLIBSharedLibrary::OnAutoDownloadStop() {
  if (m_pAutoDownload == nullptr || closing_run_progress_) return;
  CWaitCursor wait;
  SHLIBBrowserState& state = TheBrowserState();
  CAutoDownload& engine = *m_pAutoDownload;
  if (engine.m_nState.load() > 0 && state.auto_download_active) {
    const int run_state = engine.m_nState.load();
    SetStatusPaneText(Text(kRunEndedText), 1);
    SetStatusPaneText(Text(kReadyText), 0);
    m_wndStatusBar.RefreshPanes(TRUE, TRUE);
    engine.Stop();
    engine.m_bCancelRequested = 0;
    CloseRunProgress();
    ADLogWriteFooter(Text(kCompletedText), engine.m_strStopTime, engine.FormatCountText(),
                     engine.FormatSize(-1));
    KillTimer(kPollTimer);
    KillTimer(kMinuteTimer);
    tree_nav_.last_box_item = nullptr;
    m_nAutoDownloadRetries = 0;
    UnlockBrowser();
    SetWindowText(Text(kBrowserTitleText));
    ShowRunSummary(run_state, false);
    OnRefresh();
  }
  if (mode() == 0) {
    UpdateMenus(false, kStopAndSummary, true);
    UpdateMenus(true, kAutoDownloadStart, true);
  }
  ShowAutoDownloadSettings();
}

void CSHLIBSharedLibrary::OnAutoDownloadSummary() {
  if (m_pAutoDownload == nullptr || m_pAutoDownload->m_nState.load() == 1) return;
  ShowRunSummary(m_pAutoDownload->m_nState.load(), true);
}

// Closing while a run goes on or waits asks first; OK closes the log.
bool CSHLIBSharedLibrary::ConfirmCloseDuringRun() {
  if (m_pAutoDownload == nullptr || m_pAutoDownload->m_nState.load() <= 0) return true;
  if (MessageBox(m_hWnd, Text(kCloseDuringRunText), Text(kAutoDownloadCaption).c_str(),
                 MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
    return false;
  }
  ADLogClose();
  return true;
}

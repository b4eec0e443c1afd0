/*
 * Shows the progress of a page download and asks whether an existing file may be overwritten. The
 * download engine runs on its own thread, started when the progress window is first shown. Its
 * calls cross to the window's thread as one private message, sent and not posted, so the engine
 * waits until each request is handled, and an overwrite answer comes back as the message's result.
 * Cancel only asks the engine to stop, except during an automatic download, where the browser is
 * told instead. The progress window owns the engine, so its destructor lets the thread end before
 * either goes.
 */
#include "boxclient/browser/download_dialogs.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/download_engine.h"
#include "boxclient/lang_text.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "common/qxlang/language_library.h"
#include "common/fittedline/fitted_line.h"
#include "platform/ui/cursor.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/message_map.h"
#include "platform/ui/text_output.h"
#include "platform/win32/module.h"
#include "platform/win32/thread.h"

namespace download_dialogs {

using mfd::boxlib::kCmdAutoDownloadStop;
using mfd::boxlib::kDownloadClip;
using mfd::boxlib::kDownloadProgressTemplate;
using mfd::boxlib::kIdDownloadAnimation;
using mfd::boxlib::kIdDownloadBar;
using mfd::boxlib::kIdDownloadFileName;
using mfd::boxlib::kIdDownloadPageCount;
using mfd::boxlib::kIdOverwriteCancel;
using mfd::boxlib::kIdOverwriteNo;
using mfd::boxlib::kIdOverwriteQuestion;
using mfd::boxlib::kIdOverwriteYes;
using mfd::boxlib::kIdOverwriteYesToAll;
using mfd::boxlib::kOverwriteTemplate;

// Ids of texts in the language library, not of controls; they are looked up through LoadLangText.
constexpr UINT kTitleText = 1;
constexpr UINT kCancelText = 3;
constexpr UINT kOverwriteTitleText = 6;
constexpr UINT kYesText = 71;
constexpr UINT kNoText = 72;
constexpr UINT kQuestionText = 353;
constexpr UINT kYesToAllText = 444;
constexpr UINT kPageCountText = 479;
// One page is worth this many bar positions, so a job of 3 pages gives a range of 0 to 300.
constexpr int kBarStepsPerPage = 100;
constexpr int kQuestionIconAt = 20;

// What the engine asks of the progress window on the window's thread.
constexpr UINT kEngineRequest = WM_USER + 100;
// The pointers in lParam belong to the sender and hold only while the request is handled. A
// handler that needs the value longer must copy it.
enum EngineRequest : WPARAM {
  kShowFileName,    // lParam: const std::string*
  kShowPageCount,   // lParam: const POINT* (current, total)
  kStepBar,         // lParam: steps
  kCompletePage,
  kFillBar,
  kEndProgress,
  kAskOverwrite,    // answers the question's result
};

}  // namespace download_dialogs

using namespace download_dialogs;  // NOLINT: this file's own helpers

// --- The overwrite question.

CSHLIBOverWrite::CSHLIBOverWrite(CWnd* parent, std::string file)
    : CDialog(kOverwriteTemplate, parent),
      language_module_(mfd::qxlang::Load()),
      file_(std::move(file)) {}

CSHLIBOverWrite::~CSHLIBOverWrite() = default;

// Without the language library the notice is shown and the dialog still opens, with the texts of
// its template.
BOOL CSHLIBOverWrite::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!language_module_) {
    mfd::qxlang::ShowMissing(m_hWnd, mfd::qxlang::kErrorNotice);
    return TRUE;
  }
  const auto text = [this](UINT id) { return LoadLangText(id, language_module_.get()); };
  SetWindowText(text(kOverwriteTitleText));
  // The ampersand makes the first letter the button's keyboard mnemonic: a text "Yes" becomes
  // "&Yes" and answers to Alt+Y.
  SetDlgItemText(kIdOverwriteYes, "&" + text(kYesText));
  SetDlgItemText(kIdOverwriteYesToAll, text(kYesToAllText));
  SetDlgItemText(kIdOverwriteNo, "&" + text(kNoText));
  SetDlgItemText(kIdOverwriteCancel, text(kCancelText));
  // Only the last part of the path is shown: "C:\out\scan.pdf" gives "scan.pdf". A path ending in
  // a separator has an empty name, and then no line break is added to the question.
  const std::string name = std::filesystem::path(file_).filename().string();
  SetDlgItemText(kIdOverwriteQuestion, text(kQuestionText) + (name.empty() ? "" : "\n" + name));
  return TRUE;
}

// No is where a stray Enter does no harm. Moved once the window shows, so
// that the shown window takes it.
LRESULT CSHLIBOverWrite::OnShowWindow(WPARAM shown, LPARAM) {
  const LRESULT result = Default();
  if (CWnd* no = GetDlgItem(kIdOverwriteNo); no != nullptr && shown != 0) {
    // The TRUE says that wParam is a window handle. Unlike a plain SetFocus, this message also
    // moves the default button's marking, so Enter presses No.
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(no->m_hWnd), TRUE);
  }
  return result;
}

void CSHLIBOverWrite::OnPaint() {
  PAINTSTRUCT paint;
  // BeginPaint also clears the update region; without it Windows would keep sending WM_PAINT.
  HDC dc = BeginPaint(m_hWnd, &paint);
  if (dc == nullptr) return;
  DrawIcon(dc, kQuestionIconAt, kQuestionIconAt, LoadIcon(nullptr, IDI_QUESTION));
  EndPaint(m_hWnd, &paint);
}

// The pressed button's id is the dialog's result, which OnEngineRequest passes back to the engine
// through AskOverwrite.
void CSHLIBOverWrite::OnAnswer(UINT id) { EndDialog(static_cast<int>(id)); }

// Both command ranges take every id between their ends, so a new control id placed inside one
// would also close the dialog as an answer.
const MessageMap* CSHLIBOverWrite::GetMessageMap() const {
  static const MessageMap map =
      MessageMapBuilder<CSHLIBOverWrite>(CDialog::GetMessageMap())
          .OnMessage(WM_SHOWWINDOW, &CSHLIBOverWrite::OnShowWindow)
          .OnMessage(WM_PAINT, &CSHLIBOverWrite::OnPaint)
          .OnCommandRange(kIdOverwriteYes, kIdOverwriteYesToAll, &CSHLIBOverWrite::OnAnswer)
          .OnCommandRange(kIdOverwriteNo, kIdOverwriteCancel, &CSHLIBOverWrite::OnAnswer);
  return &map;
}

// --- The progress window.

CSHLIBDownLoadInProgress::CSHLIBDownLoadInProgress(CWnd* browser, SHLIBBrowserState& state)
    : CDialog(kDownloadProgressTemplate, browser), browser_(browser), state_(state) {}

// The other constructor leaves download_ null, and the methods here test for that: such a window
// shows progress but starts no thread. The job's browser window is set before the job is moved
// into the engine.
CSHLIBDownLoadInProgress::CSHLIBDownLoadInProgress(CWnd* browser, SHLIBBrowserState& state,
                                                   CSHLIBBackEndData& back_end, DownloadJob job)
    : CSHLIBDownLoadInProgress(browser, state) {
  job.browser_window = browser != nullptr ? browser->m_hWnd : nullptr;
  download_ = std::make_unique<CSHLIBDownLoad>(this, std::move(job), back_end, state);
}

// The order matters. The thread must end first because it sends to this window, and the window is
// destroyed here, while OnDestroy can still use the members.
CSHLIBDownLoadInProgress::~CSHLIBDownLoadInProgress() {
  WaitForDownloadThread();
  if (m_hWnd != nullptr) DestroyWindow();
  ReleaseLanguage();
}

BOOL CSHLIBDownLoadInProgress::Create() {
  return CDialog::Create(kDownloadProgressTemplate, browser_);
}

void CSHLIBDownLoadInProgress::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kIdDownloadAnimation, animation_);
  DDX_Control(dx, kIdDownloadBar, bar_);
}

BOOL CSHLIBDownLoadInProgress::OnInitDialog() {
  // The base call comes first because it binds bar_ and animation_ through DoDataExchange; before
  // that they have no window to act on.
  CDialog::OnInitDialog();
  language_module_ = mfd::qxlang::LoadOrSay(m_hWnd, mfd::qxlang::kErrorNotice);
  if (language_module_) {
    SetWindowText(Text(kTitleText));
    SetDlgItemText(IDCANCEL, Text(kCancelText));
  }
  bar_.SetStep(1);
  bar_.SetPos(0);
  if (animation_.Open(kDownloadClip)) animation_.Play(0, 0, static_cast<UINT>(-1));
  CenterWindow();
  // The range starts with the whole job's pages; StartDocumentBar replaces it with that of one
  // document.
  if (download_ != nullptr) bar_.SetRange32(0, download_->page_count() * kBarStepsPerPage);
  return TRUE;
}

// Hiding and showing again (a browser minimised and restored) keeps the
// one download thread.
LRESULT CSHLIBDownLoadInProgress::OnShowWindow(WPARAM shown, LPARAM) {
  if (shown != 0 && download_ != nullptr && !download_started_) {
    // The flag is set only when the thread really started, so after a failed start the next
    // showing tries again and WaitForDownloadThread has nothing to wait for.
    download_started_ = download_->CreateThread(0, 0) != FALSE;
  }
  return Default();
}

void CSHLIBDownLoadInProgress::OnCancel() {
  CWaitCursor wait;
  // Cleared before the stop: the engine's stopped outcome comes after it.
  state_.download_state = 0;
  if (state_.auto_download_active) {
    if (browser_ != nullptr) browser_->SendMessage(WM_COMMAND, kCmdAutoDownloadStop, 0);
    EndDialog(IDCANCEL);
  } else if (download_ != nullptr) {
    // The engine ends the window once it has stopped.
    download_->Stop();
  }
}

LRESULT CSHLIBDownLoadInProgress::OnDestroy(WPARAM, LPARAM) {
  const LRESULT result = Default();
  // Covers the window going by any way other than Cancel. The handle is tested because the
  // browser's window may be gone already.
  if (state_.auto_download_active && browser_ != nullptr && browser_->m_hWnd != nullptr) {
    browser_->SendMessage(WM_COMMAND, kCmdAutoDownloadStop, 0);
  }
  if (animation_.m_hWnd != nullptr) animation_.Stop();
  ReleaseLanguage();
  return result;
}

void CSHLIBDownLoadInProgress::ReleaseLanguage() { language_module_.reset(); }

// A window closed while its download runs (the browser closing) stops the
// engine and lets it end before the engine object goes.
void CSHLIBDownLoadInProgress::WaitForDownloadThread() {
  if (download_ == nullptr || !download_started_) return;
  HANDLE thread = download_->m_hThread;
  // A zero timeout only asks whether the thread has ended; an ended thread needs neither a stop
  // nor a message loop.
  if (WaitForSingleObject(thread, 0) == WAIT_OBJECT_0) return;
  download_->Stop();
  // Messages must be handled while waiting. The engine may be inside a SendMessage to this thread,
  // and a plain blocking wait would leave each waiting for the other.
  mfd::ui::PumpMessagesUntil([thread] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; });
}

// Gives an empty string once ReleaseLanguage has run or when the library did not load.
std::string CSHLIBDownLoadInProgress::Text(UINT id) const {
  return language_module_ ? LoadLangText(id, language_module_.get()) : std::string();
}

// --- Operations of any thread: each runs on the window's thread.

void CSHLIBDownLoadInProgress::SetFileNameText(const std::string& name) {
  ::SendMessage(m_hWnd, kEngineRequest, kShowFileName, reinterpret_cast<LPARAM>(&name));
}

void CSHLIBDownLoadInProgress::SetPageCountText(int current, int total) {
  // A local is enough here, since SendMessage returns only after the window has read it. Posting
  // the message would leave a dangling pointer.
  const POINT numbers{current, total};
  ::SendMessage(m_hWnd, kEngineRequest, kShowPageCount, reinterpret_cast<LPARAM>(&numbers));
}

void CSHLIBDownLoadInProgress::StepProgress(int steps) {
  if (steps > 0) ::SendMessage(m_hWnd, kEngineRequest, kStepBar, steps);
}

void CSHLIBDownLoadInProgress::CompletePageProgress() {
  ::SendMessage(m_hWnd, kEngineRequest, kCompletePage, 0);
}

void CSHLIBDownLoadInProgress::FillOverallProgress() {
  ::SendMessage(m_hWnd, kEngineRequest, kFillBar, 0);
}

void CSHLIBDownLoadInProgress::EndProgress() {
  ::SendMessage(m_hWnd, kEngineRequest, kEndProgress, 0);
}

// The engine's thread stands still until the user answers. The result is the id of the button
// pressed.
int CSHLIBDownLoadInProgress::AskOverwrite(const std::string& path) {
  return static_cast<int>(::SendMessage(m_hWnd, kEngineRequest, kAskOverwrite,
                                        reinterpret_cast<LPARAM>(&path)));
}

// Posted to the thread's own queue and not to a window, so this returns at once without waiting
// for the thread to end.
void CSHLIBDownLoadInProgress::QuitDownloadThread() {
  if (download_ == nullptr) return;
  download_->PostThreadMessage(WM_QUIT, 0, 0);
}

LRESULT CSHLIBDownLoadInProgress::OnEngineRequest(WPARAM request, LPARAM argument) {
  switch (request) {
    case kShowFileName:
      ShowFileName(*reinterpret_cast<const std::string*>(argument));
      return 0;
    case kShowPageCount: {
      const auto* numbers = reinterpret_cast<const POINT*>(argument);
      ShowPageCount(static_cast<int>(numbers->x), static_cast<int>(numbers->y));
      return 0;
    }
    case kStepBar:
      StepBar(static_cast<int>(argument));
      return 0;
    case kCompletePage:
      if (page_steps > 0) StepBar(kBarStepsPerPage - page_steps);
      page_steps = 0;
      return 0;
    case kFillBar: {
      int lower = 0, upper = 0;
      bar_.GetRange(lower, upper);
      // The bar is only ever moved forward here; one already at its upper end is left alone.
      if (bar_.GetPos() < upper) bar_.SetPos(upper);
      page_steps = 0;
      return 0;
    }
    case kEndProgress:
      EndDialog(IDCANCEL);
      if (browser_ != nullptr && browser_->m_hWnd != nullptr) {
        browser_->EnableWindow(TRUE);
        // The browser beneath is uncovered: its repaint shows the outcome.
        browser_->Invalidate();
      }
      return 0;
    case kAskOverwrite: {
      CSHLIBOverWrite question(this, *reinterpret_cast<const std::string*>(argument));
      // DoModal runs its own message loop on the window's thread, so the progress window goes on
      // repainting while the engine waits for the answer.
      return question.DoModal();
    }
    default:
      return 0;
  }
}

void CSHLIBDownLoadInProgress::StartDocumentBar(int pages) {
  bar_.SetPos(0);
  bar_.SetRange32(0, pages * kBarStepsPerPage);
}

// Each StepIt moves the bar by the step of 1 set in OnInitDialog. The control starts again from
// the lower end when stepped past the upper one, so callers must keep within the range.
void CSHLIBDownLoadInProgress::StepBar(int steps) {
  for (int i = 0; i < steps; ++i) bar_.StepIt();
}

void CSHLIBDownLoadInProgress::ShowFileName(const std::string& name) {
  CWnd* control = GetDlgItem(kIdDownloadFileName);
  if (control == nullptr) return;
  mfd::fittedline::ShowFolderAndName(*control, folder_text_, name);
  Invalidate();
}

void CSHLIBDownLoadInProgress::ShowPageCount(int current, int total) {
  std::string text;
  if (current >= 1) {
    text = Text(kPageCountText);
    for (const int number : {current, total}) {
      // Each search finds the first field still unfilled, because the one before has become a
      // number: for 2 and 5, "%d of %d" becomes "2 of %d" and then "2 of 5". A text with fewer
      // fields ends the loop early.
      const std::size_t field = text.find("%d");
      if (field == std::string::npos) break;
      text.replace(field, 2, std::to_string(number));
    }
  } else {
    // A current page below 1 means there is no page to count yet, so the title text stands in its
    // place.
    text = Text(kTitleText);
  }
  SetDlgItemText(kIdDownloadPageCount, text);
}

// The map is built once and shared by all windows of this class. Messages not listed go on to
// CDialog's map.
const MessageMap* CSHLIBDownLoadInProgress::GetMessageMap() const {
  static const MessageMap map =
      MessageMapBuilder<CSHLIBDownLoadInProgress>(CDialog::GetMessageMap())
          .OnMessage(WM_SHOWWINDOW, &CSHLIBDownLoadInProgress::OnShowWindow)
          .OnMessage(WM_DESTROY, &CSHLIBDownLoadInProgress::OnDestroy)
          .OnMessage(kEngineRequest, &CSHLIBDownLoadInProgress::OnEngineRequest);
  return &map;
}

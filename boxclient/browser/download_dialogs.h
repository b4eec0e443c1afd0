// The two windows of a download: the modeless progress window (template
// 4082: an animation, the document being fetched, a page counter, one bar
// of 100 steps a page, Cancel) and the overwrite question (template 4352:
// Yes, Yes to all, No, Cancel).
//
// Threads: both windows belong to the browser's thread. The download
// engine drives the progress window from its own thread through the
// operations marked "any thread", which send the window a message and so
// run on the window's thread; the overwrite question is asked the same
// way, modal to the progress window.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/download_engine.h"
#include "platform/ui/controls/animate_ctrl.h"
#include "platform/ui/controls/progress_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/win32/module.h"

// The overwrite question's results besides IDCANCEL (2, Escape or the
// title bar's close box).
inline constexpr int kOverwriteYes = 3;
inline constexpr int kOverwriteYesToAll = 4;
inline constexpr int kOverwriteNo = 4218;
inline constexpr int kOverwriteCancel = 4219;

class CSHLIBOverWrite : public CDialog {
 public:
  // Loads QXLang.dll for its texts; the question names `file` (a path:
  // its name is shown).
  explicit CSHLIBOverWrite(CWnd* parent, std::string file = {});
  ~CSHLIBOverWrite() override;
  CSHLIBOverWrite(const CSHLIBOverWrite&) = delete;
  CSHLIBOverWrite& operator=(const CSHLIBOverWrite&) = delete;

 protected:
  BOOL OnInitDialog() override;
  const MessageMap* GetMessageMap() const override;

 private:
  LRESULT OnShowWindow(WPARAM shown, LPARAM status);
  void OnPaint();
  void OnAnswer(UINT id);

  mfd::win32::Library language_module_;
  std::string file_;
};

class CSHLIBDownLoadInProgress : public CDialog {
 public:
  // An automatic download's window, without an engine: `browser` is the
  // parent, `state` tells whether the run is on. The window is made by
  // Create.
  CSHLIBDownLoadInProgress(CWnd* browser, SHLIBBrowserState& state);
  // A stand-alone download's window: the engine of `job`, writing through
  // `back_end`, starts at the window's first showing.
  CSHLIBDownLoadInProgress(CWnd* browser, SHLIBBrowserState& state,
                           CSHLIBBackEndData& back_end, DownloadJob job);
  // Stops a download still running and waits for its thread.
  ~CSHLIBDownLoadInProgress() override;
  CSHLIBDownLoadInProgress(const CSHLIBDownLoadInProgress&) = delete;
  CSHLIBDownLoadInProgress& operator=(const CSHLIBDownLoadInProgress&) = delete;

  // Makes the hidden window from template 4082 with the browser as parent.
  BOOL Create();
  // The folder shown in front of the document's name.
  void SetTargetPath(std::string folder) { folder_text_ = std::move(folder); }
  // The bar at 0 of 100 steps for each of `pages` pages (an automatic
  // download's next document).
  void StartDocumentBar(int pages);

  // --- Any thread.
  // Control 4078: the folder and `name`, shortened to the control's width.
  void SetFileNameText(const std::string& name);
  // Control 4033: text 479 with `current` and `total`, or text 1 when
  // `current` is below 1.
  void SetPageCountText(int current, int total);
  // Steps the bar `steps` times.
  void StepProgress(int steps);
  // Steps the bar over what the current page has left; the page's steps
  // start again at 0.
  void CompletePageProgress();
  // Steps the bar to the end of its range.
  void FillOverallProgress();
  // Hides the window and enables the browser again.
  void EndProgress();
  // Posts WM_QUIT to the download thread (none during an automatic
  // download).
  void QuitDownloadThread();
  // Asks the overwrite question about `path` modal to this window; its
  // result.
  int AskOverwrite(const std::string& path);

  // Percent of the current page already on the bar; the engine and the
  // automatic download write it.
  std::atomic<int> page_steps{0};

  // The engine of a stand-alone download (NULL otherwise); it lives as
  // long as this window object.
  CSHLIBDownLoad* download() const { return download_.get(); }
  // Whether the download thread was started.
  bool download_started() const { return download_started_; }

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void DoDataExchange(CDataExchange* dx) override;
  const MessageMap* GetMessageMap() const override;

 private:
  LRESULT OnShowWindow(WPARAM shown, LPARAM status);
  LRESULT OnDestroy(WPARAM, LPARAM);
  LRESULT OnEngineRequest(WPARAM request, LPARAM argument);
  void ShowFileName(const std::string& name);
  void ShowPageCount(int current, int total);
  void StepBar(int steps);
  std::string Text(UINT id) const;
  void ReleaseLanguage();
  void WaitForDownloadThread();

  mfd::win32::Library language_module_;
  CWnd* browser_ = nullptr;
  SHLIBBrowserState& state_;
  CAnimateCtrl animation_;
  CProgressCtrl bar_;
  std::unique_ptr<CSHLIBDownLoad> download_;
  bool download_started_ = false;
  std::string folder_text_;
};

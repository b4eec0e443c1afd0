// CSHLIBDownLoad, the stand-alone download: a user-interface thread that
// the progress window builds and starts, fetching the chosen pages through
// page workers and writing them with the box-access library's TIFF, PDF
// and JPEG writers into one file per page or one multi-page file. The next
// page's worker starts as soon as a page has arrived, so its fetch runs
// while that page is written; one fetch is in flight at a time. At the end the document is unlocked, or, when the user
// asked for the delete and every chosen page was written, the browser gets
// message 1029 and its delete takes over the lock.
//
// Threads: the engine's thread alone writes the files and the outcome and
// starts, stops and waits for the workers; the browser's thread only stops
// it (Stop). The outcome (DownloadState) and the stop flags are atomics.
// The engine is told the back end, which serves any thread, and the
// browser state, of which its thread touches only those atomics.
#pragma once

#include <atomic>
#include <memory>
#include <set>
#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/boxlib.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/page_workers.h"
#include "boxclient/resources/browser_ids.h"
#include "boxclient/selection.h"
#include "boxclient/shlib_exception.h"
#include "platform/boxaccess/box_access.h"
#include "platform/ui/win_thread.h"
#include "platform/win32/module.h"
#include "platform/win32/unique_fd.h"

class CSHLIBDownLoadInProgress;

// What a download does, taken from the browser's save request and
// selection on the browser's thread before the engine starts.
struct DownloadJob {
  std::string target_path;  // the chosen path without "." and extension
  std::string extension;    // "tif", "pdf" or "jpg"
  int format_index = 0;     // 1 to 4: the save-as dialog's file type
  int compression = 0;
  int transfer_answer = 0;  // 6 (Yes): delete after a complete download
  const SHLIB_PAGE_NODE* pages = nullptr;
  int page_count = 0;
  // Every page of attribute 0, every one of 1, or every one of 2.
  bool uniform = false;
  std::string document_name;
  DWORD document = 0;
  DWORD folder = 0;
  HWND browser_window = nullptr;

  // The save request of `state`, the chosen pages of `selection` and the
  // document of `document`.
  static DownloadJob FromSelection(const SHLIBBrowserState& state,
                                   const SHLIBSelectionState& selection,
                                   const BoxSelection& document);
};

class CSHLIBDownLoad : public CWinThread {
 public:
  // Writes through `back_end`; tells `state` how the download ended and
  // reads from it whether the user stopped it.
  CSHLIBDownLoad(CSHLIBDownLoadInProgress* progress, DownloadJob job,
                 CSHLIBBackEndData& back_end, SHLIBBrowserState& state);
  ~CSHLIBDownLoad() override;
  CSHLIBDownLoad(const CSHLIBDownLoad&) = delete;
  CSHLIBDownLoad& operator=(const CSHLIBDownLoad&) = delete;

  BOOL InitInstance() override { return TRUE; }
  // The download, then the thread's message loop until the quit that the
  // download's end posts.
  int Run() override;
  int ExitInstance() override;

  // The user's Cancel (any thread): the engine stops at its next look.
  void Stop();
  bool running() const { return run_.load(); }
  int page_count() const { return job_.page_count; }

 private:
  enum class Branch { kPdf, kTiff, kJpeg };
  // How a page ended.
  enum class PageEnd { kAdded, kSkipped, kNotAdded };

  void Download();
  void FinishRun();
  void EndProgress();
  bool LoadTexts();
  struct PageFetch;
  // A worker fetching `node`'s page; null when it cannot start.
  std::unique_ptr<PageFetch> StartFetch(const SHLIB_PAGE_NODE& node);
  // Gives up the next page's fetch, if one was started.
  void DropNextFetch();
  // One page: fetch, write, and its end; false when the run ends.
  bool DownloadPage(const SHLIB_PAGE_NODE& node, int number);
  // Waits for the worker of `fetch`, writing the page once it arrives,
  // after starting the fetch of `next` (when given).
  PageEnd FetchAndWrite(PageFetch& fetch, const SHLIB_PAGE_NODE* next, int number);
  void ShowFetchProgress(PageFetchRequest* request, int* shown);
  PageEnd WritePage(HGLOBAL image, const BOX_PAGE_RECORD& page, int number);
  PageEnd WritePdfPage(HGLOBAL image, const BOX_PAGE_RECORD& page);
  PageEnd WriteTiffPage(HGLOBAL image, const BOX_PAGE_RECORD& page);
  PageEnd WriteJpegBranchPage(HGLOBAL image, const BOX_PAGE_RECORD& page);
  PageEnd WriteTiff(const std::string& path, bool exists, HGLOBAL image,
                    const BOX_PAGE_RECORD& page, bool last);
  PageEnd WriteJpeg(const std::string& path, bool exists, HGLOBAL image, int format);
  // Files are named inside the held target folder, never by a path.
  // Whether anything (a link included) is at `file`.
  bool EntryExists(const std::string& file) const;
  // False, told (`failed_text`, the file's path, "Access was denied.") and
  // the run stopped, when `file` is taken by what this user's file may not
  // replace (a folder; another user's entry in a shared sticky folder).
  bool NameFree(const std::string& file, UINT failed_text);
  // Where `file` is for the user's eyes: the held folder where it is now,
  // else as typed.
  std::string ShownPath(const std::string& file) const;
  // Asks before replacing `file`; false when nothing may be written (No or
  // Cancel), with the outcome in `*end`.
  bool MayReplace(const std::string& file, PageEnd* end);
  // The form of `file` the writers take: the target folder held by its
  // descriptor, the file's name in the ANSI code page. False, told in
  // `error`, when the folder could not be opened or the code page lacks a
  // character of the name.
  bool WriterPath(const std::string& file, std::string* out, CSHLIBException* error) const;
  // A multi-page file's writer after a failure or a stop: after a stop, or
  // when the target existed (kept as it was), the pages go; else the pages
  // so far are finished under the target's name.
  void EndOpenWriter(bool* kept_part);
  // A note after a failed download: `text` and where `file` is.
  void TellAboutFile(UINT text, const std::string& file) const;
  // After a file's last writer call failed with `error`: when the writer
  // found another file at the name instead of the one it wrote (its hidden
  // file was swapped in a folder others may write), says that the pages
  // are not in the file at that path.
  void TellIfReplaced(const CSHLIBException& error, const std::string& file) const;
  void StopAfterPageFailure(bool failed);
  void EndPageNotAdded();
  // `text`, `path` on its own line when given, then the error's text.
  void Report(UINT text, const char* separator, CSHLIBException* error,
              const std::string& path = {}) const;
  void NoteWritten(const std::string& path) { written_.insert(path); }
  std::string Text(UINT id) const;
  bool per_page_files() const { return per_page_files_; }

  CSHLIBDownLoadInProgress* progress_;
  DownloadJob job_;
  CSHLIBBackEndData& back_end_;
  SHLIBBrowserState& state_;  // its thread: the atomics only
  std::atomic<bool> run_{true};  // m_bRun
  // Hushes the failure message of a fetch the run gave up (set by Stop too).
  std::atomic<bool> fetches_unwanted_{false};
  std::unique_ptr<PageFetch> next_fetch_;  // started while a page is written
  bool failed_ = false;          // m_bFailed
  mfd::win32::Library language_module_;
  Branch branch_ = Branch::kTiff;
  bool per_page_files_ = false;
  std::string folder_as_typed_;  // for messages when the held folder cannot say
  std::string base_name_;       // the chosen name, inside the target folder
  // Names inside the target folder, never paths.
  std::string output_;       // the page's output name
  std::string current_file_;  // the file the latest writer call named
  bool last_page_ = false;
  bool file_open_ = false;   // a multi-page file has pages written to it
  bool creation_failed_ = false;
  bool page_skipped_ = false;  // an overwrite answered No: not everything was written
  int remembered_answer_;
  BOX_WRITER_STATE writer_{};
  // O_PATH (search rights suffice): the folder every file goes to, by name.
  mfd::win32::UniqueFd target_folder_;
  bool target_existed_ = false;  // before the open writer's file was started
  std::set<std::string> written_;  // files this download wrote
  std::string tiff_extension_, pdf_extension_, jpeg_extension_, separator_;
};

// CAutoDownload, the automatic download's engine: one run polls the watched
// box of the connected device and copies every document new since the
// previous run into the target folder as TIFF, PDF or JPEG files, deleting
// each copied document from the box when so set. The run is prepared on
// the browser's thread (connection, box, node tree) and walks the tree on a
// thread of its own, fetching each page through a page worker; it reports
// to the browser with message 1030 (WM_AUTODOWNLOAD_NOTIFY, codes below)
// and logs what it did in the automatic download's log.
//
// Every folder and file a run makes lies inside the target folder: names
// from the device become one safe component each (SanitizeFileName) and
// are made through the contained-files helper, never through a path.
//
// Threads: StartRun and Stop run on the browser's thread; the run thread
// sends its notifications there with SendMessage and waits for them.
// `m_nState` is the only field both threads change; Stop waits for the run
// thread while handling the browser thread's messages, so a notification
// sent meanwhile is answered and the run thread can end.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "boxclient/autodownload/ad_settings.h"
#include "boxclient/backend_data.h"
#include "boxclient/shlib_exception.h"
#include "platform/boxaccess/box_access.h"
#include "platform/win32/thread_checker.h"
#include "platform/win32/unique_fd.h"

// wParam codes of message 1030.
enum ADNotifyCode : WPARAM {
  kADRunStarted = 0,        // StartRun started the thread
  kADThreadStarted = 1,
  kADWalkStarted = 2,
  kADDocumentPages = 3,     // lParam: the document's page count
  kADDocumentPath = 4,      // lParam: const char*, "folder/name" as the device has it (UTF-8)
  kADDocumentCopied = 5,
  kADPageStarted = 6,       // lParam: the page's number within the document
  kADRunSucceeded = 7,
  kADRunFailed = 8,         // lParam -1: not retried
  kADRunRetried = 9,        // lParam -1: the next poll retries
  kADPageProgress = 10,     // lParam: the page worker's progress
  kADStopWaiting = 11,      // never sent here: Stop waits without a limit
};

// What the browser hands a run besides the settings.
struct ADRunTarget {
  HWND browser = nullptr;         // receives message 1030
  std::string device_address;
  int* current_box_index = nullptr;  // CurrentBoxIndex: the row tried first, updated
  int retry_count = 0;               // the browser's count of retries in a row
};

// The engine's picture of the watched box for one run, built before the
// run thread starts.
class CTreeNode {
 public:
  enum Kind : int { kNone = -1, kBox = 0, kFolder = 1, kDocument = 2 };

  CTreeNode() = default;
  virtual ~CTreeNode() = default;
  CTreeNode(const CTreeNode&) = delete;
  CTreeNode& operator=(const CTreeNode&) = delete;

  // The root: lists the box `box_number` and builds the tree; false when a
  // listing failed (m_error tells why).
  bool InitBox(DWORD box_number, const std::string& password);

  std::vector<std::unique_ptr<CTreeNode>> m_children;
  int m_nPageCount = 0;
  int m_nKind = kNone;
  int m_nEntryCount = 0;
  int m_nParentFolder = -1;
  CSHLIBException m_error;
  // The collection entry (folders and documents), owned by the parent's
  // listing; NULL for the root and for a node that failed.
  const BOX_COLLECTION_ENTRY* m_pEntry = nullptr;

 private:
  bool InitEntry(const BOX_COLLECTION_ENTRY* entry, int parent_folder,
                 const BoxSelection& where);
  bool Expand(DWORD parent, bool root, const BoxSelection& where);

  CollectionList listing_;  // the entries of this node's children
};

class CAutoDownload {
 public:
  CAutoDownload();
  // Stops a run that is still going.
  virtual ~CAutoDownload();
  CAutoDownload(const CAutoDownload&) = delete;
  CAutoDownload& operator=(const CAutoDownload&) = delete;

  // 1 when the run thread started; 0 when the run failed at once (logged
  // and notified: code 9 when it will be retried, else code 8).
  int StartRun(const ADSettingsRecord& settings, const ADRunTarget& target);
  // Ends the run: the run thread stops at its next look (a page being
  // fetched is given up) and is waited for while the browser thread's
  // messages are handled. Returns 1.
  int Stop();

  std::string FormatSize(double bytes) const;  // -1: the total written
  std::string FormatCountText() const;
  // The name of the file being written, without its folders.
  std::string GetCurrentFileName() const;
  // The run thread's pause before its walk, so the browser shows the run
  // first (2 s); a stop ends it early.
  void set_start_pause(std::chrono::milliseconds pause) { start_pause_ = pause; }

  // Read by the browser for the summary.
  std::atomic<int> m_nState{0};
  std::string m_strStartTime, m_strStopTime;
  // Why the last run failed, as its log line names it (empty: no code);
  // emptied when a run starts, so it never names an earlier run's cause.
  std::string m_strFailure;
  std::atomic<int> m_bCancelRequested{0};  // the progress window's Cancel

 private:
  enum class Failure { kFinal, kRetried };
  struct WalkStop {  // thrown inside the walk, caught at the root
    Failure kind;
  };

  void CopyFolderSelection(const ADSettingsRecord& settings);
  bool ConnectAndFindBox(CSHLIBException* error);
  void FailRun(Failure kind, const CSHLIBException& error, bool no_device_time);
  static unsigned AutoDownloadThread(void* self);
  bool WalkRoot(CSHLIBException* error);
  // `folder`: the folder node being walked, NULL at the box's top level.
  void WalkFolder(const CTreeNode& node, const CTreeNode* folder, CSHLIBException* error);
  void WalkDocument(const CTreeNode* folder, const CTreeNode& document, CSHLIBException* error);
  bool FolderChosen(const BOX_COLLECTION_ENTRY& folder) const;
  // 0 copied, -1 failed.
  int DownloadDocument(const CTreeNode& document, CSHLIBException* error);
  // False when the page was given up (the document fails).
  bool DownloadPage(const CTreeNode& document, const BOX_PAGE_RECORD& page, int number,
                    CSHLIBException* error);
  // `image` NULL finishes an open multi-page file.
  bool WritePage(const CTreeNode& document, HGLOBAL image, const BOX_PAGE_RECORD& page,
                 int number, CSHLIBException* error);
  // Creates the first free name of base, base-1, base-2, ... + extension in
  // the document's folder inside the target and keeps that folder open.
  bool OpenOutput(const std::string& base, const std::string& extension,
                  CSHLIBException* error);
  // The writers' name for the output, through the pinned folder.
  std::string WriterPath() const;
  std::string FileSizeText(HGLOBAL image);
  void EndRun();
  void Notify(WPARAM code, LPARAM value) const;
  void NotifyAlways(WPARAM code, LPARAM value) const;
  std::string Text(UINT id) const;
  HMODULE language() const;

  // Copy of the settings.
  int m_nPollMinutes = -1;
  DWORD m_nBoxNumber = 0xFFFFFFFFu;
  std::string m_strBoxLabel;
  std::string m_strTargetFolder;  // ends with "/"
  int m_nFileFormat = -1;
  int m_nCompression = -1;
  std::vector<int> m_folderNumbers, m_folderKinds;
  int m_bDeleteAfterDownload = 0;
  int m_bUseFolderSelection = 0;

  std::unique_ptr<CTreeNode> m_pRoot;
  ADRunTarget target_;
  BoxBlock<BOX_RECORD> m_hRunBoxList;
  int m_bConnected = 0;
  HANDLE thread_ = nullptr;  // AutoDownloadThreadHandle
  int m_nDocumentsDone = 0, m_nPagesDone = 0;
  double m_dTotalBytes = 0;
  std::string m_strCurrentFile;  // relative to the target folder
  int m_nRetryCount = 0;

  // The output being written: its folder (pinned), its name, whether this
  // run created it, and the multi-page writer.
  mfd::win32::UniqueFd output_folder_;
  std::string output_name_;
  BOX_WRITER_STATE writer_{};
  // A file this run made for a page that failed: its folder (pinned) and name.
  mfd::win32::UniqueFd failed_folder_;
  std::string failed_name_;
  std::string document_path_;  // "folder/name" as the device has them (UTF-8)
  std::string folder_dir_;     // the document's folder in the target, "" at the top
  bool run_failed_ = false;    // a document failed: the run fails at its end
  std::string document_failure_;  // the first failed document's cause
  std::chrono::milliseconds start_pause_{2000};
};

// The engine of the loaded library, made on first use; DeleteAutoDownload
// deletes it (stopping its run) and returns 1. Both on the browser's thread
// (a check catches any other).
CAutoDownload* GetAutoDownload();
int DeleteAutoDownload();
// The engine's check, which BrowserThreadScope binds to the browser's thread.
mfd::win32::ThreadChecker& EngineThread();

/*
 * Copies a box's documents into a target folder, one run at a time. StartRun takes over the
 * settings, connects, lists the box into a tree of CTreeNode and starts a thread; that thread
 * walks the tree, locks each document, fetches its pages through page workers and writes them as
 * TIFF, PDF or JPEG. m_nState is shared by both threads: 1 running, 0 stopped, -1 failed, 2 done
 * or waiting for a retry. Failures on the run thread go through Exchange, so a Stop's 0 survives
 * them. EndRun closes the connection and sets the stop time that the log lines need.
 */
#include "boxclient/autodownload/auto_download.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

#include "boxclient/autodownload/ad_log.h"
#include "boxclient/autodownload/file_names.h"
#include "boxclient/lang_text.h"
#include "boxclient/page_workers.h"
#include "boxclient/resources/browser_ids.h"
#include "boxclient/shlib_exception.h"
#include "platform/ui/message_loop.h"
#include "platform/win32/contained_files.h"
#include "platform/win32/text.h"
#include "platform/win32/thread.h"
#include "platform/win32/thread_checker.h"

namespace auto_download {

constexpr UINT kExtensionSeparatorText = 280;
constexpr UINT kPdfExtensionText = 227;
constexpr UINT kTiffExtensionText = 228;
constexpr UINT kJpegExtensionText = 304;
constexpr UINT kFailedStatusText = 381;
constexpr DWORD kWriteFaultCode = 29;
// A failure with a retry count of 0 to 3 is reported as retried; with 4 it is final.
constexpr int kMaxRetries = 4;
// Measured on the target folder plus the device's own document path; a page suffix and the
// extension come on top.
constexpr std::size_t kMaxPathLength = 256;
constexpr DWORD kPollMs = 20;
constexpr int kMaxNameSuffix = 100000;
constexpr DWORD kDocumentAttributePerPage = 10;

// The error record's text for the log; "" for code 0 (the log shows its
// unknown-error text).
std::string ErrorText(CSHLIBException error) {
  return error.GetCode() == 0 ? std::string() : std::string(error.GetErrorText());
}

std::string DeviceName(const char (&field)[256]) {
  return mfd::win32::FromAnsi(CSHLIBBackEndData::FieldText(field));
}

// Attributes 0 and 1 send a page to the JPEG writer where the file format allows it; any other
// value goes to TIFF.
bool IsPicturePage(const BOX_PAGE_RECORD& page) {
  return page.attribute == 0 || page.attribute == 1;
}

// Changes `state` from `from` to `to` unless someone changed it meanwhile
// (a Stop that set 0 is never undone).
void Exchange(std::atomic<int>* state, int from, int to) {
  state->compare_exchange_strong(from, to);
}

std::string Joined(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

}  // namespace auto_download

using namespace auto_download;  // NOLINT: this file's own helpers

// --- CTreeNode ---------------------------------------------------------

bool CTreeNode::InitBox(DWORD box_number, const std::string& password) {
  m_nKind = kBox;
  // Parent 0 is the box's top level, so the documents found there get parent folder 0.
  return Expand(0, true, BoxSelection{box_number, password, 0, 0});
}

bool CTreeNode::InitEntry(const BOX_COLLECTION_ENTRY* entry, int parent_folder,
                          const BoxSelection& where) {
  // Points into the listing held by the parent node, which must therefore outlive this one; the
  // parent owning its children sees to that.
  m_pEntry = entry;
  m_nParentFolder = parent_folder;
  if (entry->kind != 0) {
    m_nKind = kDocument;
    m_nPageCount = static_cast<int>(entry->pages);
    return true;
  }
  m_nKind = kFolder;
  if (Expand(entry->number, false, where)) return true;
  m_pEntry = nullptr;
  return false;
}

// Lists one folder and descends into its subfolders at once, so the whole tree stands before the
// first page is fetched. An error is copied from child to parent until it reaches the root, where
// StartRun reads it.
bool CTreeNode::Expand(DWORD parent, bool root, const BoxSelection& where) {
  ADProcessValues& values = ADValues();
  CSHLIBBackEndData& back_end = TheBackEnd();
  const bool by_time = values.DeviceTimeAvailable == 1;
  // Without a device time the listing is complete; with one it is complete only while
  // ListAllOnNextRun is 1, and otherwise limited by the bound.
  const bool list_all = !by_time || values.ListAllOnNextRun == 1;
  // The same for all folders of one tree: the root replaces LastDeviceTime below only when it
  // lists everything, and then no bound is passed.
  const DWORD bound = values.LastDeviceTime;
  const BOX_COLLECTION_ENTRY* listed = back_end.GetCollectionByTime(
      where, parent, list_all ? nullptr : &bound, &m_error, &listing_);
  // A null listing with error code 0 is an empty folder, not a failure.
  if (listed == nullptr && m_error.GetCode() != 0) return false;
  if (by_time && list_all && root) {
    // The first run after the wizard lists everything and takes the
    // device's time as the next run's bound.
    if (back_end.GetEngineInfo(&m_error, 0) == 1) {
      values.LastDeviceTime = back_end.engine_info().device_time;
    } else if (m_error.GetCode() != 0) {
      return false;
    }
  }
  m_nEntryCount = listed == nullptr ? 0 : static_cast<int>(listing_.count);
  for (int i = 0; i < m_nEntryCount; ++i) {
    auto child = std::make_unique<CTreeNode>();
    if (!child->InitEntry(&listing_.entries.get()[i], static_cast<int>(parent), where)) {
      m_error = child->m_error;
      return false;
    }
    m_children.push_back(std::move(child));
  }
  return true;
}

// --- CAutoDownload: run set-up -----------------------------------------

CAutoDownload::CAutoDownload() = default;

CAutoDownload::~CAutoDownload() {
  // The run thread works on a raw pointer to this object, so it must have ended before the members
  // go.
  if (m_nState != 0 || thread_ != nullptr) Stop();
}

HMODULE CAutoDownload::language() const { return TheBackEnd().GetLangModule(); }

std::string CAutoDownload::Text(UINT id) const { return LoadLangText(id, language()); }

std::string CAutoDownload::FormatSize(double bytes) const {
  // -1 asks for the running total. The leading :: picks the log's function; without it this method
  // would call itself.
  return ::FormatSize(bytes == -1 ? m_dTotalBytes : bytes);
}

std::string CAutoDownload::FormatCountText() const {
  return ::FormatCountText(language(), m_nDocumentsDone, m_nPagesDone);
}

std::string CAutoDownload::GetCurrentFileName() const {
  const std::size_t slash = m_strCurrentFile.rfind('/');
  return slash == std::string::npos ? m_strCurrentFile : m_strCurrentFile.substr(slash + 1);
}

// Silent once the state is 0, so a stopped run sends nothing more through here.
void CAutoDownload::Notify(WPARAM code, LPARAM value) const {
  if (m_nState != 0) NotifyAlways(code, value);
}

// SendMessage returns only after the window has handled the message. A pointer passed as value
// thus need only live through the call, and a thread waiting for the run must keep answering
// messages.
void CAutoDownload::NotifyAlways(WPARAM code, LPARAM value) const {
  if (target_.browser != nullptr) {
    ::SendMessage(target_.browser, mfd::boxlib::WM_AUTODOWNLOAD_NOTIFY, code, value);
  }
}

// Does everything up to the thread's start on the caller's thread. Returns 1 when the thread runs;
// on 0 FailRun has already logged and reported the failure and left the state at 2 (retry) or -1
// (final).
int CAutoDownload::StartRun(const ADSettingsRecord& settings, const ADRunTarget& target) {
  // A finished run leaves its state and thread handle behind, so the next one comes through here
  // and keeps the counts and start time. They restart from zero after a Stop or on a new engine.
  if (m_nState != 0 || thread_ != nullptr) {
    Stop();  // what is left of the previous run; the statistics carry on
  } else {
    m_nDocumentsDone = m_nPagesDone = 0;
    m_dTotalBytes = 0;
    m_strStartTime = LocalDateTimeText();
  }
  m_nPollMinutes = settings.pollMinutes;
  m_nBoxNumber = settings.boxNumber;
  m_strBoxLabel = settings.boxLabel;
  m_strTargetFolder = settings.targetFolder;
  m_nFileFormat = settings.fileFormat;
  m_nCompression = settings.compression;
  m_bDeleteAfterDownload = settings.deleteAfterDownload;
  m_bUseFolderSelection = settings.useFolderSelection;
  CopyFolderSelection(settings);
  target_ = target;
  m_nRetryCount = target.retry_count;
  m_strFailure.clear();
  document_failure_.clear();

  CSHLIBException error;
  if (!ConnectAndFindBox(&error)) {
    const DWORD code = error.GetCode();
    // These two codes end the automatic download at once. Any other failure may be retried,
    // including a box that is not in the list, for which ConnectAndFindBox sets no error itself.
    FailRun(code == kUnknownProductCode || code == kServiceDisabledCode ? Failure::kFinal
                                                                   : Failure::kRetried,
            error, false);
    return 0;
  }
  ADProcessValues& values = ADValues();
  CSHLIBBackEndData& back_end = TheBackEnd();
  back_end.selection().box = m_nBoxNumber;
  m_pRoot = std::make_unique<CTreeNode>();
  const bool listed = m_pRoot->InitBox(m_nBoxNumber, back_end.selection().password);
  bool no_device_time = false;
  // Read after InitBox, because the listing needs the previous run's time as its bound. When
  // everything is listed, Expand has already taken the time.
  if (values.DeviceTimeAvailable == 1 && values.ListAllOnNextRun == 0) {
    if (back_end.GetEngineInfo(&error, 0) == 1) {
      values.LastDeviceTime = back_end.engine_info().device_time;
    } else {
      no_device_time = true;
    }
  }
  // Holds the failure of the time query, which is final. The listing's own error sits in the root
  // node and is looked at further down, where it may be retried.
  if (error.GetCode() != 0) {
    FailRun(Failure::kFinal, error, no_device_time);
    return 0;
  }
  // With deletion switched on the flag stays 1, so the next run lists the whole box again instead
  // of going by time.
  if (values.DeviceTimeAvailable == 1 && m_bDeleteAfterDownload == 0) {
    values.ListAllOnNextRun = 0;
  }
  if (!listed) {
    FailRun(Failure::kRetried, m_pRoot->m_error, false);
    return 0;
  }
  // Must be set before the notification and the thread: at 0 Notify sends nothing and the thread
  // would leave without walking.
  m_nState = 1;
  run_failed_ = false;
  Notify(kADRunStarted, 0);
  thread_ = reinterpret_cast<HANDLE>(
      _beginthreadex(nullptr, 0, &CAutoDownload::AutoDownloadThread, this, 0, nullptr));
  if (thread_ == nullptr) {
    error.Set("AutoDownload", __LINE__, GetLastError());
    FailRun(Failure::kFinal, error, false);
    return 0;
  }
  return 1;
}

// Gives the run its own number and kind pairs, so the wizard may free or refill the record
// meanwhile. If either block is missing both lists stay empty, and a run limited to chosen folders
// then walks none.
void CAutoDownload::CopyFolderSelection(const ADSettingsRecord& settings) {
  m_folderNumbers.clear();
  m_folderKinds.clear();
  if (settings.folderNumbers == nullptr || settings.folderKinds == nullptr) return;
  const auto* numbers = static_cast<const int*>(GlobalLock(settings.folderNumbers));
  const auto* kinds = static_cast<const int*>(GlobalLock(settings.folderKinds));
  if (numbers != nullptr && kinds != nullptr) {
    // The smallest of the three wins, so neither block is read past its end: a folderCount of 5
    // with blocks of 20 and 12 bytes copies 3 pairs.
    const std::size_t count = std::min<std::size_t>(
        {static_cast<std::size_t>(std::max(settings.folderCount, 0)),
         GlobalSize(settings.folderNumbers) / sizeof(int),
         GlobalSize(settings.folderKinds) / sizeof(int)});
    m_folderNumbers.assign(numbers, numbers + count);
    m_folderKinds.assign(kinds, kinds + count);
  }
  if (numbers != nullptr) GlobalUnlock(settings.folderNumbers);
  if (kinds != nullptr) GlobalUnlock(settings.folderKinds);
}

// Opens the connection, then finds the box by its number, since its row in the list can change
// between runs. The remembered row is tried first; a new row is also kept in the registry.
bool CAutoDownload::ConnectAndFindBox(CSHLIBException* error) {
  const std::string now = LocalDateTimeText();
  ADLogSeparatorLine();
  if (m_nRetryCount > 0) ADLogRetryNotice();
  ADLogRunStartLine(now);
  CSHLIBBackEndData& back_end = TheBackEnd();
  // Remembered so that EndRun closes the connection only if it was opened.
  m_bConnected = back_end.OpenConnection(target_.device_address.c_str(), error) == 1 ? 1 : 0;
  if (m_bConnected == 0) {
    ADLogConnectionErrorLine(error->GetCode());
    return false;
  }
  DWORD count = 0;
  if (back_end.GetBoxList(&count, &m_hRunBoxList, error) == nullptr) return false;
  const BOX_RECORD* boxes = m_hRunBoxList.get();
  int* row = target_.current_box_index;
  if (row != nullptr && *row >= 0 && static_cast<DWORD>(*row) < count &&
      boxes[*row].number == m_nBoxNumber) {
    return true;
  }
  for (DWORD i = 0; i < count; ++i) {
    // The caller's row moves along with the search: it ends on the box's row, or on the last row
    // when the box is not found.
    if (row != nullptr) *row = static_cast<int>(i);
    if (boxes[i].number != m_nBoxNumber) continue;
    RegValueEntry remembered{kLastSelectedBoxIdValue, i, "", RegValueEntry::kDword};
    // A failed registry write does not fail the run.
    CSHLIBException ignored;
    back_end.reg_values().Insert(&remembered);
    back_end.WriteRegValues(kAutoDownloadKey, &ignored);
    return true;
  }
  return false;
}

// Ends a run that failed on StartRun's side. The footer, which closes the log, is written only for
// a final failure, so a retry goes on in the same log.
void CAutoDownload::FailRun(Failure kind, const CSHLIBException& error, bool no_device_time) {
  // Comes first because it sets the stop time shown in the log lines below.
  EndRun();
  m_pRoot.reset();
  if (thread_ != nullptr) CloseHandle(thread_);
  thread_ = nullptr;
  // Anything but 0 will do for Notify to speak; a new engine would still stand at 0 here and the
  // failure would go unreported.
  m_nState = -1;
  m_strFailure = ErrorText(error);
  if (kind == Failure::kRetried && m_nRetryCount < kMaxRetries) {
    m_nState = 2;
    Notify(kADRunRetried, -1);
    ADLogRetryLine(ErrorText(error), m_strStopTime, FormatCountText(), FormatSize(-1));
    return;
  }
  ADLogFailureLine(ErrorText(error), no_device_time);
  ADLogWriteFooter(Text(kFailedStatusText), m_strStopTime, FormatCountText(), FormatSize(-1));
  Notify(kADRunFailed, -1);
}

// May be called again for the same run, as when Stop follows a finished walk: the connection is
// closed once, while the stop time is renewed.
void CAutoDownload::EndRun() {
  if (m_bConnected != 0) {
    CSHLIBException ignored;
    TheBackEnd().CloseConnection(&ignored);
    m_bConnected = 0;  // closed: a later EndRun must not close again
  }
  m_hRunBoxList.reset();
  m_strStopTime = LocalDateTimeText();
}

int CAutoDownload::Stop() {
  // Set before waiting: the run thread's loops watch for 0 and leave.
  m_nState = 0;
  if (thread_ != nullptr) {
    // The run thread may be sending a notification to this thread: answer
    // it while waiting, so the run can see the stop and end. A Stop made
    // while handling those messages closes the handle itself.
    mfd::ui::PumpMessagesUntil([this] {
      return thread_ == nullptr || WaitForSingleObject(thread_, 0) == WAIT_OBJECT_0;
    });
    if (thread_ != nullptr) CloseHandle(thread_);
    thread_ = nullptr;
  }
  // Only after the thread has ended, because the walk reads the tree and uses the connection until
  // then.
  EndRun();
  m_pRoot.reset();
  return 1;
}

// --- The run thread ----------------------------------------------------

unsigned CAutoDownload::AutoDownloadThread(void* argument) {
  auto* self = static_cast<CAutoDownload*>(argument);
  CSHLIBException error;
  self->Notify(kADThreadStarted, 0);
  // The browser's window shows the run before the walk begins; a stop ends
  // the pause.
  const DWORD start = GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
  // gives 32 ms.
  while (self->m_nState != 0 &&
         GetTickCount() - start < static_cast<DWORD>(self->start_pause_.count())) {
    Sleep(kPollMs);
  }
  return self->WalkRoot(&error) ? 0 : static_cast<unsigned>(-1);
}

// Runs the whole walk and turns its outcome into one state, one notification and one log line.
// Failures below arrive as WalkStop; a stopped run ends without a report.
bool CAutoDownload::WalkRoot(CSHLIBException* error) {
  if (m_nState == 0) return false;
  Notify(kADWalkStarted, 0);
  try {
    WalkFolder(*m_pRoot, nullptr, error);
    // A failed document leaves the run failed once the others are copied.
    if (run_failed_) Exchange(&m_nState, 1, -1);
    // Caught by the handler below, so a run with failed documents ends the same way as one broken
    // off. If the state is 0, the handler only cleans up.
    if (m_nState != 1) throw WalkStop{Failure::kRetried};
    m_nState = 2;
    Notify(kADRunSucceeded, 0);
    EndRun();
    // When the top level listed nothing, the log keeps just the run's opening lines.
    if (m_pRoot->m_nEntryCount > 0) ADLogRunEndLine();
    return true;
  } catch (const WalkStop& stop) {
    Exchange(&m_nState, 1, -1);
    EndRun();
    // The error record may hold code 0 even though a document failed; the first failed document's
    // text then stands in.
    m_strFailure = error->GetCode() != 0 ? ErrorText(*error) : document_failure_;
    if (stop.kind == Failure::kRetried && m_nRetryCount < kMaxRetries && m_nState != 0) {
      // A retried failure goes from 1 to -1 and on to 2, while a final one stays at -1. Neither
      // exchange touches a 0 set by Stop.
      Exchange(&m_nState, -1, 2);
      Notify(kADRunRetried, -1);
      ADLogStopLine(ErrorText(*error), m_strStopTime, FormatCountText(), FormatSize(-1));
    } else if (m_nState != 0) {
      ADLogStopLine(ErrorText(*error), m_strStopTime, FormatCountText(), FormatSize(-1));
      Notify(kADRunFailed, -1);
    }
    return false;
  }
}

// Number and kind must match at the same position. Only entries of kind 0 become folder nodes, so
// a chosen pair with another kind never matches.
bool CAutoDownload::FolderChosen(const BOX_COLLECTION_ENTRY& folder) const {
  for (std::size_t i = 0; i < m_folderNumbers.size(); ++i) {
    if (m_folderNumbers[i] == static_cast<int>(folder.number) &&
        m_folderKinds[i] == static_cast<int>(folder.kind)) {
      return true;
    }
  }
  return false;
}

// A failure anywhere below the root is thrown up to WalkRoot and reported
// there once.
void CAutoDownload::WalkFolder(const CTreeNode& node, const CTreeNode* folder,
                               CSHLIBException* error) {
  // `folder` is null at the box's top level; below it, it is the same node as `node`.
  for (std::size_t i = 0; i < node.m_children.size(); ++i) {
    if (m_nState == 0) throw WalkStop{Failure::kFinal};
    const CTreeNode* child = node.m_children[i].get();
    if (child == nullptr || child->m_pEntry == nullptr) throw WalkStop{Failure::kRetried};
    if (child->m_nKind == CTreeNode::kDocument) {
      WalkDocument(folder, *child, error);
      continue;
    }
    // A folder that was not chosen is skipped with all its subfolders. Documents at the box's top
    // level are copied whatever the selection says.
    if (m_bUseFolderSelection == 1 && !FolderChosen(*child->m_pEntry)) continue;
    // Every folder of the box becomes one folder directly in the target.
    const std::string directory = DeviceFileName(child->m_pEntry->name);
    if (m_nState == 0) throw WalkStop{Failure::kFinal};
    if (auto made = mfd::win32::MakeContainedFolders(m_strTargetFolder, directory); !made) {
      ADLogFolderErrorLines(m_strTargetFolder + directory, made.error().message);
      throw WalkStop{Failure::kFinal};
    }
    WalkFolder(*child, child, error);
  }
}

void CAutoDownload::WalkDocument(const CTreeNode* folder, const CTreeNode& document,
                                 CSHLIBException* error) {
  const std::string folder_name = folder == nullptr ? "" : DeviceName(folder->m_pEntry->name);
  // The log and the browser get the device's names; folder_dir_ holds the form used on disk.
  document_path_ = Joined(folder_name, DeviceName(document.m_pEntry->name));
  folder_dir_ = folder == nullptr ? "" : DeviceFileName(folder->m_pEntry->name);
  Notify(kADDocumentPages, document.m_pEntry->pages);
  // A target folder of 200 bytes and a path of 56 still pass, a path of 57 ends the whole run, not
  // just this document.
  if (m_strTargetFolder.size() + document_path_.size() > kMaxPathLength) {
    ADLogPathTooLongLines(m_strTargetFolder + document_path_);
    throw WalkStop{Failure::kFinal};
  }
  Notify(kADDocumentPath, reinterpret_cast<LPARAM>(document_path_.c_str()));
  if (DownloadDocument(document, error) != 0) {
    // The other documents are still copied; the run fails at its end.
    run_failed_ = true;
    if (document_failure_.empty()) document_failure_ = ErrorText(*error);
    // Back to running so that the next document is tried. A stop's 0 is left alone and ends the
    // walk.
    Exchange(&m_nState, -1, 1);
    return;
  }
  CSHLIBBackEndData& back_end = TheBackEnd();
  back_end.selection().folder = document.m_nParentFolder;
  if (m_bDeleteAfterDownload == 1) {
    // A refused delete is only logged; the copy still counts as done.
    CSHLIBException deleted;
    if (back_end.DeleteDocumentChecked(&deleted, document.m_pEntry, 0) == 1) {
      ADLogDeleteLine(document_path_);
    } else {
      // The document stays on the box.
      ADLogDocumentFailureLine(folder_name, DeviceName(document.m_pEntry->name),
                               ErrorText(deleted));
    }
  }
  Notify(kADDocumentCopied, 0);
  ++m_nDocumentsDone;
}

// --- One document --------------------------------------------------------

int CAutoDownload::DownloadDocument(const CTreeNode& document, CSHLIBException* error) {
  if (m_nState == 0) return -1;
  CSHLIBBackEndData& back_end = TheBackEnd();
  const BOX_COLLECTION_ENTRY& entry = *document.m_pEntry;
  const DWORD folder = static_cast<DWORD>(document.m_nParentFolder);
  BoxBlock<BOX_PAGE_RECORD> pages;
  const int count = back_end.GetPagePropertyList(entry.number, folder, m_nBoxNumber, error, &pages);
  bool locked = false;
  // A document without pages fails like one whose page list could not be read.
  if (count <= 0) {
    Exchange(&m_nState, 1, -1);
  } else if (back_end.LockDocumentChecked(folder, error, &entry) == 1 || error->GetCode() == 0) {
    locked = true;
  }
  if (!locked) {
    // A record of its own, so that unlocking cannot overwrite the cause of the failure.
    CSHLIBException unlocked;
    back_end.UnlockDocument(entry.number, folder, 0, &unlocked);
    if (error->GetCode() != 0) {
      const std::size_t slash = document_path_.rfind('/');
      ADLogDocumentFailureLine(slash == std::string::npos ? "" : document_path_.substr(0, slash),
                               DeviceName(entry.name), ErrorText(*error));
    }
    return -1;
  }
  // A marker of 0 tells WritePage to open a new file at the first page of a multi-page document.
  writer_ = BOX_WRITER_STATE{};
  int result = 0;
  for (int n = 1; n <= count; ++n) {
    if (!DownloadPage(document, pages.get()[n - 1], n, error)) {
      result = -1;
      break;
    }
  }
  pages.reset();
  CSHLIBException unlocked;
  back_end.UnlockDocument(entry.number, folder, 0, &unlocked);
  return result;
}

// Lets a worker fetch the page and polls it about every 20 ms for a cancel, a stop, progress and
// the image. The file is written here, on the run thread.
bool CAutoDownload::DownloadPage(const CTreeNode& document, const BOX_PAGE_RECORD& page,
                                 int number, CSHLIBException* error) {
  Notify(kADPageStarted, number);
  ++m_nPagesDone;
  PageFetchRequest request;
  request.page_record = &page;
  request.quiet = true;
  if (!request.CreateEvents()) {
    error->Set("AutoDownload", 890, GetLastError());
    Exchange(&m_nState, 1, -1);
    return false;
  }
  const HANDLE worker = StartPageWorker(&request);
  if (worker == nullptr) {
    error->Set("AutoDownload", 925, GetLastError());
    Exchange(&m_nState, 1, -1);
    return false;
  }
  bool done = false;
  int shown = 0;
  while (true) {
    if (m_bCancelRequested != 0) {
      // The user's Cancel ends the run quietly, as a stop does.
      Exchange(&m_nState, 1, 0);
      break;
    }
    const int state = m_nState;
    if (state == 0 || state == -1) break;
    if (WaitForSingleObject(request.progress_event.get(), 0) == WAIT_OBJECT_0) {
      // Each step is reported by itself: a jump from 3 to 6 sends 4, 5 and 6.
      const int now = request.progress.Load();
      while (shown < now) Notify(kADPageProgress, ++shown);
    }
    // Taking the image makes this loop its owner, so it is freed here whether or not the write
    // succeeded.
    if (HGLOBAL image = request.TakeImage()) {
      done = WritePage(document, image, page, number, error);
      CSHLIBBackEndData::FreeGlobalBlock(&image);
      if (!done) Exchange(&m_nState, 1, -1);
      break;
    }
    // The worker may deliver its image and end between the check above and this one. The image is
    // then still there, and the next round takes it.
    if (WaitForSingleObject(worker, 0) == WAIT_OBJECT_0 && request.image() == nullptr) {
      Exchange(&m_nState, 1, -1);
      break;
    }
    // Waits on the worker instead of sleeping, so its end is noticed at once.
    WaitForSingleObject(worker, kPollMs);
  }
  if (!done) SetEvent(request.cancel_event.get());
  // The request and its events go only once the worker is done with them.
  WaitForSingleObject(worker, INFINITE);
  CloseHandle(worker);
  if (!done && writer_.marker != 0) {
    // Finishes the open multi-page file with the pages written so far.
    BOX_PAGE_RECORD last_page = page;
    // Makes WritePage see the last page: a fetch that fails on page 3 of 5 leads to a call with
    // number 5 and no image. After a failed write the marker is already 0 and this is skipped.
    last_page.number = static_cast<DWORD>(document.m_nPageCount);
    WritePage(document, nullptr, last_page, document.m_nPageCount, error);
  }
  if (failed_folder_) {
    // Only the file this run made for the failed page goes, from the folder
    // it was made in.
    (void)mfd::win32::RemoveFileIn(failed_folder_, failed_name_);
    failed_folder_.reset();
    failed_name_.clear();
  }
  return done;
}

// --- Writing a page ------------------------------------------------------

bool CAutoDownload::OpenOutput(const std::string& base, const std::string& extension,
                               CSHLIBException* error) {
  auto folder = mfd::win32::OpenContainedFolder(m_strTargetFolder, folder_dir_);
  if (!folder) {
    error->Set("AutoDownload", __LINE__, ERROR_PATH_NOT_FOUND);
    return false;
  }
  output_folder_ = std::move(*folder);
  // Set before any file exists, so the failure line has a name to show.
  m_strCurrentFile = Joined(folder_dir_, base + extension);
  const std::string pinned = "/proc/self/fd/" + std::to_string(output_folder_.get());
  for (int n = 0; n < kMaxNameSuffix; ++n) {
    const std::string name = n == 0 ? base + extension
                                    : base + "-" + std::to_string(n) + extension;
    auto created = mfd::win32::CreateContainedFile(pinned, name);
    // A taken name moves on to the next suffix, any other error gives up. For page 2 of "scan" the
    // names start "scan-P2", then "scan-1-P2".
    if (!created && created.error().kind == mfd::ErrorKind::kBusy) continue;
    if (!created) break;
    output_name_ = name;
    m_strCurrentFile = Joined(folder_dir_, name);
    return true;
  }
  // An empty descriptor tells WritePage that no file was made and nothing needs removing.
  output_folder_.reset();
  error->Set("AutoDownload", __LINE__, kWriteFaultCode);
  return false;
}

std::string CAutoDownload::WriterPath() const {
  return "/proc/self/fd/" + std::to_string(output_folder_.get()) + "/" +
         mfd::win32::ToAnsi(output_name_);
}

// Also adds the size to the run's total, so call it once per finished file. When neither the file
// nor an image gives a size the text is empty, which the log shows as a failure.
std::string CAutoDownload::FileSizeText(HGLOBAL image) {
  struct stat info {};
  double size = 0;
  if (::fstatat(output_folder_.get(), output_name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    size = static_cast<double>(info.st_size);
  } else if (image != nullptr) {
    size = static_cast<double>(GlobalSize(image));
  } else {
    return {};
  }
  m_dTotalBytes += size;
  return FormatSize(size);
}

// Writes one page, either to a file of its own or to the multi-page file that writer_ keeps open
// between calls. On failure it releases the writer and leaves the file for DownloadPage to remove.
bool CAutoDownload::WritePage(const CTreeNode& document, HGLOBAL image,
                              const BOX_PAGE_RECORD& page, int number, CSHLIBException* error) {
  // The extension texts come from the language module, so without it no file name can be formed.
  if (language() == nullptr) return false;
  CSHLIBBackEndData& back_end = TheBackEnd();
  const std::string base = DeviceFileName(document.m_pEntry->name);
  // The back end gets the format counted from 0: kPdf, 3, goes in as 2.
  const int format = m_nFileFormat - 1;
  const bool per_page_document = document.m_pEntry->attribute == kDocumentAttributePerPage;
  const bool per_page = m_nFileFormat == kSinglePageTiff || m_nFileFormat == kJpegOrTiff ||
                        (m_nFileFormat == kMultiPageTiff && per_page_document);
  // Under the multi-page TIFF setting, a document with attribute 10 is split into files per page
  // and its picture pages become JPEG. Under kSinglePageTiff they stay TIFF.
  const bool jpeg = IsPicturePage(page) &&
                    (m_nFileFormat == kJpegOrTiff ||
                     (m_nFileFormat == kMultiPageTiff && per_page_document));
  const bool pdf = m_nFileFormat == kPdf;
  const std::string extension =
      Text(kExtensionSeparatorText) +
      Text(jpeg ? kJpegExtensionText : pdf ? kPdfExtensionText : kTiffExtensionText);

  bool written = false;
  bool last = true;
  if (per_page) {
    BOX_WRITER_STATE state{};
    written = OpenOutput(base, "-P" + std::to_string(number) + extension, error) &&
              (jpeg ? back_end.SaveBmpToJpeg(WriterPath().c_str(), image, format, m_nCompression,
                                             1, error) == 1
                    : back_end.CreateTiffFile(WriterPath().c_str(), 1, error, &state) == 1 &&
                          back_end.AddPageToTiff(image, &page, format, m_nCompression, 1, error,
                                                 &state) == 1);
    if (written) ADLogPageFileLine(document_path_, number, m_strCurrentFile, FileSizeText(image));
    if (state.marker != 0) {
      // A page the TIFF writer refused leaves it open: release it.
      CSHLIBException ignored;
      back_end.AddPageToTiff(nullptr, nullptr, format, m_nCompression, 1, &ignored, &state);
    }
  } else {
    last = number >= document.m_nPageCount;
    // The first page creates the file; later ones find the marker set and append to it.
    const bool opened =
        writer_.marker != 0 ||
        (OpenOutput(base, extension, error) &&
         (pdf ? back_end.CreatePDFFile(WriterPath().c_str(), 1, error, &writer_)
              : back_end.CreateTiffFile(WriterPath().c_str(), 1, error, &writer_)) == 1);
    written = opened &&
              (pdf ? back_end.AddPageToPDF(image, &page, format, m_nCompression, last, error,
                                           &writer_)
                   : back_end.AddPageToTiff(image, &page, format, m_nCompression, last, error,
                                            &writer_)) == 1;
    // Logged once, after the last page, when the file has its full size.
    if (written && last) ADLogFileLine(document_path_, m_strCurrentFile, FileSizeText(image));
  }
  if (written) {
    // Between the pages of a multi-page file the folder stays open.
    if (last) output_folder_.reset();
    return true;
  }
  if (writer_.marker != 0) {
    // Releases the writer; the file it leaves goes below.
    CSHLIBException ignored;
    if (pdf) {
      back_end.AddPageToPDF(nullptr, nullptr, format, m_nCompression, 1, &ignored, &writer_);
    } else {
      back_end.AddPageToTiff(nullptr, nullptr, format, m_nCompression, 1, &ignored, &writer_);
    }
    writer_ = BOX_WRITER_STATE{};
  }
  if (per_page) {
    ADLogPageFileLine(document_path_, number, m_strCurrentFile, "");
  } else {
    ADLogFileLine(document_path_, m_strCurrentFile, "");
  }
  // The state is -1 here only when DownloadPage is finishing a file after a failed page.
  if (m_nState == -1) ADLogWriterErrorLine(ErrorText(*error));
  if (output_folder_) {
    // Handed over after the writer was released; DownloadPage removes the file through this
    // folder.
    failed_folder_ = std::move(output_folder_);
    failed_name_ = output_name_;
  }
  output_folder_.reset();
  return false;
}

// --- The engine of the library -------------------------------------------

namespace auto_download {

struct CheckedEngine {
  std::unique_ptr<CAutoDownload> engine;
  // Made, handed to the browser and deleted on the browser's thread; a
  // run's thread works on the engine that started it and never asks here.
  mfd::win32::ThreadChecker thread{"TheEngine()"};
};

CheckedEngine& TheCheckedEngine() {
  static CheckedEngine checked;
  return checked;
}

// Returns the owning pointer by reference, so that callers can fill or empty it.
std::unique_ptr<CAutoDownload>& TheEngine() {
  CheckedEngine& checked = TheCheckedEngine();
  checked.thread.Check();
  return checked.engine;
}

}  // namespace auto_download

// Gives out the checker without running its check.
mfd::win32::ThreadChecker& EngineThread() { return auto_download::TheCheckedEngine().thread; }

CAutoDownload* GetAutoDownload() {
  std::unique_ptr<CAutoDownload>& engine = TheEngine();
  if (engine == nullptr) engine = std::make_unique<CAutoDownload>();
  return engine.get();
}

int DeleteAutoDownload() {
  // Destroys the engine, whose destructor stops a run and waits for its thread. A later
  // GetAutoDownload makes a new one with zero counts.
  TheEngine().reset();
  return 1;
}

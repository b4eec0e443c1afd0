#include "boxclient/browser/download_engine.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/download_dialogs.h"
#include "boxclient/browser/page_choice.h"
#include "boxclient/lang_text.h"
#include "common/qxlang/language_library.h"
#include "boxclient/selection.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/win32/contained_files.h"
#include "platform/win32/module.h"
#include "platform/win32/text.h"
#include "platform/win32/thread.h"

namespace download_engine {

constexpr UINT kWriteFailedText = 40;
constexpr UINT kSeparatorText = 280;
constexpr UINT kPdfExtensionText = 227;
constexpr UINT kTiffExtensionText = 228;
constexpr UINT kJpegExtensionText = 304;
constexpr UINT kPdfFailedText = 323;
constexpr UINT kTiffFailedText = 325;
constexpr UINT kCaptionText = 355;
constexpr UINT kJpegFailedText = 370;
constexpr UINT kOnlyPagesArrivedText = 523;
constexpr UINT kExistingFileKeptText = 524;
constexpr UINT kReplacedWhileWrittenText = 536;
constexpr int kAnswerYes = 6;
constexpr int kCompleted = 1;
constexpr int kStopped = 2;
constexpr DWORD kPollMs = 20;
constexpr int kJpegFormat = 2;  // the JPEG pages of a mixed single-page TIFF download
constexpr char kShortSeparator[] = "\n";
constexpr char kSeparator[] = "\n     ";

bool IsPictureAttribute(DWORD attribute) { return attribute == 0 || attribute == 1; }

std::string FolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

std::string NameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace download_engine

using namespace download_engine;  // NOLINT: this file's own helpers

// A page's request and the worker that serves it: the request and its
// events go only once the worker is done with them.
struct CSHLIBDownLoad::PageFetch {
  PageFetch() = default;
  PageFetch(const PageFetch&) = delete;
  PageFetch& operator=(const PageFetch&) = delete;
  ~PageFetch() {
    if (worker == nullptr) return;
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
  }
  void Cancel() const { SetEvent(request.cancel_event.get()); }

  PageFetchRequest request;
  HANDLE worker = nullptr;
};

DownloadJob DownloadJob::FromSelection(const SHLIBBrowserState& state,
                                       const SHLIBSelectionState& selection,
                                       const BoxSelection& document) {
  DownloadJob job;
  job.target_path = state.download_target_path;
  job.extension = state.download_target_extension;
  job.format_index = state.download_format_index;
  job.compression = state.compression_choice;
  job.transfer_answer = state.transfer_answer;
  job.pages = selection.pages;
  job.document_name = selection.document_name;
  job.document = document.document;
  job.folder = document.folder;
  PageChoice choice;
  for (const SHLIB_PAGE_NODE* node = selection.pages; node != nullptr; node = node->next) {
    FoldPageIntoChoice(node->page_record->colour_mode, node->page_record->attribute, &choice);
    ++job.page_count;
  }
  job.uniform = job.page_count > 0 &&
                (choice.all_attribute_0 || choice.all_attribute_1 || choice.all_attribute_2);
  return job;
}

CSHLIBDownLoad::CSHLIBDownLoad(CSHLIBDownLoadInProgress* progress, DownloadJob job,
                               CSHLIBBackEndData& back_end, SHLIBBrowserState& state)
    : progress_(progress),
      job_(std::move(job)),
      back_end_(back_end),
      state_(state),
      remembered_answer_(kOverwriteNo) {
  // The progress window owns this object and frees it after the thread.
  m_bAutoDelete = FALSE;
  state_.download_cancelled = false;
}

int CSHLIBDownLoad::Run() {
  Download();
  language_module_.reset();
  back_end_.set_shrink_override(-1);
  return CWinThread::Run();
}

int CSHLIBDownLoad::ExitInstance() {
  state_.download_cancelled = false;
  return CWinThread::ExitInstance();
}

CSHLIBDownLoad::~CSHLIBDownLoad() = default;

void CSHLIBDownLoad::Stop() {
  fetches_unwanted_ = true;
  run_ = false;
  state_.download_cancelled = true;
}

std::string CSHLIBDownLoad::Text(UINT id) const { return LoadLangText(id, language_module_.get()); }

bool CSHLIBDownLoad::LoadTexts() {
  language_module_ = mfd::qxlang::LoadOrSay(nullptr, mfd::qxlang::kErrorNotice);
  if (!language_module_) return false;
  pdf_extension_ = Text(kPdfExtensionText);
  tiff_extension_ = Text(kTiffExtensionText);
  jpeg_extension_ = Text(kJpegExtensionText);
  separator_ = Text(kSeparatorText);
  return true;
}

void CSHLIBDownLoad::Download() {
  state_.download_state = 0;
  // The typed path is read here once: its folder is held from here on and
  // every step on the download's files goes by name inside it.
  folder_as_typed_ = FolderOf(job_.target_path);
  base_name_ = NameOf(job_.target_path);
  if (!LoadTexts()) {
    state_.download_state = kStopped;
    FinishRun();
    return;
  }
  if (auto folder = mfd::win32::OpenContainedFolder(folder_as_typed_, "")) {
    target_folder_ = std::move(*folder);
  }
  const std::string extension = job_.extension;
  branch_ = extension == pdf_extension_    ? Branch::kPdf
            : extension == jpeg_extension_ ? Branch::kJpeg
                                           : Branch::kTiff;
  // A type of no known extension is written as TIFF, under a name that
  // ends in the TIFF extension.
  job_.extension = extension == pdf_extension_ || extension == jpeg_extension_ ||
                           extension == tiff_extension_
                       ? extension
                       : tiff_extension_;
  per_page_files_ = job_.format_index == 1 || job_.format_index == 4 ||
                    (job_.format_index == 2 && !job_.uniform);
  // One file for the whole document: a name it cannot take is told before
  // any page is fetched.
  const UINT whole_file_text = branch_ == Branch::kPdf ? kPdfFailedText : kTiffFailedText;
  if (!per_page_files_ && !NameFree(base_name_ + separator_ + job_.extension, whole_file_text)) {
    run_ = false;
    state_.download_state = kStopped;
  }
  int number = 1;
  for (const SHLIB_PAGE_NODE* node = job_.pages; node != nullptr && run_;
       node = node->next, ++number) {
    if (!DownloadPage(*node, number)) break;
  }
  DropNextFetch();
  // Whichever way the run ended, no writer stays open.
  if (writer_.marker != 0) EndPageNotAdded();
  FinishRun();
}

std::unique_ptr<CSHLIBDownLoad::PageFetch> CSHLIBDownLoad::StartFetch(const SHLIB_PAGE_NODE& node) {
  auto fetch = std::make_unique<PageFetch>();
  fetch->request.page_record = node.page_record;
  fetch->request.user_cancelled = &fetches_unwanted_;
  if (!fetch->request.CreateEvents()) return nullptr;
  fetch->worker = StartPageWorker(&fetch->request);
  return fetch->worker != nullptr ? std::move(fetch) : nullptr;
}

void CSHLIBDownLoad::DropNextFetch() {
  if (!next_fetch_) return;
  fetches_unwanted_ = true;
  next_fetch_->Cancel();
  next_fetch_.reset();
}

bool CSHLIBDownLoad::DownloadPage(const SHLIB_PAGE_NODE& node, int number) {
  progress_->page_steps = 0;
  progress_->SetFileNameText(job_.document_name);
  progress_->SetPageCountText(number, job_.page_count);
  output_ = base_name_ + separator_ + job_.extension;
  last_page_ = per_page_files_ || number >= job_.page_count;
  if (per_page_files_ && job_.page_count > 1) {
    output_ = base_name_ + " - " + std::to_string(number) + separator_;
  }
  if (!file_open_) current_file_.clear();

  PageEnd end = PageEnd::kNotAdded;
  std::unique_ptr<PageFetch> fetch = next_fetch_ ? std::move(next_fetch_) : StartFetch(node);
  if (!fetch) {
    run_ = false;
    state_.download_state = kStopped;
  } else {
    end = FetchAndWrite(*fetch, node.next, number);
    if (!run_) {
      fetch->Cancel();
      DropNextFetch();
      end = PageEnd::kNotAdded;
    }
    fetch.reset();
  }

  if (creation_failed_) return false;
  if (end != PageEnd::kNotAdded) {
    if (number >= job_.page_count) progress_->FillOverallProgress();
    if (!run_) {
      // A stop that came once the page was in: a multi-page file still
      // open goes as any stopped one does.
      if (writer_.marker != 0) EndPageNotAdded();
      return false;
    }
    progress_->CompletePageProgress();
    return true;
  }
  EndPageNotAdded();
  return false;
}

CSHLIBDownLoad::PageEnd CSHLIBDownLoad::FetchAndWrite(PageFetch& fetch,
                                                      const SHLIB_PAGE_NODE* next, int number) {
  PageFetchRequest* request = &fetch.request;
  HANDLE worker = fetch.worker;
  int shown = 0;
  bool handled = false;
  PageEnd end = PageEnd::kNotAdded;
  const auto write = [&] {
    HGLOBAL image = request->TakeImage();
    // The worker delivered and is done with the back end: the next fetch
    // runs while this page is written.
    if (next != nullptr && run_) next_fetch_ = StartFetch(*next);
    try {
      end = WritePage(image, *request->page_record, number);
    } catch (const std::exception&) {
      MessageBox(nullptr, Text(kWriteFailedText).c_str(), Text(kCaptionText).c_str(),
                 MB_ICONERROR);
      StopAfterPageFailure(true);
      end = PageEnd::kNotAdded;
    }
    CSHLIBBackEndData::FreeGlobalBlock(&image);
    handled = true;
  };
  while (run_) {
    if (WaitForSingleObject(worker, 0) == WAIT_OBJECT_0) {
      if (!handled && request->image() != nullptr) {
        // A page fetched while the last one was written shows its steps.
        ShowFetchProgress(request, &shown);
        write();
      } else if (!handled) {
        // A fatal code ends the run keeping what was written, as when it
        // comes while the fetch is watched below; a page fetched while the
        // last one was written has often ended before this first look.
        run_ = false;
        if (!request->failed_fatally()) failed_ = true;
      }
      break;
    }
    if (handled) break;
    // A worker that ends within the poll ends the wait at once.
    WaitForSingleObject(worker, kPollMs);
    ShowFetchProgress(request, &shown);
    if (request->image() == nullptr) {
      if (request->failed_fatally()) run_ = false;
      continue;
    }
    write();
  }
  return end;
}

// One bar step for each percent the library reports beyond the last one.
void CSHLIBDownLoad::ShowFetchProgress(PageFetchRequest* request, int* shown) {
  if (WaitForSingleObject(request->progress_event.get(), 0) != WAIT_OBJECT_0) return;
  const int now = request->progress.Load();
  progress_->StepProgress(now - *shown);
  if (now > *shown) *shown = now;
  progress_->page_steps = now;
}

CSHLIBDownLoad::PageEnd CSHLIBDownLoad::WritePage(HGLOBAL image, const BOX_PAGE_RECORD& page,
                                                  int) {
  switch (branch_) {
    case Branch::kPdf:
      return WritePdfPage(image, page);
    case Branch::kJpeg:
      return WriteJpegBranchPage(image, page);
    case Branch::kTiff:
      break;
  }
  return WriteTiffPage(image, page);
}

CSHLIBDownLoad::PageEnd CSHLIBDownLoad::WritePdfPage(HGLOBAL image, const BOX_PAGE_RECORD& page) {
  CSHLIBException error;
  current_file_ = output_;
  if (!file_open_) {
    // The save-as dialog asked before a whole-document file is replaced.
    target_existed_ = EntryExists(output_);
    std::string path;
    if (!WriterPath(output_, &path, &error) ||
        back_end_.CreatePDFFile(path.c_str(), target_existed_ ? 1 : 0, &error, &writer_) != 1) {
      Report(kPdfFailedText, kShortSeparator, &error);
      creation_failed_ = true;
      StopAfterPageFailure(true);
      return PageEnd::kNotAdded;
    }
    file_open_ = true;
  }
  if (back_end_.AddPageToPDF(image, &page, job_.format_index, job_.compression,
                             last_page_ ? 1 : 0, &error, &writer_) != 1) {
    if (!state_.download_cancelled) Report(kPdfFailedText, kSeparator, &error);
    if (last_page_) TellIfReplaced(error, output_);
    StopAfterPageFailure(false);
    return PageEnd::kNotAdded;
  }
  if (last_page_) {
    file_open_ = false;
    NoteWritten(output_);
  }
  return PageEnd::kAdded;
}

CSHLIBDownLoad::PageEnd CSHLIBDownLoad::WriteTiffPage(HGLOBAL image,
                                                      const BOX_PAGE_RECORD& page) {
  if (file_open_) {
    CSHLIBException error;
    if (back_end_.AddPageToTiff(image, &page, job_.format_index, job_.compression,
                                last_page_ ? 1 : 0, &error, &writer_) != 1) {
      if (!state_.download_cancelled) Report(kTiffFailedText, kSeparator, &error);
      if (last_page_) TellIfReplaced(error, current_file_);
      // As a PDF: the file keeps the pages that arrived, and says so.
      StopAfterPageFailure(false);
      return PageEnd::kNotAdded;
    }
    if (last_page_) {
      file_open_ = false;
      NoteWritten(current_file_);
    }
    return PageEnd::kAdded;
  }
  if (per_page_files_ && job_.page_count > 1) {
    output_ += tiff_extension_;
    std::string file = output_;
    const bool jpeg = job_.format_index == 2 && IsPictureAttribute(page.attribute);
    if (jpeg) file = output_.substr(0, output_.size() - tiff_extension_.size()) + jpeg_extension_;
    PageEnd end = PageEnd::kAdded;
    if (!NameFree(file, jpeg ? kJpegFailedText : kTiffFailedText)) return PageEnd::kNotAdded;
    if (EntryExists(file) && !MayReplace(file, &end)) return end;
    const bool exists = EntryExists(file);
    return jpeg ? WriteJpeg(file, exists, image, kJpegFormat)
                : WriteTiff(file, exists, image, page, last_page_);
  }
  const std::string file = output_;
  const PageEnd end = WriteTiff(file, EntryExists(file), image, page, last_page_);
  if (end == PageEnd::kAdded && !last_page_) file_open_ = true;
  return end;
}

CSHLIBDownLoad::PageEnd CSHLIBDownLoad::WriteJpegBranchPage(HGLOBAL image,
                                                            const BOX_PAGE_RECORD& page) {
  const bool several = job_.page_count > 1;
  const bool jpeg = IsPictureAttribute(page.attribute);
  if (several) {
    output_ += jpeg ? job_.extension : tiff_extension_;
  } else if (!jpeg) {
    // A single page that is no picture is a TIFF file: it takes its name.
    output_ = base_name_ + separator_ + tiff_extension_;
  }
  PageEnd end = PageEnd::kAdded;
  if (!NameFree(output_, jpeg ? kJpegFailedText : kTiffFailedText)) return PageEnd::kNotAdded;
  if (EntryExists(output_) && !MayReplace(output_, &end)) return end;
  const bool exists = EntryExists(output_);
  return jpeg ? WriteJpeg(output_, exists, image, job_.format_index)
              : WriteTiff(output_, exists, image, page, true);
}

CSHLIBDownLoad::PageEnd CSHLIBDownLoad::WriteTiff(const std::string& path, bool exists,
                                                  HGLOBAL image, const BOX_PAGE_RECORD& page,
                                                  bool last) {
  CSHLIBException error;
  current_file_ = path;
  target_existed_ = exists;
  std::string writer_path;
  if (!WriterPath(path, &writer_path, &error) ||
      back_end_.CreateTiffFile(writer_path.c_str(), exists ? 1 : 0, &error, &writer_) != 1) {
    Report(kTiffFailedText, kSeparator, &error);
    creation_failed_ = true;
    StopAfterPageFailure(true);
    return PageEnd::kNotAdded;
  }
  if (back_end_.AddPageToTiff(image, &page, job_.format_index, job_.compression, last ? 1 : 0,
                              &error, &writer_) != 1) {
    if (!state_.download_cancelled) Report(kTiffFailedText, kSeparator, &error);
    if (last) TellIfReplaced(error, path);
    // A page file of the JPEG type is finished and kept; a TIFF download's
    // file goes.
    StopAfterPageFailure(branch_ != Branch::kJpeg);
    return PageEnd::kNotAdded;
  }
  if (last) NoteWritten(path);
  return PageEnd::kAdded;
}

CSHLIBDownLoad::PageEnd CSHLIBDownLoad::WriteJpeg(const std::string& path, bool exists,
                                                  HGLOBAL image, int format) {
  CSHLIBException error;
  current_file_ = path;
  std::string writer_path;
  if (!WriterPath(path, &writer_path, &error) ||
      back_end_.SaveBmpToJpeg(writer_path.c_str(), image, format, job_.compression,
                              exists ? 1 : 0, &error) != 1) {
    if (!state_.download_cancelled) Report(kJpegFailedText, kSeparator, &error);
    TellIfReplaced(error, path);
    StopAfterPageFailure(true);
    return PageEnd::kNotAdded;
  }
  NoteWritten(path);
  return PageEnd::kAdded;
}

bool CSHLIBDownLoad::WriterPath(const std::string& file, std::string* out,
                                CSHLIBException* error) const {
  if (!target_folder_) {
    error->Set("SHLIBDownLoad", __LINE__, ERROR_PATH_NOT_FOUND);
    return false;
  }
  bool lossy = false;
  const auto name = mfd::win32::ToCodePage(CP_ACP, file, &lossy);
  if (!name || lossy) {
    error->Set("SHLIBDownLoad", __LINE__, ERROR_INVALID_NAME);
    return false;
  }
  *out = "/proc/self/fd/" + std::to_string(target_folder_.get()) + "/" + *name;
  return true;
}

bool CSHLIBDownLoad::EntryExists(const std::string& file) const {
  return target_folder_ && mfd::win32::EntryExistsIn(target_folder_, file);
}

bool CSHLIBDownLoad::NameFree(const std::string& file, UINT failed_text) {
  if (!target_folder_ || !mfd::win32::NameTakenByOthers(target_folder_, file)) return true;
  CSHLIBException error;
  error.Set("SHLIBDownLoad", __LINE__, ERROR_ACCESS_DENIED);
  Report(failed_text, kSeparator, &error, ShownPath(file));
  creation_failed_ = true;
  StopAfterPageFailure(true);
  return false;
}

std::string CSHLIBDownLoad::ShownPath(const std::string& file) const {
  std::string folder = target_folder_ ? mfd::win32::CurrentPathOf(target_folder_) : "";
  if (folder.empty()) folder = folder_as_typed_;
  return (std::filesystem::path(folder) / file).string();
}

bool CSHLIBDownLoad::MayReplace(const std::string& file, PageEnd* end) {
  if (remembered_answer_ != kOverwriteYesToAll) remembered_answer_ = progress_->AskOverwrite(file);
  switch (remembered_answer_) {
    case kOverwriteYes:
    case kOverwriteYesToAll:
      return true;
    case kOverwriteNo:
      page_skipped_ = true;
      *end = PageEnd::kSkipped;
      return false;
    default:  // Cancel, Escape or the close box
      state_.download_cancelled = true;
      run_ = false;
      *end = PageEnd::kNotAdded;
      return false;
  }
}

void CSHLIBDownLoad::StopAfterPageFailure(bool failed) {
  run_ = false;
  if (failed) failed_ = true;
  state_.download_state = kStopped;
}

// Ends a writer still open (EndOpenWriter), and removes a page's own file
// that failed, but only one this download wrote. A multi-page file kept
// with only the pages that arrived is told, whatever failed.
void CSHLIBDownLoad::EndPageNotAdded() {
  const bool multi_page_open = file_open_;
  bool kept_part = false;
  if (writer_.marker != 0) EndOpenWriter(&kept_part);
  file_open_ = false;
  if (kept_part && multi_page_open) {
    TellAboutFile(kOnlyPagesArrivedText, current_file_);
  } else if (failed_ && !multi_page_open && written_.contains(current_file_)) {
    (void)mfd::win32::RemoveFileIn(target_folder_, current_file_);
  }
  failed_ = false;
  run_ = false;
  state_.download_state = kStopped;
}

// The user's stop drops the pages unfinished, so nothing takes the name; a
// failure keeps a file that was there as it was (and says so), else
// finishes the pages that arrived under the name.
void CSHLIBDownLoad::EndOpenWriter(bool* kept_part) {
  CSHLIBException error;
  if (state_.download_cancelled || target_existed_) {
    back_end_.DiscardFile(&error, &writer_);
    if (file_open_ && !state_.download_cancelled) {
      TellAboutFile(kExistingFileKeptText, current_file_);
    }
    return;
  }
  const int finished =
      branch_ == Branch::kPdf
          ? back_end_.AddPageToPDF(nullptr, nullptr, job_.format_index, job_.compression, 1,
                                   &error, &writer_)
          : back_end_.AddPageToTiff(nullptr, nullptr, job_.format_index, job_.compression, 1,
                                    &error, &writer_);
  if (finished == 1 && !current_file_.empty()) {
    NoteWritten(current_file_);
    *kept_part = true;
  }
}

void CSHLIBDownLoad::TellIfReplaced(const CSHLIBException& error, const std::string& file) const {
  if (error.IsCode(ERROR_ACCESS_DENIED) != 0) TellAboutFile(kReplacedWhileWrittenText, file);
}

void CSHLIBDownLoad::TellAboutFile(UINT text, const std::string& file) const {
  MessageBox(nullptr, (Text(text) + "\n" + ShownPath(file)).c_str(), Text(kCaptionText).c_str(),
             MB_ICONWARNING);
}

void CSHLIBDownLoad::Report(UINT text, const char* separator, CSHLIBException* error,
                            const std::string& path) const {
  std::string message = Text(text);
  if (!path.empty()) message += "\n" + path;
  const std::string detail = error->GetErrorText();
  if (!detail.empty()) message += separator + detail;
  MessageBox(nullptr, message.c_str(), Text(kCaptionText).c_str(), MB_ICONERROR);
}

// The lock goes to the browser's delete only when every chosen page was
// written; any stop or skipped page unlocks the document.
void CSHLIBDownLoad::FinishRun() {
  const bool complete = run_ && !page_skipped_ && language_module_;
  if (job_.transfer_answer == kAnswerYes && complete && job_.browser_window != nullptr) {
    ::PostMessage(job_.browser_window, mfd::boxlib::kMsgDeleteAfterDownload, 0, 0);
  } else {
    CSHLIBException error;
    back_end_.UnlockDocument(job_.document, job_.folder, 0, &error);
  }
  state_.download_state = run_ && language_module_ ? kCompleted : kStopped;
  progress_->EndProgress();
  progress_->QuitDownloadThread();
}

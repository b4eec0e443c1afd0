/*
 * Fetches one page on a thread of its own. StartPageWorker picks the thread procedure by colour
 * mode, and both procedures run FetchPage with a different back-end method. The outcome returns
 * through the shared request: an image, or a fatal flag and perhaps a message. CreateEvents
 * belongs before the start, since the worker hands both events to the back end.
 */
#include "boxclient/page_workers.h"

#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/lang_text.h"
#include "boxclient/shlib_exception.h"
#include "platform/ui/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/thread.h"

namespace {

constexpr UINT kFetchFailedText = 425;
constexpr UINT kCaptionText = 355;

using PageFetch = HGLOBAL (CSHLIBBackEndData::*)(const BOX_PAGE_RECORD*, HANDLE, HANDLE, int*,
                                                 CSHLIBException*);

// The worker's message: only with a language library already in the
// process, and never once the user stopped the download.
void ReportFetchFailure(const PageFetchRequest& request, CSHLIBException* error) {
  if (request.quiet) return;
  if (request.user_cancelled != nullptr && request.user_cancelled->load()) return;
  // GetModuleHandle adds no reference, so there is nothing to release afterwards.
  HMODULE language = GetModuleHandle(kLangLibraryName);
  if (language == nullptr) return;
  std::string text = LoadLangText(kFetchFailedText, language);
  const std::string detail = error->GetErrorText();
  if (!detail.empty()) text += "\n" + detail;
  MessageBox(nullptr, text.c_str(), LoadLangText(kCaptionText, language).c_str(), MB_ICONERROR);
}

DWORD FetchPage(LPVOID argument, PageFetch fetch) {
  auto* request = static_cast<PageFetchRequest*>(argument);
  CSHLIBException error;
  HGLOBAL image = (TheBackEnd().*fetch)(request->page_record, request->cancel_event.get(),
                                        request->progress_event.get(), request->progress.address(),
                                        &error);
  if (image != nullptr) {
    request->Deliver(image);
    return kPageDelivered;
  }
  // Code 0 without an image leaves the fatal flag false and shows nothing; only the exit code
  // tells.
  if (error.GetCode() != 0) {
    // The text classifies the code the way the user is told about it.
    error.GetErrorText();
    // Noted before the report, because the message box holds this thread until it is answered.
    request->NoteFailure(error.IsNonFatal() == 0);
    ReportFetchFailure(*request, &error);
  }
  return kPageNotDelivered;
}

}  // namespace

PageFetchRequest::~PageFetchRequest() {
  // Taking swaps in null, so an image the starter already took is not freed twice.
  HGLOBAL left = TakeImage();
  CSHLIBBackEndData::FreeGlobalBlock(&left);
}

bool PageFetchRequest::CreateEvents() {
  cancel_event.reset(CreateEvent(nullptr, FALSE, FALSE, nullptr));
  progress_event.reset(CreateEvent(nullptr, FALSE, FALSE, nullptr));
  return cancel_event && progress_event;
}

DWORD PageBmpWorker(LPVOID request) { return FetchPage(request, &CSHLIBBackEndData::GetPageBmp); }

DWORD PageRawWorker(LPVOID request) { return FetchPage(request, &CSHLIBBackEndData::GetPageRaw); }

HANDLE StartPageWorker(PageFetchRequest* request) {
  // Read before the thread exists, so `page_record` must be set by now. Modes such as 2 or 10 go
  // to PageRawWorker.
  const DWORD mode = request->page_record->colour_mode;
  return CreateThread(nullptr, 0, mode == 0 || mode == 1 ? PageBmpWorker : PageRawWorker, request,
                      0, nullptr);
}

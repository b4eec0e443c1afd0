// The transfer object's work: fetching each chosen page on a page thread,
// describing it, handing it over, and ending the transfers.
//
// Threads: everything here runs on the application's thread except the
// page thread, which only calls fnSHLIBPageDownLoadingBmp and stores the
// bitmap and progress in its parameter block. The application's thread
// waits for it while it serves the messages of the progress window and of
// the application, so both stay responsive and Cancel can be clicked.

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "common/qxlang/language_library.h"
#include "platform/base/shared_counter.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/win32/memory.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "platform/win32/trace.h"
#include "twain/data_source.h"
#include "twain/page_bitmap.h"

namespace transfer {

constexpr UINT kPageFailedText = 334;
constexpr UINT kPageFailedCaption = 355;
// How long the fetch waits for its thread between two rounds of messages.
constexpr DWORD kPumpIntervalMs = 5;
// Rows of the preferred memory-transfer buffer.
constexpr LONG kPreferredRows = 100;

// What the page thread works with; the waiting side owns it and reads the
// bitmap once the thread has ended.
struct PageThreadParameter {
  // The document's list of chosen pages owns the node. The cancel event belongs to the transfer
  // object, while the progress event is created and closed by FetchPage.
  SHLIB_PAGE_NODE* node;
  HANDLE cancel_event;
  HANDLE progress_event;
  mfd::SharedCounter progress;
  HGLOBAL bitmap = nullptr;
};

// The exit code carries no result: the bitmap field does, and it stays null when the download
// yields nothing.
DWORD PageThread(LPVOID parameter) {
  auto* page = static_cast<PageThreadParameter*>(parameter);
  page->bitmap = fnSHLIBPageDownLoadingBmp(page->node, page->cancel_event, page->progress_event,
                                           page->progress.address());
  return 0;
}

// A missing string is reported and then replaced by an empty one, so ShowFailure can still put up
// its message box.
std::string LanguageText(HMODULE language, UINT id, HWND owner) {
  const std::optional<std::string> text = mfd::win32::LoadStringText(language, id);
  if (!text) MessageBox(owner, "Error In Loading String", "Error", MB_OK);
  return text.value_or("");
}

// Whole degrees of a resolution in pels per metre, as dots per inch.
TW_FIX32 DotsPerInch(LONG pels_per_metre) {
  // Rounding up undoes the loss of storing whole pels per metre: 300 dpi is kept as 11811, and
  // 11811 * 0.0254 = 299.9994, which truncation would turn into 299.
  return TW_FIX32{static_cast<TW_INT16>(std::ceil(pels_per_metre * 0.0254)), 0};
}

}  // namespace transfer

using namespace transfer;  // NOLINT: this file's own names

// The cancel event is auto-reset and starts unsignalled. Its creation may fail, so each use tests
// it for null first.
CDataSourceTransfer::CDataSourceTransfer(DataSourceState* state)
    : CDataSourceBase(state), cancel_event_(CreateEvent(nullptr, FALSE, FALSE, nullptr)) {}

// The progress window holds a pointer to this object, so it goes first. A bitmap already handed
// over belongs to the application and must not be freed here.
CDataSourceTransfer::~CDataSourceTransfer() {
  window_.reset();
  FreeSourceBuffer();
  if (!handed_over_) FreeBitmap();
  if (cancel_event_ != nullptr) CloseHandle(cancel_event_);
  if (locked_) UnlockDocument(0);
}

bool CDataSourceTransfer::PrepareTransfer() {
  page_thread_ = nullptr;
  cancelled_ = false;
  // A signal left over from an earlier cancel would otherwise stop the first download of the new
  // run.
  if (cancel_event_ != nullptr) ResetEvent(cancel_event_);
  rows_sent_ = 0;
  handed_over_ = false;
  done_ = false;
  window_.reset();
  bitmap_ = nullptr;
  FreeSourceBuffer();
  state_.state = 5;
  return true;
}

// window_ is set only once the dialog exists, because BeginTransfer and CloseProgressAndConnection
// take a non-null window_ to mean that a run is under way.
bool CDataSourceTransfer::CreateProgressDialog() {
  auto window = std::make_unique<CTransferProgressDlg>(this, fnSHLIBGetTotalPages());
  if (!window->Create()) return false;
  window->ShowWindow(SW_SHOW);
  window_ = std::move(window);
  page_number_ = 1;
  return true;
}

// Fetches the current page, both for the first page and, through EndXfer, for each later one.
// Without a window this is the start of a run, so node_ is set to the head of the selection;
// otherwise EndXfer has already moved it on. On failure the window and the connection are closed
// before returning.
bool CDataSourceTransfer::BeginTransfer() {
  ready_ = false;
  if (cancelled_) return false;
  if (window_ == nullptr) {
    node_ = fnSHLIBGetSelectedPages();
    if (!CreateProgressDialog()) return false;
  }
  SetupPage();
  // The bitmap decides, not SetupPage's result, which is also true for a null node or a cancelled
  // run.
  if (bitmap_ != nullptr) {
    ready_ = true;
    return true;
  }
  window_->PlayAnimation(false);
  if (!cancelled_) ShowFailure();
  CloseProgressAndConnection();
  return false;
}

void CDataSourceTransfer::ShowFailure() {
  const HWND owner = window_ != nullptr ? window_->m_hWnd : nullptr;
  const mfd::win32::Library language = mfd::qxlang::LoadOrSay(owner, {"Error", MB_OK});
  if (!language) return;
  const std::string text = LanguageText(language.get(), kPageFailedText, owner);
  const std::string caption = LanguageText(language.get(), kPageFailedCaption, owner);
  MessageBox(owner, text.c_str(), caption.c_str(), MB_ICONERROR);
}

// Fetches the page at node_ and derives from its header the image description, the row and image
// sizes and the buffer limits that ImageMemXferGet checks against.
bool CDataSourceTransfer::SetupPage() {
  if (node_ == nullptr || cancelled_) {
    bitmap_ = nullptr;
    return true;
  }
  HGLOBAL bitmap = FetchPage(node_);
  BITMAPINFOHEADER header{};
  if (bitmap == nullptr || !GetDibInfoHeader(bitmap, &header)) {
    // bitmap_ has not taken this block yet, so no later cleanup would free it.
    if (bitmap != nullptr) GlobalFree(bitmap);
    bitmap_ = nullptr;
    return false;
  }
  bitmap_ = bitmap;
  // A DIB stored top row first has a negative height.
  const LONG height = std::abs(header.biHeight);
  info_ = TW_IMAGEINFO{};
  info_.XResolution = DotsPerInch(header.biXPelsPerMeter);
  info_.YResolution = DotsPerInch(header.biYPelsPerMeter);
  info_.ImageWidth = header.biWidth;
  info_.ImageLength = height;
  info_.BitsPerPixel = static_cast<TW_INT16>(header.biBitCount);
  info_.PixelType = static_cast<TW_INT16>(header.biBitCount == 1   ? TWPT_BW
                                          : header.biBitCount == 8 ? TWPT_GRAY
                                                                   : TWPT_RGB);
  // Depths of 24 and 32 are described as three samples of 8 bits. Lower depths are one sample
  // holding all the bits, so an 8-bit page has one sample of 8.
  if (header.biBitCount > 23) {
    info_.SamplesPerPixel = 3;
    info_.BitsPerSample[0] = info_.BitsPerSample[1] = info_.BitsPerSample[2] = 8;
  } else {
    info_.SamplesPerPixel = 1;
    info_.BitsPerSample[0] = static_cast<TW_INT16>(header.biBitCount);
  }
  state_.capabilities.SetPageBitDepth(header.biBitCount);
  row_size_ = DibRowSize(header.biBitCount, header.biWidth);
  image_size_ = static_cast<std::size_t>(height) * row_size_;
  // The smallest buffer holds one row and the largest the whole image. With rows of 5100 bytes and
  // a height of 2200, the limits are 5100 and 11220000, and the preferred size is 100 rows, 510000
  // bytes. An image of 60 rows prefers 60.
  state_.memory_setup.MinBufSize = static_cast<TW_UINT32>(row_size_);
  state_.memory_setup.MaxBufSize = static_cast<TW_UINT32>(image_size_);
  state_.memory_setup.Preferred =
      static_cast<TW_UINT32>(std::min(height, kPreferredRows) * static_cast<LONG>(row_size_));
  return true;
}

// Runs one download on its own thread and returns the bitmap, which the caller then owns, or null
// on failure or cancel. The document stays locked after a successful fetch; the lock is released
// when the run ends.
HGLOBAL CDataSourceTransfer::FetchPage(SHLIB_PAGE_NODE* node) {
  locked_ = true;  // the browser locked the document when the user chose
  char* document = nullptr;
  char* folder = nullptr;
  const bool named = fnSHLIBGetDocAndFolderName(&document, &folder) == 1;
  window_->SetFolderName(named && folder != nullptr ? folder : "");
  window_->SetDocumentText(named && document != nullptr ? document : "");
  if (named) {
    HeapFree(GetProcessHeap(), 0, document);
    HeapFree(GetProcessHeap(), 0, folder);
  }
  window_->SetPageText(page_number_);
  if (cancelled_) {
    UnlockDocument(0);
    return nullptr;
  }
  // The thread holds a bare pointer to this block, so the block must outlive it. That is why the
  // loop below waits for the thread even after a cancel.
  auto page = std::make_unique<PageThreadParameter>();
  page->node = node;
  page->cancel_event = cancel_event_;
  page->progress_event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  page_thread_ = CreateThread(nullptr, 0, &PageThread, page.get(), 0, nullptr);
  if (page_thread_ == nullptr) {
    if (page->progress_event != nullptr) CloseHandle(page->progress_event);
    UnlockDocument(0);
    return nullptr;
  }
  // After WM_QUIT the queue is no longer pumped, but the wait goes on until the cancelled thread
  // has ended.
  bool quit_met = false;
  // Only the thread's end frees the page block it writes.
  DWORD waited = WAIT_TIMEOUT;
  while (waited == WAIT_TIMEOUT) {
    // A WM_QUIT (kept for the application's loop) ends the transfer.
    if (!quit_met && !mfd::ui::DispatchQueuedMessages()) {
      quit_met = true;
      CancelTransfer();
    }
    waited = WaitForSingleObject(page_thread_, kPumpIntervalMs);
    // Dispatched messages can cancel the run or close the window, so both are tested in every
    // round. The zero wait only polls, and it consumes the auto-reset signal.
    if (!cancelled_ && window_ != nullptr && page->progress_event != nullptr &&
        WaitForSingleObject(page->progress_event, 0) == WAIT_OBJECT_0) {
      window_->SetPageProgress(page->progress.Load());
    }
  }
  if (window_ != nullptr) window_->CompletePageProgress();
  CloseHandle(page_thread_);
  page_thread_ = nullptr;
  if (page->progress_event != nullptr) CloseHandle(page->progress_event);
  // A cancel wins even if the download finished first. Nothing else knows of that bitmap, so it is
  // freed here.
  if (cancelled_) {
    if (page->bitmap != nullptr) GlobalFree(page->bitmap);
    return nullptr;
  }
  return page->bitmap;
}

TW_UINT16 CDataSourceTransfer::ImageInfoGet(TW_MEMREF data) {
  if (bitmap_ == nullptr || !ready_) return TWRC_FAILURE;
  if (data == nullptr) return Fail(TWCC_BADVALUE);
  std::memcpy(data, &info_, sizeof(info_));
  return TWRC_SUCCESS;
}

// Gives the whole page away as one block. Success clears bitmap_ and sets handed_over_, which
// keeps EndXfer and the destructor from freeing what the application now owns.
TW_UINT16 CDataSourceTransfer::ImageNativeXferGet(TW_MEMREF data) {
  if (!ready_ || cancelled_) {
    if (!cancelled_) return TWRC_FAILURE;
    if (locked_) UnlockDocument(0);
    return TWRC_CANCEL;
  }
  if (data == nullptr) return Fail(TWCC_BADVALUE);
  if (bitmap_ == nullptr) return Fail(TWCC_SEQERROR);  // handed over already
  HGLOBAL block = NativeTransferBlock(bitmap_);
  if (block == nullptr) return Fail(TWCC_LOWMEMORY);
  std::memcpy(data, &block, sizeof(block));
  bitmap_ = nullptr;  // the application's now
  done_ = true;
  handed_over_ = true;
  return TWRC_XFERDONE;
}

// Delivers the page in strips, one per call, with rows_sent_ as the position. For 250 rows and a
// buffer of 100 rows, the calls give 100, 100 and 50 rows; the first two return TWRC_SUCCESS and
// the third TWRC_XFERDONE. The bitmap stays with this object until EndXfer.
TW_UINT16 CDataSourceTransfer::ImageMemXferGet(TW_MEMREF data) {
  handed_over_ = false;
  if (node_ == nullptr) return TWRC_FAILURE;
  if (data == nullptr) return Fail(TWCC_BADVALUE);
  auto* strip = static_cast<TW_IMAGEMEMXFER*>(data);
  const TW_UINT32 length = strip->Memory.Length;
  if (length > state_.memory_setup.MaxBufSize || length < state_.memory_setup.MinBufSize) {
    return Fail(TWCC_BADVALUE);
  }
  if ((strip->Memory.Flags & TWMF_APPOWNS) == 0) {
    // The source's own buffer is kept between strips and replaced only when a longer one is asked
    // for.
    if (source_buffer_size_ < length) {
      source_buffer_.reset(new (std::nothrow) std::uint8_t[length]);
      source_buffer_size_ = source_buffer_ != nullptr ? length : 0;
      if (source_buffer_ == nullptr) return Fail(TWCC_LOWMEMORY);
    }
    strip->Memory.Flags = TWMF_DSOWNS | TWMF_POINTER;
    strip->Memory.TheMem = source_buffer_.get();
  }
  auto* target = static_cast<std::uint8_t*>(strip->Memory.TheMem);
  if (target == nullptr) return Fail(TWCC_BADVALUE);
  if (!ready_) return cancelled_ ? TWRC_CANCEL : TWRC_FAILURE;
  // One message for the progress window is served per strip, so that a click on Cancel can take
  // effect between strips.
  if (window_ != nullptr) {
    MSG msg{};
    if (PeekMessage(&msg, window_->m_hWnd, 0, 0, PM_REMOVE) &&
        !IsDialogMessage(window_->m_hWnd, &msg)) {
      DispatchMessage(&msg);
    }
  }
  if (cancelled_) {
    FreeBitmap();
    if (locked_) UnlockDocument(0);
    return TWRC_CANCEL;
  }
  const std::size_t sent = rows_sent_ * row_size_;
  if (sent >= image_size_) return TWRC_XFERDONE;
  // Only whole rows are sent: with rows of 5100 bytes, a buffer of 512000 takes 100 rows and
  // leaves 2000 bytes unused.
  const std::size_t rows = std::min((image_size_ - sent) / row_size_, length / row_size_);
  if (!CopyRowsTopFirst(bitmap_, rows_sent_, rows, state_.capabilities.RgbOf24Bits(),
                        {target, length}, state_.capabilities.ZeroIsWhite())) {
    return Fail(TWCC_OPERATIONERROR);
  }
  rows_sent_ += rows;
  strip->Compression = TWCP_NONE;
  strip->BytesPerRow = static_cast<TW_UINT32>(row_size_);
  strip->Columns = static_cast<TW_UINT32>(info_.ImageWidth);
  strip->Rows = static_cast<TW_UINT32>(rows);
  strip->XOffset = 0;
  // rows_sent_ already includes this strip, so its rows are taken off again: the second strip of
  // 100 rows starts at 200 - 100 = 100.
  strip->YOffset = static_cast<TW_UINT32>(rows_sent_ - rows);
  strip->BytesWritten = static_cast<TW_UINT32>(rows * row_size_);
  if (rows_sent_ * row_size_ < image_size_) return TWRC_SUCCESS;
  done_ = true;
  return TWRC_XFERDONE;
}

// Finishes one page and at once fetches the next, so a count other than zero is reported only when
// that page is ready. The old bitmap must be released before BeginTransfer stores a new one.
TW_UINT16 CDataSourceTransfer::EndXfer(TW_MEMREF data) {
  if (data == nullptr) return Fail(TWCC_BADVALUE);
  done_ = true;
  if (!handed_over_) FreeBitmap();
  bitmap_ = nullptr;
  FreeSourceBuffer();
  TW_UINT16 count = 0;
  if (cancelled_) {
    CloseProgressAndConnection();
    state_.state = 5;
    cancelled_ = false;
  } else {
    node_ = node_ != nullptr ? node_->next : nullptr;
    ++page_number_;
    int remaining = state_.capabilities.TransferCount();
    // A count of -1 means no limit and is never lowered; as an unsigned 16-bit value it is
    // reported as 65535. A count of 3 becomes 2 after the first page, and the run ends at 0 even
    // if pages are left.
    if (remaining != -1) state_.capabilities.SetTransferCount(--remaining);
    if (node_ != nullptr && remaining != 0) {
      // Cancel can be clicked while the page is being fetched, hence the second test after
      // BeginTransfer.
      if (!cancelled_ && BeginTransfer() && !cancelled_) {
        handed_over_ = false;
        count = static_cast<TW_UINT16>(remaining);
        state_.state = 6;
      } else {
        state_.state = 5;
        CloseProgressAndConnection();
        cancelled_ = false;
        NotifyCloseDSReq();
      }
    } else {
      EndTransfers();
    }
  }
  if (count == 0) state_.close_pending = true;
  rows_sent_ = 0;
  static_cast<TW_PENDINGXFERS*>(data)->Count = count;
  return TWRC_SUCCESS;
}

// Deletion comes before the connection is closed, and needs node_ to have run past the last chosen
// page.
void CDataSourceTransfer::EndTransfers() {
  if (state_.delete_after && !cancelled_) {
    if (node_ == nullptr) {
      DeleteTransferred();
    } else {
      // Pages the application never took stay, and so does the rest.
      mfd::Trace(
          "CDataSourceTransfer::EndXfer: transfers ended before page %d of the choice; nothing "
          "deleted\n",
          page_number_);
    }
  }
  if (window_ != nullptr) window_->FillOverallProgress();
  CloseProgressAndConnection();
  state_.state = 5;
}

// When fnIsDoc returns 1, the lock is given up before the deletion. Otherwise it is held
// throughout, and the deletion's result is passed on to the unlocking call.
void CDataSourceTransfer::DeleteTransferred() {
  if (fnIsDoc() == 1 && locked_) UnlockDocument(0);
  const int deleted = fnSHLIBDeleteDoc();
  if (locked_) UnlockDocument(deleted);
}

// Drops all pages still to come. Outside state 6 nothing is released, but the close request is
// still recorded.
TW_UINT16 CDataSourceTransfer::PendingXfersReset(TW_MEMREF data) {
  if (state_.state != 6) {
    state_.close_pending = true;
    return Fail(TWCC_SEQERROR);
  }
  CancelTransfer();
  if (data != nullptr) static_cast<TW_PENDINGXFERS*>(data)->Count = 0;
  CloseProgressAndConnection();
  if (!handed_over_) FreeBitmap();
  FreeSourceBuffer();
  state_.state = 5;
  state_.close_pending = true;
  return TWRC_SUCCESS;
}

void CDataSourceTransfer::CancelTransfer() {
  cancelled_ = true;
  // The event is set only while a page thread exists; with no thread to consume it, the signal
  // would remain and stop a later download.
  if (page_thread_ != nullptr && cancel_event_ != nullptr) SetEvent(cancel_event_);
  state_.close_pending = true;
}

void CDataSourceTransfer::UnlockDocument(int changed) {
  // If the library refuses, locked_ stays true, so later cleanup tries again.
  if (fnSHLIBUnLockDocument(changed) == 1) locked_ = false;
}

void CDataSourceTransfer::CloseProgressAndConnection() {
  // A second call does nothing, so callers may repeat it after BeginTransfer has already closed a
  // failed run.
  if (window_ == nullptr) return;
  window_->DestroyWindow();
  window_.reset();
  if (locked_) UnlockDocument(0);
  fnSHLIBCloseConnection();
}

void CDataSourceTransfer::AbortTransfer() {
  // The unlocking is done here as well because CloseProgressAndConnection returns early when there
  // is no window.
  if (locked_) UnlockDocument(0);
  CloseProgressAndConnection();
  if (!handed_over_) FreeBitmap();
  FreeSourceBuffer();
  page_thread_ = nullptr;
  cancelled_ = false;
  done_ = false;
  ready_ = false;
  rows_sent_ = 0;
  bitmap_ = nullptr;
  handed_over_ = false;
  state_.state = 5;
}

// In state 6 the application's messages pass the progress window's dialog
// keys first; a close the user asked for with Cancel is reported as in the
// other states.
TW_UINT16 CDataSourceTransfer::ProcessEvent(TW_MEMREF data) {
  auto* event = static_cast<TW_EVENT*>(data);
  if (window_ != nullptr && event != nullptr && event->pEvent != nullptr &&
      IsDialogMessage(window_->m_hWnd, static_cast<MSG*>(event->pEvent))) {
    // IsDialogMessage has already processed the message. TWRC_DSEVENT keeps the application from
    // dispatching it again, and MSG_NULL says that there is no request for it.
    event->TWMessage = MSG_NULL;
    return TWRC_DSEVENT;
  }
  return CDataSourceBase::ProcessEvent(data);
}

void CDataSourceTransfer::FreeBitmap() {
  if (bitmap_ != nullptr) GlobalFree(bitmap_);
  bitmap_ = nullptr;
}

void CDataSourceTransfer::FreeSourceBuffer() {
  source_buffer_.reset();
  // The size must fall with the buffer, or ImageMemXferGet would take the missing buffer for one
  // that is large enough.
  source_buffer_size_ = 0;
}

// The page workers of the downloads: a short-lived thread fetches one page
// from the device through the back end and hands its image to the thread
// that started it. The stand-alone download and the automatic download
// start them the same way, one at a time.
//
// Threads: the starter owns the request and frees it only after the worker
// has ended (WaitForSingleObject on the thread without a limit; setting the
// cancel event makes the library give up within 100 ms). The worker
// publishes the image and its outcome with release ordering; the starter
// reads them with acquire.
#pragma once

#include <atomic>

#include "platform/base/shared_counter.h"
#include "platform/boxaccess/box_access.h"
#include "platform/win32/memory.h"
#include "platform/win32/sync.h"

struct PageFetchRequest {
  PageFetchRequest() = default;
  PageFetchRequest(const PageFetchRequest&) = delete;
  PageFetchRequest& operator=(const PageFetchRequest&) = delete;
  // Frees an image nobody took.
  ~PageFetchRequest();

  // Makes both events (auto-reset, not signalled); false when either fails.
  bool CreateEvents();
  // The image, once the worker delivered it; NULL before or without one.
  HGLOBAL image() const { return image_.load(std::memory_order_acquire); }
  // Takes the delivered image out of the request (the caller frees it).
  HGLOBAL TakeImage() { return image_.exchange(nullptr, std::memory_order_acq_rel); }
  // Whether the worker's fetch failed with a code its error record called
  // fatal; false while it runs or after a success.
  bool failed_fatally() const { return failed_fatally_.load(std::memory_order_acquire); }

  const BOX_PAGE_RECORD* page_record = nullptr;
  mfd::win32::ScopedHandle cancel_event;    // set by the starter alone
  mfd::win32::ScopedHandle progress_event;  // set by the library after each step
  mfd::SharedCounter progress;              // percent, written by the library
  // The worker's failure message stays unshown while this reads true (the
  // user stopped the download) or when `quiet` (the automatic download).
  const std::atomic<bool>* user_cancelled = nullptr;
  bool quiet = false;

  // For the workers alone.
  void Deliver(HGLOBAL image) { image_.store(image, std::memory_order_release); }
  void NoteFailure(bool fatal) { failed_fatally_.store(fatal, std::memory_order_release); }

 private:
  std::atomic<HGLOBAL> image_{nullptr};
  std::atomic<bool> failed_fatally_{false};
};

// Exit codes of the workers: an image was delivered, or not.
inline constexpr DWORD kPageDelivered = 0;
inline constexpr DWORD kPageNotDelivered = 1627;

// Thread procedures (argument: the PageFetchRequest). PageBmpWorker
// fetches a device-independent bitmap (colour modes 0 and 1, with the
// back end's shrink rule); PageRawWorker the page's JPEG stream.
DWORD PageBmpWorker(LPVOID request);
DWORD PageRawWorker(LPVOID request);

// Starts the worker that fits the page's colour mode; the thread handle,
// or NULL when it could not start.
HANDLE StartPageWorker(PageFetchRequest* request);

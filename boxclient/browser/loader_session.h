// LoaderSession: the browser's one thumbnail loader. A fetching thread
// prepares each item of a level (a box's top level, a folder, a document's
// pages) with its thumbnail, up to kRowsFetchedAhead rows ahead; the
// loader's thread writes the thumbnails ready to their placeholder files,
// draws them at the list's size and has the browser's thread insert the
// rows, in batches. With its cancel
// (Escape) and its stop. It owns the collection cache the levels are read
// from and the list's row array, whose records the fetching thread fills.
//
// Threads: neither thread touches a window; the loader's reaches the
// browser by sent messages (the rows' insertion and the end, 1031) and
// posted ones (1032); the browser sends itself each row's 1031 notices
// while it inserts the batch. Start, Stop and the row array's set-up run
// on the browser's thread; the cancel and the flags are atomics.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/boxlib.h"
#include "boxclient/browser/browser_context.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/collection_cache.h"
#include "platform/ui/resources.h"
#include "platform/win32/sync.h"

// What a load hands its loader: everything is taken on the browser's thread
// at the start, so the loader reads no window.
struct LoaderJob {
  HWND browser = nullptr;
  int kind = 0;  // 1 a box's top level, 2 a folder, 3 a document's pages
  int box = 0;
  int parent = 0;
  int count = 0;
  BOX_COLLECTION_ENTRY* collection = nullptr;
  BOX_PAGE_RECORD* pages = nullptr;  // kind 3: the document's page list
  std::string password;
  bool thumbnails = false;  // thumbnails style without the fallback
  int thumbnail_size = 1;
  std::string folder_picture;
  HANDLE stop_fetch = nullptr;  // set when the loader is stopped
};

// Frees a thumbnail block the device sent (CSHLIBBackEndData::FreeGlobalBlock).
struct FreeThumbnailBlock {
  void operator()(void* block) const;
};

// A row the loader prepared, inserted by the browser's thread at `index`.
struct LoadedRow {
  int index = 0;
  std::string text;
  int image = 0;
  SHLIB_TREE_ITEM* record = nullptr;
  BOX_PAGE_RECORD* page = nullptr;  // a page row's record instead
  std::string picture;  // the placeholder file; empty: no thumbnail
  // The thumbnail as the device sent it, until the loader's thread writes
  // it to the placeholder file.
  std::unique_ptr<void, FreeThumbnailBlock> sent;
  bool no_frame = false;  // drawn without the frame (a folder)
  std::optional<Bitmap> thumbnail;  // the picture drawn from it; none: not drawn
  bool fetched = false;  // the device sent the thumbnail
  std::string error_text;  // a failed thumbnail's message
  bool check_device = false;  // the failure asks to check the device
};

// How many rows the loader prepares ahead of the browser's insertion.
inline constexpr std::size_t kRowsFetchedAhead = 16;

// 1031's notices.
inline constexpr WPARAM kNoticeItemDone = 0;
inline constexpr WPARAM kNoticePageDone = 1;
inline constexpr WPARAM kNoticeLoadEnded = 2;
inline constexpr WPARAM kNoticeThumbnailFailed = 3;

// The placeholder file of number `n` in the temporary folder `folder`.
std::string PlaceholderPath(const std::string& folder, int n);
// Deletes every "*.bmp" file of `folder`, the placeholders of every level:
// 0 for an empty folder text or a failed listing, else 1.
int DeleteBitmapFiles(const std::string& folder);
// A document's image in the lists' small images by its colour mode.
int ListImageIndex(const BOX_COLLECTION_ENTRY* entry);

class RowsAhead;

class LoaderSession {
 public:
  // Of `context` the session keeps the back end, the state (where the
  // temporary folder is) and the language module (a failed thumbnail's
  // message).
  explicit LoaderSession(const BrowserContext& context);
  // Stops a loader still running.
  ~LoaderSession();
  LoaderSession(const LoaderSession&) = delete;
  LoaderSession& operator=(const LoaderSession&) = delete;

  // Fetches (box, parent) with the selection's password, or the password
  // cached for the key, and caches it; the fetched collection becomes the
  // browser's. False with `error` filled when the fetch failed.
  bool LoadCollection(int box, int parent, CSHLIBException* error);
  BOX_COLLECTION_ENTRY* FindCollection(int box, int parent) const {
    return cache_.Find(box, parent);
  }
  int CollectionCount(int box, int parent) const { return cache_.Count(box, parent); }
  // Makes the cached password of the key the selection's: false when the
  // key is not cached.
  bool RestoreBoxPassword(int box, int parent);
  const CollectionCache& cache() const { return cache_; }
  // The collection fetched last (NULL: none), borrowed from the cache.
  const BOX_COLLECTION_ENTRY* collection() const { return collection_; }
  void ClearCollections();

  // The row array for a level of `count` items, each record unfilled;
  // `reuse` keeps the array of that size filled before. Rows that go free
  // the page lists a transfer attached to them.
  void PrepareRows(int count, bool reuse);
  void ClearRows();
  // Frees the page lists attached to the rows' document records.
  void FreeRowPageLists();
  // Stops the loader before, then starts one on `job`: false when no
  // thread could be started.
  bool Start(const LoaderJob& job);
  // Stops the loader and waits for it, answering what it sends meanwhile
  // (only until its end notice is handled: it sends nothing after). Its
  // thumbnail fetch in flight is cancelled (within 100 ms), so this never
  // waits for the device.
  void Stop();
  // What Escape does during a load: the loader stops before its next item
  // and still sends its end message.
  void Cancel() { cancel_.store(true); }
  // Escape pressed or the loader stopped: no more rows go in.
  bool cancelled() const { return cancel_.load(); }
  // From the start until the browser handled the end message (Ended).
  bool loading() const { return loading_.load(); }
  void Ended() { loading_.store(false); }

 private:
  void Run(LoaderJob job);
  // The fetching thread.
  void FetchRows(const LoaderJob& job, RowsAhead& ahead);
  bool PrepareItem(const LoaderJob& job, int index, LoadedRow* row);
  bool PrepareThumbnailItem(const LoaderJob& job, SHLIB_TREE_ITEM* record, int index,
                            LoadedRow* row);
  bool PreparePageItem(const LoaderJob& job, int index, LoadedRow* row);
  bool FetchThumbnail(const LoaderJob& job, const BOX_PAGE_RECORD& source, LoadedRow* row);
  // The loader's thread: has the browser insert the rows ready, batch by
  // batch, until the last, a cancel or a row that failed.
  void InsertRows(const LoaderJob& job, RowsAhead& ahead);
  std::string Placeholder(int n) const { return PlaceholderPath(state_.temp_folder_path, n); }

  CSHLIBBackEndData& back_end_;
  const SHLIBBrowserState& state_;
  const HMODULE& language_;
  CollectionCache cache_;
  BOX_COLLECTION_ENTRY* collection_ = nullptr;  // m_pCollection, borrowed from the cache
  std::vector<SHLIB_TREE_ITEM> rows_;  // the list-row array
  std::thread thread_;
  std::atomic<bool> cancel_{false};  // LoaderCancelEvent
  // Set by Stop: ends the loader's thumbnail fetch in flight.
  mfd::win32::ScopedHandle stop_fetch_;
  std::atomic<bool> running_{false};
  std::atomic<bool> loading_{false};
};

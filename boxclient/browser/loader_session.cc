// The thumbnail loader's threads and their start and stop.

#include "boxclient/browser/loader_session.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/collection_cache.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/rows_ahead.h"
#include "boxclient/devices/password_dialog.h"
#include "boxclient/lang_text.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "boxclient/resources/view_pictures.h"
#include "platform/dib/dib.h"
#include "platform/ui/cursor.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_loop.h"

using namespace mfd::boxlib;     // NOLINT: the browser's ids
using namespace browser_texts;  // NOLINT: the browser's texts

namespace {

constexpr WORD kUnfilled = 0xFFFF;

// The drawn folder written as the bitmap file `path`, for a library that
// has no folder picture beside it: three fifths of the thumbnail's side.
void WriteDrawnFolder(const std::string& path, int thumbnail_size) {
  const int side = CSHLIBBackEndData::ThumbnailSide(thumbnail_size) * 3 / 5 / 16 * 16;
  const std::vector<std::uint32_t> pixels = FolderThumbnail(side);
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof(BITMAPINFOHEADER) + pixels.size() * 4);
  if (block == nullptr) return;
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
  *header = BITMAPINFOHEADER{};
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = side;
  header->biHeight = -side;  // rows from the top, as the picture is drawn
  header->biPlanes = 1;
  header->biBitCount = 32;
  header->biCompression = BI_RGB;
  std::memcpy(header + 1, pixels.data(), pixels.size() * 4);
  GlobalUnlock(block);
  CSHLIBException ignored;  // without the file the row keeps its empty square
  CSHLIBBackEndData::WriteDibFile(&block, path.c_str(), &ignored);
}

// The thumbnail the device sent written to the row's placeholder file, then
// the picture drawn from that file at the thumbnail size (an unreadable file
// gives the empty framed square), off the browser's thread.
void DrawThumbnail(int thumbnail_size, LoadedRow* row) {
  if (row->sent) {
    HGLOBAL dib = row->sent.release();
    CSHLIBException ignored;  // without the file the row keeps its empty square
    CSHLIBBackEndData::WriteDibFile(&dib, row->picture.c_str(), &ignored);
  }
  HBITMAP bitmap = CSHLIBBackEndData::CreateThumbnailBitmap(thumbnail_size, row->picture.c_str(),
                                                            row->no_frame ? 1 : 0);
  if (bitmap == nullptr) return;
  row->thumbnail = mfd::ui::ReadBitmapPixels(bitmap);
  DeleteObject(bitmap);
}

// Rows prepared and never inserted take their placeholder files along (and
// a thumbnail not yet written goes with the row).
void DropRows(std::span<const LoadedRow> rows) {
  for (const LoadedRow& row : rows) {
    std::error_code ignored;
    if (!row.picture.empty()) std::filesystem::remove(row.picture, ignored);
  }
}

}  // namespace

void FreeThumbnailBlock::operator()(void* block) const {
  HGLOBAL held = block;
  CSHLIBBackEndData::FreeGlobalBlock(&held);
}

std::string PlaceholderPath(const std::string& folder, int n) {
  return folder + "/Dummy" + std::to_string(n) + ".bmp";
}

int DeleteBitmapFiles(const std::string& folder) {
  if (folder.empty()) return 0;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return 0;
  for (const auto& entry : entries) {
    if (entry.path().extension() == ".bmp" && !entry.is_directory(error)) {
      std::filesystem::remove(entry.path(), error);
    }
  }
  return 1;
}

int ListImageIndex(const BOX_COLLECTION_ENTRY* entry) {
  switch (CSHLIBBackEndData::GetDocumentColorMode(entry)) {
    case 1:
      return 4;
    case 2:
      return 5;
    case 3:
      return 3;
    case 10:
      return 2;
    default:
      return 1;
  }
}

LoaderSession::LoaderSession(const BrowserContext& context)
    : back_end_(context.back_end), state_(context.state), language_(context.language) {}

LoaderSession::~LoaderSession() {
  Stop();
  FreeRowPageLists();
}

bool LoaderSession::LoadCollection(int box, int parent, CSHLIBException* error) {
  CWaitCursor wait;
  std::string& password = back_end_.selection().password;
  cache_.RestorePassword(box, parent, &password);
  if (!cache_.Load(box, parent, password, error)) return false;
  collection_ = cache_.Find(box, parent);
  return true;
}

bool LoaderSession::RestoreBoxPassword(int box, int parent) {
  return cache_.RestorePassword(box, parent, &back_end_.selection().password);
}

void LoaderSession::ClearCollections() {
  collection_ = nullptr;
  cache_.Clear();
}

void LoaderSession::PrepareRows(int count, bool reuse) {
  if (reuse && rows_.size() == static_cast<std::size_t>(count)) return;
  FreeRowPageLists();
  rows_.assign(static_cast<std::size_t>(count), SHLIB_TREE_ITEM{});
  for (int i = 0; i < count; ++i) rows_[static_cast<std::size_t>(i)].row = i;
}

void LoaderSession::ClearRows() {
  FreeRowPageLists();
  rows_.clear();
}

void LoaderSession::FreeRowPageLists() {
  for (SHLIB_TREE_ITEM& record : rows_) FreeDocumentPages(&record);
}

bool LoaderSession::Start(const LoaderJob& given) {
  Stop();
  if (!stop_fetch_) stop_fetch_.reset(CreateEvent(nullptr, TRUE, FALSE, nullptr));
  ResetEvent(stop_fetch_.get());
  LoaderJob job = given;
  job.stop_fetch = stop_fetch_.get();
  cancel_.store(false);
  loading_.store(true);
  running_.store(true);
  try {
    thread_ = std::thread(&LoaderSession::Run, this, job);
  } catch (const std::system_error&) {
    loading_.store(false);
    running_.store(false);
    return false;
  }
  return true;
}

void LoaderSession::Run(LoaderJob job) {
  RowsAhead ahead(kRowsFetchedAhead);
  std::thread fetching;
  try {
    fetching = std::thread(&LoaderSession::FetchRows, this, std::cref(job), std::ref(ahead));
  } catch (const std::system_error&) {
    ahead.Finish();  // no rows: the load ends as after a failed item
  }
  InsertRows(job, ahead);
  // A cancel or a failed row: the fetch in flight is of no use any more.
  ahead.Stop();
  SetEvent(job.stop_fetch);
  if (fetching.joinable()) fetching.join();
  DropRows(ahead.Take());
  const LPARAM status_kind = job.kind - 1;
  ::SendMessage(job.browser, WM_SHLIB_VIEW_NOTIFY, kNoticeLoadEnded, job.kind);
  ::PostMessage(job.browser, WM_SHLIB_STATUS_NOTIFY, static_cast<WPARAM>(job.count), status_kind);
  ZeroText(&job.password);
  running_.store(false);
}

void LoaderSession::InsertRows(const LoaderJob& job, RowsAhead& ahead) {
  while (!cancel_.load()) {
    std::vector<LoadedRow> batch = ahead.Take();
    if (batch.empty()) return;
    // Drawn here, while the fetching thread asks the device for the next.
    for (LoadedRow& row : batch) {
      if (!row.picture.empty()) DrawThumbnail(job.thumbnail_size, &row);
    }
    const auto inserted = static_cast<std::size_t>(
        ::SendMessage(job.browser, kMsgInsertLoadedRow, static_cast<WPARAM>(batch.size()),
                      reinterpret_cast<LPARAM>(batch.data())));
    ahead.Release(batch.size());
    if (job.kind != kLevelPages) {
      for (std::size_t i = 0; i < inserted; ++i) {
        ::PostMessage(job.browser, WM_SHLIB_STATUS_NOTIFY, static_cast<WPARAM>(job.count),
                      job.kind - 1);
      }
    }
    if (inserted < batch.size()) {
      DropRows(std::span(batch).subspan(inserted));
      return;
    }
  }
}

void LoaderSession::FetchRows(const LoaderJob& job, RowsAhead& ahead) {
  for (int i = 0; i < job.count && !cancel_.load() && ahead.WaitForRoom(); ++i) {
    LoadedRow row;
    row.index = i;
    if (!PrepareItem(job, i, &row)) break;
    ahead.Put(std::move(row));
  }
  ahead.Finish();
}

// One item of a box's top level, a folder or a document's pages, on the
// fetching thread: false ends the load.
bool LoaderSession::PrepareItem(const LoaderJob& job, int index, LoadedRow* row) {
  if (job.kind == kLevelPages) return PreparePageItem(job, index, row);
  SHLIB_TREE_ITEM& record = rows_[static_cast<std::size_t>(index)];
  if (record.filled == kUnfilled) {
    BOX_COLLECTION_ENTRY* entry = CSHLIBBackEndData::GetCollectionItem(
        job.collection, static_cast<DWORD>(job.count), static_cast<DWORD>(index));
    if (entry == nullptr) return false;
    record = SHLIB_TREE_ITEM{job.box, job.parent, 0, 0, entry, nullptr, index, 1};
  }
  if (!CSHLIBBackEndData::IsFolder(record.record)) {
    record.document = static_cast<int>(CSHLIBBackEndData::GetItemId(record.record));
    return PrepareThumbnailItem(job, &record, index, row);
  }
  // A folder at the box's top level: the folder picture.
  record.folder = static_cast<int>(CSHLIBBackEndData::GetItemId(record.record));
  row->text = ShownName(record.record->name);
  row->record = &record;
  row->image = kFolderSmallImage;
  if (job.thumbnails) {
    row->picture = Placeholder(index + 1);
    if (!CSHLIBBackEndData::CopyBitmapFile(job.folder_picture.c_str(), row->picture.c_str())) {
      WriteDrawnFolder(row->picture, job.thumbnail_size);
    }
    row->no_frame = true;
    row->image = index;
  }
  return true;
}

bool LoaderSession::PrepareThumbnailItem(const LoaderJob& job, SHLIB_TREE_ITEM* record,
                                         int index, LoadedRow* row) {
  row->text = ShownName(record->record->name);
  row->record = record;
  row->image = job.thumbnails ? index : ListImageIndex(record->record);
  if (!job.thumbnails) return true;
  row->picture = Placeholder(index + 1);
  if (record->record->pages == 0) {
    // No first page to ask for: the empty framed square, no error box.
    std::error_code ignored;
    std::filesystem::remove(row->picture, ignored);
    return true;
  }
  // The document's thumbnail: its first page's, where the library finds it
  // by box, folder and document.
  BOX_PAGE_RECORD source{};
  source.number = 1;
  source.box = static_cast<DWORD>(record->box);
  source.folder = static_cast<DWORD>(record->folder);
  source.document = static_cast<DWORD>(record->document);
  job.password.copy(source.password, sizeof source.password - 1);
  const bool fetched = FetchThumbnail(job, source, row);
  std::fill(std::begin(source.password), std::end(source.password), '\0');
  return fetched;
}

// Page `index` of the shown document, its placeholder numbered by the page.
bool LoaderSession::PreparePageItem(const LoaderJob& job, int index, LoadedRow* row) {
  BOX_PAGE_RECORD* page = CSHLIBBackEndData::GetPageRecord(
      job.pages, static_cast<DWORD>(job.count), static_cast<DWORD>(index));
  if (page == nullptr) return false;
  row->text = back_end_.GetPageCaption(static_cast<int>(page->number));
  row->page = page;
  row->image = job.thumbnails ? index : 0;
  if (!job.thumbnails) return true;
  row->picture = Placeholder(static_cast<int>(page->number));
  return FetchThumbnail(job, *page, row);
}

// The thumbnail of `source` for the row's placeholder file; a refusal
// leaves the file out and the message for the row. False when the loader
// was stopped during the fetch: no row, no message.
bool LoaderSession::FetchThumbnail(const LoaderJob& job, const BOX_PAGE_RECORD& source,
                                   LoadedRow* row) {
  CSHLIBException error;
  HGLOBAL dib = back_end_.GetThumbnailBmp(&source, &error, job.stop_fetch);
  if (dib != nullptr && error.GetCode() == 0) {
    row->fetched = true;
    row->sent.reset(dib);
    return true;
  }
  CSHLIBBackEndData::FreeGlobalBlock(&dib);
  if (WaitForSingleObject(job.stop_fetch, 0) == WAIT_OBJECT_0) return false;
  const std::string error_text = error.GetErrorText();
  row->error_text = LoadLangText(kThumbnailFailedText, language_) + "\n" + error_text + "\n";
  if (!error.IsNonFatal() && !WithoutAdvice(error.GetCode())) {
    row->error_text += LoadLangText(kCheckDeviceText, language_);
    row->check_device = true;
  }
  return true;
}

// Until its end notice is handled the loader may be sending to this
// thread: its sends are answered while it finishes. After that it sends
// nothing, and the wait dispatches nothing either, so a level change does
// not run other work in the middle.
void LoaderSession::Stop() {
  if (!thread_.joinable()) return;
  cancel_.store(true);
  SetEvent(stop_fetch_.get());
  while (loading_.load() && running_.load()) {
    MSG message;
    PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  thread_.join();
  loading_.store(false);
}


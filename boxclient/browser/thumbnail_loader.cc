// The collection cache's use by the browser, the levels of a box's top, of
// a folder and of a document's pages, and the thumbnail loader: a thread
// that fetches each item's thumbnail into a placeholder file and has the
// browser's thread insert the row. Only the browser's thread touches
// windows; the loader reaches it by sent messages (1031 and its row
// insertion) and posted ones (1032).

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/menu_state.h"
#include "boxclient/browser/shared_library_dialog.h"
#include "boxclient/devices/password_dialog.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/ui/cursor.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/controls/progress_ctrl.h"

using namespace mfd::boxlib;     // NOLINT: the browser's ids
using namespace browser_texts;  // NOLINT: the browser's texts

namespace {

constexpr int kItemLimit = 400;
// What a failed pages load takes away: the commands on pages.
constexpr unsigned kPageCommands =
    menu_bits::kTransfer | menu_bits::kDelete | menu_bits::kProperties | menu_bits::kSelectAll;
constexpr UINT kOpenFailedText = 334;
// The page progress: ten steps a page, a range of 100 for no pages.
constexpr int kStepsPerPage = 10;
constexpr int kEmptyProgressRange = 100;
constexpr WORD kUnfilled = 0xFFFF;
// 1031's notices.
constexpr WPARAM kNoticeItemDone = 0;
constexpr WPARAM kNoticePageDone = 1;
constexpr WPARAM kNoticeLoadEnded = 2;
constexpr WPARAM kNoticeThumbnailFailed = 3;

}  // namespace

// What a load hands its loader: everything is taken on the browser's thread
// at the start, so the loader reads no window.
struct CSHLIBSharedLibrary::LoaderJob {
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

// A row the loader prepared, inserted by the browser's thread.
struct CSHLIBSharedLibrary::LoadedRow {
  std::string text;
  int image = 0;
  SHLIB_TREE_ITEM* record = nullptr;
  BOX_PAGE_RECORD* page = nullptr;  // a page row's record instead
  std::string picture;  // the placeholder file; empty: no thumbnail
  bool no_frame = false;
  std::string error_text;  // a failed thumbnail's message
};

std::string CSHLIBSharedLibrary::DummyBitmapPath(int n) {
  return TheBrowserState().temp_folder_path + "/Dummy" + std::to_string(n) + ".bmp";
}

bool CSHLIBSharedLibrary::LoadCollection(int box, int parent, CSHLIBException* error) {
  CWaitCursor wait;
  std::string& password = TheBackEnd().selection().password;
  cache_.RestorePassword(box, parent, &password);
  if (!cache_.Load(box, parent, password, error)) return false;
  m_pCollection = cache_.Find(box, parent);
  return true;
}

BOX_COLLECTION_ENTRY* CSHLIBSharedLibrary::FindCollection(int box, int parent) const {
  return cache_.Find(box, parent);
}

int CSHLIBSharedLibrary::GetCollectionCount(int box, int parent) const {
  return cache_.Count(box, parent);
}

int CSHLIBSharedLibrary::RestoreBoxPassword(int box, int parent) {
  return cache_.RestorePassword(box, parent, &TheBackEnd().selection().password) ? 1 : 0;
}

int CSHLIBSharedLibrary::LoadBoxContents(bool reuse) {
  CWaitCursor wait;
  const int box = static_cast<int>(TheBackEnd().selection().box);
  if (FindCollection(box, 0) == nullptr) return 0;
  return LoadLevel(1, box, 0, nullptr, reuse);
}

int CSHLIBSharedLibrary::LoadFolderContents(SHLIB_TREE_ITEM* folder, bool reuse) {
  if (folder == nullptr) {
    if (CSHLIBException::LastClassification() == 0) SetStatusMessage(kStatusErrorBitmap);
    return 0;
  }
  if (folder->contents == nullptr) folder->contents = FindCollection(folder->box, folder->folder);
  if (folder->contents == nullptr) return 0;
  return LoadLevel(2, folder->box, folder->folder, folder, reuse);
}

// The item limit: past 400 items, thumbnails of size 3 give way (to the
// list style in thumbnails, to size 1 otherwise) until a level of at most
// 400 items brings the saved size back.
void CSHLIBSharedLibrary::ApplyItemLimit(int count) {
  SHLIBBrowserState& state = TheBrowserState();
  CMenu* menu = GetMenu();
  if (count > kItemLimit) {
    m_nSavedThumbnailSize = m_nThumbnailSize;
    if (m_nThumbnailSize != 3) return;
    state.large_list_fallback = true;
    m_nThumbnailSize = 1;
    if (m_nViewStyle == kViewThumbnails) {
      m_wndList.ModifyStyle(LVS_TYPEMASK, LVS_LIST);
      if (menu != nullptr) menu->CheckMenuItem(kCmdListView, MF_BYCOMMAND | MF_CHECKED);
    }
    return;
  }
  if (!state.large_list_fallback) return;
  m_nThumbnailSize = m_nSavedThumbnailSize;
  state.large_list_fallback = false;
  if (m_nViewStyle == kViewThumbnails) {
    if (menu != nullptr) menu->CheckMenuItem(kCmdListView, MF_BYCOMMAND | MF_UNCHECKED);
    m_wndList.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
  }
}

int CSHLIBSharedLibrary::LoadLevel(int kind, int box, int parent, SHLIB_TREE_ITEM* folder,
                                   bool reuse) {
  m_wndTree.UpdateWindow();
  auto fail = [&] {
    m_wndList.SetImageList(nullptr, LVSIL_NORMAL);
    list_images_.reset();
    m_wndStatusBar.SetText(Text(kReadyText), 0);
    return 0;
  };
  if (SetupListColumns() != 1) return fail();
  m_wndStatusBar.SetText(Text(kLoadingText), 0);
  const int count = GetCollectionCount(box, parent);
  ApplyItemLimit(count);
  DeleteDummyBitmaps(true);
  m_wndList.DeleteAllItems();
  CImageList* images = CreateListImageList(true);
  if (images == nullptr || !images->SetImageCount(static_cast<UINT>(count))) return fail();
  const bool fallback = TheBrowserState().large_list_fallback;
  CheckThumbnailSizeItem();
  if (!reuse || rows_.size() != static_cast<std::size_t>(count)) {
    rows_.assign(static_cast<std::size_t>(count), SHLIB_TREE_ITEM{});
    for (int i = 0; i < count; ++i) rows_[static_cast<std::size_t>(i)].row = i;
  }
  TheBrowserState().browser_level = kind;
  LoaderJob job;
  job.browser = m_hWnd;
  job.kind = kind;
  job.box = box;
  job.parent = parent;
  job.count = count;
  job.collection = folder != nullptr ? static_cast<BOX_COLLECTION_ENTRY*>(folder->contents)
                                     : FindCollection(box, 0);
  job.password = TheBackEnd().selection().password;
  job.thumbnails = m_nViewStyle == kViewThumbnails && !fallback;
  job.thumbnail_size = m_nThumbnailSize;
  job.folder_picture = m_strFolderBitmapPath;
  if (!StartThumbnailLoader(job)) return fail();
  return 1;
}

// In thumbnails without the item limit's fallback, the size's menu item.
void CSHLIBSharedLibrary::CheckThumbnailSizeItem() {
  if (m_nViewStyle != kViewThumbnails || TheBrowserState().large_list_fallback) return;
  if (CMenu* menu = GetMenu()) {
    menu->CheckMenuItem(kCmdThumbnailSize1 + static_cast<UINT>(m_nThumbnailSize) - 1,
                        MF_BYCOMMAND | MF_CHECKED);
  }
}

int CSHLIBSharedLibrary::LoadDocumentPages(SHLIB_TREE_ITEM* document, bool reuse, bool refresh) {
  CWaitCursor wait;
  bool progress_shown = false;
  auto fail = [&] {
    m_wndList.SetImageList(nullptr, LVSIL_NORMAL);
    list_images_.reset();
    UpdateMenus(false, kPageCommands, true);
    if (progress_shown) StopPageProgress();
    m_wndStatusBar.SetText(Text(kReadyText), 0);
    return 0;
  };
  if (SetupListColumns() != 1) return fail();
  m_wndStatusBar.SetText(Text(kLoadingText), 0);
  if (document == nullptr || document->record == nullptr) return fail();
  RestoreBoxPassword(document->box, document->folder);
  DeleteDummyBitmaps(true);
  m_wndList.DeleteAllItems();
  CSHLIBException error;
  if (!FetchDocumentPages(document, reuse, refresh, &error)) {
    ReportError(kOpenFailedText, &error);
    m_wndList.DeleteAllItems();
    return fail();
  }
  const int count = TheBackEnd().page_count();
  ApplyItemLimit(count);
  UpdateMenus(count <= kItemLimit, menu_bits::kThumbnailSize3, true);
  document_ready_ = CSHLIBBackEndData::IsDocumentReady(document->record) != 0;
  if (!document_ready_ && CSHLIBException::LastClassification() == 0) {
    SetStatusMessage(kStatusErrorBitmap);
  }
  CImageList* images = CreateListImageList(true);
  if (images == nullptr || !images->SetImageCount(static_cast<UINT>(count))) return fail();
  CheckThumbnailSizeItem();
  BoxSelection& selection = TheBackEnd().selection();
  selection.box = static_cast<DWORD>(document->box);
  selection.folder = static_cast<DWORD>(document->folder);
  selection.document = static_cast<DWORD>(document->document);
  StartPageProgress(count);
  progress_shown = true;
  TheBrowserState().browser_level = kLevelPages;
  LoaderJob job;
  job.browser = m_hWnd;
  job.kind = kLevelPages;
  job.box = document->box;
  job.parent = document->folder;
  job.count = count;
  job.pages = static_cast<BOX_PAGE_RECORD*>(document->contents);
  job.thumbnails = m_nViewStyle == kViewThumbnails && !TheBrowserState().large_list_fallback;
  job.thumbnail_size = m_nThumbnailSize;
  if (!StartThumbnailLoader(job)) return fail();
  return 1;
}

// The document's record fetched again (`refresh`) and its page list,
// unless the one fetched before is kept (`reuse`). The list's rows, which
// point into the old page list, are gone already. False with the error's
// code in `error`.
bool CSHLIBSharedLibrary::FetchDocumentPages(SHLIB_TREE_ITEM* document, bool reuse,
                                             bool refresh, CSHLIBException* error) {
  BoxSelection& selection = TheBackEnd().selection();
  selection.box = static_cast<DWORD>(document->box);
  selection.folder = static_cast<DWORD>(document->folder);
  selection.document = static_cast<DWORD>(document->document);
  if (refresh) {
    BOX_COLLECTION_ENTRY fresh{};
    TheBackEnd().GetDocumentProperty(error, &fresh);
    if (error->GetCode() != 0) return false;
    *document->record = fresh;
  }
  if (reuse && document->contents != nullptr) return true;
  BoxBlock<BOX_PAGE_RECORD> pages;
  TheBackEnd().GetPagePropertyList(static_cast<DWORD>(document->document),
                                   static_cast<DWORD>(document->folder),
                                   static_cast<DWORD>(document->box), error, &pages);
  if (pages == nullptr && error->GetCode() != 0) return false;
  HGLOBAL old_pages = document->contents;
  CSHLIBBackEndData::FreeGlobalBlock(&old_pages);
  document->contents = pages.release();
  return true;
}

// The progress bar over pane 1 of the status bar, ten steps a page.
void CSHLIBSharedLibrary::StartPageProgress(int pages) {
  RECT bar{};
  RECT pane{};
  m_wndStatusBar.GetWindowRect(&bar);
  ScreenToClient(&bar);
  m_wndStatusBar.GetRect(1, &pane);
  m_wndProgressBar.MoveWindow(bar.left + pane.left, bar.top + pane.top, pane.right - pane.left,
                              pane.bottom - pane.top);
  m_wndProgressBar.ShowWindow(SW_SHOW);
  CProgressCtrl* progress = m_wndProgressBar.ShowPaneProgress(0, kIdProgressControl);
  if (progress == nullptr) return;
  progress->SetRange32(0, pages > 0 ? pages * kStepsPerPage : kEmptyProgressRange);
  progress->SetStep(1);
}

bool CSHLIBSharedLibrary::StartThumbnailLoader(const LoaderJob& given) {
  StopLoader();
  if (!loader_stop_fetch_) loader_stop_fetch_.reset(CreateEvent(nullptr, TRUE, FALSE, nullptr));
  ResetEvent(loader_stop_fetch_.get());
  LoaderJob job = given;
  job.stop_fetch = loader_stop_fetch_.get();
  loader_cancel_.store(false);
  m_bLoading.store(true);
  loader_running_.store(true);
  try {
    loader_ = std::thread(&CSHLIBSharedLibrary::ThumbnailLoaderThread, this, job);
  } catch (const std::system_error&) {
    m_bLoading.store(false);
    loader_running_.store(false);
    return false;
  }
  return true;
}

void CSHLIBSharedLibrary::ThumbnailLoaderThread(LoaderJob job) {
  const LPARAM status_kind = job.kind - 1;
  for (int i = 0; i < job.count && !loader_cancel_.load(); ++i) {
    if (job.kind == kLevelPages) {
      if (InsertPageItem(job, i) == 0) break;
      ::SendMessage(job.browser, WM_SHLIB_VIEW_NOTIFY, kNoticePageDone, 0);
      continue;
    }
    if (LoadItem(job, i) == 0) break;
    ::PostMessage(job.browser, WM_SHLIB_STATUS_NOTIFY, static_cast<WPARAM>(job.count), status_kind);
  }
  ::SendMessage(job.browser, WM_SHLIB_VIEW_NOTIFY, kNoticeLoadEnded, job.kind);
  ::PostMessage(job.browser, WM_SHLIB_STATUS_NOTIFY, static_cast<WPARAM>(job.count), status_kind);
  ZeroText(&job.password);
  loader_running_.store(false);
}

// One item of a box's top level or of a folder, on the loader's thread.
int CSHLIBSharedLibrary::LoadItem(const LoaderJob& job, int index) {
  SHLIB_TREE_ITEM& record = rows_[static_cast<std::size_t>(index)];
  if (record.filled == kUnfilled) {
    BOX_COLLECTION_ENTRY* entry = CSHLIBBackEndData::GetCollectionItem(
        job.collection, static_cast<DWORD>(job.count), static_cast<DWORD>(index));
    if (entry == nullptr) return 0;
    record = SHLIB_TREE_ITEM{job.box, job.parent, 0, 0, entry, nullptr, index, 1};
  }
  if (!CSHLIBBackEndData::IsFolder(record.record)) {
    record.document = static_cast<int>(CSHLIBBackEndData::GetItemId(record.record));
    return InsertThumbnailItem(job, &record, index);
  }
  // A folder at the box's top level: the folder picture.
  record.folder = static_cast<int>(CSHLIBBackEndData::GetItemId(record.record));
  LoadedRow row;
  row.text = ShownName(record.record->name);
  row.record = &record;
  row.image = kFolderSmallImage;
  if (job.thumbnails) {
    row.picture = DummyBitmapPath(index + 1);
    CSHLIBBackEndData::CopyBitmapFile(job.folder_picture.c_str(), row.picture.c_str());
    row.no_frame = true;
    row.image = index;
  }
  return InsertLoadedRow(job, index, &row);
}

int CSHLIBSharedLibrary::InsertThumbnailItem(const LoaderJob& job, SHLIB_TREE_ITEM* record,
                                             int index) {
  LoadedRow row;
  row.text = ShownName(record->record->name);
  row.record = record;
  row.image = job.thumbnails ? index : GetListImageIndex(record->record);
  if (job.thumbnails && record->record->pages == 0) {
    // No first page to ask for: the empty framed square, no error box.
    row.picture = DummyBitmapPath(index + 1);
    std::error_code ignored;
    std::filesystem::remove(row.picture, ignored);
  } else if (job.thumbnails) {
    // The document's thumbnail: its first page's, where the library finds
    // it by box, folder and document.
    BOX_PAGE_RECORD source{};
    source.number = 1;
    source.box = static_cast<DWORD>(record->box);
    source.folder = static_cast<DWORD>(record->folder);
    source.document = static_cast<DWORD>(record->document);
    job.password.copy(source.password, sizeof source.password - 1);
    row.picture = DummyBitmapPath(index + 1);
    const bool fetched = FetchThumbnail(job, source, &row);
    std::fill(std::begin(source.password), std::end(source.password), '\0');
    if (!fetched) return 0;
  }
  return InsertLoadedRow(job, index, &row);
}

// Page `index` of the shown document, its placeholder numbered by the page.
int CSHLIBSharedLibrary::InsertPageItem(const LoaderJob& job, int index) {
  BOX_PAGE_RECORD* page = CSHLIBBackEndData::GetPageRecord(
      job.pages, static_cast<DWORD>(job.count), static_cast<DWORD>(index));
  if (page == nullptr) return 0;
  LoadedRow row;
  row.text = TheBackEnd().GetPageCaption(static_cast<int>(page->number));
  row.page = page;
  row.image = job.thumbnails ? index : 0;
  if (job.thumbnails) {
    row.picture = DummyBitmapPath(static_cast<int>(page->number));
    if (!FetchThumbnail(job, *page, &row)) return 0;
  }
  return InsertLoadedRow(job, index, &row);
}

// The thumbnail of `source` into the row's placeholder file; a refusal
// leaves the file out and the message for the row. False when the loader
// was stopped during the fetch: no row, no message.
bool CSHLIBSharedLibrary::FetchThumbnail(const LoaderJob& job, const BOX_PAGE_RECORD& source,
                                         LoadedRow* row) {
  CSHLIBException error;
  HGLOBAL dib = TheBackEnd().GetThumbnailBmp(&source, &error, job.stop_fetch);
  if (dib != nullptr && error.GetCode() == 0) {
    ::SendMessage(job.browser, WM_SHLIB_VIEW_NOTIFY, kNoticeItemDone, 0);
    CSHLIBBackEndData::WriteDibFile(&dib, row->picture.c_str(), &error);
    return true;
  }
  CSHLIBBackEndData::FreeGlobalBlock(&dib);
  if (WaitForSingleObject(job.stop_fetch, 0) == WAIT_OBJECT_0) return false;
  const std::string error_text = error.GetErrorText();
  row->error_text = LoadLangText(kThumbnailFailedText, m_hLangModule) + "\n" + error_text + "\n";
  if (!error.IsNonFatal() && !WithoutAdvice(error.GetCode())) {
    row->error_text += LoadLangText(kCheckDeviceText, m_hLangModule);
    ::SendMessage(job.browser, WM_SHLIB_VIEW_NOTIFY, kNoticeThumbnailFailed, 0);
  }
  return true;
}

// Has the browser's thread insert the row, then reports the item done.
int CSHLIBSharedLibrary::InsertLoadedRow(const LoaderJob& job, int index, LoadedRow* row) {
  if (::SendMessage(job.browser, kMsgInsertLoadedRow, static_cast<WPARAM>(index),
                    reinterpret_cast<LPARAM>(row)) == 0) {
    return 0;
  }
  ::SendMessage(job.browser, WM_SHLIB_VIEW_NOTIFY, kNoticeItemDone, 0);
  return 1;
}

// On the browser's thread: the row's thumbnail from its placeholder file
// (an unreadable file gives an empty framed square) and the row itself.
LRESULT CSHLIBSharedLibrary::OnInsertLoadedRow(WPARAM index, LPARAM data) {
  const auto* row = reinterpret_cast<const LoadedRow*>(data);
  const int i = static_cast<int>(index);
  if (!row->error_text.empty()) {
    BrowserMessageBox(row->error_text, kErrorCaption, MB_ICONERROR);
  }
  if (!row->picture.empty()) {
    HBITMAP bitmap = CSHLIBBackEndData::CreateThumbnailBitmap(
        m_nThumbnailSize, row->picture.c_str(), row->no_frame ? 1 : 0);
    if (bitmap == nullptr) return 0;
    const auto pixels = mfd::ui::ReadBitmapPixels(bitmap);
    DeleteObject(bitmap);
    if (!pixels || list_images_ == nullptr || !list_images_->Replace(i, *pixels)) return 0;
  }
  const int inserted = m_wndList.InsertItem(i, row->text, row->image);
  if (inserted < 0) return 0;
  m_wndList.Arrange(LVA_DEFAULT);
  const ItemData row_data =
      row->page != nullptr ? PageItemData(row->page) : RecordItemData(row->record);
  m_wndList.SetItemData(inserted, row_data);
  return 1;
}

LRESULT CSHLIBSharedLibrary::OnViewNotify(WPARAM notice, LPARAM kind) {
  switch (notice) {
    case kNoticeItemDone:
      SetStatusMessage(kStatusConnectedBitmap);
      break;
    case kNoticePageDone:
      if (CProgressCtrl* progress = m_wndProgressBar.GetPaneProgress()) progress->StepIt();
      break;
    case kNoticeThumbnailFailed:
      SetStatusMessage(kStatusErrorBitmap);
      m_wndStatusBar.RefreshPanes(TRUE, TRUE);
      break;
    default:
      EndLoad(static_cast<int>(kind));
      break;
  }
  return 0;
}

// The rows are in: their details, or the pages' progress put away.
void CSHLIBSharedLibrary::EndLoad(int kind) {
  if (kind == 1) {
    FillBoxTopDetails();
  } else if (kind == 2) {
    FillDocumentDetails();
  } else if (kind == 3 || TheBrowserState().browser_level == kLevelPages) {
    StopPageProgress();
    if (kind == 3) FillPageDetails(RecordOf(SelectedTreeData()));
  }
  if (kind >= 1 && kind <= 3) SortAgain(kind == 3);
  m_wndStatusBar.SetText(Text(kReadyText), 0);
  m_wndStatusBar.RefreshPanes(TRUE, TRUE);
  m_bLoading.store(false);
}

void CSHLIBSharedLibrary::StopPageProgress() {
  m_wndProgressBar.RemovePaneProgress();
  if (m_wndProgressBar.GetSafeHwnd() != nullptr) m_wndProgressBar.ShowWindow(SW_HIDE);
}

LRESULT CSHLIBSharedLibrary::OnStatusNotify(WPARAM count, LPARAM kind) {
  UpdateSelectionStatus(static_cast<int>(count), static_cast<int>(kind));
  m_wndStatusBar.RefreshPanes(TRUE, TRUE);
  return 0;
}

// The loader may be sending to this thread: its sends are answered while
// it finishes. Its thumbnail fetch in flight is cancelled (within 100 ms),
// so this never waits for the device.
void CSHLIBSharedLibrary::StopLoader() {
  if (!loader_.joinable()) return;
  loader_cancel_.store(true);
  SetEvent(loader_stop_fetch_.get());
  while (loader_running_.load()) {
    MSG message;
    PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  loader_.join();
  m_bLoading.store(false);
}

void CSHLIBSharedLibrary::DeleteDummyBitmaps(bool keep_lists) {
  const int level = TheBrowserState().browser_level;
  for (int row = 0; row < m_wndList.GetItemCount(); ++row) {
    SHLIB_TREE_ITEM* record = RecordOf(m_wndList.GetItemData(row));
    if (!keep_lists && (level == kLevelBoxTop || level == kLevelFolder) && record != nullptr &&
        record->contents != nullptr && !CSHLIBBackEndData::IsFolder(record->record)) {
      HGLOBAL pages = record->contents;
      CSHLIBBackEndData::FreeGlobalBlock(&pages);
      record->contents = nullptr;
    }
    std::error_code ignored;
    std::filesystem::remove(DummyBitmapPath(row + 1), ignored);
  }
}

int CSHLIBSharedLibrary::DeleteBitmapFiles(const std::string& folder) {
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

// The collection cache's use by the browser, the levels of a box's top, of
// a folder and of a document's pages handed to the loader session, and the
// loader's messages on the browser's thread: its rows inserted, its
// progress and its end.

#include <algorithm>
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

}  // namespace

std::string CSHLIBSharedLibrary::DummyBitmapPath(int n) {
  return PlaceholderPath(TheBrowserState().temp_folder_path, n);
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
  loader_.PrepareRows(count, reuse);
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
  if (!loader_.Start(job)) return fail();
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
  if (!loader_.Start(job)) return fail();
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
  loader_.Ended();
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

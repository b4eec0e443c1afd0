// ListController: the browser's side of list 4005, what the tree's item
// holds. It owns the list's views (the style, the thumbnail size, the
// image lists, the columns and the rows' texts), the levels it hands the
// loader session and the rows the loader sends back, the list's order (the
// sort arrow in the header and the View menu's sort checks), and its
// selection: the commands and status texts for the selected rows, Select
// All, the row menus and opening a row (a box with its password, a folder
// or document through the tree, a page's property sheet).
//
// All of it runs on the browser's thread.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_context.h"
#include "boxclient/browser/browser_feedback.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/list_selection.h"
#include "boxclient/browser/loader_session.h"
#include "boxclient/browser/page_choice.h"
#include "boxclient/custom_status_bar.h"
#include "boxclient/selection.h"
#include "platform/boxaccess/box_access.h"
#include "platform/ui/controls/header_ctrl.h"
#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/wnd.h"

// View styles of list 4005.
inline constexpr int kViewThumbnails = 0;
inline constexpr int kViewDetails = 1;
inline constexpr int kViewList = 2;
// The columns of list 4005.
inline constexpr int kListColumnCount = 7;

// What the list asks of the rest of the browser.
class ListHost {
 public:
  // The device's box list, which the box rows stand for.
  virtual std::span<const BOX_RECORD> BoxList() const = 0;
  // The item data of the tree's selected item (0 when none).
  virtual ItemData SelectedTreeData() const = 0;
  // The picture a folder row shows in thumbnails.
  virtual const std::string& FolderPicture() const = 0;
  // Whether the shown document is ready on the device.
  virtual void NoteDocumentReady(bool ready) = 0;
  // Pane 1 for the selection (CSHLIBSharedLibrary::UpdateSelectionStatus).
  virtual void UpdateSelectionStatus(int index, int kind) = 0;
  // A property sheet run modally.
  virtual INT_PTR RunPropertySheet(BrowserSheet sheet) = 0;
  // The tree item under the selected one that `wanted` stands for (by
  // document, and when `by_folder` also by folder) selected, the selected
  // item opened first; `retry_password` marks the next box open to ask
  // again. Nothing when no item matches.
  virtual void ShowRowInTree(const SHLIB_TREE_ITEM& wanted, bool by_folder,
                             bool retry_password) = 0;
  // The item of box row data `box` under the device root selected, the
  // root opened first when it was collapsed.
  virtual void ShowBoxRowInTree(ItemData box) = 0;

 protected:
  ~ListHost() = default;
};

// The browser's controls the list works with: the browser itself (its
// menu bar, its thread's window), the list, the tree whose item the list
// shows, the status bar and the bar that carries the pages' progress.
struct ListControls {
  CWnd& window;
  CListCtrl& list;
  CTreeCtrl& tree;
  CCustomStatusBar& status_bar;
  CCustomStatusBar& progress_bar;
};

class ListController {
 public:
  // `loader`: the session that fills the levels' rows; `marks`: the marks
  // the list's selection shares with the tree's navigation.
  ListController(const ListControls& controls, const BrowserContext& context, ListHost& host,
                 LoaderSession& loader, ListSelectionMarks& marks);
  ListController(const ListController&) = delete;
  ListController& operator=(const ListController&) = delete;

  // --- Views (list_controller.cc, list_view_commands.cc).
  int view_style() const { return view_style_; }
  int thumbnail_size() const { return thumbnail_size_; }
  // The remembered thumbnail size, before the set-up shows anything.
  void SetThumbnailSize(int size);
  // Thumbnails or details by the remembered view's text; any other text
  // gives the list.
  void ApplyRememberedView(const std::string& thumbnails_text, const std::string& details_text);
  // The set-up's seven columns, as wide as their headers (the name 120
  // pixels): 0 without a device context, else 1.
  int CreateListColumns();
  // The columns for the level of the tree's selected item: 0 without a
  // selected item, a device context, or a record's collection entry; 1
  // otherwise.
  int SetupListColumns();
  // Shows the device's boxes (level 0): "%s%d %s" of a 00/0/no prefix, the
  // number and the name (a box numbered 0 by its name alone), the
  // protection, the kind and the box's time.
  void FillBoxList();
  // Texts 211-214 for attributes 0, 1, 2 and 10; others empty.
  std::string GetAttributeText(int code) const;
  // The date, a space and the time in the system locale; empty when the
  // date cannot be formatted.
  static std::string FormatSystemTime(const SYSTEMTIME& time);
  // The View menu's style and size commands (32823-32825: sizes 1-3).
  void OnViewList();
  void OnViewDetails();
  void OnViewThumbnails();
  void OnThumbnailSize(UINT command);
  // Lets go of the list's image lists.
  void FreeImageLists();

  // --- Levels handed to the loader (list_levels.cc).
  // Shows the top level of the selection's box (level 1) or a folder
  // (level 2) and starts the loader: 1, or 0 with an empty list.
  int LoadBoxContents(bool reuse);
  int LoadFolderContents(SHLIB_TREE_ITEM* folder, bool reuse);
  // Shows a document's pages (level 3) and starts the loader: 1, or 0 with
  // an empty list. `reuse` keeps the page list fetched before; `refresh`
  // first fetches the document's record again.
  int LoadDocumentPages(SHLIB_TREE_ITEM* document, bool reuse, bool refresh);
  // The loader's messages: a batch of rows to insert (`count` LoadedRow
  // records at `rows`; answers how many went in), 1031 and 1032.
  LRESULT OnInsertLoadedRow(WPARAM count, LPARAM rows);
  LRESULT OnViewNotify(WPARAM notice, LPARAM kind);
  LRESULT OnStatusNotify(WPARAM count, LPARAM kind);
  // Deletes the placeholder file of every row (and, unless `keep_lists`,
  // the rows' page lists).
  void DeleteDummyBitmaps(bool keep_lists);
  // The pages level's selected rows from row `first` - 1 on (0: none) in
  // the document's page order into the selection's page list, folded into `choice`
  // (CSHLIBSharedLibrary::BuildSelectedPageList).
  bool BuildSelectedPageList(int first, SHLIB_PAGE_NODE* tail, PageChoice& choice);

  // --- Sorting (list_sorting.cc).
  // The header's arrows, once the list exists.
  void CreateSortImages();
  // Sorts the list again after a load or a view change: by the state's
  // sort column, its arrow shown again, or, while unsorted and
  // `in_collection_order`, in the collection's order without an arrow.
  void SortAgain(bool in_collection_order);
  // The header arrow and the View menu's check of sort code `code`.
  void ShowSortIndicator(int code);
  int sort_arrow_column() const { return sort_arrow_column_; }
  // The View menu's sort commands and a click on a column header.
  void OnSortCommand(UINT command);
  void OnHeaderItemClick(NMHDR* header, LRESULT* result);

  // --- Selection (list_selection.cc, context_menus.cc).
  // The list's notifications: a row inserted, a row's state changed.
  void OnInsertitemList(NMHDR* header, LRESULT* result);
  void OnItemchangedList(NMHDR* header, LRESULT* result);
  // No row selected: the commands and counts of the tree's item.
  void ShowTreeSelection();
  // The commands for a selected row of a box's top level or of a folder;
  // a folder row greys transfer and delete.
  void UpdateRowCommands(bool folder_row);
  // Whether the list's own selection is what commands act on: the list has
  // the selection, a row is selected, and no page choice is under way.
  bool SelectionInPlay() const;
  // One row at most may be selected, or several.
  void SetSingleSelection(bool single);
  void OnSelectAll();
  // Enter: the first selected row opened, the list keeping the focus.
  void OnEnter();
  // Opens the first selected row: a box (asking its password), a folder or
  // document (its tree item), a single page (its property sheet).
  void ShowPageProperties();
  // Whether the page sheet may show row `row`'s page: not when the
  // document changed on the device since it was listed (told).
  bool PageSheetAllowed(int row);
  // The tree item of row `row` under the selected one (by document, and
  // when `match_folder` or for a folder also by folder) selected.
  void OpenTreeChild(int row, bool match_folder);
  // Box row `row`: its password, then its item under the device root.
  void OpenBoxRow(int row);
  // Makes row `row`'s box the selection's with its password: false when the
  // user cancelled the password.
  bool AskBoxPassword(int row);
  void OnDblclkList(NMHDR* header, LRESULT* result);
  void OnRclickList(NMHDR* header, LRESULT* result);
  // The folder row menu's properties: the selected folder row's sheet.
  void OnFolderProperties();

 private:
  std::string Text(UINT id) const { return feedback_.Text(id); }
  // Views.
  CImageList* CreateListImageList(bool with_small);
  int ListImageSide() const;
  void InsertBoxRow(int index, const BOX_RECORD& box, HDC dc);
  void FillLevelDetails(bool box_top);
  void FillRowDetails(int row, const BOX_COLLECTION_ENTRY& entry, HDC dc);
  int FillPageDetails(const SHLIB_TREE_ITEM* document);
  void FitColumnToText(const std::string& text, int column, HDC dc);
  void ShowInRows(int style, UINT command, DWORD type, UINT text);
  bool CheckViewItem(UINT command);
  void CheckMenuCommand(UINT command);
  void ShowSmallImages();
  int SmallImageOf(ItemData data) const;
  void ApplyThumbnailSize();
  bool RedrawRowThumbnail(int row, CImageList* images);
  void RememberView(const std::string& text);
  std::string Placeholder(int n) const { return PlaceholderPath(state_.temp_folder_path, n); }
  // Levels.
  int LoadLevel(int kind, int box, int parent, SHLIB_TREE_ITEM* folder, bool reuse);
  void ApplyItemLimit(int count);
  void CheckThumbnailSizeItem();
  bool FetchDocumentPages(SHLIB_TREE_ITEM* document, bool reuse, bool refresh,
                          CSHLIBException* error);
  bool InsertLoadedRow(const LoadedRow& row);
  bool ShowLoadedThumbnail(const LoadedRow& row);
  void NotifyBrowser(WPARAM notice);
  void StartPageProgress(int pages);
  void StopPageProgress();
  void EndLoad(int kind);
  // Selection.
  void CountInsertedRows();
  void ShowRowSelection(const NMLISTVIEW& change);
  void ShowRowMenu(int row, POINT at);
  // The box list's record `index`; NULL outside the list.
  const BOX_RECORD* BoxAt(int index) const;
  // Sorting.
  void SortList(int code);
  void RemoveSortArrow();
  void PutSortArrow(int column, int image);
  void CheckSortCommand(UINT command);

  CWnd& window_;
  CListCtrl& list_;
  CTreeCtrl& tree_;
  CCustomStatusBar& status_bar_;
  CCustomStatusBar& progress_bar_;
  const HMODULE& language_;
  int mode_;
  BrowserFeedback& feedback_;
  ListHost& host_;
  LoaderSession& loader_;
  ListSelectionMarks& marks_;
  CSHLIBBackEndData& back_end_;
  SHLIBBrowserState& state_;
  SHLIBSelectionState& selection_;

  int view_style_ = kViewThumbnails;
  int thumbnail_size_ = 1;
  int saved_thumbnail_size_ = 1;  // the size the item limit gives back
  std::unique_ptr<CImageList> list_images_;
  std::unique_ptr<CImageList> small_images_;
  CHeaderCtrl* header_ = nullptr;
  std::unique_ptr<CImageList> sort_images_;
  int sort_arrow_column_ = -1;
};

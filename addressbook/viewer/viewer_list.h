// ViewerList: the main window's list of the selected node's entries: the
// list control with its image lists and columns, the fills for a node
// (contacts, a group's members, a groups folder's groups) with the pictures
// of the selection files in picker mode, the display texts, the sort
// commands and the view modes. Which commands a selection offers is the
// window's; the list only shows.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "addressbook/viewer/contactlist/list_fills.h"
#include "addressbook/viewer/contactlist/shown_picks.h"
#include "addressbook/viewer/viewer_nodes.h"
#include "common/bookapi/contactdb.h"
#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_map.h"

namespace mfd::bookview {

class PickPass;
class WindowBars;

class ViewerList {
 public:
  // `window` owns the boxes and the menu; the rows show `tree`'s selected
  // node of `books`, the counts go to `bars`' status bar, the pictures
  // come from `picks`; `show_properties` runs Properties on a double click.
  ViewerList(CDialog& window, CTreeCtrl& tree, const ViewerBooks& books, WindowBars& bars, PickPass& picks,
             std::function<void()> show_properties);
  ViewerList(const ViewerList&) = delete;
  ViewerList& operator=(const ViewerList&) = delete;

  // Start-up: the small and large pictures, and the columns. False when an
  // image list cannot be made.
  bool CreateImageLists();
  void AddListColumns(HMODULE language);
  // The columns and sort keys of `node`'s rows.
  void ShowColumnsFor(const ViewerNode& node, HMODULE language);

  // The fills. File and book names are ANSI bytes; a fill answers false
  // after a failure it has shown.
  bool FillListFromBook(const std::string& contact_file);
  bool FillListOneTouch(const std::string& contact_file);
  bool FillListFromGroup(const std::string& group_file, const std::string& contact_file);
  bool FillListWithGroups(const std::string& group_file, const std::string& book, const std::string& contact_file);
  // Frees every row's record and deletes every row.
  void EmptyList();
  // Sorts the rows by the application object's sort state.
  void SortList();
  // The count pane: text `text_id`, the rows and the limit.
  void ShowCount(UINT text_id, int rows, int limit);
  // The count pane of the root, which lists nothing: 0/0.
  void ShowRootCount();
  // A contact row added by a command, at the top of the list.
  void InsertAddedContactRow(const ContactEntry& entry);
  // Frees the rows, stores the sort state (a warning when it cannot be) and
  // frees the pictures: the window ends next.
  void SaveSortOrder();

  void OnListGetDispInfo(NMHDR* header, LRESULT* result);
  void OnListDblClk(NMHDR* header, LRESULT* result);
  void OnListView(UINT command);
  void OnUpdateListView(CCmdUI* ui);
  void OnSortName();
  void OnSortFurigana();
  void OnSortFax();
  void OnSortEmail();
  void OnSortAscending();
  void OnSortDescending();
  void OnUpdateSortCommand(CCmdUI* ui);

  // Freed by SaveSortOrder, or when the window goes.
  void FreeImageLists();

  CListCtrl m_wndList;

 private:
  ListFiller Filler(HMODULE language);
  // Runs `fill` with the language library and contactdb.so loaded and shows
  // the failure it answers (a text id; kWalkOk for none, nullopt for one it
  // has shown). False after a failure.
  using FillStep = std::function<std::optional<int>(HMODULE language, const BookWalks& walks)>;
  bool RunFill(const FillStep& fill);
  bool FillContacts(const std::string& contact_file, bool one_touch);
  std::optional<ShownContactPicks> PicksFor(const std::string& contact_file, std::optional<int> group_key,
                                            HMODULE language);
  void SortBy(int field);

  CDialog& window_;
  CTreeCtrl& tree_;
  const ViewerBooks& books_;
  WindowBars& bars_;
  PickPass& picks_;
  std::function<void()> show_properties_;

  std::unique_ptr<CImageList> m_pSmallImages;
  std::unique_ptr<CImageList> m_pLargeImages;
  // The records of the list's rows.
  ListRecords m_listRecords;
  // The list's view command (Details at every start).
  UINT m_nListView = 32788;
};

}  // namespace mfd::bookview

// How the viewer's contact list (a report-view list control) is filled for a
// tree node: a book's contacts, its one-touch contacts, a group's members,
// or a book's groups; each row owns a ContactListItem; the count pane of
// the status bar follows every row; the list is sorted once at the end.
//
// Contact rows are callback rows (their column texts come from the records
// through the window's display-info handler, CopyColumnText); group rows
// carry their name as text. Texts in the records are ANSI bytes; what the
// list shows is UTF-8.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "addressbook/viewer/contactlist/book_walks.h"
#include "addressbook/viewer/contactlist/contact_list_item.h"
#include "addressbook/viewer/contactlist/shown_picks.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/status_bar_ctrl.h"

namespace mfd::bookview {

// Limits the count pane names.
inline constexpr int kContactLimit = kContactDbMaxContacts;
inline constexpr int kGroupLimit = kContactDbMaxGroups;
inline constexpr int kMemberLimit = kContactDbMaxMembers;

// The records of the list's rows. A row's item data points at its record
// until the row goes (Release) or the list is emptied (Clear).
class ListRecords {
 public:
  ContactListItem* Add();
  void Release(const ContactListItem* record);
  void Clear() { records_.clear(); }
  std::size_t size() const { return records_.size(); }

 private:
  std::unordered_map<const ContactListItem*, std::unique_ptr<ContactListItem>> records_;
};

// The list's sort state (the application object's fields).
struct ListSortState {
  int field = kSortFieldName;
  bool ascending = true;
  bool groups = false;  // the list holds groups: only the name compares
};

// The count texts (language texts 367, 368, 369, in UTF-8).
struct CountTexts {
  std::string contacts;
  std::string groups;
  std::string members;
};

class ListFiller {
 public:
  ListFiller(CListCtrl& list, CStatusBarCtrl* status, ListRecords& records, UINT code_page,
             CountTexts texts)
      : list_(list), status_(status), records_(records), code_page_(code_page), texts_(std::move(texts)) {}

  // Frees every row's record and deletes every row.
  void Empty();

  // Each returns kWalkOk or the language text of the failure; rows added
  // before a failure stay. `picks` null: browse mode, plain pictures.
  int FillFromBook(const BookWalks& walks, const std::string& contact_file, const ShownContactPicks* picks,
                   const ListSortState& sort);
  int FillOneTouch(const BookWalks& walks, const std::string& contact_file, const ShownContactPicks* picks,
                   const ListSortState& sort);
  // The members of group `key`; in the device book a member's picture is
  // its membership kind for the group.
  int FillFromGroup(const BookWalks& walks, const std::string& group_file, const std::string& contact_file,
                    int key, bool device_book, const ShownContactPicks* picks, const ListSortState& sort);
  // The groups of a book; `picture` gives each group's picture by key.
  int FillWithGroups(const BookWalks& walks, const std::string& group_file,
                     const std::function<int(int key)>& picture, const ListSortState& sort);

  // A contact a command stored, as a new row at the top with its plain
  // picture (FillAddedContactRow).
  void InsertAddedContact(const ContactEntry& entry);

  // Sorts the rows by `sort`.
  void Sort(const ListSortState& sort);
  // The count pane: "<text> <rows>/<limit>".
  void ShowCount(const std::string& text, int rows, int limit);

 private:
  int AddContactRow(ContactEntry& entry, int picture);

  CListCtrl& list_;
  CStatusBarCtrl* status_;
  ListRecords& records_;
  UINT code_page_;
  CountTexts texts_;
};

// The text of `column` of a contact row (0 name, 1 fax, 2 e-mail, 3
// furigana on code page 932) in UTF-8; nullopt for a column without one.
std::optional<std::string> ColumnText(UINT code_page, const ContactListItem& record, int column);

}  // namespace mfd::bookview

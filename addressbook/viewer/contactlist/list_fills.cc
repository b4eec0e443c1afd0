// Filling the contact list.

#include "addressbook/viewer/contactlist/list_fills.h"

#include "common/ansitext/ansi_text.h"
#include "platform/win32/text.h"

namespace mfd::bookview {
namespace {

// The comparison callback is a plain function with no access to the filler, so Sort packs the code
// page and sort state here and passes the address through the callback's data argument. The struct
// lives on Sort's stack, which is enough because the sort finishes before that call returns.
struct SortData {
  UINT code_page;
  ListSortState sort;
};

// The two values are the rows' item data, not row indexes. They are read as record addresses, so
// every row must still have its ContactListItem when a sort runs.
int CompareRows(LPARAM a, LPARAM b, LPARAM data) {
  const auto* sort = reinterpret_cast<const SortData*>(data);
  return CompareListItems(sort->code_page, *reinterpret_cast<const ContactListItem*>(a),
                          *reinterpret_cast<const ContactListItem*>(b), sort->sort.field, sort->sort.ascending,
                          sort->sort.groups);
}

// Taking the array by reference lets N follow the field's declared size, so the read is bounded by
// the field itself and a changed record layout needs no edit here.
template <std::size_t N>
std::string Shown(UINT code_page, const char (&field)[N]) {
  return win32::FromAnsi(ansitext::BoundedText(code_page, field, N));
}

}  // namespace

ContactListItem* ListRecords::Add() {
  auto record = std::make_unique<ContactListItem>();
  // The address is taken before the move empties `record`. It serves as map key and row item data,
  // and it stays valid when the map rehashes because only the owning pointer is stored there.
  ContactListItem* raw = record.get();
  records_.emplace(raw, std::move(record));
  return raw;
}

// Erasing by address frees the record; an address that is not in the map changes nothing.
void ListRecords::Release(const ContactListItem* record) { records_.erase(record); }

void ListFiller::Empty() {
  // Rows go before records, because a row still on display points at its record and may be asked
  // for its text.
  list_.DeleteAllItems();
  records_.Clear();
}

void ListFiller::ShowCount(const std::string& text, int rows, int limit) {
  // Without a status bar, or before its window exists, the list still fills and only the count is
  // skipped.
  if (status_ == nullptr || status_->GetSafeHwnd() == nullptr) return;
  // With text "Members", 3 rows and limit 50 the pane reads "Members 3/50".
  status_->SetText(text + " " + std::to_string(rows) + "/" + std::to_string(limit), 1, 0);
}

void ListFiller::Sort(const ListSortState& sort) {
  SortData data{code_page_, sort};
  list_.SortItems(&CompareRows, reinterpret_cast<DWORD_PTR>(&data));
}

int ListFiller::AddContactRow(ContactEntry& entry, int picture) {
  ContactListItem* record = records_.Add();
  // The record is filled before the row exists, since a callback row takes its text from the
  // record as soon as it is drawn. Each row goes in at index 0, so rows stand in reverse walk
  // order until Sort.
  FillContactRow(code_page_, entry, record);
  list_.InsertCallbackItem(0, reinterpret_cast<LPARAM>(record), picture);
  return list_.GetItemCount();
}

void ListFiller::InsertAddedContact(const ContactEntry& entry) {
  ContactListItem* record = records_.Add();
  FillAddedContactRow(code_page_, entry, record);
  // Unlike the fills, this neither sorts nor updates the count, so the row stays on top until the
  // next Sort.
  list_.InsertCallbackItem(0, reinterpret_cast<LPARAM>(record), PlainCode(code_page_, entry));
}

int ListFiller::FillFromBook(const BookWalks& walks, const std::string& contact_file,
                             const ShownContactPicks* picks, const ListSortState& sort) {
  int rows = 0;
  const int result = walks.Contacts(contact_file, [&](ContactEntry& entry) {
    const int plain = PlainCode(code_page_, entry);
    rows = AddContactRow(entry, picks != nullptr ? picks->BookRowCode(entry.contact_id, plain) : plain);
    ShowCount(texts_.contacts, rows, kContactLimit);
  });
  // A failed walk returns before the sort, so the rows already added stay in insertion order.
  if (result != kWalkOk) return result;
  // The callback never runs for an empty book, so this call replaces the count left by an earlier
  // fill.
  ShowCount(texts_.contacts, list_.GetItemCount(), kContactLimit);
  Sort(sort);
  return kWalkOk;
}

int ListFiller::FillOneTouch(const BookWalks& walks, const std::string& contact_file,
                             const ShownContactPicks* picks, const ListSortState& sort) {
  // Showing zero first means a walk that yields no contact does not leave an older count standing.
  ShowCount(texts_.contacts, 0, kContactLimit);
  const int result = walks.OneTouchContacts(contact_file, [&](ContactEntry& entry) {
    const int plain = PlainCode(code_page_, entry);
    const int rows = AddContactRow(entry, picks != nullptr ? picks->BookRowCode(entry.contact_id, plain) : plain);
    ShowCount(texts_.contacts, rows, kContactLimit);
  });
  if (result != kWalkOk) return result;
  Sort(sort);
  return kWalkOk;
}

int ListFiller::FillFromGroup(const BookWalks& walks, const std::string& group_file,
                              const std::string& contact_file, int key, bool device_book,
                              const ShownContactPicks* picks, const ListSortState& sort) {
  const int result = walks.Members(group_file, contact_file, key, [&](ContactEntry& member) {
    int code = PlainCode(code_page_, member);
    // Group keys start at 1 while the array starts at 0, so key 1 reads element 0. A key outside
    // the range keeps the plain code instead of indexing.
    if (device_book && key >= 1 && key <= kMemberLimit) {
      code = MembershipCode(member.group_membership_kinds[key - 1], code);
    }
    // Picks come last so that they start from the membership code where one applies.
    if (picks != nullptr) code = picks->MemberRowCode(member.contact_id, key, code);
    const int rows = AddContactRow(member, code);
    ShowCount(texts_.members, rows, kMemberLimit);
  });
  if (result != kWalkOk) return result;
  ShowCount(texts_.members, list_.GetItemCount(), kMemberLimit);
  Sort(sort);
  return kWalkOk;
}

int ListFiller::FillWithGroups(const BookWalks& walks, const std::string& group_file,
                               const std::function<int(int key)>& picture, const ListSortState& sort) {
  std::vector<GroupName> groups;
  // Groups are collected before any row is made, so a failed walk adds none.
  const int result = walks.Groups(group_file, &groups);
  if (result != kWalkOk) return result;
  for (const GroupName& group : groups) {
    ContactListItem* record = records_.Add();
    FillGroupRow(code_page_, group.name, group.key, record);
    LVITEM item;
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = 0;
    // The item only borrows this buffer, so the string has to live until InsertItem has returned.
    std::string name = Shown(code_page_, record->name);
    item.pszText = name.data();
    item.iImage = picture(group.key);
    item.lParam = reinterpret_cast<LPARAM>(record);
    list_.InsertItem(&item);
    ShowCount(texts_.groups, list_.GetItemCount(), kGroupLimit);
  }
  // The copy forces comparison by name for groups and leaves the caller's sort state unchanged.
  ListSortState groups_sort = sort;
  groups_sort.groups = true;
  Sort(groups_sort);
  ShowCount(texts_.groups, list_.GetItemCount(), kGroupLimit);
  return kWalkOk;
}

std::optional<std::string> ColumnText(UINT code_page, const ContactListItem& record, int column) {
  switch (column) {
    case 0: return Shown(code_page, record.name);
    case 1: return Shown(code_page, record.fax);
    case 2: return Shown(code_page, record.mail);
    case 3:
      // Code page 932 is Japanese; under any other the column has no text at all, which differs
      // from an empty string.
      if (code_page == 932) return Shown(code_page, record.furigana);
      return std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace mfd::bookview

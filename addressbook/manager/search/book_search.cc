// A private book searched through contactdb: the criteria as a search chain,
// and each found contact turned into result rows.

#include "addressbook/manager/search/book_search.h"

#include <algorithm>
#include <new>

#include "addressbook/manager/contact_book.h"
#include "addressbook/manager/message_ids.h"
#include "common/ansitext/ansi_text.h"
#include "platform/ui/message_box.h"

namespace mfd::bookmgr {
namespace {

constexpr UINT kMsgNothingFound = 212;

// The chain FindDetailContact walks, in criterion order.
std::vector<SearchCriterion> BuildChain(std::span<const BookCriterion> criteria) {
  std::vector<SearchCriterion> chain(criteria.size());
  const UINT code_page = ansitext::ProcessCodePage();
  for (std::size_t i = 0; i < criteria.size(); ++i) {
    SearchCriterion& node = chain[i];
    node = SearchCriterion{};
    ansitext::CopyTextToField(code_page, node.field_name, sizeof(node.field_name),
                              criteria[i].fieldLabel.c_str());
    ansitext::CopyTextToField(code_page, node.value, sizeof(node.value), criteria[i].value.c_str());
    node.match_mode = criteria[i].mode;
    node.next = i + 1 < criteria.size() ? &chain[i + 1] : nullptr;
  }
  return chain;
}

// The code page is the search's: looking it up costs more than a row.
SearchResultRow* AddRow(UINT code_page, const ContactSearchResult& found, SearchRows* rows) {
  SearchResultRow* row = rows->Add();
  auto copy = [&](auto& field, const char* text, std::size_t width) {
    PutField(code_page, field, ansitext::BoundedText(code_page, text, width));
  };
  copy(row->displayName, found.display_name, sizeof(found.display_name));
  copy(row->faxNumber, found.fax_number, sizeof(found.fax_number));
  copy(row->emailAddress, found.email_address, sizeof(found.email_address));
  copy(row->furigana, found.furigana, sizeof(found.furigana));
  copy(row->department, found.department_name, sizeof(found.department_name));
  copy(row->company, found.company_name, sizeof(found.company_name));
  row->contactId = found.contact_id;
  return row;
}

void AddRows(UINT code_page, const ContactSearchResult& found, SearchRows* rows) {
  const int groups = std::min(found.group_count, 400);
  if (groups <= 0) {
    AddRow(code_page, found, rows);
    return;
  }
  for (int g = 0; g < groups; ++g) {
    SearchResultRow* row = AddRow(code_page, found, rows);
    PutField(code_page, row->groupName,
             ansitext::BoundedText(code_page, found.group_names[g], sizeof(found.group_names[g])));
    row->groupKey = found.group_keys[g];
  }
}

}  // namespace

SearchResultRow* SearchRows::Add() {
  constexpr std::size_t kFirstBlock = 64;
  constexpr std::size_t kLargestBlock = 4096;
  if (taken_ == block_size_) {
    // Blocks grow with the rows: a search allocates a few.
    block_size_ = std::clamp(rows.size(), kFirstBlock, kLargestBlock);
    blocks_.push_back(std::make_unique_for_overwrite<SearchResultRow[]>(block_size_));
    taken_ = 0;
  }
  SearchResultRow* row = &blocks_.back()[taken_++];
  *row = SearchResultRow{};
  rows.push_back(row);
  return row;
}

bool SearchBook(const Language& language, std::span<const BookCriterion> criteria,
                const std::string& contact_file, UINT chain_failure, SearchRows* rows) {
  std::vector<SearchCriterion> chain;
  std::unique_ptr<ContactSearchResult> found(new (std::nothrow) ContactSearchResult{});
  try {
    chain = BuildChain(criteria);
  } catch (const std::bad_alloc&) {
    language.ShowWarning(chain_failure);
    return false;
  }
  if (found == nullptr) {
    language.ShowError(kMsgNoMemory);
    return false;
  }
  const ContactBook book;
  if (!book.loaded()) {
    language.ShowError(kMsgNoContactDb);
    return false;
  }
  if (!book.HasOpenClose()) {
    language.ShowError(kMsgContactNotRead);
    return false;
  }
  if (!book.OpenWithRetry(contact_file, 'r')) {
    language.ShowError(kMsgFileNotOpened);
    return false;
  }
  const auto find = book.Get<FindDetailContactFn>("FindDetailContact");
  if (find == nullptr) {
    language.ShowError(kMsgContactNotRead);
    book.Close();
    return false;
  }
  const std::size_t before = rows->rows.size();
  const UINT code_page = ansitext::ProcessCodePage();
  // A failure code would repeat for ever: only a hit walks on.
  while (find(chain.empty() ? nullptr : chain.data(), static_cast<int>(chain.size()), found.get(),
              contact_file.c_str()) > 0) {
    if (found->contact_id != 0) AddRows(code_page, *found, rows);
    // A hit writes every text a row takes; the groups it lists stay as they
    // were when its group file cannot be read, so their count is cleared.
    // (Clearing all 28 KB per hit cost more than the walk.)
    found->contact_id = 0;
    found->group_count = 0;
  }
  book.Close();
  if (rows->rows.size() == before) language.Show(kMsgNothingFound, MB_ICONINFORMATION);
  return true;
}

}  // namespace mfd::bookmgr

// The search of a private book: FindDetailContact of contactdb.so walked
// over the book's contact file with a criterion chain, one result row per
// group that holds a found contact (one row when it is in none).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "addressbook/manager/language.h"
#include "addressbook/manager/search/search_row.h"

namespace mfd::bookmgr {

// A criterion as FindDetailContact reads it (ANSI texts).
struct BookCriterion {
  std::string fieldLabel;
  std::string value;
  int mode = 0;
};

// The rows of one book search, allocated together in a few blocks rather
// than one by one; they stay where they are while the object lives.
class SearchRows {
 public:
  // A zeroed row put at the end of `rows`.
  SearchResultRow* Add();
  // The rows in the order found; SortSearchRows reorders them.
  std::vector<SearchResultRow*> rows;

 private:
  std::vector<std::unique_ptr<SearchResultRow[]>> blocks_;
  std::size_t block_size_ = 0;  // rows of the last block
  std::size_t taken_ = 0;       // of them in use
};

// Appends the rows found to `rows`. False after a failure, whose message
// was shown (334, 344, 348; 101 or `chain_failure` when the chain cannot
// be built). Shows 212 when nothing was found.
bool SearchBook(const Language& language, std::span<const BookCriterion> criteria,
                const std::string& contact_file, UINT chain_failure, SearchRows* rows);

}  // namespace mfd::bookmgr

// An import that replaces the whole import book is written into a fresh
// book under temporary names beside it (the book's names followed by
// ".new", which contactdb.so pairs like the book's own), and only a commit
// puts it in place: a refused file, a format error or a failed store leaves
// the old book as it was, and so does a crash half-way.
//
// The swap never runs while another sequence of contactdb.so calls uses the
// import book: the viewer keeps its window disabled while an import runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace mfd::bookview {

struct BookFileNames {
  std::string contact_file;  // plain names in the book folder, e.g. "ImportConDB"
  std::string group_file;
};

class ImportBookSwap {
 public:
  // Removes what an earlier, interrupted import left under the temporary
  // names. `folder` is the book folder (common/abfiles OwnBookFolder).
  ImportBookSwap(std::filesystem::path folder, BookFileNames book);
  // Discards the temporary files unless committed.
  ~ImportBookSwap();
  ImportBookSwap(const ImportBookSwap&) = delete;
  ImportBookSwap& operator=(const ImportBookSwap&) = delete;

  // The names to hand to contactdb.so while the new book is written.
  const BookFileNames& temporary() const { return temporary_; }

  // Puts the new book in place of the old one: each temporary file renamed
  // over its book file, a book file without a new one removed. False when a
  // file could not be replaced (the rest is still attempted).
  bool Commit();
  // Removes the temporary files; the old book stays.
  void Discard();

 private:
  std::filesystem::path folder_;
  BookFileNames book_;
  BookFileNames temporary_;
  bool done_ = false;
};

}  // namespace mfd::bookview

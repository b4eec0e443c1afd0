// A scratch file of the user's own under a fresh name in the temporary
// folder (or a given folder), in place of a fixed name there: created with
// O_CREAT | O_EXCL | O_NOFOLLOW and mode 0600, so an existing file or a link
// planted at a name is never opened, and two jobs never share a file. The
// file is removed when its owner goes, on every path.
//
// The owner holds a descriptor of the file's folder of its own (O_PATH:
// search rights suffice, the folder need not be listable), and every later
// step (the rename, the removal) acts by name inside that folder: a folder
// renamed or swapped for a link after the creation changes nothing, and a
// caller's descriptor it was made from may close at once.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/win32/unique_fd.h"

namespace mfd::win32 {

// Fills `out` from the system's random source (getrandom), for names and
// identifiers that must not repeat.
void RandomBytes(std::span<std::uint8_t> out);
// Sixteen hex digits from RandomBytes.
std::string RandomNameSuffix();

class UniqueTempFile {
 public:
  // Draws the part of a name after the prefix.
  using NameDraw = std::function<std::string()>;
  // How many taken names are passed over before giving up.
  static constexpr int kAttempts = 32;

  // A new file named `prefix` + draw() in `folder` (without trailing "/");
  // a name that exists in any form is passed over for the next draw. kIo
  // when no name can be had.
  static Result<UniqueTempFile> CreateIn(const std::string& folder, std::string_view prefix,
                                         const NameDraw& draw = RandomNameSuffix);
  // The same in the folder `folder` holds (any descriptor of a folder,
  // O_PATH included); the file keeps a descriptor of that folder of its
  // own. kIo when no name can be had or `folder` holds no folder.
  static Result<UniqueTempFile> CreateAt(const UniqueFd& folder, std::string_view prefix,
                                         const NameDraw& draw = RandomNameSuffix);
  // The same in the temporary folder (TempFolder()).
  static Result<UniqueTempFile> Create(std::string_view prefix);

  UniqueTempFile(UniqueTempFile&& other) noexcept;
  UniqueTempFile& operator=(UniqueTempFile&& other) noexcept;
  UniqueTempFile(const UniqueTempFile&) = delete;
  UniqueTempFile& operator=(const UniqueTempFile&) = delete;
  ~UniqueTempFile();

  // Flushes the file to disk and renames it to `target`, replacing what is
  // there (a link at `target` itself, never what it points at); the owner
  // then holds the file open under its new name and removes nothing. On
  // failure nothing changed.
  Result<void> RenameOver(const std::string& target);
  // The same for the name `name` inside the file's own folder (one
  // component, no "/").
  Result<void> RenameOverName(std::string_view name);

  // The path it was made under: the folder as the caller named it (or
  // "/proc/self/fd/N" of its own folder descriptor) and its name; for messages.
  const std::string& path() const { return path_; }
  // Its name inside its folder; empty once renamed or removed.
  const std::string& name() const { return name_; }
  // Its folder, held since its creation.
  const UniqueFd& folder() const { return folder_; }
  // Open for reading and writing, positioned at its start.
  const UniqueFd& file() const { return file_; }

 private:
  UniqueTempFile(UniqueFd folder, std::string name, std::string path, UniqueFd file)
      : folder_(std::move(folder)),
        name_(std::move(name)),
        path_(std::move(path)),
        file_(std::move(file)) {}
  void Remove();

  UniqueFd folder_;  // O_PATH, the file's own
  std::string name_;
  std::string path_;
  UniqueFd file_;
};

}  // namespace mfd::win32

// The file writers' exported functions. An open TIFF or PDF lives in this
// library's table under the id that the caller's 16-byte writer state
// names. Its pages go as they come into a new file beside the target, which
// takes the target's name when the last page comes; until then, and when
// the file fails, the target is left as it was. A JPEG takes the same way
// in one call. The target's folder is held from the creation on, and every
// step acts by name inside it.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/boxaccess/box_access.h"
#include "platform/boxaccess/calls.h"
#include "platform/boxaccess/document_file.h"
#include "platform/boxaccess/document_writer.h"
#include "platform/boxaccess/page_images.h"
#include "platform/win32/contained_files.h"
#include "platform/win32/private_file.h"
#include "platform/win32/text.h"
#include "platform/win32/trace.h"
#include "platform/win32/unique_temp_file.h"

namespace mfd::boxaccess {
namespace {

constexpr DWORD kWriterMarker = 0x57564442;
constexpr DWORD kTiff = 1;
constexpr DWORD kPdf = 2;
constexpr DWORD kWriteFault = 29;

// A document's bytes unless BOX_DOCUMENT_MAX_BYTES says otherwise: far
// over what a box's document makes, well under a full disk.
constexpr std::uint64_t kDefaultDocumentBytes = std::uint64_t{2} << 30;
// A PDF's cross-reference entries hold ten digits of offset.
constexpr std::uint64_t kMostDocumentBytes = 9'999'999'999;
// Windows' code for a file past a size limit; its message names the setting.
constexpr DWORD kFileTooLarge = 223;

// A setting of plain decimal digits from 1 to kMostDocumentBytes; anything
// else (a sign, a blank, a value past the range) is traced and ignored.
std::uint64_t DocumentByteLimit() {
  const char* text = std::getenv("BOX_DOCUMENT_MAX_BYTES");
  if (text == nullptr || *text == '\0') return kDefaultDocumentBytes;
  std::string_view digits(text);
  std::uint64_t value = 0;
  bool plain = digits.find_first_not_of("0123456789") == std::string_view::npos;
  // Leading zeros say nothing: "00000020000" is 20000.
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  plain = plain && digits.size() <= 10;
  if (plain) {
    for (char digit : digits) value = value * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  if (!plain || value == 0 || value > kMostDocumentBytes) {
    mfd::Trace("HvdBoxAcs: BOX_DOCUMENT_MAX_BYTES \"%s\" is not a number of bytes from 1 to %llu; "
               "%llu used",
               text, static_cast<unsigned long long>(kMostDocumentBytes),
               static_cast<unsigned long long>(kDefaultDocumentBytes));
    return kDefaultDocumentBytes;
  }
  return value;
}

// Where a file goes: the folder of the caller's path, held from the call on
// by a descriptor of this library's own (the caller may name it
// "/proc/self/fd/N/..." and close N at once), and the file's name in it.
// Every later step (exists, the hidden file, its rename, its removal) acts
// by name inside that folder.
struct Target {
  win32::UniqueFd folder;  // O_PATH: search rights suffice
  std::string name;        // UTF-8
  std::string path;        // UTF-8, for traces
};

// The target of an ANSI path argument whose folder exists: 87 for no path
// or no name, 3 for a missing folder, 80 when the file exists and may not
// be replaced, 5 when the name is taken by what a file may not replace (a
// folder; another user's entry in a shared sticky folder).
DWORD OpenTarget(const char* path, BOOLEAN exists, Target* out) {
  if (!path || !*path) return ERROR_INVALID_PARAMETER;
  const std::filesystem::path target(win32::FromAnsi(path));
  const std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") return ERROR_INVALID_PARAMETER;
  const std::string folder = target.parent_path().empty() ? "." : target.parent_path().string();
  win32::UniqueFd held(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!held) return ERROR_PATH_NOT_FOUND;
  if (win32::EntryExistsIn(held, name)) {
    if (!exists) return ERROR_FILE_EXISTS;
    if (win32::NameTakenByOthers(held, name)) return ERROR_ACCESS_DENIED;
  }
  *out = Target{std::move(held), name, target.string()};
  return 0;
}

// A new hidden file beside the target (mode 0600), in its held folder, so
// that it can take the name at the end.
Result<win32::UniqueTempFile> NewHiddenFile(const Target& target) {
  // Short enough that the drawn suffix keeps the name within 255 bytes.
  const std::string stem(win32::CutUtf8(target.name, 200));
  return win32::UniqueTempFile::CreateAt(target.folder, "." + stem + ".");
}

struct OpenFile {
  std::mutex lock;
  Target target;
  std::optional<win32::UniqueTempFile> pages;  // the file being written
  std::unique_ptr<DocumentFile> document;
  std::unique_ptr<DocumentWriter> writer;
  DWORD spoiled = 0;  // the code of a page that failed inside the writer
};

// The open files of the process. A file is used by one caller at a time;
// its own lock keeps two callers with one state apart.
class WriterTable {
 public:
  ULONGLONG Add(std::shared_ptr<OpenFile> file) {
    std::lock_guard hold(lock_);
    files_[++last_id_] = std::move(file);
    return last_id_;
  }
  std::shared_ptr<OpenFile> Find(ULONGLONG id) {
    std::lock_guard hold(lock_);
    auto it = files_.find(id);
    return it == files_.end() ? nullptr : it->second;
  }
  void Remove(ULONGLONG id) {
    std::lock_guard hold(lock_);
    files_.erase(id);
  }

 private:
  std::mutex lock_;
  std::map<ULONGLONG, std::shared_ptr<OpenFile>> files_;
  ULONGLONG last_id_ = 0;
};

WriterTable& Writers() {
  static WriterTable table;
  return table;
}

DWORD StartFile(DWORD kind, OpenFile* file) {
  auto pages = NewHiddenFile(file->target);
  if (!pages) return kWriteFault;
  file->pages.emplace(std::move(*pages));
  file->document = std::make_unique<DocumentFile>(file->pages->file(), DocumentByteLimit());
  file->writer = kind == kTiff ? NewTiffWriter(*file->document) : NewPdfWriter(*file->document);
  return 0;
}

// Whether the target's name now holds the file written through `written`:
// in a folder others may write, the hidden file can be swapped for another
// between the last write and the rename.
bool NamesWrittenFile(const win32::UniqueFd& written, const Target& target) {
  struct stat held {}, named {};
  if (::fstat(written.get(), &held) != 0 ||
      ::fstatat(target.folder.get(), target.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

DWORD CodeOf(const Error& error) {
  switch (error.kind) {
    case ErrorKind::kInvalidArgument:
      return ERROR_INVALID_DATA;
    case ErrorKind::kTooLarge:
      return kFileTooLarge;
    default:
      return kWriteFault;
  }
}

// Gives the written hidden file the user's usual mode and the target's
// name, then checks that the name holds it.
DWORD TakeTargetName(win32::UniqueTempFile& pages, const Target& target) {
  // Private while written; the user's document, with its usual mode, once named.
  Result<void> named = win32::GiveUserDocumentMode(pages.file());
  if (named) named = pages.RenameOverName(target.name);
  if (!named) return CodeOf(named.error());
  if (!NamesWrittenFile(pages.file(), target)) {
    mfd::Trace("HvdBoxAcs: %s is not the file written: the hidden file was swapped before its rename",
               target.path.c_str());
    return ERROR_ACCESS_DENIED;
  }
  return 0;
}

// Completes the file and gives it the target's name; a spoiled or failed
// file goes. Either way the file is done with: no writer is left.
DWORD FinishFile(OpenFile* file) {
  Result<void> finished = file->spoiled ? Result<void>{} : file->writer->Finish();
  // The writer goes before its file.
  file->writer.reset();
  const DWORD code = file->spoiled ? file->spoiled
                     : finished    ? TakeTargetName(*file->pages, file->target)
                                   : CodeOf(finished.error());
  file->document.reset();
  file->pages.reset();
  return code;
}

// The pixels of a global block from the page fetches, with the resolution
// the caller gives where the image has none.
DWORD PageOf(HGLOBAL image, DWORD x_dpi, DWORD y_dpi, Raster* out) {
  SIZE_T size = GlobalSize(image);
  if (size == 0) return ERROR_INVALID_PARAMETER;
  auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(image));
  if (!bytes) return ERROR_INVALID_PARAMETER;
  auto raster = DecodePageImage(std::span(bytes, size));
  GlobalUnlock(image);
  if (!raster) return ERROR_INVALID_DATA;
  if (raster->x_dpi <= 0 || raster->y_dpi <= 0) {
    raster->x_dpi = static_cast<int>(x_dpi);
    raster->y_dpi = static_cast<int>(y_dpi);
  }
  if (raster->x_dpi <= 0 || raster->y_dpi <= 0 || raster->x_dpi > 65535 || raster->y_dpi > 65535) {
    return ERROR_INVALID_PARAMETER;
  }
  *out = std::move(*raster);
  return 0;
}

int Quality(DWORD quality) { return static_cast<int>(std::clamp<DWORD>(quality, 1, 100)); }

DWORD Create(DWORD kind, const char* path, BOOLEAN exists, BOX_WRITER_STATE* state) {
  if (!state) return ERROR_INVALID_PARAMETER;
  auto file = std::make_shared<OpenFile>();
  if (DWORD code = OpenTarget(path, exists, &file->target)) return code;
  if (DWORD code = StartFile(kind, file.get())) return code;
  *state = BOX_WRITER_STATE{kWriterMarker, kind, Writers().Add(std::move(file))};
  return 0;
}

DWORD AddPage(DWORD kind, HGLOBAL image, DWORD x_dpi, DWORD y_dpi, DWORD quality,
              BOX_WRITER_STATE* state, BOOLEAN last) {
  if (!state) return ERROR_INVALID_PARAMETER;
  if (state->marker != kWriterMarker || state->kind != kind) return ERROR_INVALID_HANDLE;
  std::shared_ptr<OpenFile> file = Writers().Find(state->id);
  if (!file) return ERROR_INVALID_HANDLE;
  std::lock_guard hold(file->lock);
  if (!file->writer) return ERROR_INVALID_HANDLE;  // finished by another caller meanwhile
  if (image) {
    if (file->spoiled) return file->spoiled;
    Raster page;
    if (DWORD code = PageOf(image, x_dpi, y_dpi, &page)) return code;
    if (auto added = file->writer->AddPage(page, Quality(quality)); !added) {
      file->spoiled = CodeOf(added.error());
      return file->spoiled;
    }
  }
  if (!last) return 0;
  // Finished: the state names no file any more, whatever the outcome.
  Writers().Remove(state->id);
  *state = BOX_WRITER_STATE{};
  return FinishFile(file.get());
}

DWORD Discard(BOX_WRITER_STATE* state) {
  if (!state) return ERROR_INVALID_PARAMETER;
  if (state->marker != kWriterMarker) return ERROR_INVALID_HANDLE;
  std::shared_ptr<OpenFile> file = Writers().Find(state->id);
  if (!file) return ERROR_INVALID_HANDLE;
  std::lock_guard hold(file->lock);
  Writers().Remove(state->id);
  *state = BOX_WRITER_STATE{};
  // Finished or dropped through another copy of the state meanwhile: that
  // outcome stands, and nothing is left to drop.
  if (!file->writer) return ERROR_INVALID_HANDLE;
  // The writer goes before its file, which removes itself.
  file->writer.reset();
  file->document.reset();
  file->pages.reset();
  return 0;
}

}  // namespace
}  // namespace mfd::boxaccess

using namespace mfd::boxaccess;  // NOLINT: the exported functions below are its boundary

extern "C" {

DWORD HvdCreateTiffFile(const char* path, BOOLEAN exists, BOX_WRITER_STATE* state) {
  return StatusCall("HvdCreateTiffFile", [&] { return Create(kTiff, path, exists, state); });
}

DWORD HvdAddPageToTiff(HGLOBAL image, DWORD, DWORD x_dpi, DWORD y_dpi, DWORD, DWORD,
                       DWORD quality, BOX_WRITER_STATE* state, BOOLEAN last) {
  return StatusCall("HvdAddPageToTiff",
                    [&] { return AddPage(kTiff, image, x_dpi, y_dpi, quality, state, last); });
}

DWORD HvdCreatePDFFile(const char* path, BOOLEAN exists, BOX_WRITER_STATE* state) {
  return StatusCall("HvdCreatePDFFile", [&] { return Create(kPdf, path, exists, state); });
}

DWORD HvdAddPageToPDF(HGLOBAL image, DWORD, DWORD x_dpi, DWORD y_dpi, DWORD, DWORD,
                      DWORD quality, BOX_WRITER_STATE* state, BOOLEAN last) {
  return StatusCall("HvdAddPageToPDF",
                    [&] { return AddPage(kPdf, image, x_dpi, y_dpi, quality, state, last); });
}

DWORD HvdSaveBmpToJpeg(HGLOBAL bitmap, const char* path, DWORD quality, BOOLEAN exists) {
  return StatusCall("HvdSaveBmpToJpeg", [&]() -> DWORD {
    if (!bitmap) return ERROR_INVALID_PARAMETER;
    Target target;
    if (DWORD code = OpenTarget(path, exists, &target)) return code;
    Raster page;
    // A bitmap without a resolution is written without one.
    if (DWORD code = PageOf(bitmap, 1, 1, &page)) return code;
    if (page.x_dpi == 1 && page.y_dpi == 1) page.x_dpi = page.y_dpi = 0;
    auto jpeg = EncodeJpeg(page, Quality(quality));
    if (!jpeg) return kWriteFault;
    auto file = NewHiddenFile(target);
    if (!file || !mfd::win32::WriteAll(file->file(), *jpeg)) return kWriteFault;
    return TakeTargetName(*file, target);
  });
}

DWORD HvdDiscardFile(BOX_WRITER_STATE* state) {
  return StatusCall("HvdDiscardFile", [&] { return Discard(state); });
}

}  // extern "C"

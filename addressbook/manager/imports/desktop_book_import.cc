// The desktop books' import: the bridge library run for its exchange files,
// each line stored as a contact, and the bridge's codes as messages.

#include "addressbook/manager/imports/desktop_book_import.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "addressbook/manager/imports/exchange_lines.h"
#include "addressbook/manager/imports/imported_names.h"
#include "addressbook/manager/imports/store_imported.h"
#include "addressbook/manager/language.h"
#include "addressbook/manager/message_ids.h"
#include "common/abfiles/desktop_book_files.h"
#include "common/ansitext/ansi_text.h"
#include "platform/win32/module.h"

namespace mfd::bookmgr {
namespace {

// Runs one function of a bridge library, which leaves exchange files behind, and turns their lines
// into contacts of a book copy. ImportMapiBook gets a file count back and ImportWabBook a status,
// and both hand their paths to ImportFiles. From there ImportFile reads line by line, StoreLine
// builds and stores one ContactEntry, and a FileEnd value carries the reason for stopping back up.
constexpr UINT kMapiContactFileText = 152;
constexpr UINT kWabContactFileText = 154;

// kDone lets the next line or file be read; the other values end the import, and of these kLimit
// still counts as success.
enum class FileEnd { kDone, kLimit, kFailed, kNotOpened };

// Unescapes before cutting to N bytes, so the cut cannot split an escape sequence that is still to
// be decoded.
template <std::size_t N>
void Put(char (&field)[N], std::string_view text) {
  const std::string copy = abfiles::UnescapeDesktopField(text).substr(0, N);
  ansitext::CopyTextToField(ansitext::ProcessCodePage(), field, N, copy.c_str());
}

FileEnd StoreLine(const std::string& line, ImportedContacts& book, int* stored) {
  const auto f = SplitExchangeFields(line, abfiles::kDesktopFieldCount);
  // A line with too few fields is skipped, not treated as an error: kDone moves on to the next
  // one.
  if (f.size() < abfiles::kDesktopFieldCount) return FileEnd::kDone;
  ContactEntry entry;
  // Zeroed first, so that the fields an exchange line does not carry are 0.
  std::memset(&entry, 0, sizeof entry);
  Put(entry.first_name, f[0]);
  Put(entry.last_name, f[1]);
  Put(entry.company_name, f[2]);
  Put(entry.department_name, f[3]);
  Put(entry.fax_number, f[4]);
  Put(entry.fax_number2, f[5]);
  Put(entry.email_address, f[6]);
  Put(entry.notes, f[7]);
  Put(entry.prefix, f[8]);
  Put(entry.suffix, f[9]);
  Put(entry.display_name, f[10]);
  Put(entry.one_touch_id, f[11]);
  const UINT code_page = ansitext::ProcessCodePage();
  // An entry that fails this check or the next step is left out without ending the import, and is
  // not counted.
  if (HasMissingName(code_page, entry)) return FileEnd::kDone;
  if (!ComposeImportedDisplayName(code_page, &entry)) return FileEnd::kDone;
  const int result = book.Store(&entry, 0, kAddContactStore);
  if (result == kImportBookFull) return FileEnd::kLimit;
  if (result != kImportStored) return FileEnd::kFailed;
  ++*stored;
  return FileEnd::kDone;
}

// Stores the lines of `path` and deletes it.
FileEnd ImportFile(const std::string& path, ImportedContacts& book, int* stored) {
  FileEnd end = FileEnd::kDone;
  {
    ExchangeLines lines(path);
    // Returns before the removal below; ImportFiles removes the path in that case.
    if (!lines) return FileEnd::kNotOpened;
    std::string line;
    while (end == FileEnd::kDone && lines.Next(&line)) end = StoreLine(line, book, stored);
  }
  // The reader has been destroyed by now, so the file is no longer being read when it is deleted.
  std::remove(path.c_str());
  return end;
}

// Imports `paths` in order; every one of them is gone afterwards.
bool ImportFiles(const Language& language, const std::vector<std::string>& paths,
                 const std::string& book) {
  ImportedContacts contacts(book);  // open from the first store to the end
  int stored = 0;
  FileEnd end = FileEnd::kDone;
  for (const std::string& path : paths) {
    if (end == FileEnd::kDone) {
      end = ImportFile(path, contacts, &stored);
      if (end == FileEnd::kNotOpened) language.ShowError(kMsgFileNotOpened);
    }
    // Runs for each path, also for those passed over after an early stop. For a file ImportFile
    // has already deleted, the failed second removal is ignored.
    std::remove(path.c_str());
  }
  // A full book gives true even if nothing was stored in this run; without the limit, files that
  // held no usable line give false.
  if (end == FileEnd::kLimit) return true;
  return end == FileEnd::kDone && stored > 0;
}

// The message for a bridge's failure code; 0 for none.
UINT BridgeMessage(int code) {
  switch (code) {
    case -601: return kMsgBridgeNotConfigured;
    case -602: return kMsgBridgeSourceUnreadable;
    case -603: return kMsgNoMemory;
    case -604: return kMsgBridgeFileNotWritten;
    case -606: return 0;
    // Codes without a case of their own, -605 among them, end here.
    default: return kMsgBadArgument;
  }
}

}  // namespace

bool ImportMapiBook(const Language& language) {
  int count = 0;
  {
    win32::Library bridge("KVMAPI.dll");
    if (!bridge) {
      language.ShowError(kMsgMapiBridgeMissing);
      return false;
    }
    const auto get = bridge.Get<int (*)()>("GetMAPIData");
    if (get == nullptr) {
      language.ShowError(kMsgBadArgument);
      return false;
    }
    count = get();
  }
  // A count of 0 passes this test: the path list stays empty and ImportFiles returns false without
  // a message.
  if (count < 0) {
    if (UINT message = BridgeMessage(count)) language.ShowError(message);
    return false;
  }
  std::vector<std::string> paths;
  // The files are numbered from 0: a count of 3 gives the paths for 0, 1 and 2.
  for (int i = 0; i < count; ++i) paths.push_back(abfiles::MapiExchangeFilePath(i));
  return ImportFiles(language, paths, language.AnsiText(kMapiContactFileText));
}

bool ImportWabBook(const Language& language) {
  int result = 0;
  {
    win32::Library bridge("KVWAB.dll");
    if (!bridge) {
      language.ShowError(kMsgWabBridgeMissing);
      return false;
    }
    const auto get = bridge.Get<int (*)()>("GetWABData");
    if (get == nullptr) {
      language.ShowError(kMsgBadArgument);
      return false;
    }
    result = get();
  }
  // Here the result is a status and only 0 is success. For example, -604 goes through
  // BridgeMessage to kMsgBridgeFileNotWritten, while 5 or -700 gives kMsgWabFailed.
  if (result != 0) {
    // The stand-in's own codes say what to do; anything else is the book's
    // failure.
    const UINT message = result <= -601 && result >= -606 ? BridgeMessage(result) : kMsgWabFailed;
    if (message != 0) language.ShowError(message);
    // Removed here because ImportFiles, which otherwise deletes the file, is not reached.
    std::remove(abfiles::WabExchangeFilePath().c_str());
    return false;
  }
  return ImportFiles(language, {abfiles::WabExchangeFilePath()},
                     language.AnsiText(kWabContactFileText));
}

}  // namespace mfd::bookmgr

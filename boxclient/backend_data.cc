// The wrappers of the box-access library's functions.

#include "boxclient/backend_data.h"

#include <cstring>
#include <exception>
#include <utility>

#include "platform/win32/module.h"

namespace {

constexpr char kSourceFile[] = "SHLIBBackEndData";
constexpr DWORD kPort = 8080;
// One minute, given in milliseconds.
constexpr DWORD kTimeoutMs = 60000;
// The wrappers record these three themselves, in the same place as the library's codes and the
// values of GetLastError, so a reader of the error cannot tell by the field which side set it. 87
// is ERROR_INVALID_PARAMETER in Windows.
constexpr DWORD kInvalidParameter = 87;
constexpr DWORD kExceptionInCall = 1359;
constexpr DWORD kTwoBoxesNumberedZero = 1379;


// Runs `call` (answering the library's code, 0 for success), records the
// outcome and answers 1 or 0; an exception inside records 1359.
template <typename Call>
int Reported(CSHLIBException* error, int line, Call call) {
  try {
    const DWORD code = call();
    // Success is recorded too, as code 0. Note the reversal: the library's 0 becomes 1 here, and
    // any other code becomes 0.
    RecordBackEndError(error, line, code);
    return code == 0 ? 1 : 0;
  } catch (...) {
    RecordBackEndError(error, line, kExceptionInCall);
    return 0;
  }
}

// As Reported for a pointer result: NULL means failure with the code in
// the last error.
template <typename T, typename Call>
T* ReportedPointer(CSHLIBException* error, int line, Call call) {
  try {
    T* result = call();
    // The last error is read as an argument, before RecordBackEndError runs, so nothing done while
    // recording can change it. A `call` that fails must likewise return at once, without work that
    // could overwrite the last error.
    RecordBackEndError(error, line, result != nullptr ? 0 : GetLastError());
    return result;
  } catch (...) {
    RecordBackEndError(error, line, kExceptionInCall);
    return nullptr;
  }
}

}  // namespace

// A null `error` is allowed and means the caller does not want the details; the wrappers pass
// theirs on unchecked and rely on this test.
void RecordBackEndError(CSHLIBException* error, int line, DWORD code) {
  if (error != nullptr) error->Set(kSourceFile, line, code);
}

CSHLIBBackEndData::CSHLIBBackEndData(const char* language_library)
    : language_module_(language_library) {}

CSHLIBBackEndData::~CSHLIBBackEndData() = default;

// The one shared object, built on the first call and kept until the program ends. Its selection,
// connection context and current collection are therefore common to everyone who calls this.
CSHLIBBackEndData& TheBackEnd() {
  static CSHLIBBackEndData back_end;
  return back_end;
}

// Puts the address, port and timeout into context_, which the later device calls pass to the
// library. A null or overlong address is refused before context_ is touched, so the former values
// stay.
int CSHLIBBackEndData::OpenConnection(const char* address, CSHLIBException* error) {
  // The context's field holds 255 characters and the terminator.
  if (address == nullptr || std::strlen(address) >= sizeof context_.address) {
    RecordBackEndError(error, __LINE__, kInvalidParameter);
    return 0;
  }
  // The length test above is what keeps this unbounded copy inside the field, so the two belong
  // together.
  std::strcpy(context_.address, address);
  context_.port = kPort;
  context_.timeout_ms = kTimeoutMs;
  return Reported(error, __LINE__, [&] { return HvdBoxOpenConnection(&context_); });
}

int CSHLIBBackEndData::CloseConnection(CSHLIBException* error) {
  return Reported(error, __LINE__, [&] { return HvdBoxCloseConnection(&context_); });
}

// Answers the box list, and hands its block to `records` if one is given. `count` must not be
// null, since the loop below reads it. A list can come back together with a recorded error, so a
// caller has to look at both.
BOX_RECORD* CSHLIBBackEndData::GetBoxList(DWORD* count, BoxBlock<BOX_RECORD>* records,
                                          CSHLIBException* error) {
  try {
    BOX_RECORD* list = nullptr;
    BOX_RECORD* result = HvdBoxGetBoxList(&context_, count, &list);
    if (result == nullptr) {
      RecordBackEndError(error, __LINE__, GetLastError());
      return nullptr;
    }
    if (records != nullptr) records->reset(result);
    // One box numbered 0 is accepted, two or more are reported. Numbers 0, 1, 2 give zeros = 1 and
    // code 0; numbers 0, 0, 5 give zeros = 2 and code 1379, and the list is answered all the same.
    int zeros = 0;
    for (DWORD i = 0; i < *count; ++i) {
      if (result[i].number == 0) ++zeros;
    }
    RecordBackEndError(error, __LINE__, zeros >= 2 ? kTwoBoxesNumberedZero : 0);
    return result;
  } catch (...) {
    RecordBackEndError(error, __LINE__, kExceptionInCall);
    return nullptr;
  }
}

// Tries a box with a password: only the status counts, and the properties are dropped. Box and
// password come from the arguments, so the selection stays as it is even when the device refuses.
int CSHLIBBackEndData::GetBoxProperty(DWORD box, const char* password, CSHLIBException* error) {
  BOX_PROPERTY discarded{};
  const DWORD status = HvdBoxGetBoxProperty(&context_, box, password, &discarded);
  RecordBackEndError(error, __LINE__, status);
  return status == 0 ? 1 : 0;
}

// Asks about the folder chosen in selection_, which must be set beforehand; the answer goes into
// the caller's `area`.
int CSHLIBBackEndData::GetFolderProperty(CSHLIBException* error, BOX_COLLECTION_ENTRY* area) {
  return Reported(error, __LINE__, [&] {
    return HvdBoxGetFolderProperty(&context_, selection_.box, selection_.password.c_str(),
                                   selection_.folder, area);
  });
}

int CSHLIBBackEndData::GetDocumentProperty(CSHLIBException* error, BOX_COLLECTION_ENTRY* area) {
  return Reported(error, __LINE__, [&] {
    return HvdBoxGetDocumentProperty(&context_, selection_.box, selection_.password.c_str(),
                                     selection_.folder, selection_.document, area);
  });
}

// Lists what lies under `parent` in the selected box and keeps the result as the current
// collection, which GetCurrentItemId and GetCurrentItemName read. The object owns the block; the
// answered pointer is only a view of it, and the next successful call replaces it.
BOX_COLLECTION_ENTRY* CSHLIBBackEndData::GetCollection(DWORD parent, DWORD* count,
                                                       CSHLIBException* error) {
  browser_fields_.Check();
  return ReportedPointer<BOX_COLLECTION_ENTRY>(error, __LINE__, [&]() -> BOX_COLLECTION_ENTRY* {
    DWORD got = 0;
    BOX_COLLECTION_ENTRY* list = nullptr;
    BOX_COLLECTION_ENTRY* result = HvdBoxGetCollection(
        &context_, selection_.box, selection_.password.c_str(), parent, &got, &list);
    // Leaves before anything is stored, so after a failure the former collection, its count and
    // the caller's `count` still belong together. It also leaves the last error intact for
    // ReportedPointer.
    if (result == nullptr) return nullptr;
    current_collection_.reset(result);
    collection_count_ = got;
    if (count != nullptr) *count = got;
    return result;
  });
}

// Works like GetCollection but takes box and password from `where` and gives the block to `out`,
// so neither the browser's selection nor its current collection changes. `out` is written only on
// success and must not be null then.
BOX_COLLECTION_ENTRY* CSHLIBBackEndData::GetCollectionByTime(const BoxSelection& where,
                                                             DWORD parent,
                                                             const DWORD* time_bound,
                                                             CSHLIBException* error,
                                                             CollectionList* out) {
  return ReportedPointer<BOX_COLLECTION_ENTRY>(error, __LINE__, [&]() -> BOX_COLLECTION_ENTRY* {
    DWORD got = 0;
    BOX_COLLECTION_ENTRY* list = nullptr;
    BOX_COLLECTION_ENTRY* result = HvdBoxGetCollectionByTime(
        &context_, where.box, where.password.c_str(), parent, &got, &list, time_bound);
    if (result == nullptr) return nullptr;
    out->entries.reset(result);
    out->count = got;
    return result;
  });
}

// Fetches the page records of a document into `out`, which is left alone on failure. Document 0 is
// refused without asking the device. The password still comes from selection_, so `box` must be
// one that this password opens.
bool CSHLIBBackEndData::GetPageList(DWORD document, DWORD folder, DWORD box,
                                    CSHLIBException* error, PageList* out) {
  if (document == 0) {
    RecordBackEndError(error, __LINE__, kInvalidParameter);
    return false;
  }
  try {
    BOX_PAGE_RECORD* records = nullptr;
    int count = 0;
    if (!HvdBoxGetPagePropertyList(&context_, box, selection_.password.c_str(), folder, document,
                                   &records, &count)) {
      RecordBackEndError(error, __LINE__, GetLastError());
      return false;
    }
    out->records.reset(records);
    // The library counts in a signed int. A null block or a count of 0 or less becomes 0, since a
    // negative value cast to DWORD would turn into a huge length: -1 would read as 4294967295
    // records.
    out->count = records != nullptr && count > 0 ? static_cast<DWORD>(count) : 0;
    RecordBackEndError(error, __LINE__, 0);
    return true;
  } catch (...) {
    RecordBackEndError(error, __LINE__, kExceptionInCall);
    return false;
  }
}

// The same query with the count as its result. 0 stands both for a failure and for a document
// without pages, so only `error` tells them apart. `out` receives the block only on success.
int CSHLIBBackEndData::GetPagePropertyList(DWORD document, DWORD folder, DWORD box,
                                           CSHLIBException* error,
                                           BoxBlock<BOX_PAGE_RECORD>* out) {
  PageList list;
  if (!GetPageList(document, folder, box, error, &list)) return 0;
  *out = std::move(list.records);
  return static_cast<int>(list.count);
}

// Reads the page of the selected document into page_property_, so the answered pointer refers to
// that one member and its contents change with the next call. The overload below writes into the
// caller's own record instead.
BOX_PAGE_RECORD* CSHLIBBackEndData::GetPageProperty(DWORD page, CSHLIBException* error) {
  browser_fields_.Check();
  return GetPageProperty(selection_, page, error, &page_property_);
}

BOX_PAGE_RECORD* CSHLIBBackEndData::GetPageProperty(const BoxSelection& where, DWORD page,
                                                    CSHLIBException* error,
                                                    BOX_PAGE_RECORD* out) {
  const DWORD status = HvdBoxGetPageProperty(&context_, where.box, where.password.c_str(),
                                             where.folder, where.document, page, out);
  RecordBackEndError(error, __LINE__, status);
  return status == 0 ? out : nullptr;
}

// Judges the call by the last error and not by the bitmap: the bitmap is answered whatever code
// was recorded. The caller owns the returned memory block.
HGLOBAL CSHLIBBackEndData::GetThumbnailBmp(const BOX_PAGE_RECORD* page_record,
                                           CSHLIBException* error, HANDLE cancel) {
  if (page_record == nullptr) {
    RecordBackEndError(error, __LINE__, kInvalidParameter);
    return nullptr;
  }
  try {
    // Without this reset an error left by some earlier call would be recorded as this call's
    // failure.
    SetLastError(0);
    HGLOBAL bitmap = HvdBoxGetThumbnailBmpEx(&context_, page_record, cancel);
    RecordBackEndError(error, __LINE__, GetLastError());
    return bitmap;
  } catch (...) {
    RecordBackEndError(error, __LINE__, kExceptionInCall);
    return nullptr;
  }
}

// Decides whether a page is fetched at half size. Colour modes other than 0 and 1 are not shrunk.
// For those two, an override of 100 forces shrinking, -1 leaves it to shrink_to_half_, and any
// other value turns it off.
bool CSHLIBBackEndData::ShouldShrink(DWORD colour_mode) const {
  if (colour_mode != 0 && colour_mode != 1) return false;
  // Read once, so both comparisons below see the same value.
  const int override_value = shrink_override_;
  return override_value == 100 || (override_value == -1 && shrink_to_half_);
}

// Fetches a page as a bitmap, shrunk where ShouldShrink says so for its colour mode. `cancel`,
// `progress_event` and `progress` go straight to the library. Unlike GetThumbnailBmp, it takes a
// non-null bitmap as success.
HGLOBAL CSHLIBBackEndData::GetPageBmp(const BOX_PAGE_RECORD* page_record, HANDLE cancel,
                                      HANDLE progress_event, int* progress,
                                      CSHLIBException* error) {
  if (page_record == nullptr) {
    RecordBackEndError(error, __LINE__, kInvalidParameter);
    return nullptr;
  }
  try {
    const BOOLEAN shrink = ShouldShrink(page_record->colour_mode) ? 1 : 0;
    HGLOBAL bitmap =
        HvdBoxGetPageBmp(&context_, page_record, shrink, cancel, progress_event, progress);
    if (bitmap != nullptr) {
      // A caller that looks at the last error after a success finds 0 and not a leftover from
      // inside the call.
      SetLastError(0);
      RecordBackEndError(error, __LINE__, 0);
      return bitmap;
    }
    // Saved first and set again after recording, so the caller can read the code from the last
    // error as well as from `error`, even if recording changed it.
    const DWORD code = GetLastError();
    RecordBackEndError(error, __LINE__, code);
    SetLastError(code);
    return nullptr;
  } catch (...) {
    RecordBackEndError(error, __LINE__, kExceptionInCall);
    return nullptr;
  }
}

HGLOBAL CSHLIBBackEndData::GetPageRaw(const BOX_PAGE_RECORD* page_record, HANDLE cancel,
                                      HANDLE progress_event, int* progress,
                                      CSHLIBException* error) {
  if (page_record == nullptr) {
    RecordBackEndError(error, __LINE__, kInvalidParameter);
    return nullptr;
  }
  try {
    HGLOBAL data = HvdBoxGetPageRaw(&context_, page_record, cancel, progress_event, progress);
    const DWORD code = GetLastError();
    RecordBackEndError(error, __LINE__, code);
    if (code == 0) return data;
    // Data that came with an error code is freed here, so the caller gets either a block to own or
    // null, and has nothing to release after a failure.
    if (data != nullptr) GlobalFree(data);
    return nullptr;
  } catch (...) {
    RecordBackEndError(error, __LINE__, kExceptionInCall);
    return nullptr;
  }
}

// Box and password come from the selection, document and folder from the arguments. A lock taken
// here is given back with UnlockDocument, for the same document and folder.
int CSHLIBBackEndData::LockDocument(DWORD document, DWORD folder, CSHLIBException* error) {
  return Reported(error, __LINE__, [&] {
    return HvdBoxLockDocument(&context_, selection_.box, selection_.password.c_str(), folder,
                              document);
  });
}

// `changed` tells the library whether the document was altered under the lock. Of the combined
// operations below, DeletePagesChecked passes 1 after a successful deletion and
// DeleteDocumentChecked passes 0.
int CSHLIBBackEndData::UnlockDocument(DWORD document, DWORD folder, DWORD changed,
                                      CSHLIBException* error) {
  return Reported(error, __LINE__, [&] {
    return HvdBoxUnlockDocument(&context_, selection_.box, selection_.password.c_str(), folder,
                                document, changed);
  });
}

int CSHLIBBackEndData::LockDocumentChecked(DWORD folder, CSHLIBException* error,
                                           const BOX_COLLECTION_ENTRY* document_entry) {
  return Reported(error, __LINE__, [&] {
    return HvdBoxLockDocumentWithPropCheck(&context_, selection_.box,
                                           selection_.password.c_str(), folder, document_entry);
  });
}

int CSHLIBBackEndData::DeleteDocument(DWORD document, CSHLIBException* error) {
  return Reported(error, __LINE__, [&] {
    return HvdBoxDeleteDocument(&context_, selection_.box, selection_.password.c_str(),
                                selection_.folder, document);
  });
}

// Deletes from the selected document without locking it; DeletePagesChecked adds the lock and the
// unlock around the same library call. `page_numbers` must hold `count` entries.
int CSHLIBBackEndData::DeletePages(DWORD count, const DWORD* page_numbers,
                                   CSHLIBException* error) {
  return Reported(error, __LINE__, [&] {
    return HvdBoxDeletePages(&context_, selection_.box, selection_.password.c_str(),
                             selection_.folder, selection_.document, count, page_numbers);
  });
}

// The answer is kept in engine_info_, so each call writes over the previous one.
int CSHLIBBackEndData::GetEngineInfo(CSHLIBException* error, DWORD number) {
  return Reported(error, __LINE__,
                  [&] { return HvdBoxGetEngineInfo(&context_, number, &engine_info_); });
}

// Settles which password applies, then asks the device for the box's properties. The result alone
// is not enough: `outcome` is 1 when the box opened, 2 when the user gave no password and 3 when
// the query failed. Outcome 2 comes with the result 1, no recorded error and an untouched `area`.
int CSHLIBBackEndData::GetBoxPropertyChecked(const BOX_RECORD& box_record, int browser_level,
                                             int prompt, CSHLIBException* error, int* outcome,
                                             BOX_PROPERTY* area, PasswordPrompt ask_password,
                                             void* prompt_context) {
  // An unprotected box needs no password, so one kept from an earlier box is dropped. A protected
  // box asks the user only with prompt 1 at browser level 0; in the remaining cases the password
  // already in selection_ is used.
  if (box_record.protection == 0) {
    selection_.password.clear();
  } else if (prompt == 1 && browser_level == 0) {
    std::string typed;
    if (ask_password == nullptr || !ask_password(&typed, prompt_context)) {
      *outcome = 2;
      return 1;
    }
    // Stored before the query, because the call below and the later wrappers read the password
    // from selection_. Until here the former password is intact, so a cancelled prompt changes
    // nothing.
    selection_.password = typed;
  }
  try {
    const DWORD status = HvdBoxGetBoxProperty(&context_, box_record.number,
                                              selection_.password.c_str(), area);
    RecordBackEndError(error, __LINE__, status);
    *outcome = status == 0 ? 1 : 3;
    return status == 0 ? 1 : 0;
  } catch (...) {
    RecordBackEndError(error, __LINE__, kExceptionInCall);
    *outcome = 3;
    return 0;
  }
}

// Deletes pages of the selected document under a lock. With `lock_held` the caller's own lock is
// used, and it too is released here, so the caller must not unlock again. `document_entry` has to
// describe selection_.document, because the lock goes by the entry and the unlock by the
// selection.
int CSHLIBBackEndData::DeletePagesChecked(DWORD count, const DWORD* page_numbers,
                                          CSHLIBException* error,
                                          const BOX_COLLECTION_ENTRY* document_entry,
                                          int lock_held) {
  const BoxSelection& s = selection_;
  try {
    if (!lock_held) {
      const DWORD locked = HvdBoxLockDocumentWithPropCheck(&context_, s.box, s.password.c_str(),
                                                           s.folder, document_entry);
      if (locked != 0) {
        RecordBackEndError(error, __LINE__, locked);
        return 0;
      }
    }
    const DWORD deleted = HvdBoxDeletePages(&context_, s.box, s.password.c_str(), s.folder,
                                            s.document, count, page_numbers);
    // Runs whether or not the deletion worked, so that a refused deletion does not leave the
    // document locked; the last argument is 1 only if pages were really deleted.
    const DWORD unlocked = HvdBoxUnlockDocument(&context_, s.box, s.password.c_str(), s.folder,
                                                s.document, deleted == 0 ? 1 : 0);
    if (deleted == 0) {
      // The pages are gone at this point, yet a failed unlock still makes the result 0.
      RecordBackEndError(error, __LINE__, unlocked);
      return unlocked == 0 ? 1 : 0;
    }
    // When both calls fail, the unlock's code wins: deleted = 5 with unlocked = 0 records 5, but
    // with unlocked = 7 it records 7.
    RecordBackEndError(error, __LINE__, unlocked == 0 ? deleted : unlocked);
    return 0;
  } catch (...) {
    RecordBackEndError(error, __LINE__, kExceptionInCall);
    return 0;
  }
}

// Deletes a whole document. In contrast to the page deletion, a lock the caller holds is given
// back first and the deletion follows without one. If that unlock fails, nothing is deleted.
int CSHLIBBackEndData::DeleteDocumentChecked(CSHLIBException* error,
                                             const BOX_COLLECTION_ENTRY* document_entry,
                                             int locked) {
  const BoxSelection& s = selection_;
  try {
    if (locked != 0) {
      // The entry may be null here; its number is then passed as 0.
      const DWORD document = document_entry == nullptr ? 0 : document_entry->number;
      const DWORD unlocked =
          HvdBoxUnlockDocument(&context_, s.box, s.password.c_str(), s.folder, document, 0);
      if (unlocked != 0) {
        RecordBackEndError(error, __LINE__, unlocked);
        return 0;
      }
    }
    const DWORD deleted = HvdBoxDeleteDocumentWithPropCheck(&context_, s.box, s.password.c_str(),
                                                            s.folder, document_entry);
    RecordBackEndError(error, __LINE__, deleted);
    return deleted == 0 ? 1 : 0;
  } catch (...) {
    RecordBackEndError(error, __LINE__, kExceptionInCall);
    return 0;
  }
}

// --- Writers.

DWORD CSHLIBBackEndData::QualityOf(int compression) {
  // Turns the compression choice into the writers' quality figure: 1 gives 100, 2 gives 15, and
  // anything else, 0 included, gives 50.
  switch (compression) {
    case 1:
      return 100;
    case 2:
      return 15;
    default:
      return 50;
  }
}

DWORD CSHLIBBackEndData::ColourKindOf(const BOX_PAGE_RECORD& page) {
  // Pages of colour mode 0 or 1 count as bitmaps whatever their colour_kind says; the field is
  // used for the other modes only.
  return page.colour_mode == 0 || page.colour_mode == 1 ? kBoxColourKindBitmap : page.colour_kind;
}

namespace {

using AddPageFunction = DWORD (*)(HGLOBAL, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                                  BOX_WRITER_STATE*, BOOLEAN);

// The writer arguments of a page: colour kind, dpi (tenths / 10), pixel
// size and quality. A finishing call (NULL image) may come without a record.
int AddPage(AddPageFunction add, HGLOBAL image, const BOX_PAGE_RECORD* page, int compression,
            BOOLEAN last, CSHLIBException* error, BOX_WRITER_STATE* state, int line) {
  // An image without its record is refused, since its size and resolution would be unknown.
  if (image != nullptr && page == nullptr) {
    RecordBackEndError(error, line, kInvalidParameter);
    return 0;
  }
  const BOX_PAGE_RECORD none{};
  const BOX_PAGE_RECORD& p = page != nullptr ? *page : none;
  // The record holds the resolution in tenths of a dpi, so 6000 becomes 600; the division drops a
  // remainder, and 2045 becomes 204. `line` comes from the public method, so the error points
  // there and not into this helper.
  return Reported(error, line, [&] {
    return add(image, CSHLIBBackEndData::ColourKindOf(p), p.x_resolution / 10,
               p.y_resolution / 10, p.width, p.height, CSHLIBBackEndData::QualityOf(compression),
               state, last);
  });
}

}  // namespace

int CSHLIBBackEndData::CreateTiffFile(const char* path, BOOLEAN exists, CSHLIBException* error,
                                      BOX_WRITER_STATE* state) {
  // This object keeps nothing about the file: `state` belongs to the caller, who passes it again
  // when adding pages and to DiscardFile. Files written side by side therefore need a state each.
  return Reported(error, __LINE__, [&] { return HvdCreateTiffFile(path, exists, state); });
}

int CSHLIBBackEndData::CreatePDFFile(const char* path, BOOLEAN exists, CSHLIBException* error,
                                     BOX_WRITER_STATE* state) {
  return Reported(error, __LINE__, [&] { return HvdCreatePDFFile(path, exists, state); });
}

int CSHLIBBackEndData::AddPageToTiff(HGLOBAL image, const BOX_PAGE_RECORD* page_record, int,
                                     int compression, BOOLEAN last, CSHLIBException* error,
                                     BOX_WRITER_STATE* state) {
  return AddPage(HvdAddPageToTiff, image, page_record, compression, last, error, state, __LINE__);
}

int CSHLIBBackEndData::AddPageToPDF(HGLOBAL image, const BOX_PAGE_RECORD* page_record, int,
                                    int compression, BOOLEAN last, CSHLIBException* error,
                                    BOX_WRITER_STATE* state) {
  return AddPage(HvdAddPageToPDF, image, page_record, compression, last, error, state, __LINE__);
}

int CSHLIBBackEndData::SaveBmpToJpeg(const char* path, HGLOBAL bitmap, int, int compression,
                                     BOOLEAN exists, CSHLIBException* error) {
  // Takes a path and no writer state, as the picture is written in one call; the quality comes
  // from QualityOf, so compression 2 is saved with 15.
  return Reported(error, __LINE__,
                  [&] { return HvdSaveBmpToJpeg(bitmap, path, QualityOf(compression), exists); });
}

int CSHLIBBackEndData::DiscardFile(CSHLIBException* error, BOX_WRITER_STATE* state) {
  return Reported(error, __LINE__, [&] { return HvdDiscardFile(state); });
}

// --- Record accessors.

BOX_COLLECTION_ENTRY* CSHLIBBackEndData::GetCollectionItem(BOX_COLLECTION_ENTRY* collection,
                                                           DWORD count, DWORD n) {
  // `n` counts from 0. This check is what lets the accessors below be called with any index: a
  // null result passes through them and comes out as 0 or an empty value.
  return collection != nullptr && n < count ? &collection[n] : nullptr;
}

DWORD CSHLIBBackEndData::GetItemId(const BOX_COLLECTION_ENTRY* entry) {
  // 0 also stands for a missing entry, so a caller cannot tell that case from an entry numbered 0.
  return entry != nullptr ? entry->number : 0;
}

int CSHLIBBackEndData::IsFolder(const BOX_COLLECTION_ENTRY* entry) {
  // Kind 0 marks a folder. A null entry answers 0 as well, so that answer does not prove there is
  // a document.
  return entry != nullptr && entry->kind == 0 ? 1 : 0;
}

DWORD CSHLIBBackEndData::GetCurrentItemId(DWORD n) const {
  // Reads the collection that the last successful GetCollection stored; an index past its end
  // gives 0.
  return GetItemId(GetCollectionItem(current_collection(), collection_count(), n));
}

std::string CSHLIBBackEndData::GetCurrentItemName(DWORD n) const {
  const BOX_COLLECTION_ENTRY* entry = GetCollectionItem(current_collection(), collection_count(), n);
  return entry != nullptr ? FieldText(entry->name) : std::string();
}

DWORD CSHLIBBackEndData::GetFolderDocumentCount(const BOX_COLLECTION_ENTRY* entry) {
  return entry != nullptr ? entry->documents : 0;
}

int CSHLIBBackEndData::IsDocumentReady(const BOX_COLLECTION_ENTRY* entry) {
  return entry != nullptr && entry->ready != 0 ? 1 : 0;
}

DWORD CSHLIBBackEndData::GetDocumentPageCount(const BOX_COLLECTION_ENTRY* entry) {
  return entry != nullptr ? entry->pages : 0;
}

DWORD CSHLIBBackEndData::GetDocumentColorMode(const BOX_COLLECTION_ENTRY* entry) {
  return entry != nullptr ? entry->colour_mode : 0;
}

DWORD CSHLIBBackEndData::GetDocumentAttribute(const BOX_COLLECTION_ENTRY* entry) {
  return entry != nullptr ? entry->attribute : 0;
}

SYSTEMTIME CSHLIBBackEndData::GetTimeStamp1(const BOX_COLLECTION_ENTRY* entry) {
  // The value for a missing entry has month and day 0, which is no valid date, so test for it
  // before converting or formatting.
  return entry != nullptr ? entry->created : SYSTEMTIME{};
}

SYSTEMTIME CSHLIBBackEndData::GetTimeStamp2(const BOX_COLLECTION_ENTRY* entry) {
  return entry != nullptr ? entry->modified : SYSTEMTIME{};
}

BOX_PAGE_RECORD* CSHLIBBackEndData::GetPageRecord(BOX_PAGE_RECORD* list, DWORD count, DWORD n) {
  return list != nullptr && n < count ? &list[n] : nullptr;
}

namespace {

// Field `member` of record n, or 0 outside the list.
DWORD PageField(const BOX_PAGE_RECORD* list, DWORD count, DWORD n, DWORD BOX_PAGE_RECORD::*member) {
  // The member pointer lets the getters below share this one range check. With count = 3, the
  // indices 0 to 2 are read and 3 gives 0.
  return list != nullptr && n < count ? list[n].*member : 0;
}

}  // namespace

DWORD CSHLIBBackEndData::GetPageNumber(const BOX_PAGE_RECORD* list, DWORD count, DWORD n) {
  return PageField(list, count, n, &BOX_PAGE_RECORD::number);
}

DWORD CSHLIBBackEndData::GetPageSizeKB(const BOX_PAGE_RECORD* list, DWORD count, DWORD n) {
  const DWORD bytes = PageField(list, count, n, &BOX_PAGE_RECORD::size);
  // Rounds up to whole kilobytes: 0 stays 0, 1 gives 1, 1024 gives 1 and 1025 gives 2. The sum is
  // formed in 64 bits because adding 1023 to a size near 4 GB would wrap around in a DWORD and
  // give a tiny result.
  return static_cast<DWORD>((static_cast<ULONGLONG>(bytes) + 1023) / 1024);
}

DWORD CSHLIBBackEndData::GetPageColorMode(const BOX_PAGE_RECORD* list, DWORD count, DWORD n) {
  return PageField(list, count, n, &BOX_PAGE_RECORD::colour_mode);
}

DWORD CSHLIBBackEndData::GetPageAttribute(const BOX_PAGE_RECORD* list, DWORD count, DWORD n) {
  return PageField(list, count, n, &BOX_PAGE_RECORD::attribute);
}

DWORD CSHLIBBackEndData::GetPageXResolution(const BOX_PAGE_RECORD* list, DWORD count, DWORD n) {
  // In tenths of a dpi, as stored; AddPage is where the division by 10 happens.
  return PageField(list, count, n, &BOX_PAGE_RECORD::x_resolution);
}

DWORD CSHLIBBackEndData::GetPageYResolution(const BOX_PAGE_RECORD* list, DWORD count, DWORD n) {
  return PageField(list, count, n, &BOX_PAGE_RECORD::y_resolution);
}

DWORD CSHLIBBackEndData::GetPageWidth(const BOX_PAGE_RECORD* list, DWORD count, DWORD n) {
  return PageField(list, count, n, &BOX_PAGE_RECORD::width);
}

DWORD CSHLIBBackEndData::GetPageHeight(const BOX_PAGE_RECORD* list, DWORD count, DWORD n) {
  return PageField(list, count, n, &BOX_PAGE_RECORD::height);
}

DWORD CSHLIBBackEndData::GetPagePaperSize(const BOX_PAGE_RECORD* list, DWORD count, DWORD n) {
  return PageField(list, count, n, &BOX_PAGE_RECORD::paper_size);
}

// The box client's back end (class CSHLIBBackEndData): one wrapper per
// function of the box-access library HvdBoxAcs, each reporting its outcome
// in the caller's CSHLIBException (0 success, the library's code, 87 for a
// missing document or page record, 1359 for an exception inside the call,
// 1379 for a box list with two boxes numbered 0) and never letting an
// exception out; and the texts, bitmaps and registry values every window of
// the client shares.
//
// Threads: the back end is reached from the browser's thread, the
// thumbnail loader, the page workers, the automatic download's run thread
// and a caller's page thread, on purpose and without a lock: the library
// accepts calls on one connection context from several threads. The
// wrappers those threads call (thumbnails, page bitmaps and raw pages,
// collections by time, page properties into a record of the caller, the
// writers) take every input as an argument and return their results in
// buffers of the caller; each download keeps its own writer state. The
// current collection, its count and the page property belong to the first
// thread that fills or reads them (the browser's), and a check catches
// another. A page list carries its own count (PageList); the selection is written by the browser and, during an automatic
// download, by its run thread (the folder of a document it deletes).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "boxclient/registry_values.h"
#include "boxclient/shlib_exception.h"
#include "common/qxlang/language_library.h"
#include "platform/boxaccess/box_access.h"
#include "platform/ui/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/module.h"
#include "platform/win32/text.h"
#include "platform/win32/thread_checker.h"

class CWnd;

// Frees a block the box-access library returned (GlobalFree).
struct BoxBlockFreer {
  void operator()(void* block) const { GlobalFree(block); }
};
template <typename T>
using BoxBlock = std::unique_ptr<T, BoxBlockFreer>;

// Where a box call points besides the context (Part of the selection
// state): the box, its password (as the library takes texts, see
// LibraryText), the folder and the document.
struct BoxSelection {
  DWORD box = 0;
  std::string password;
  DWORD folder = 0;
  DWORD document = 0;
};

// A list of folders and documents that the caller owns.
struct CollectionList {
  BoxBlock<BOX_COLLECTION_ENTRY> entries;
  DWORD count = 0;
};

// A document's page records with their count, kept together so that a
// reader indexes within the list it holds, never by another list's count.
struct PageList {
  BoxBlock<BOX_PAGE_RECORD> records;
  DWORD count = 0;
};

class CSHLIBBackEndData {
 public:
  // Loads `language_library` (QXLang.dll); the module stays NULL when it
  // cannot be loaded.
  explicit CSHLIBBackEndData(const char* language_library = mfd::qxlang::kLanguageLibrary);
  virtual ~CSHLIBBackEndData();
  CSHLIBBackEndData(const CSHLIBBackEndData&) = delete;
  CSHLIBBackEndData& operator=(const CSHLIBBackEndData&) = delete;

  // --- Connection. An address of 256 characters or more is refused (87).
  int OpenConnection(const char* address, CSHLIBException* error);
  int CloseConnection(CSHLIBException* error);

  // --- Browser-thread wrappers (read the selection, fill the fields).
  // The library's list (owned by the caller through `*records`); two boxes
  // numbered 0 record 1379 and still return the list.
  BOX_RECORD* GetBoxList(DWORD* count, BoxBlock<BOX_RECORD>* records, CSHLIBException* error);
  // A password check; `error` may be NULL.
  int GetBoxProperty(DWORD box, const char* password, CSHLIBException* error);
  int GetFolderProperty(CSHLIBException* error, BOX_COLLECTION_ENTRY* area);
  int GetDocumentProperty(CSHLIBException* error, BOX_COLLECTION_ENTRY* area);
  // Fills the current collection; on success also its count.
  BOX_COLLECTION_ENTRY* GetCollection(DWORD parent, DWORD* count, CSHLIBException* error);
  // Document 0 records 87 without a call. On success hands the list to
  // `*out`; false on failure (recorded).
  bool GetPageList(DWORD document, DWORD folder, DWORD box, CSHLIBException* error,
                   PageList* out);
  // The same, handing the records to `*out`; returns the count (0 on
  // failure).
  int GetPagePropertyList(DWORD document, DWORD folder, DWORD box, CSHLIBException* error,
                          BoxBlock<BOX_PAGE_RECORD>* out);
  // The page-property field, or NULL; `error` may be NULL.
  BOX_PAGE_RECORD* GetPageProperty(DWORD page, CSHLIBException* error);
  int LockDocument(DWORD document, DWORD folder, CSHLIBException* error);
  // `error` NULL: nothing is recorded.
  int UnlockDocument(DWORD document, DWORD folder, DWORD changed, CSHLIBException* error);
  int LockDocumentChecked(DWORD folder, CSHLIBException* error,
                          const BOX_COLLECTION_ENTRY* document_entry);
  int DeleteDocument(DWORD document, CSHLIBException* error);
  int DeletePages(DWORD count, const DWORD* page_numbers, CSHLIBException* error);
  int GetEngineInfo(CSHLIBException* error, DWORD number);

  // The selected box's property with the browser's password rule: a box
  // without protection gets an empty password; a protected one, with
  // `prompt` 1 at browser level 0, asks `ask_password` (the password dialog
  // until the device-list dialogs exist), which answers false for cancel or
  // leaves the typed password in the selection. `*outcome`: 1 fetched, 2
  // cancelled, 3 failed.
  using PasswordPrompt = bool (*)(std::string* password, void* context);
  int GetBoxPropertyChecked(const BOX_RECORD& box_record, int browser_level, int prompt,
                            CSHLIBException* error, int* outcome, BOX_PROPERTY* area,
                            PasswordPrompt ask_password = nullptr, void* prompt_context = nullptr);
  // Lock (unless held), delete pages, unlock with changed 1 or 0. `error`
  // must not be NULL.
  int DeletePagesChecked(DWORD count, const DWORD* page_numbers, CSHLIBException* error,
                         const BOX_COLLECTION_ENTRY* document_entry, int lock_held);
  // `locked` non-zero: unlock the entry's document first (changed 0).
  int DeleteDocumentChecked(CSHLIBException* error, const BOX_COLLECTION_ENTRY* document_entry,
                            int locked);

  // --- Worker-thread wrappers: inputs as arguments, results to the caller.
  BOX_COLLECTION_ENTRY* GetCollectionByTime(const BoxSelection& where, DWORD parent,
                                            const DWORD* time_bound, CSHLIBException* error,
                                            CollectionList* out);
  BOX_PAGE_RECORD* GetPageProperty(const BoxSelection& where, DWORD page,
                                   CSHLIBException* error, BOX_PAGE_RECORD* out);
  // No record: 87 and NULL. Records GetLastError whatever the result.
  // `cancel` (may be NULL), once set, ends the fetch within 100 ms (1223).
  HGLOBAL GetThumbnailBmp(const BOX_PAGE_RECORD* page_record, CSHLIBException* error,
                          HANDLE cancel = nullptr);
  // Shrinks by the rule of ShouldShrink.
  HGLOBAL GetPageBmp(const BOX_PAGE_RECORD* page_record, HANDLE cancel, HANDLE progress_event,
                     int* progress, CSHLIBException* error);
  HGLOBAL GetPageRaw(const BOX_PAGE_RECORD* page_record, HANDLE cancel, HANDLE progress_event,
                     int* progress, CSHLIBException* error);
  int CreateTiffFile(const char* path, BOOLEAN exists, CSHLIBException* error,
                     BOX_WRITER_STATE* state);
  int CreatePDFFile(const char* path, BOOLEAN exists, CSHLIBException* error,
                    BOX_WRITER_STATE* state);
  // A NULL image with `last` 1 finishes the file.
  int AddPageToTiff(HGLOBAL image, const BOX_PAGE_RECORD* page_record, int format, int compression,
                    BOOLEAN last, CSHLIBException* error, BOX_WRITER_STATE* state);
  int AddPageToPDF(HGLOBAL image, const BOX_PAGE_RECORD* page_record, int format, int compression,
                   BOOLEAN last, CSHLIBException* error, BOX_WRITER_STATE* state);
  int SaveBmpToJpeg(const char* path, HGLOBAL bitmap, int format, int compression, BOOLEAN exists,
                    CSHLIBException* error);
  // Drops an open TIFF or PDF and its pages; the target stays as it was.
  int DiscardFile(CSHLIBException* error, BOX_WRITER_STATE* state);

  // --- Page fetch rules.
  // 1 only for colour modes 0 and 1 with the override 100, or the override
  // -1 and the browser's ShrinkToHalf on.
  bool ShouldShrink(DWORD colour_mode) const;
  // 1 gives 100, 2 gives 15, anything else 50.
  static DWORD QualityOf(int compression);
  // 99 for colour modes 0 and 1, else the record's colour kind.
  static DWORD ColourKindOf(const BOX_PAGE_RECORD& page);
  int shrink_override() const { return shrink_override_; }
  void set_shrink_override(int value) { shrink_override_ = value; }
  void set_shrink_to_half(bool on) { shrink_to_half_ = on; }

  // --- Record accessors: NULL records and indexes at or past the count
  // give 0 or NULL; texts are read within their field.
  static BOX_COLLECTION_ENTRY* GetCollectionItem(BOX_COLLECTION_ENTRY* collection, DWORD count,
                                                 DWORD n);
  static DWORD GetItemId(const BOX_COLLECTION_ENTRY* entry);
  static int IsFolder(const BOX_COLLECTION_ENTRY* entry);
  DWORD GetCurrentItemId(DWORD n) const;
  std::string GetCurrentItemName(DWORD n) const;
  static DWORD GetFolderDocumentCount(const BOX_COLLECTION_ENTRY* entry);
  static int IsDocumentReady(const BOX_COLLECTION_ENTRY* entry);
  static DWORD GetDocumentPageCount(const BOX_COLLECTION_ENTRY* entry);
  static DWORD GetDocumentColorMode(const BOX_COLLECTION_ENTRY* entry);
  static DWORD GetDocumentAttribute(const BOX_COLLECTION_ENTRY* entry);
  static SYSTEMTIME GetTimeStamp1(const BOX_COLLECTION_ENTRY* entry);
  static SYSTEMTIME GetTimeStamp2(const BOX_COLLECTION_ENTRY* entry);
  static BOX_PAGE_RECORD* GetPageRecord(BOX_PAGE_RECORD* list, DWORD count, DWORD n);
  static DWORD GetPageNumber(const BOX_PAGE_RECORD* list, DWORD count, DWORD n);
  static DWORD GetPageSizeKB(const BOX_PAGE_RECORD* list, DWORD count, DWORD n);
  static DWORD GetPageColorMode(const BOX_PAGE_RECORD* list, DWORD count, DWORD n);
  static DWORD GetPageAttribute(const BOX_PAGE_RECORD* list, DWORD count, DWORD n);
  static DWORD GetPageXResolution(const BOX_PAGE_RECORD* list, DWORD count, DWORD n);
  static DWORD GetPageYResolution(const BOX_PAGE_RECORD* list, DWORD count, DWORD n);
  static DWORD GetPageWidth(const BOX_PAGE_RECORD* list, DWORD count, DWORD n);
  static DWORD GetPageHeight(const BOX_PAGE_RECORD* list, DWORD count, DWORD n);
  static DWORD GetPagePaperSize(const BOX_PAGE_RECORD* list, DWORD count, DWORD n);
  // A text field read within its width, terminated or not.
  template <std::size_t N>
  static std::string FieldText(const char (&field)[N]) {
    std::size_t length = 0;
    while (length < N && field[length] != '\0') ++length;
    return std::string(field, length);
  }
  // The library's texts are in the ANSI code page, the windows' in UTF-8:
  // a record's text as a window shows it, and a typed text (a password) as
  // the library takes it.
  template <std::size_t N>
  static std::string ShownText(const char (&field)[N]) {
    return mfd::win32::FromAnsi(FieldText(field));
  }
  static std::string LibraryText(std::string_view typed) { return mfd::win32::ToAnsi(typed); }

  // --- Texts (texts.cc). Without the language module the texts are empty
  // and "Loading QXLang.dll is failed" shows.
  static void LoadLangString(std::string* out, UINT id, HMODULE module);
  // NULL when QXLang.dll could not be loaded; callers report it.
  HMODULE GetLangModule() const { return language_module_.get(); }
  std::string GetColorModeText(DWORD colour_mode) const;
  std::string GetPaperSizeText(DWORD paper_size) const;
  std::string GetPageCaption(int page_number) const;
  std::string FormatDocumentSize(const BOX_COLLECTION_ENTRY* entry) const;

  // --- Bitmaps (bitmaps.cc).
  // Checks the packed DIB (refused: 87, the block kept for the caller to
  // free), writes it as a .bmp file (an open failure records 110) and frees
  // it; `*dib` is NULL afterwards when it was written or failed to open.
  static void WriteDibFile(HGLOBAL* dib, const char* path, CSHLIBException* error);
  // The .bmp file `from` (a regular file of at most a bitmap's size) copied
  // to `to` as WriteDibFile writes: a new file, never through a link.
  static bool CopyBitmapFile(const char* from, const char* to);
  static HBITMAP CreateThumbnailBitmap(int size_code, const char* path, BOOLEAN no_frame);
  static HBITMAP CreatePlaceholderBitmap(int size_code, const char* path = nullptr);
  static int ThumbnailSide(int size_code);
  static void FreeGlobalBlock(HGLOBAL* block);

  // --- Registry values (registry_values.cc).
  RegValueList& reg_values() { return reg_values_; }
  int WriteRegValues(const char* key, CSHLIBException* error);
  static int ReadRegValues(const char* key, RegValueEntry* entry, CSHLIBException* error);

  // --- Dialog layout (layout.cc).
  static int MoveDlgItem(CWnd* dialog, int control, int x, int y, int width, int height);
  static void WrapTextToControl(std::string* text, CWnd* control);

  // --- Fields the browser reads.
  BoxSelection& selection() { return selection_; }
  BOX_CONNECTION_CONTEXT& context() { return context_; }
  BOX_COLLECTION_ENTRY* current_collection() const {
    browser_fields_.Check();
    return current_collection_.get();
  }
  DWORD collection_count() const {
    browser_fields_.Check();
    return collection_count_;
  }
  // Frees the current collection and forgets its count.
  void ReleaseCurrentCollection() {
    browser_fields_.Check();
    current_collection_.reset();
    collection_count_ = 0;
  }
  BOX_PAGE_RECORD& page_property() {
    browser_fields_.Check();
    return page_property_;
  }
  const BOX_ENGINE_INFO& engine_info() const { return engine_info_; }
  // The check of the fields above, which BrowserThreadScope binds to the
  // browser's thread.
  mfd::win32::ThreadChecker& browser_thread() { return browser_fields_; }

 private:
  mfd::win32::Library language_module_;
  BoxBlock<BOX_COLLECTION_ENTRY> current_collection_;
  BOX_CONNECTION_CONTEXT context_{};
  BOX_ENGINE_INFO engine_info_{};
  BOX_PAGE_RECORD page_property_{};
  DWORD collection_count_ = 0;
  RegValueList reg_values_;
  std::atomic<int> shrink_override_{-1};
  std::atomic<bool> shrink_to_half_{false};
  BoxSelection selection_;
  // The current collection, its count and the page property.
  mfd::win32::ThreadChecker browser_fields_{"the back end's current collection"};
};

// The back end of the loaded library.
CSHLIBBackEndData& TheBackEnd();

// Records `code` at `line` of the back end in `error` (none: nothing).
void RecordBackEndError(CSHLIBException* error, int line, DWORD code);

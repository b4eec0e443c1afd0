// The main window's file commands: CSV import and export with their
// progress boxes and workers, vCard import and export on the window's
// thread. The file work itself lives in bookfiles/; here are the choices of
// file and book, the boxes, the tree's import-book nodes and the messages.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "addressbook/viewer/address_viewer_dlg.h"
#include "addressbook/viewer/bookfiles/csv_export.h"
#include "addressbook/viewer/bookfiles/csv_import.h"
#include "addressbook/viewer/bookfiles/vcard_files.h"
#include "addressbook/viewer/contactlist/contact_list_item.h"
#include "addressbook/viewer/transfer_boxes.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "platform/ui/cursor.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/win32/text.h"

namespace mfd::bookview {
namespace {

constexpr int kTextOpenTitle = 72;
constexpr int kTextSaveTitle = 76;
constexpr int kTextCsvFiles = 432;
constexpr int kTextAllFiles = 433;
constexpr int kTextVCardFiles = 436;
constexpr int kTextImportContacts = 157;
constexpr int kTextImportGroups = 158;

// The books a file command can work on: name, contact file and group file
// texts (0: no groups), and the export's book index.
struct BookRow {
  int name;
  int contact_file;
  int group_file;
  int index;
};
constexpr BookRow kBooks[] = {
    {59, 148, 149, 0}, {60, 150, 151, 1}, {61, 152, 153, 2},
    {62, 154, 155, 3}, {63, 156, 0, 4},   {66, 157, 158, 5},
};
constexpr int kImportBookIndex = 5;  // the CSV export never offers it

// Item data of the folder nodes directly below a book node.
bool IsBookFolderData(DWORD_PTR data) {
  return data == 1008 || (data >= 1009 && data <= 1011) || (data >= 1013 && data <= 1018);
}

void ShowMessages(CWnd* owner, const BookFileMessages& messages) {
  for (const BookFileMessage& message : messages) {
    const UINT icon = message.kind == MessageKind::kError ? MB_ICONERROR : MB_ICONWARNING;
    ShowLanguageMessage(owner, message.id, kTextCaption, MB_OK | icon, message.count, message.names);
  }
}

// The path the user chose, or nullopt. A save dialog refuses paths longer
// than the export takes (warning 314) and asks again.
std::optional<std::string> ChooseFile(CWnd* owner, HMODULE language, bool open, int files_text,
                                      const char* extension) {
  const std::string pattern = std::string("*.") + extension;
  const std::string filter = LanguageText(language, files_text) + " (" + pattern + ")|" +
                             pattern + "|" + LanguageText(language, kTextAllFiles) +
                             " (*.*)|*.*||";
  const DWORD flags = open ? OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY
                           : OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  for (;;) {
    CFileDialog dialog(open ? TRUE : FALSE, extension, nullptr, flags, filter.c_str(), owner);
    dialog.SetTitle(LanguageText(language, open ? kTextOpenTitle : kTextSaveTitle));
    if (dialog.DoModal() != IDOK) return std::nullopt;
    std::string path = dialog.GetPathName();
    if (open || !IsExportPathTooLong(path)) return path;
    ShowLanguageWarning(owner, kMsgPathTooLong);
  }
}

BookFileNames ImportBookNames(HMODULE language) {
  return {LanguageText(language, kTextImportContacts), LanguageText(language, kTextImportGroups)};
}

// The book node the tree's caret belongs to, or null.
HTREEITEM BookNodeOf(const CTreeCtrl& tree, HTREEITEM root) {
  const HTREEITEM caret = tree.GetSelectedItem();
  if (caret == nullptr || root == nullptr) return nullptr;
  const HTREEITEM parent = tree.GetParentItem(caret);
  const HTREEITEM grandparent = parent != nullptr ? tree.GetParentItem(parent) : nullptr;
  if (grandparent != nullptr && tree.GetParentItem(grandparent) == root) return grandparent;
  if (parent == root) return caret;
  if (IsBookFolderData(tree.GetItemData(caret))) return parent;
  return nullptr;
}

const BookRow* BookRowOf(HMODULE language, const std::string& node_text) {
  for (const BookRow& row : kBooks) {
    if (LanguageText(language, row.name) == node_text) return &row;
  }
  return nullptr;
}

// The group nodes below a book node's first child, with their keys.
std::vector<BookGroup> GroupNodes(const CTreeCtrl& tree, HTREEITEM book) {
  std::vector<BookGroup> groups;
  const HTREEITEM folder = book != nullptr ? tree.GetChildItem(book) : nullptr;
  if (folder == nullptr) return groups;
  for (HTREEITEM node = tree.GetChildItem(folder); node != nullptr;
       node = tree.GetNextSiblingItem(node)) {
    // The tree shows UTF-8; the file holds the books' ANSI text.
    groups.push_back({win32::ToAnsi(tree.GetItemText(node)), static_cast<int>(tree.GetItemData(node))});
  }
  return groups;
}

bool ReplacedTheBook(CsvImportEnd end) {
  return end == CsvImportEnd::kCompleted || end == CsvImportEnd::kCancelled ||
         end == CsvImportEnd::kLimit || end == CsvImportEnd::kEmptyFile;
}

// The import book's group nodes again, from the book that now stands.
void RefillImportGroups(ViewerTree& tree, const std::string& group_file) {
  const HTREEITEM book = tree.m_hImportBookItem;
  const HTREEITEM folder = book != nullptr ? tree.m_wndTree.GetChildItem(book) : nullptr;
  if (folder == nullptr) return;
  while (HTREEITEM node = tree.m_wndTree.GetChildItem(folder)) tree.m_wndTree.DeleteItem(node);
  tree.AddGroupNodes(group_file, book);
}

// Shows `node` afresh: selecting the node already selected would not read
// its book again, so the selection passes the root first.
void ShowAgain(ViewerTree& tree, HTREEITEM node) {
  if (node == nullptr) return;
  if (node != tree.m_hRootItem) tree.m_wndTree.SelectItem(tree.m_hRootItem);
  tree.m_wndTree.SelectItem(node);
}

}  // namespace

void CAddressViewerDlg::OnImportCsv() {
  kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return;
  const std::optional<std::string> path =
      ChooseFile(this, language.get(), true, kTextCsvFiles, "csv");
  if (!path) return;
  if (tree_.m_hImportBookItem != nullptr) tree_.m_wndTree.Expand(tree_.m_hImportBookItem, TVE_COLLAPSE);
  if (!HasExactExtension(*path, "csv")) {
    ShowLanguageError(this, kMsgCsvExtension);
    return;
  }
  const BookFileNames names = ImportBookNames(language.get());
  auto* box = new CImportingDlg(this);
  if (!box->Create(kImportingTemplate, this)) {
    delete box;
    ShowLanguageError(this, kMsgNoProfileFolder);
    return;
  }
  box->m_strFilePath = *path;
  // Disabled until the worker ends: every book command shares its stream.
  EnableWindow(FALSE);
  auto result = std::make_shared<CsvImportResult>();
  box->Start(
      [names, result](CTransferBox& running) {
        CsvImportObserver observer;
        observer.set_range = [&running](std::uint32_t range) { running.PostRange(range); };
        observer.set_position = [&running](std::uint32_t at) { running.PostPosition(at); };
        *result = ImportCsvFile(running.m_strFilePath, names, observer, running.m_bCancel);
      },
      [this, names, result] {
        EnableWindow(TRUE);
        // The picks of the book that was replaced name other contacts now.
        if (ReplacedTheBook(result->end)) picks_.DropBookSelections(tree_.m_books.import_book.name);
        RefillImportGroups(tree_, names.group_file);
        const HTREEITEM shown = ReplacedTheBook(result->end) ? tree_.m_hImportBookItem : tree_.m_hRootItem;
        ShowAgain(tree_, shown);
        ShowMessages(this, result->messages);
        UpdateMenuState();
      });
}

void CAddressViewerDlg::OnExportCsv() {
  kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return;
  const std::optional<std::string> path =
      ChooseFile(this, language.get(), false, kTextCsvFiles, "csv");
  if (!path) return;
  const HTREEITEM book_node = BookNodeOf(tree_.m_wndTree, tree_.m_hRootItem);
  const BookRow* row =
      book_node != nullptr ? BookRowOf(language.get(), tree_.m_wndTree.GetItemText(book_node)) : nullptr;
  if (row == nullptr || row->index == kImportBookIndex) return;  // the menu is greyed then
  CsvExportBook book;
  book.files.contact_file = LanguageText(language.get(), row->contact_file);
  if (row->group_file != 0) {
    book.files.group_file = LanguageText(language.get(), row->group_file);
    book.groups = GroupNodes(tree_.m_wndTree, book_node);
  }
  book.book_index = row->index;
  auto* box = new CExportingDlg(this);
  if (!box->Create(kExportingTemplate, this)) {
    delete box;
    ShowLanguageError(this, kMsgNoProfileFolder);
    return;
  }
  box->m_strFilePath = *path;
  EnableWindow(FALSE);
  auto result = std::make_shared<CsvExportResult>();
  box->Start(
      [book = std::move(book), result](CTransferBox& running) {
        CsvExportObserver observer;
        observer.set_range = [&running](std::uint32_t total) { running.PostRange(total); };
        observer.set_position = [&running](std::uint32_t at) { running.PostPosition(at); };
        *result = ExportCsvFile(running.m_strFilePath, book, observer, running.m_bCancel);
      },
      [this, result] {
        EnableWindow(TRUE);
        ShowMessages(this, result->messages);
        UpdateMenuState();
      });
}

void CAddressViewerDlg::OnImportVCard() {
  kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return;
  const std::optional<std::string> path =
      ChooseFile(this, language.get(), true, kTextVCardFiles, "vcf");
  if (!path) return;
  if (!HasExactExtension(*path, "vcf")) {
    ShowLanguageError(this, kMsgVCardExtension);
    return;
  }
  CWaitCursor wait;
  const BookFileNames names = ImportBookNames(language.get());
  const VCardResult result = ImportVCardFile(*path, names);
  if (result.done) {
    picks_.DropBookSelections(tree_.m_books.import_book.name);
    RefillImportGroups(tree_, names.group_file);
  }
  if (result.done && tree_.m_hImportBookItem != nullptr) {
    ShowAgain(tree_, tree_.m_hImportBookItem);
    tree_.m_wndTree.SetFocus();
  }
  ShowMessages(this, result.messages);
}

void CAddressViewerDlg::OnExportVCard() {
  kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return;
  const std::optional<std::string> path =
      ChooseFile(this, language.get(), false, kTextVCardFiles, "vcf");
  if (!path) return;
  const HTREEITEM book_node = BookNodeOf(tree_.m_wndTree, tree_.m_hRootItem);
  const BookRow* row =
      book_node != nullptr ? BookRowOf(language.get(), tree_.m_wndTree.GetItemText(book_node)) : nullptr;
  // Only the first selected row is exported.
  const int index = list_.m_wndList.GetNextItem(-1, LVNI_SELECTED);
  const auto* item =
      index >= 0 ? reinterpret_cast<const ContactListItem*>(list_.m_wndList.GetItemData(index)) : nullptr;
  if (row == nullptr || item == nullptr) return;  // the command is greyed then
  CWaitCursor wait;
  const VCardResult result =
      ExportVCardFile(*path, LanguageText(language.get(), row->contact_file), item->id);
  ShowMessages(this, result.messages);
}

}  // namespace mfd::bookview

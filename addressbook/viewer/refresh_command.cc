// Refresh (tool bar button 7): the selected node's book is read again. The
// local books are re-read from their files, the MAPI and Windows address
// books' copies are dropped so that their nodes import them again, and the
// device book's copy is dropped once the device answers, at its registered
// address or at the one its name now gives (which is then registered).

#include <optional>
#include <string>

#include "addressbook/viewer/address_viewer_dlg.h"
#include "addressbook/viewer/device_identity.h"
#include "addressbook/viewer/device_list.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "addressbook/viewer/viewer_nodes.h"
#include "addressbook/viewer/window_busy.h"
#include "platform/ui/cursor.h"

namespace mfd::bookview {
namespace {

constexpr UINT kTextNoDeviceChosen = 211;

// The probe; box 226 when SNMP access cannot be opened.
IdentityProbe Probe(CWnd* owner, const std::string& address) {
  const CWaitCursor wait;
  const IdentityProbe probe = QueryDeviceIdentity(address);
  if (!probe.ok) ShowLanguageError(owner, kTextSnmpUnavailable);
  return probe;
}

}  // namespace

void CAddressViewerDlg::OnRefresh() {
  const CWaitCursor wait;
  const kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return;
  if (work_folder().empty()) {
    ShowLanguageError(this, kTextNoProfile);
    return;
  }
  const BookFiles* book = BookOfNode(tree_.m_books, SelectedNode(tree_.m_wndTree));
  if (book == &tree_.m_books.private_book) {
    RereadGroupBook(tree_.m_hPrivateBookItem, book->group_file);
  } else if (book == &tree_.m_books.device_book) {
    ReachDevice();
  } else if (book == &tree_.m_books.mapi_book) {
    DropImportedCopy(*book, tree_.m_hMapiItem);
  } else if (book == &tree_.m_books.wab_book) {
    DropImportedCopy(*book, tree_.m_hWabItem);
  } else if (book == &tree_.m_books.import_book) {
    RereadGroupBook(tree_.m_hImportBookItem, book->group_file);
  } else if (book == &tree_.m_books.search_book) {
    tree_.m_wndTree.SelectItem(tree_.m_hRootItem);
    tree_.m_wndTree.SelectItem(tree_.m_hSearchBookItem);
    tree_.m_wndTree.SetFocus();
  }
}

void CAddressViewerDlg::RereadGroupBook(HTREEITEM book, const std::string& group_file) {
  tree_.m_wndTree.SelectItem(tree_.m_hRootItem);
  DeleteGroupNodes(tree_.m_wndTree, book);
  tree_.m_wndTree.SelectItem(book);
  tree_.AddGroupNodes(group_file, book);
  tree_.m_wndTree.SetFocus();
}

void CAddressViewerDlg::DropImportedCopy(const BookFiles& book, HTREEITEM node) {
  tree_.m_wndTree.SelectItem(tree_.m_hRootItem);
  picks_.DropBookSelections(book.name);
  if (!DiscardBookCopy(book)) return;
  tree_.m_wndTree.SelectItem(node);
  tree_.m_wndTree.SetFocus();
}

// The window stays disabled, and Exit greyed, while the device is asked.
void CAddressViewerDlg::ReachDevice() {
  WindowBusy busy(*this, true);
  if (devices_.current_device() == -1) {
    ShowLanguageWarning(this, kTextNoDeviceChosen);
    return;
  }
  const std::optional<RegisteredDevice> device = ReadRegisteredDevice(devices_.current_device());
  if (!device) {
    ShowLanguageError(this, kTextSettingsFailed);
    return;
  }
  IdentityProbe probe = Probe(this, device->address);
  if (!probe.ok) return;
  if (!probe.answered) {
    const std::optional<std::string> moved = ResolveHostAddress(device->name);
    if (!moved || *moved == device->address) {
      OnDeviceSetting();
      return;
    }
    probe = Probe(this, *moved);
    if (!probe.ok || !probe.answered || !WriteRegisteredAddress(devices_.current_device(), *moved)) {
      OnDeviceSetting();
      return;
    }
  }
  busy.End();
  if (!ForgetDeviceBook()) return;
  tree_.m_wndTree.SelectItem(tree_.m_hRootItem);
  tree_.m_wndTree.SelectItem(tree_.m_hDeviceItem);
  tree_.m_wndTree.SetFocus();
}

}  // namespace mfd::bookview

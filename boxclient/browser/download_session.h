// DownloadSession: the browser's transfer of a document's pages. It lists
// the chosen pages for whoever reads them (the selection's page list and
// the page choice the save-as dialog offers from), locks the document, and
// then either hands it to the TWAIN data source by ending the browser or,
// stand-alone, runs the save-as dialog and the download in its progress
// window, which it owns until the next transfer or the browser's end.
//
// The session runs on the browser's thread; the download engine it starts
// runs on its own (download_engine.h).
#pragma once

#include <memory>
#include <string>

#include "boxclient/boxlib.h"
#include "boxclient/browser/browser_context.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/list_selection.h"
#include "boxclient/browser/page_choice.h"
#include "boxclient/shlib_exception.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/dialog.h"

class CSHLIBDownLoadInProgress;

// What the session asks of the browser's lists.
class DownloadHost {
 public:
  // The pages level's selected rows from row `first` - 1 on into the
  // selection's page list (see CSHLIBSharedLibrary::BuildSelectedPageList).
  virtual bool BuildSelectedPageList(int first, SHLIB_PAGE_NODE* tail) = 0;
  // After the device said the document changed: the loader stopped, the
  // list emptied and the shown level read again; 1 when that succeeded.
  virtual int ReloadShownLevel() = 0;

 protected:
  ~DownloadHost() = default;
};

class DownloadSession {
 public:
  // `window`: the browser, parent of the save-as dialog and the progress
  // window, ended in TWAIN mode (1) with the transfer's answer.
  // `tree`: the browser's tree, whose selected item is the shown level.
  DownloadSession(CDialog& window, CTreeCtrl& tree, const BrowserContext& context,
                  DownloadHost& host);
  // A download still running ends before the state it reads goes.
  ~DownloadSession();
  DownloadSession(const DownloadSession&) = delete;
  DownloadSession& operator=(const DownloadSession&) = delete;

  // The transfer command once the browser has chosen what: the selected
  // pages from list row `first_row` - 1 on while `marks` tell a page
  // selection, else
  // `item`'s whole document. One question first (transfer, and delete
  // afterwards?); Cancel or Escape leaves everything as it was.
  void Transfer(SHLIB_TREE_ITEM* item, int first_row, const ListSelectionMarks& marks);
  // Every page of `item`'s document as a node with a copy of its record,
  // appended after `tail` or made the selection's page list when `tail` is
  // NULL; the flags follow the pages, the format class the document. False
  // when the item is no document or its pages could not be read (told).
  bool BuildDocumentPageList(SHLIB_TREE_ITEM* item, SHLIB_PAGE_NODE* tail);
  // The stand-alone save of the chosen pages of `item` (NULL: the tree's
  // selected item): the save-as dialog, the lock and the download started.
  // 1 when it started, or when a document changed on the device had the
  // shown level read again; else 0.
  int SaveSelection(SHLIB_TREE_ITEM* item);

  // The progress window of the last download; NULL when none.
  CSHLIBDownLoadInProgress* progress() const { return progress_.get(); }
  // Ends the last download's window (a download still running stops).
  void EndProgress();
  // The flags and format class of the last page list built.
  const PageChoice& page_choice() const { return page_choice_; }
  PageChoice& page_choice() { return page_choice_; }

 private:
  ItemData SelectedTreeData() const;
  const PageList* DocumentPagesForTransfer(SHLIB_TREE_ITEM* item);
  void HandOverToTwain(SHLIB_TREE_ITEM* item);
  bool LockForTransfer(const SHLIB_TREE_ITEM* item, CSHLIBException* error);
  int ShowLockFailure(const SHLIB_TREE_ITEM* item, CSHLIBException* error);
  bool StartDownload(const SHLIB_TREE_ITEM* item);

  CDialog& window_;
  CTreeCtrl& tree_;
  const BrowserContext context_;
  DownloadHost& host_;
  PageChoice page_choice_;
  std::unique_ptr<CSHLIBDownLoadInProgress> progress_;  // DownloadProgressDialog
};

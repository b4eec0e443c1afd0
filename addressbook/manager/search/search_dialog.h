// The address search dialog (template 1000), run by FindContact: one data
// source at a time (a private book, or a configured LDAP directory), the
// simple and criteria pages on its tab control, the result list, and the
// hand-back of chosen rows as destinations in the picker's selection file.
// A book is searched on the dialog's thread; a directory through a
// DirectorySearch session, during which the dialog refuses to close.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "addressbook/manager/language.h"
#include "addressbook/manager/search/book_search.h"
#include "addressbook/manager/search/directory_search.h"
#include "addressbook/manager/search/search_pages.h"
#include "addressbook/manager/search/search_row.h"
#include "platform/ui/controls/image_list.h"
#include "platform/ui/dialog.h"

class CComboBox;
class CListCtrl;
class CTabCtrl;

namespace mfd::bookmgr {

// Data source kinds.
inline constexpr int kSourcePrivate = 1;
inline constexpr int kSourceDevice = 2;
inline constexpr int kSourceMapi = 3;
inline constexpr int kSourceWindows = 4;
inline constexpr int kSourceImport = 5;
inline constexpr int kSourceDirectory = 6;

class CMNGRSearchDlg : public CDialog {
 public:
  // `owner`: the window disabled while the dialog runs (the caller's).
  explicit CMNGRSearchDlg(CWnd* owner = nullptr);
  ~CMNGRSearchDlg() override;

  // Set by the caller before DoModal, read back after it.
  std::uint8_t sortDescending = 0;
  std::int32_t sortColumn = 1;
  std::uint8_t faxAllowed = 0;
  std::uint8_t mailAllowed = 0;
  std::int32_t entryCount = 0;
  std::int32_t selectedCount = 0;
  std::int32_t maxDestinations = 0;
  std::int32_t faxCount = 0;
  std::int32_t mailCount = 0;

  int dataSourceIndex = -1;
  int codePage = 0;
  std::uint32_t deviceFamilyFlag = 0;
  std::uint8_t stopFlag = 0;
  std::uint8_t directoryFlag = 0;
  int sourceKind = 0;
  std::string selectedSourceText;
  std::uint8_t searching = 0;

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnSelchangeDataSource();
  void OnSelchangeTab(NMHDR*, LRESULT*);
  void OnSearch();
  void OnStop();
  void OnNewSearch();
  void OnAddToBook();
  void OnCloseButton();
  void OnHelp();
  void OnSelect();
  void OnColumnclickResults(NMHDR* header, LRESULT*);
  void OnGetdispinfoResults(NMHDR* header, LRESULT*);
  void OnClickResults(NMHDR*, LRESULT*);
  void OnItemchangedResults(NMHDR*, LRESULT*);
  LRESULT OnSearchRow(WPARAM, LPARAM row);
  LRESULT OnSearchBox(WPARAM id, LPARAM icon);
  LRESULT OnSearchEnded(WPARAM read, LPARAM);

  bool FillDataSources(const Language& language);
  void SelectInitialSource();
  bool FuriganaUsable(bool unselected_usable) const;
  void ApplyFuriganaRules(bool tab_change);
  // The simple page's values checked; false when the search ends there.
  bool ReadSimpleValues(const Language& language);
  void SearchSelectedBook(const Language& language, const std::string& contact_file);
  void StartDirectorySearch(const Language& language, int server);
  std::string DirectoryFilter(const Language& language) const;
  // An Alt key of the dialog's buttons (or the criteria page's); true when
  // it is one.
  bool OnAltKey(UINT key);
  void RestoreButtons();
  void EnableClose(bool enable);
  // Stores the selected directory rows in the search book; false after a
  // failure (its message shown).
  bool AddSelectedToBook(const Language& language);
  std::vector<SearchResultRow*> SelectedRows() const;
  void SortRows();
  void ClearRows();
  void EnableRowButtons();
  void EnableControl(int id, bool enable);
  CListCtrl* Results() const;
  CTabCtrl* Tab() const;
  CComboBox* Sources() const;

  std::unique_ptr<CMNGRSimpleSearchPage> simplePage_;
  std::unique_ptr<CMNGRCriteriaPage> criteriaPage_;
  std::unique_ptr<CImageList> images_;
  std::vector<std::unique_ptr<SearchResultRow>> rows_;  // a directory search's
  SearchRows bookRows_;                                 // a book search's
  SortOrder order_;
  bool criteriaSearch_ = false;
  DirectorySearch directory_;
};

}  // namespace mfd::bookmgr

// The group sheet's page (template 1004): the group's number, name and
// furigana and, for a stored group, its members read from the book's files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/controls/image_list.h"
#include "platform/ui/property_sheet.h"

namespace mfd::bookmgr {

class CMNGRGroup : public CPropertyPage {
 public:
  CMNGRGroup();
  ~CMNGRGroup() override;

  std::uint8_t existingEntry = 0;
  std::int32_t memberCount = 0;
  std::int32_t groupKey = 0;
  std::string pageTitle;
  const char* groupFile = nullptr;    // ANSI file names, set by the caller
  const char* contactFile = nullptr;
  std::string groupNumber;
  std::string groupName;  // UTF-8
  std::string furigana;

 protected:
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnDestroy();
  void OnFocusFurigana();
  void OnBlurFurigana();
  void SelectRefused(CWnd& control);
  LRESULT ApplyCheck();
  // Fills the member list; false after a failure (its message shown).
  bool ListMembers();

  std::unique_ptr<CImageList> images_;
};

}  // namespace mfd::bookmgr

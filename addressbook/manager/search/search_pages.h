// The two pages of the search dialog, child dialogs of its tab control: the
// simple search page (template 1003: name, fax, e-mail and, under code page
// 932, furigana) and the criteria page (1002: up to three lines of field,
// condition and value). The dialog reads them when it searches.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

namespace mfd::bookmgr {

class CMNGRSimpleSearchPage : public CDialog {
 public:
  CMNGRSimpleSearchPage();

  std::string nameText, faxText, mailText, furiganaText;

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnSetfocusFurigana();
  void OnKillfocusFurigana();
};

// The record behind a criteria line (texts as the controls hold them).
struct CriterionItem {
  std::string fieldLabel;
  std::string conditionLabel;
  std::string value;
  std::int32_t mode = 0;
};

class CMNGRCriteriaPage : public CDialog {
 public:
  CMNGRCriteriaPage();
  ~CMNGRCriteriaPage() override;

  std::string fieldText, conditionText, valueText;
  std::uint8_t changeFlag = 0;
  std::uint8_t searchingFlag = 0;
  std::uint8_t imeFlag = 0;

  const std::vector<std::unique_ptr<CriterionItem>>& lines() const { return lines_; }
  // Removes every line whose field label is `label`.
  void RemoveLinesOfField(const std::string& label);
  void RemoveAllLines();
  // The field list gains `label` when missing, or loses it.
  void AddField(const std::string& label);
  void RemoveField(const std::string& label);
  // First field and condition entries, empty value.
  void SelectFirstEntries();
  // First field and condition entries only.
  void SelectFirstLists();
  // While a criteria search runs: value emptied, Add and Remove disabled.
  void BeginSearch();
  // After it: Add disabled, Remove enabled when a line is selected.
  void EndSearch();

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnAdd();
  void OnRemove();
  void OnSelchangeField();
  void OnCriterionChange();
  void OnSelchangeCriteriaList();
  void OnSetfocusValue();
  void OnKillfocusValue();
  void ReadTexts();
  void FocusSearchButton();
  int ModeOfCondition(const std::string& label) const;

  std::vector<std::unique_ptr<CriterionItem>> lines_;  // in list order
};

// The texts of the search dialog's buttons whose Alt keys the pages hand
// to the dialog, and of the criteria page's own buttons.
inline constexpr UINT kSearchDialogMnemonics[] = {126, 127, 359, 123, 124, 125, 450};
inline constexpr UINT kCriteriaMnemonics[] = {362, 128};

}  // namespace mfd::bookmgr

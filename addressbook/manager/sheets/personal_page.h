// The contact sheet's personal page (template 106): names, display name,
// company, fax numbers, e-mail, notes and, under code page 932, furigana.
// Members hold UTF-8 (the controls' text); the checks run on ANSI bytes.
#pragma once

#include <string>

#include <cstdint>

#include "platform/ui/controls/combo_box.h"
#include "platform/ui/input_method.h"
#include "platform/ui/property_sheet.h"

namespace mfd::bookmgr {

class CMNGRPersonal : public CPropertyPage {
 public:
  CMNGRPersonal();

  std::string prefixText;
  std::string suffixText;
  std::string pageTitle;
  std::string firstName;  // read from the name controls at apply time
  std::string lastName;
  std::int32_t existingEntry = 0;
  std::int32_t pendingField = 0;
  std::uint8_t clearPending = 0;

  std::string name1;  // control 1005: first name; under 932 the last name
  std::string furigana;
  std::string name2;  // control 1008
  std::string oneTouchId;
  int prefixIndex = -1;
  int suffixIndex = -1;
  std::string company, department, displayName, email, fax1, notes, fax2;

 protected:
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  const MessageMap* GetMessageMap() const override;

 private:
  LRESULT OnFocusInvalidField(WPARAM, LPARAM);
  void OnChangeName();
  void OnChangeNameParts();
  void OnDropdownDisplayName();
  void OnFocusNoInput(UINT id);
  void OnBlurNoInput(UINT id);
  void OnFocusFurigana();
  void OnBlurFurigana();

  // Runs the composition; true when the shown display name was retained.
  bool UpdateDisplayNames();
  void ReadNameParts();
  LRESULT ApplyCheck();
  void Exchange(BOOL save);
  int ControlOfField(int field) const;
  int FieldOfControl(int control) const;
  // Under 932 the first box holds the last name: its label says so.
  void LabelNamesLastFirst();
  void NoteDerivedDisplayName();

  bool exchanging_ = false;
  std::string composed_;  // ANSI: the display name this page wrote last
  HIMC saved_contexts_[3] = {};
  CComboBox* DisplayList() const;
};

}  // namespace mfd::bookmgr

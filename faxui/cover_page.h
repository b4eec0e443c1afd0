// The Cover sheet page of the fax printer's document sheet (template 108):
// whether a cover sheet goes with the fax and which of the three designs,
// the font of its texts (the TrueType faces of the display), the cover
// text (40 characters), the note (500), the short text (20) and the seven
// options. Without a cover sheet every other control of the page is
// greyed. On apply the values go into the sheet's settings and the sheet
// commits for slot 1.
#pragma once

#include <array>

#include "faxui/sheet_context.h"
#include "faxui/wide_drop_combo.h"

class CWnd;

namespace mfd::faxui {

// The option check boxes in the order of CoverFlags.
inline constexpr std::array<int, 7> kCoverOptionControls = {17061, 17060, 17066, 17062,
                                                            17063, 17064, 17065};

class CFaxCoverPage : public CFaxPageObject {
 public:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void OnApply() override;

 private:
  FAXUICONTEXT* context() const { return GetPageContext(page_window()); }
  CWnd* page() const;
  void SetTexts();
  void FillFonts();
  void LoadValues();
  void SelectFont();
  void MarkChanged();
  void Enable(int control, bool enable);

  void OnCoverTypeChanged();
  void OnDetailsClicked();
  void OnShortTextClicked();
  void OnTextUpdate(int control);

  CWideDropCombo cover_type_;
  CWideDropCombo font_;
};

}  // namespace mfd::faxui

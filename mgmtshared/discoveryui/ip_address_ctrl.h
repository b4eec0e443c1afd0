// CMvxIPAddressCtrl: a self-drawn IPv4 entry of four decimal fields, put
// over an edit control of a dialog template (SubclassDlgItem). From then on
// it handles the keyboard, the mouse, the caret and the painting itself and
// the edit control never sees a key. Every change of the address or of the
// blank state reaches the parent as EN_UPDATE, then a repaint, then
// EN_CHANGE, so a dialog treats it like an edit box.
//
// The control is blank when all four field texts are empty; a blank control
// holds the address 0 and answers an empty text. Values set before the
// control has a window are kept and shown once it has one; notifications and
// the caret need a window.
//
// A digit typed into a field that holds three digits, with no selection,
// types the field over wherever the caret stands (a click into the field
// puts the caret there), as the system's address control does.
//
// The focus always arrives with field 0 selected, the control's own way: it
// does not ask the dialog manager for the edit control's whole-text
// selection.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/controls/edit.h"
#include "platform/ui/gdi.h"

class CMvxIPAddressCtrl : public CEdit {
 public:
  static constexpr char kClassName[] = "MvxIPAddressCtrlClass";

  CMvxIPAddressCtrl();
  ~CMvxIPAddressCtrl() override = default;

  // The control as a window of its own class (registered on first use).
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  static BOOL RegisterWindowClass();

  // Takes over the dialog's edit control `id`, then lays the fields out.
  BOOL SubclassDlgItem(UINT id, CWnd* parent);

  // The stored address, field 0 in the high byte; `bytes` gets the four
  // fields, field 0 first.
  std::uint32_t GetAddress(BYTE bytes[4]) const;
  std::uint32_t GetAddressValue() const { return address_; }
  // With `blank_aware`, 0 set into a blank control keeps it blank (and
  // silent); otherwise 0 shows as 0.0.0.0.
  void SetAddress(std::uint32_t address, BOOL blank_aware = FALSE);
  void SetAddressBytes(const BYTE bytes[4], BOOL blank_aware = FALSE);
  // Up to four parts split at "." (atol, low 8 bits; missing parts 0); an
  // empty or null text clears the control.
  void SetAddressText(const char* text);
  // "a.b.c.d", or "" when the control is blank.
  std::string GetAddressText() const;
  void GetAddressText(char* buffer, std::size_t capacity) const;
  void ClearAddress();
  bool IsBlank() const;
  void SetCurrentField(int field);
  // Field `field` accepts min(a, b) to max(a, b); the value is clamped.
  void SetFieldRange(int field, BYTE a, BYTE b);

  // What the control shows, for its owner and tests.
  int GetCurrentField() const { return field_; }
  const std::string& GetFieldText(int field) const { return texts_.at(field); }
  void GetFieldSel(int* anchor, int* caret) const {
    *anchor = anchor_;
    *caret = caret_;
  }
  // The x where character `index` of field `field` begins, in client pixels.
  int GetCharPosition(int field, int index) const;

 protected:
  const MessageMap* GetMessageMap() const override;

 private:
  LRESULT OnCreate(WPARAM, LPARAM);
  LRESULT OnKeyDown(WPARAM key, LPARAM);
  LRESULT OnChar(WPARAM ch, LPARAM);
  LRESULT OnLButtonDblClk(WPARAM, LPARAM point);
  LRESULT OnLButtonDown(WPARAM, LPARAM point);
  LRESULT OnLButtonUp(WPARAM, LPARAM point);
  LRESULT OnMouseMove(WPARAM, LPARAM point);
  LRESULT OnRButtonDown(WPARAM, LPARAM);
  LRESULT OnEraseBkgnd(WPARAM, LPARAM);
  LRESULT OnPaint(WPARAM, LPARAM);
  LRESULT OnGetDlgCode(WPARAM, LPARAM);
  LRESULT OnSetFocus(WPARAM previous, LPARAM);
  LRESULT OnKillFocus(WPARAM, LPARAM);
  LRESULT OnEnable(WPARAM, LPARAM);
  LRESULT OnSetFont(WPARAM, LPARAM);

  struct Snapshot {
    bool blank;
    std::uint32_t address;
  };
  Snapshot Take() const { return {IsBlank(), address_}; }
  // EN_UPDATE, repaint, EN_CHANGE when the address or blank state moved
  // since `before`; otherwise only a repaint.
  void ChangeTail(const Snapshot& before);
  void Notify(UINT code);
  void Repaint();

  void FormatFields();
  void ParseFields();
  bool ApplyFieldRanges();
  void ClampCaret();
  void UpdateCaret();
  void RecalcLayout();
  bool HasFocus() const;

  int Len(int field) const { return static_cast<int>(texts_[field].size()); }
  bool HasSelection() const { return anchor_ != caret_; }
  // Removes the selection of the current field; the caret and anchor go to
  // its start.
  void DeleteSelection();
  void SelectField(int field, int anchor, int caret);
  void HitTest(int x, int* field, int* index) const;
  void DragCaretTo(LPARAM point);
  int TextWidth(std::string_view text) const;
  void DrawFields(HDC dc, const RECT& client);

  bool EditKey(UINT key, bool control, bool shift);
  void MoveKey(UINT key);

  std::uint32_t address_ = 0;
  int field_ = 0;
  int anchor_ = 0;
  int caret_ = 0;
  int advanced_into_ = -1;  // the field a third digit moved to, until another key
  std::array<BYTE, 4> lower_{0, 0, 0, 0};
  std::array<BYTE, 4> upper_{255, 255, 255, 255};
  std::array<std::string, 4> texts_;
  int char_height_ = 0;
  int dot_width_ = 0;
  int digits_width_ = 0;
  int field_width_ = 0;
  int text_top_ = 0;
};

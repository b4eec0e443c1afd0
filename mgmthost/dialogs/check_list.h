// CCheckList: an owner-drawn list of items that form a tree, each with a
// three-state check mark (0 clear, 1 set, 2 partly set). A click on an
// item's check box toggles it, gives the new state to all its descendants
// and recomputes its ancestors. The outer window draws a sunken border and
// owns the items, font and bitmaps; the inner CCheckControl fills it less 2
// pixels on each side and paints, scrolls (its own scroll bars) and takes
// the clicks. The control sends no notifications: the owner reads the
// states back with GetCheck.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/wnd.h"

struct CCheckListItem {
  CCheckListItem* parent = nullptr;
  int check = 0;
  int width = 0;       // text width + level x indent unit + 5
  int text_width = 0;
  int level = 1;       // 1 for a top-level item
  bool selected = false;
  std::uint32_t data = 0;
  std::string text;
  COLORREF text_color = 0;
  COLORREF selected_text_color = 0;
  COLORREF selected_back_color = 0;
  std::vector<std::unique_ptr<CCheckListItem>> children;
};

class CCheckList;

class CCheckControl : public CWnd {
 public:
  explicit CCheckControl(CCheckList& list) : list_(list) {}

  // Recomputes the visible rows and both scroll bars.
  void RecalcScrollBars();
  int first_visible_row() const { return first_row_; }
  int horizontal_position() const { return horizontal_; }
  CCheckListItem* selected_item() const { return selected_; }

 protected:
  const MessageMap* GetMessageMap() const override;

 private:
  LRESULT OnPaint(WPARAM, LPARAM);
  LRESULT OnLButtonDown(WPARAM, LPARAM point);
  LRESULT OnSize(WPARAM, LPARAM);
  LRESULT OnVScroll(WPARAM code, LPARAM);
  LRESULT OnHScroll(WPARAM code, LPARAM);
  void PaintRow(HDC dc, HDC bitmaps, const CCheckListItem& item, int top, int client_width);

  CCheckList& list_;
  int visible_rows_ = 0;
  int first_row_ = 0;
  int horizontal_ = 0;
  CCheckListItem* selected_ = nullptr;
};

class CCheckList : public CWnd {
 public:
  CCheckList();
  ~CCheckList() override;

  // Makes the list over `rect` of `parent` with the check bitmaps for the
  // states 1, 0 and 2 (all of one size) and `font`, or a font of its own
  // when null. False when a bitmap is missing, the sizes differ or a window
  // cannot be made.
  bool Create(const RECT& rect, CWnd* parent, UINT id, UINT checked_bitmap, UINT clear_bitmap,
              UINT partly_bitmap, COLORREF background, HFONT font);
  // Appends an item under `parent` (null: top level); null when `check` is
  // not 0, 1 or 2. The item serves as the parent of later items.
  CCheckListItem* AddItem(const std::string& text, CCheckListItem* parent, int check,
                          std::uint32_t data, COLORREF text_color, COLORREF selected_text_color,
                          COLORREF selected_back_color);
  // Item `index` (pre-order, from 0) gets `check` and its ancestors are
  // recomputed; its descendants keep theirs. Bad arguments are ignored.
  void SetCheck(int index, int check);
  // -1 when there is no such item.
  int GetCheck(int index) const;

  int item_count() const { return count_; }
  int row_height() const { return row_height_; }
  int indent() const { return indent_; }
  int widest_row() const { return widest_; }
  CCheckControl* control() const { return inner_.get(); }

  // Framework of the inner control.
  CCheckListItem* ItemAt(int index) const;
  // The items in pre-order.
  std::vector<CCheckListItem*> Rows() const;
  HBITMAP BitmapFor(int check) const;
  HFONT font() const { return font_; }
  HGDIOBJ pen() const { return pen_; }
  HGDIOBJ brush() const { return brush_; }
  COLORREF background() const { return background_; }
  // Gives `check` to `item` and every descendant.
  void SetTree(CCheckListItem& item, int check);
  void RecomputeAncestors(CCheckListItem& item);

 protected:
  const MessageMap* GetMessageMap() const override;

 private:
  LRESULT OnPaint(WPARAM, LPARAM);
  LRESULT OnSize(WPARAM, LPARAM);
  void PlaceInner();
  void Release();

  std::vector<std::unique_ptr<CCheckListItem>> items_;
  int count_ = 0;
  int widest_ = 0;
  int row_height_ = 0;
  int indent_ = 0;
  int box_height_ = 0;
  HBITMAP bitmaps_[3] = {nullptr, nullptr, nullptr};  // states 1, 0, 2
  HGDIOBJ pen_ = nullptr;
  HGDIOBJ brush_ = nullptr;
  COLORREF background_ = 0;
  HFONT font_ = nullptr;
  bool own_font_ = false;
  std::unique_ptr<CCheckControl> inner_;
};

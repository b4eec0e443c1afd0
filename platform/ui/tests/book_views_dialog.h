// The dialog the view tests point at and drag on: a tree of books beside a
// report list, each test adding its own handlers.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"

namespace book_views_dialog {

// The rows of the dialog's template: the tree at the left, the report list
// beside it and a Close button under the list.
inline constexpr ControlResource TreeControl(int id) {
  return {.id = id, .class_name = "SysTreeView32", .x = 4, .y = 4, .cx = 100, .cy = 120,
          .style = WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                   TVS_SHOWSELALWAYS};
}
inline constexpr ControlResource ListControl(int id) {
  return {.id = id, .class_name = "SysListView32", .x = 110, .y = 4, .cx = 160, .cy = 120,
          .style = WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS};
}
inline constexpr ControlResource kCloseButton = {.id = IDCANCEL, .class_name = "Button",
                                                 .text = "Close", .x = 230, .y = 130, .cx = 40,
                                                 .cy = 14, .style = WS_VISIBLE | WS_TABSTOP};

// Registers the test's `dialogs` and its image strip `icons`: two 16 x 16
// images, `pixels`. Registered tables are read for the program's life, so
// `pixels` must live as long and the strip's entry is kept here.
inline void RegisterResources(std::span<const DialogResource> dialogs, UINT icons,
                              const std::uint32_t* pixels) {
  static std::deque<BitmapResource> strips;  // growing keeps earlier entries in place
  strips.push_back({icons, 32, 16, pixels});
  RegisterResourceTables(dialogs, {}, std::span<const BitmapResource>(&strips.back(), 1));
}

// The list's columns, as (heading, width in pixels).
using Columns = std::vector<std::pair<std::string, int>>;

// A tree "Books" > ("Private" > "Groups", "Device") in control `tree_id` and
// the rows `rows` under `columns` in report list `list_id`, both filled when
// the dialog opens.
class BookViewsDialog : public CDialog {
 public:
  BookViewsDialog(UINT dialog_id, int tree_id, int list_id, Columns columns,
                  std::vector<std::string> rows)
      : CDialog(dialog_id),
        tree_id_(tree_id),
        list_id_(list_id),
        columns_(std::move(columns)),
        rows_(std::move(rows)) {}

  CTreeCtrl tree;
  CListCtrl list;
  CImageList icons;
  HTREEITEM books = nullptr, private_book = nullptr, groups = nullptr, device = nullptr;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, tree_id_, tree);
    DDX_Control(dx, list_id_, list);
  }

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    books = tree.InsertItem("Books");
    private_book = tree.InsertItem("Private", books);
    groups = tree.InsertItem("Groups", private_book);
    device = tree.InsertItem("Device", books);
    tree.Expand(books, TVE_EXPAND);
    for (std::size_t column = 0; column < columns_.size(); ++column) {
      list.InsertColumn(static_cast<int>(column), columns_[column].first, LVCFMT_LEFT,
                        columns_[column].second);
    }
    for (const std::string& row : rows_) list.InsertItem(list.GetItemCount(), row);
    return TRUE;
  }

 private:
  int tree_id_;
  int list_id_;
  Columns columns_;
  std::vector<std::string> rows_;
};

}  // namespace book_views_dialog

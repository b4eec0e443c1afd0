// The box browser's views as the control tests build them: a report list
// whose header shows a sort arrow on the column last clicked (ascending,
// then descending on a second click), a settings list whose rows that are
// on draw in red, and an animation. Each test adds its own handlers.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls/animate_ctrl.h"
#include "platform/ui/controls/header_ctrl.h"
#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog.h"

namespace sorted_views_dialog {

// The browser's control ids.
enum : int { kList = 4005, kSettings = 4046 };
// The sort arrows' strip: two 12 x 12 images, ascending first.
inline constexpr UINT kSortArrows = 4372;
inline constexpr int kColumnWidth = 90;

class SortedViewsDialog : public CDialog {
 public:
  // `rows`: the list's rows under the columns Name, Type and Size.
  SortedViewsDialog(UINT dialog_id, int animation_id, std::vector<std::string> rows)
      : CDialog(dialog_id), animation_id_(animation_id), rows_(std::move(rows)) {}

  // The settings rows "Shrink To Half" and "Automatic download".
  bool shrink_on = false;
  bool download_on = true;
  CListCtrl list;
  CListCtrl settings;
  CAnimateCtrl animation;
  CImageList arrows;

 protected:
  // A click on the list's header, before its arrow moves.
  virtual void HeaderClicked(int column) { (void)column; }

  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, kList, list);
    DDX_Control(dx, kSettings, settings);
    DDX_Control(dx, animation_id_, animation);
  }

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    for (const char* name : {"Name", "Type", "Size"}) {
      list.InsertColumn(list.GetColumnCount(), name, LVCFMT_LEFT, kColumnWidth);
    }
    for (const std::string& row : rows_) list.InsertItem(list.GetItemCount(), row);
    settings.InsertColumn(0, "", LVCFMT_LEFT, 150);
    settings.InsertItem(0, "Shrink To Half");
    settings.InsertItem(1, "Automatic download");
    arrows.Create(kSortArrows, 12, 1, RGB(255, 0, 255));
    list.GetHeaderCtrl()->SetImageList(&arrows);
    return TRUE;
  }

  const MessageMap* GetMessageMap() const override {
    static const MessageMap map =
        MessageMapBuilder<SortedViewsDialog>(CDialog::GetMessageMap())
            .OnNotifyAny(HDN_ITEMCLICKA, &SortedViewsDialog::OnHeaderItemClick)
            .OnNotifyAny(HDN_ITEMCLICKW, &SortedViewsDialog::OnHeaderItemClick)
            .OnNotify(NM_CUSTOMDRAW, kSettings, &SortedViewsDialog::OnCustomDrawSettings);
    return &map;
  }

 private:
  void OnHeaderItemClick(NMHDR* header, LRESULT* result) {
    const int column = reinterpret_cast<NMHEADER*>(header)->iItem;
    HeaderClicked(column);
    ascending_ = column == arrow_column_ ? !ascending_ : true;
    CHeaderCtrl* h = list.GetHeaderCtrl();
    HDITEM item;
    if (arrow_column_ >= 0 && arrow_column_ != column) {
      item.mask = HDI_FORMAT;
      h->GetItem(arrow_column_, &item);
      item.fmt &= ~(HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
      h->SetItem(arrow_column_, &item);
    }
    item.mask = HDI_FORMAT;
    h->GetItem(column, &item);
    item.mask = HDI_FORMAT | HDI_IMAGE;
    item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
    item.iImage = ascending_ ? 0 : 1;
    h->SetItem(column, &item);
    arrow_column_ = column;
    *result = 0;
  }

  void OnCustomDrawSettings(NMHDR* header, LRESULT* result) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
      *result = CDRF_NOTIFYITEMDRAW;
      return;
    }
    if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      const bool on = draw->nmcd.dwItemSpec == 0 ? shrink_on : download_on;
      if (on) draw->clrText = RGB(255, 0, 0);
    }
    *result = CDRF_DODEFAULT;
  }

  int animation_id_;
  std::vector<std::string> rows_;
  int arrow_column_ = -1;
  bool ascending_ = true;
};

}  // namespace sorted_views_dialog

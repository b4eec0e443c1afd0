// List 4005's double-click and context menus, by the list controller: the
// menu of what the right-clicked row stands for (pages, documents, a box or
// a folder), its texts from the language library and the items that do not
// apply greyed; on empty space of the pages view the page menu offers
// Select All alone.

#include <initializer_list>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/list_controller.h"
#include "boxclient/browser/menu_state.h"
#include "boxclient/lang_text.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "boxclient/selection.h"
#include "platform/ui/menu.h"
#include "platform/ui/pointer_position.h"

using namespace mfd::boxlib;  // NOLINT: the browser's ids
using namespace menu_bits;    // NOLINT: UpdateMenus's bits

// Named rather than anonymous: the library builds in unity units, where
// its files' anonymous names meet.
namespace context_menus {

constexpr UINT kMenuSaveText = 18;
constexpr UINT kMenuDeleteText = 19;
constexpr UINT kMenuPropertiesText = 20;
constexpr UINT kMenuTransferText = 37;
constexpr UINT kMenuSelectAllText = 114;
// A greyed item also loses its command, so nothing can issue it.
constexpr UINT kGreyedCommand = static_cast<UINT>(-1);

struct ContextItem {
  UINT command;
  UINT text;
  bool greyed = false;
};

// Shows context menu `menu_id` at screen point `at` for `owner`, which
// receives the chosen command.
void TrackContextMenu(CWnd* owner, HMODULE language, UINT menu_id,
                      std::initializer_list<ContextItem> items, POINT at) {
  CMenu menu;
  if (!menu.LoadMenu(menu_id)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (popup == nullptr) return;
  for (const ContextItem& item : items) {
    popup->ModifyMenu(item.command, MF_BYCOMMAND | MF_STRING | (item.greyed ? MF_GRAYED : 0),
                      item.greyed ? kGreyedCommand : item.command,
                      LoadLangText(item.text, language));
  }
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, owner);
}

}  // namespace context_menus

using namespace context_menus;  // NOLINT: the menus' texts

// As Enter: a page's properties, or the row's box, folder or document
// opened; the list keeps the focus.
void ListController::OnDblclkList(NMHDR*, LRESULT* result) {
  OnEnter();
  *result = 0;
}

void ListController::OnRclickList(NMHDR*, LRESULT* result) {
  *result = 0;
  if (list_.GetItemCount() == 0) return;
  const DWORD position = GetMessagePos();
  const POINT at{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  POINT client = at;
  list_.ScreenToClient(&client);
  const int row = list_.HitTest(client);
  marks_.page_selection = false;
  if (!feedback_.HasLanguage()) return;
  if (row >= 0 && list_.GetSelectedCount() > 0) {
    ShowRowMenu(row, at);
    return;
  }
  if (state_.browser_level != kLevelPages) return;
  TrackContextMenu(&window_, language_, kPageContextMenu,
                   {{kCmdPageProperties, kMenuPropertiesText, true},
                    {kCmdDeletePages, kMenuDeleteText, true},
                    {kCmdSelectAllPages, kMenuSelectAllText}},
                   at);
  host_.UpdateSelectionStatus(static_cast<int>(list_.GetSelectedCount()), 3);
}

void ListController::OnFolderProperties() {
  if (!feedback_.HasLanguage()) return;
  const int row = list_.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return;
  const SHLIB_TREE_ITEM* folder = RecordOf(list_.GetItemData(row));
  if (folder == nullptr) return;
  BoxSelection& selection = back_end_.selection();
  selection.box = static_cast<DWORD>(folder->box);
  selection.folder = static_cast<DWORD>(folder->folder);
  host_.RunPropertySheet(BrowserSheet::kFolder);
}

// The menu of a right-clicked row `row`, by what the list shows; the
// browser's own menus and buttons follow the row first.
void ListController::ShowRowMenu(int row, POINT at) {
  state_.list_selection_active = true;
  const ItemData data = list_.GetItemData(row);
  auto show_document_menu = [&] {
    feedback_.UpdateMenus(true, kTransfer | kDelete | kProperties | kRefresh, true);
    feedback_.UpdateMenus(false, kSelectAll, true);
    TrackContextMenu(&window_, language_, kDocumentContextMenu,
                     {{kCmdTransferDocuments, mode_ == 1 ? kMenuTransferText : kMenuSaveText},
                      {kCmdDeleteDocuments, kMenuDeleteText},
                      {kCmdDocumentProperties, kMenuPropertiesText}},
                     at);
  };
  switch (state_.browser_level) {
    case kLevelPages: {
      marks_.page_selection = true;
      if (tree_.GetSelectedItem() == nullptr) return;
      const bool several = list_.GetSelectedCount() >= 2;
      feedback_.UpdateMenus(true, kTransfer | kDelete | kSelectAll, true);
      feedback_.UpdateMenus(!several, kProperties, true);
      marks_.multi_page_selection = several;
      feedback_.UpdateMenus(false, kRefresh, true);
      TrackContextMenu(&window_, language_, kPageContextMenu,
                       {{kCmdPageProperties, kMenuPropertiesText, several},
                        {kCmdDeletePages, kMenuDeleteText},
                        {kCmdSelectAllPages, kMenuSelectAllText}},
                       at);
      return;
    }
    case kLevelFolder:
      show_document_menu();
      return;
    case kLevelBoxTop: {
      const SHLIB_TREE_ITEM* item = RecordOf(data);
      if (item == nullptr || item->record == nullptr) return;
      if (!CSHLIBBackEndData::IsFolder(item->record)) {
        show_document_menu();
        return;
      }
      feedback_.UpdateMenus(false, kTransfer | kDelete | kSelectAll, true);
      feedback_.UpdateMenus(true, kProperties | kRefresh, true);
      TrackContextMenu(&window_, language_, kFolderContextMenu,
                       {{kCmdFolderProperties, kMenuPropertiesText}}, at);
      return;
    }
    default: {
      const int box = BoxIndexOf(data);
      const BOX_RECORD* record = BoxAt(box);
      if (record == nullptr) return;
      state_.current_box_index = box;
      back_end_.selection().box = record->number;
      feedback_.UpdateMenus(false, kTransfer | kDelete | kSelectAll, true);
      feedback_.UpdateMenus(true, kProperties | kRefresh, true);
      TrackContextMenu(&window_, language_, kBoxContextMenu,
                       {{kCmdBoxProperties, kMenuPropertiesText}}, at);
      return;
    }
  }
}

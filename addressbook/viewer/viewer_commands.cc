// Which edit and pick commands the main window offers for the selected
// node and the list's selected rows: the main menu, the tool bar (which
// follows the menu), Select All, the list's context menu and the shared
// tracking of both context menus.

#include "addressbook/viewer/address_viewer_dlg.h"
#include "addressbook/viewer/run_parameters.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "addressbook/viewer/viewer_nodes.h"
#include "platform/ui/cursor.h"
#include "platform/ui/menu.h"
#include "platform/ui/pointer_position.h"
#include "platform/win32/text.h"

namespace mfd::bookview {
namespace {

// Tool bar buttons of the edit commands.
constexpr int kButtonCopy = 2;
constexpr int kButtonProperties = 4;
constexpr int kButtonDelete = 5;
constexpr int kButtonNewContact = 0;
constexpr int kButtonNewGroup = 1;

// Positions of the context menus' popups.
constexpr UINT kAddPosition = 0;
// Both entries open popups and are reached by position, so the menu resources must keep them at 0
// and 5.
constexpr UINT kSelectPosition = 5;

// `by` decides how `item` is read: MF_BYCOMMAND takes a command id, MF_BYPOSITION a zero-based
// place in the menu. Despite the name, true for `enabled` makes the item available again.
void Grey(CMenu& menu, UINT item, UINT by, bool enabled) {
  menu.EnableMenuItem(item, by | (enabled ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

// Each command is set in the menu and on the tool bar in the same pass, so the two cannot
// disagree. A window without a menu still gets its buttons updated.
void CAddressViewerDlg::EnableEditCommands(int new_contact, int new_group, int properties, int remove, int copy,
                                           int paste) {
  CMenu* menu = GetMenu();
  const struct {
    int value;
    UINT command;
    int button;
  } commands[] = {{new_contact, kCmdNewContact, kButtonNewContact}, {new_group, kCmdNewGroup, kButtonNewGroup},
                  {properties, kCmdProperties, kButtonProperties},  {remove, kCmdDelete, kButtonDelete},
                  {copy, kCmdCopy, kButtonCopy},                    {paste, kCmdPaste, kButtonPaste}};
  for (const auto& command : commands) {
    if (command.value != 0 && command.value != 1) continue;
    if (menu != nullptr) Grey(*menu, command.command, MF_BYCOMMAND, command.value == 1);
    bars_.EnableToolButton(command.button, command.value == 1);
  }
}

// Export to vCard is greyed for whatever node is passed; UpdateMenuState enables it again when the
// selected rows allow it.
void CAddressViewerDlg::ShowNodeTools(const ViewerNode& node) {
  CMenu* menu = GetMenu();
  if (m_bVCardAvailable && menu != nullptr) menu->EnableMenuItem(kCmdExportVCard, MF_BYCOMMAND | MF_GRAYED);
  // The root offers no picks; a book's own node lists its contacts as its
  // folders do, and follows the destination kinds with them.
  const bool follow = node.kind != kNodeRoot;
  bars_.EnableToolButton(kButtonSelectFax, follow && m_bFaxEnabled);
  bars_.EnableToolButton(kButtonSelectMail, follow && m_bMailEnabled);
  bars_.EnableToolButton(kButtonSelection, follow && m_bSelectionEnabled);
}

// Decides from the node and the clipboard, without looking at the selected rows. The Export popup
// is found by its place in the first submenu, and is greyed for the root and the import book.
void CAddressViewerDlg::ShowNodeCommands(const ViewerNode& node) {
  CMenu* menu = GetMenu();
  if (CMenu* file = menu != nullptr ? menu->GetSubMenu(0) : nullptr) {
    const bool no_export = node.kind == kNodeRoot || node.in_import_book();
    file->EnableMenuItem(kExportPosition, MF_BYPOSITION | (no_export ? MF_GRAYED : MF_ENABLED));
  }
  ApplyEditValues(NodeEditValues(node, clipboard_.Copied()));
}

// The six arguments go by position into parameters of one type, so a swapped pair would still
// compile. Keep the order of EnableEditCommands.
void CAddressViewerDlg::ApplyEditValues(const EditValues& values) {
  EnableEditCommands(values.new_contact, values.new_group, values.properties, values.remove, values.copy,
                     values.paste);
}

void CAddressViewerDlg::UpdateMenuState() {
  tree_.ForgetTreeContext();
  const ViewerNode node = SelectedNode(tree_.m_wndTree);
  CMenu* menu = GetMenu();
  // An empty list or a groups folder leaves Select All as it was; nothing here greys it.
  if (menu != nullptr && list_.m_wndList.GetItemCount() > 0 && !node.is_groups_folder()) {
    menu->EnableMenuItem(kCmdSelectAll, MF_BYCOMMAND | MF_ENABLED);
  }
  const bool focus = CWnd::GetFocus() == &list_.m_wndList;
  const std::optional<MenuState> state =
      ListMenuState(node, static_cast<int>(list_.m_wndList.GetSelectedCount()), focus, clipboard_.Copied());
  // Without a state from ListMenuState the edit commands and the vCard export keep what they had.
  if (state.has_value()) {
    ApplyEditValues(state->edit);
    if (m_bVCardAvailable && menu != nullptr) Grey(*menu, kCmdExportVCard, MF_BYCOMMAND, state->export_vcard);
  }
  // GetNextItem searches after the row it is given, so -1 starts at the top and a result of -1
  // ends the loop. With rows 1 and 4 selected it goes -1, 1, 4, -1 and repaints two rows.
  for (int row = list_.m_wndList.GetNextItem(-1, LVNI_SELECTED); row != -1;
       row = list_.m_wndList.GetNextItem(row, LVNI_SELECTED)) {
    list_.m_wndList.RedrawItems(row, row);
  }
}

void CAddressViewerDlg::OnSelectAll() {
  tree_.ForgetTreeContext();
  // Selecting a row notifies OnListItemChanged, which would recompute the whole menu for each row.
  // The flag holds that back, and the commands are set once after the loop.
  m_bSelectAllRunning = true;
  CWaitCursor wait;
  // Copy takes the tree's group while the tree has the focus, so the list needs it for a following
  // Copy to take the rows.
  list_.m_wndList.SetFocus();
  for (int row = 0; row < list_.m_wndList.GetItemCount(); ++row) {
    list_.m_wndList.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
  const ViewerNode node = SelectedNode(tree_.m_wndTree);
  const EditValues after = SelectAllEditValues(node, EditValues{});
  // The two -1 values leave New Contact and New Group as they are, while Properties and Paste are
  // greyed. Delete and Copy follow the node's rule for a full selection.
  EnableEditCommands(-1, -1, 0, after.remove ? 1 : 0, after.copy ? 1 : 0, 0);
  // Must be cleared on the way out, or later selection changes would no longer update the menu.
  m_bSelectAllRunning = false;
}

void CAddressViewerDlg::OnListClick(NMHDR*, LRESULT*) { UpdateMenuState(); }

void CAddressViewerDlg::OnListItemChanged(NMHDR*, LRESULT*) {
  if (!m_bSelectAllRunning) UpdateMenuState();
}

// The node rules: the edit commands as the node alone decides them.
void CAddressViewerDlg::OnListKillFocus(NMHDR*, LRESULT*) {
  const ViewerNode node = SelectedNode(tree_.m_wndTree);
  CMenu* menu = GetMenu();
  // Code page 932 is Japanese Windows, where sorting by furigana applies; on other systems the
  // item is not touched.
  if (menu != nullptr && win32::AnsiCodePage() == 932) {
    Grey(*menu, kCmdSortFurigana, MF_BYCOMMAND, !node.is_groups_folder());
  }
  ApplyEditValues(NodeEditValues(node, clipboard_.Copied()));
  if (menu != nullptr && list_.m_wndList.GetItemCount() > 0) {
    menu->EnableMenuItem(kCmdSelectAll, MF_BYCOMMAND | MF_ENABLED);
  }
}

void CAddressViewerDlg::OnListRClick(NMHDR*, LRESULT*) {
  tree_.ForgetTreeContext();
  const DWORD position = GetMessagePos();
  // The coordinates are signed: on a monitor left of the primary one x may be -100, which an
  // unsigned low word would turn into 65436.
  POINT at{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  list_.m_wndList.ScreenToClient(&at);
  const bool on_row = list_.m_wndList.HitTest(at) >= 0;
  const ViewerNode node = SelectedNode(tree_.m_wndTree);
  if (node.kind == kNodeRoot) return;
  kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return;
  CMenu menu;
  if (!menu.LoadMenu(kListContextMenu)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (popup == nullptr) return;
  SetContextMenuTexts(*popup, language.get());
  // SetContextMenuTexts does not cover this item, so its text is set here, before the item is
  // dropped where vCard is unavailable.
  popup->ModifyMenu(kCmdExportVCard, MF_BYCOMMAND, kCmdExportVCard, LanguageText(language.get(), kTextExportVCard));
  if (!m_bVCardAvailable) popup->DeleteMenu(kCmdExportVCard, MF_BYCOMMAND);
  std::optional<EditValues> main_menu;
  // Two answers come back: the popup's item states and, through `main_menu`, new values for the
  // main menu. Either may be absent, and the main menu is updated even when no popup is shown.
  const std::optional<ContextItems> items =
      ListContextItems(node, static_cast<int>(list_.m_wndList.GetSelectedCount()), on_row, clipboard_.Copied(),
                       PickKinds{IsPickerMode(), m_bFaxEnabled, m_bMailEnabled}, &main_menu);
  if (main_menu.has_value()) ApplyEditValues(*main_menu);
  if (!items.has_value()) return;
  TrackListContextMenu(*popup, *items);
}

// ModifyMenu replaces an item's flags along with its text, which undoes any greying. Call this
// before ApplyContextItems, as both context menus do.
void CAddressViewerDlg::SetContextMenuTexts(CMenu& popup, HMODULE language) {
  auto text = [language](UINT id) { return LanguageText(language, static_cast<int>(id)); };
  popup.ModifyMenu(kAddPosition, MF_BYPOSITION | MF_POPUP, 0, text(126));
  popup.ModifyMenu(kCmdNewContact, MF_BYCOMMAND, kCmdNewContact, text(49));
  popup.ModifyMenu(kCmdNewGroup, MF_BYCOMMAND, kCmdNewGroup, text(56));
  popup.ModifyMenu(kCmdCopy, MF_BYCOMMAND, kCmdCopy, text(176));
  popup.ModifyMenu(kCmdPaste, MF_BYCOMMAND, kCmdPaste, text(177));
  popup.ModifyMenu(kCmdProperties, MF_BYCOMMAND, kCmdProperties, text(54));
  popup.ModifyMenu(kCmdDelete, MF_BYCOMMAND, kCmdDelete, text(128));
  popup.ModifyMenu(kSelectPosition, MF_BYPOSITION | MF_POPUP, 0, text(293));
  popup.ModifyMenu(kCmdSelectFax, MF_BYCOMMAND, kCmdSelectFax, text(187));
  popup.ModifyMenu(kCmdSelectMail, MF_BYCOMMAND, kCmdSelectMail, text(370));
  popup.ModifyMenu(kCmdSelection, MF_BYCOMMAND, kCmdSelection, text(197));
}

// Greying one of the two popup entries blocks everything beneath it, whatever the states of the
// items inside.
void CAddressViewerDlg::ApplyContextItems(CMenu& popup, const ContextItems& items) {
  Grey(popup, kAddPosition, MF_BYPOSITION, items.add);
  Grey(popup, kCmdNewContact, MF_BYCOMMAND, items.new_contact);
  Grey(popup, kCmdNewGroup, MF_BYCOMMAND, items.new_group);
  Grey(popup, kCmdCopy, MF_BYCOMMAND, items.copy);
  Grey(popup, kCmdPaste, MF_BYCOMMAND, items.paste);
  Grey(popup, kCmdProperties, MF_BYCOMMAND, items.properties);
  Grey(popup, kCmdDelete, MF_BYCOMMAND, items.remove);
  Grey(popup, kSelectPosition, MF_BYPOSITION, items.select);
  Grey(popup, kCmdSelectFax, MF_BYCOMMAND, items.select_fax);
  Grey(popup, kCmdSelectMail, MF_BYCOMMAND, items.select_mail);
  Grey(popup, kCmdSelection, MF_BYCOMMAND, items.selection);
}

void CAddressViewerDlg::TrackListContextMenu(CMenu& popup, const ContextItems& items) {
  ApplyContextItems(popup, items);
  // Export to vCard (when the components exist); never for the import book.
  const bool import_book = SelectedNode(tree_.m_wndTree).in_import_book();
  Grey(popup, kCmdExportVCard, MF_BYCOMMAND, items.export_vcard && !import_book);
  POINT at;
  GetCursorPos(&at);
  // The menu opens at the pointer's present place, not where the click was tested. The choice
  // arrives at this window as an ordinary command.
  popup.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
}

// Unlike the list's menu, this one sets its own texts, takes the item states from the node without
// a row count, and leaves the vCard export alone.
void CAddressViewerDlg::TrackTreeContextMenu(CMenu& popup, HMODULE language, const ViewerNode& node) {
  SetContextMenuTexts(popup, language);
  ApplyContextItems(
      popup, TreeContextItems(node, clipboard_.Copied(), PickKinds{IsPickerMode(), m_bFaxEnabled, m_bMailEnabled}));
  POINT at;
  GetCursorPos(&at);
  popup.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
}

}  // namespace mfd::bookview

// The main window's help texts: the tool bar's tips, and pane 0 of the
// status bar for a tip or a highlighted menu item (written while the bar is
// hidden too, so it shows when the bar comes back).

#include <cstring>

#include "addressbook/viewer/help_text_table.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "addressbook/viewer/window_bars.h"
#include "platform/ui/controls/tool_tip_ctrl.h"
#include "platform/ui/menu.h"

namespace mfd::bookview {

void WindowBars::OnToolTipNeedText(NMHDR* header, LRESULT*) {
  kvlang::LanguageLibrary language = LoadLanguage(&window_);
  if (!language) return;
  auto* info = reinterpret_cast<NMTTDISPINFO*>(header);
  const std::optional<ToolTipTexts> texts = ToolTipTextsFor(static_cast<UINT>(header->idFrom));
  if (!texts) {
    m_wndStatusBar.SetText(" ", 0);
    return;
  }
  const std::string tip = CutToFit(LanguageText(language.get(), texts->tip), sizeof(info->szText));
  std::memcpy(info->szText, tip.c_str(), tip.size() + 1);
  m_wndStatusBar.SetText(LanguageText(language.get(), texts->status), 0);
}

void WindowBars::ShowMenuHelp(UINT item, CMenu* devices, bool vcard_available) {
  kvlang::LanguageLibrary language = LoadLanguage(&window_);
  if (!language) return;
  std::string text;
  if (item >= kCmdFirstDevice && item <= kCmdLastDevice) {
    std::string name = devices != nullptr ? devices->GetMenuString(item, MF_BYCOMMAND) : std::string();
    if (name != LanguageText(language.get(), kTextNoDevice)) text = std::move(name);
  } else if (int id = MenuHelpTextFor(item, vcard_available); id != 0) {
    text = LanguageText(language.get(), id);
  }
  m_wndStatusBar.SetText(text, 0);
}

void WindowBars::ClearHelp() { m_wndStatusBar.SetText("", 0); }

}  // namespace mfd::bookview

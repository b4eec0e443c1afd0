// No two controls of one dialog and no two items of one menu share an Alt
// key. The dialogs whose templates live in a language library are read from
// it, the box browser's menu items from the table its code captions them
// by; for the other windows the controls and items each shows together are
// listed as their code puts the texts in. A property page shares its Alt
// keys with the buttons of the sheet around it.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "boxclient/browser/menu_state.h"
#include "platform/ui/automation.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resources.h"
#include "platform/ui/template_kit.h"
#include "tests/language_texts/language_text.h"
#include "tests/support/assert_ok.h"
#include "tests/support/ui_test_support.h"

namespace language_texts_test {
namespace {

// The Alt key of `text`: the letter after a single "&" ("&&" is a literal
// ampersand), lower case.
std::optional<char> MnemonicOf(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
  }
  return std::nullopt;
}

// The texts of one window that share an Alt key.
testing::AssertionResult NoSharedMnemonic(const std::vector<std::string>& texts) {
  std::map<char, std::string> seen;
  for (const std::string& text : texts) {
    const std::optional<char> key = MnemonicOf(text);
    if (!key) continue;
    const auto [at, fresh] = seen.emplace(*key, text);
    if (!fresh) {
      return testing::AssertionFailure()
             << "Alt+" << *key << " serves \"" << at->second << "\" and \"" << text << "\"";
    }
  }
  return testing::AssertionSuccess();
}

TEST(Mnemonics, TheKeyIsTheLetterAfterASingleAmpersand) {
  const struct {
    const char* text;
    std::optional<char> key;
  } cases[] = {{"&File", 'f'}, {"Re&cipients:", 'c'}, {"Fish && &Chips", 'c'},
               {"Shrink to Half", std::nullopt}, {"Tom && Jerry", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(MnemonicOf(c.text), c.key) << c.text;
  EXPECT_FALSE(NoSharedMnemonic({"&Remove", "&Recipients:"}));
  EXPECT_TRUE(NoSharedMnemonic({"&Remove", "Re&cipients:", "Shrink to Half"}));
}

namespace automation = mfd::ui::automation;

// A blank page for a sheet whose own buttons are read.
constexpr UINT kBlankPage = 29901;
const ControlResource kBlankPageControls[] = {
    {.id = 1, .class_name = "Static", .x = 4, .y = 4, .cx = 40, .cy = 10, .style = WS_VISIBLE},
};
const DialogResource kBlankPages[] = {
    mfd::ui::template_kit::Template(kBlankPage, "Blank", 120, 60, WS_CHILD, kBlankPageControls),
};

// The texts of a property sheet's own buttons (OK, Cancel, Apply, Help) as
// the toolkit shows them around any page.
std::vector<std::string> SheetButtonTexts() {
  static const bool registered = (RegisterResourceTables(kBlankPages), true);
  (void)registered;
  CPropertyPage page(kBlankPage);
  CPropertySheet sheet("Sheet Buttons");
  sheet.AddPage(&page);
  std::vector<std::string> texts;
  mfd::ui::test::RunUi<INT_PTR>([&] { return sheet.DoModal(); }, [&] {
    const auto shown = automation::WaitForTitle("Sheet Buttons");
    ASSERT_OK(shown);
    for (const int button : {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP}) {
      const auto text = automation::GetText(*shown, button);
      EXPECT_OK(text);
      if (text.ok()) texts.push_back(*text);
    }
    ASSERT_OK(automation::Click(*shown, IDCANCEL));
  });
  return texts;
}

// Every template of the fax driver's library, with the texts its controls
// take by string id; a page's with the buttons of the sheet it is shown in.
TEST(Mnemonics, NoFaxTemplateSharesAnAltKey) {
  const mfd::win32::Library library("KVQFfxrc.dll");
  ASSERT_TRUE(library) << mfd::win32::LastLoadError();
  const auto table = library.Get<MfdDialogTableFn>(kMfdDialogTableSymbol);
  ASSERT_NE(table, nullptr);
  std::size_t count = 0;
  const DialogResource* dialogs = table(&count);
  ASSERT_GT(count, 0u);
  const std::vector<std::string> sheet_buttons = SheetButtonTexts();
  ASSERT_EQ(sheet_buttons.size(), 4u);
  for (std::size_t d = 0; d < count; ++d) {
    std::vector<std::string> texts;
    if ((dialogs[d].style & WS_CHILD) != 0) texts = sheet_buttons;
    for (std::size_t c = 0; c < dialogs[d].control_count; ++c) {
      const ControlResource& control = dialogs[d].controls[c];
      if (control.string_id != 0) {
        texts.push_back(TextOf(library, control.string_id));
      } else if (control.text != nullptr) {
        texts.push_back(control.text);
      }
    }
    EXPECT_TRUE(NoSharedMnemonic(texts)) << "template " << dialogs[d].id;
  }
}

// Every pop-up of the box browser's menu bar with the captions UpdateMenus
// gives its items, in either mode and with either sort-by-date caption.
TEST(Mnemonics, NoBoxBrowserMenuSharesAnAltKey) {
  const mfd::win32::Library library("QXLang.dll");
  ASSERT_TRUE(library) << mfd::win32::LastLoadError();
  ASSERT_FALSE(MenuBitTable().empty());
  for (const int mode : {0, 1}) {
    for (const bool date_caption : {false, true}) {
      // A pop-up: (bar position, -1), or (bar position, position of a sub-menu).
      std::map<std::pair<int, int>, std::vector<std::string>> menus;
      for (const MenuBit& bit : MenuBitTable()) {
        menus[{bit.popup, bit.inner < 0 ? -1 : bit.position}].push_back(
            TextOf(library, MenuBitCaption(bit, mode, date_caption)));
      }
      for (const auto& [menu, texts] : menus) {
        EXPECT_TRUE(NoSharedMnemonic(texts))
            << "mode " << mode << (date_caption ? ", date caption" : "") << ": bar pop-up "
            << menu.first << ", sub-menu " << menu.second;
      }
    }
  }
}

struct Window {
  const char* library;
  const char* name;
  std::vector<UINT> texts;
};

// The windows whose texts the code sets by id, each with the texts shown
// together (menus by pop-up). A control whose text changes is listed with
// each text it takes where no other of them clashes (the search button's
// "Search" and "Stop" are one control and never shown at once).
const Window kWindows[] = {
    // The box browser's menu bar, pop-ups and context menus.
    {"QXLang.dll", "browser menu bar", {97, 237, 98, 110, 99}},
    // The items the set-up captions before the first UpdateMenus; the others
    // come from the browser's own table (NoBoxBrowserMenuSharesAnAltKey).
    {"QXLang.dll", "File menu at set-up", {18, 19, 20, 93, 100}},
    {"QXLang.dll", "Edit menu at set-up", {114, 104}},
    {"QXLang.dll", "Box Select menu at set-up", {32, 111}},
    {"QXLang.dll", "Help menu", {101, 109}},
    {"QXLang.dll", "page context menu", {114, 19, 20}},
    {"QXLang.dll", "document context menu", {18, 37, 19, 20}},
    // Its dialogs.
    {"QXLang.dll", "overwrite question", {71, 444, 72, 3}},
    {"QXLang.dll", "wizard: box and password", {383, 384, 3, 387, 513}},
    {"QXLang.dll", "wizard: folders", {383, 384, 3, 507}},
    {"QXLang.dll", "wizard: target folder", {383, 384, 3, 388}},
    {"QXLang.dll", "wizard: options", {383, 384, 3, 141, 511}},
    {"QXLang.dll", "automatic download summary", {383, 385, 402, 3, 10}},
    {"QXLang.dll", "save-as options", {281, 141}},
    // The management servers' discovery dialogs.
    {"KVdmlang.dll", "local discovery", {820, 27, 4, 77, 7, 6, 5}},
    {"KVdmlang.dll", "network discovery", {83, 81, 82, 84, 27, 4, 77, 7, 6, 5}},
    {"KVdmlang.dll", "search settings", {78, 9, 10, 11, 12, 13, 7, 6, 5}},
    {"KVdmlang.dll", "QV-3 search settings", {16, 110, 112, 111, 7, 6, 5}},
    {"KVdmlang.dll", "QV-3 network discovery", {27, 4, 5, 6, 7}},
    {"KVdmlang.dll", "manual selection", {85, 86, 87, 870, 7, 6}},
    // The address book's viewer menus and the manager's dialogs.
    {"KVLang.dll", "viewer menu bar", {169, 175, 179, 191, 194}},
    {"KVLang.dll", "viewer File menu", {245, 246, 247, 248, 249, 172, 173, 174}},
    {"KVLang.dll", "viewer Edit menu", {250, 251, 178, 252}},
    {"KVLang.dll", "viewer View menu", {180, 181, 182, 183, 184, 185, 186}},
    {"KVLang.dll", "viewer sort menu", {253, 363, 254, 188, 189, 190}},
    {"KVLang.dll", "viewer Tools menu", {192, 193, 416}},
    {"KVLang.dll", "viewer Help menu", {195, 196}},
    {"KVLang.dll", "viewer import and export menus", {377, 378}},
    {"KVLang.dll", "viewer context menu", {126, 176, 177, 54, 128, 293, 197, 386}},
    {"KVLang.dll", "viewer context add menu", {49, 56}},
    {"KVLang.dll", "viewer select menu", {187, 370}},
    {"KVLang.dll", "address search and its criteria page", {126, 127, 359, 123, 124, 125, 450, 362, 128}},
    {"KVLang.dll", "address search results' columns", {122, 119, 68, 69, 239, 70, 130}},
    {"KVLang.dll", "LDAP servers", {164, 127, 359, 165}},
    {"KVLang.dll", "destinations", {165, 356, 357, 359}},
    {"KVLang.dll", "address-book converter", {442, 467, 441, 357, 359}},
};

TEST(Mnemonics, NoWindowOfTheLibrariesSharesAnAltKey) {
  for (const Window& window : kWindows) {
    SCOPED_TRACE(std::string(window.library) + ": " + window.name);
    const mfd::win32::Library library(window.library);
    ASSERT_TRUE(library) << mfd::win32::LastLoadError();
    std::vector<std::string> texts;
    for (const UINT id : window.texts) texts.push_back(TextOf(library, id));
    EXPECT_TRUE(NoSharedMnemonic(texts));
  }
}

// Every number these windows name has a text in its library: a missing
// one leaves a control, item or column blank.
TEST(Mnemonics, EveryTextTheWindowsNameIsInItsLibrary) {
  const auto expect_text = [](const mfd::win32::Library& library, UINT id) {
    const std::optional<std::string> text = mfd::win32::LoadStringText(library.get(), id);
    EXPECT_TRUE(text.has_value() && !text->empty()) << "text " << id << " is missing";
  };
  for (const Window& window : kWindows) {
    SCOPED_TRACE(std::string(window.library) + ": " + window.name);
    const mfd::win32::Library library(window.library);
    ASSERT_TRUE(library) << mfd::win32::LastLoadError();
    for (const UINT id : window.texts) expect_text(library, id);
  }
  const mfd::win32::Library box_library("QXLang.dll");
  ASSERT_TRUE(box_library) << mfd::win32::LastLoadError();
  for (const MenuBit& bit : MenuBitTable()) {
    for (const int mode : {0, 1}) {
      for (const bool date_caption : {false, true}) {
        expect_text(box_library, MenuBitCaption(bit, mode, date_caption));
      }
    }
  }
  const mfd::win32::Library fax_library("KVQFfxrc.dll");
  ASSERT_TRUE(fax_library) << mfd::win32::LastLoadError();
  const auto table = fax_library.Get<MfdDialogTableFn>(kMfdDialogTableSymbol);
  ASSERT_NE(table, nullptr);
  std::size_t count = 0;
  const DialogResource* dialogs = table(&count);
  for (std::size_t d = 0; d < count; ++d) {
    SCOPED_TRACE("fax template " + std::to_string(dialogs[d].id));
    for (std::size_t c = 0; c < dialogs[d].control_count; ++c) {
      if (dialogs[d].controls[c].string_id != 0) {
        expect_text(fax_library, dialogs[d].controls[c].string_id);
      }
    }
  }
}

}  // namespace
}  // namespace language_texts_test

/*
 * Maps command ids to language text numbers for the tool bar and the menu, and shortens finished
 * texts to a buffer's size. The two tables are searched separately because one command can have
 * different texts in each: kCmdRefresh shows 240 from the tool bar but 266 from the menu. Only
 * numbers are returned, so loading the text is left to the caller.
 */
#include "addressbook/viewer/help_text_table.h"

#include <algorithm>
#include <iterator>

#include "addressbook/viewer/viewer_ids.h"
#include "platform/win32/text.h"

namespace mfd::bookview {
namespace {

struct TipRow {
  UINT command;
  ToolTipTexts texts;
};

// Each pair is the tip, then the status text: kCmdNewContact has tip 53 and status 262. Buttons
// with the same number twice show one text in both places.
constexpr TipRow kTips[] = {
    {kCmdNewContact, {53, 262}}, {kCmdNewGroup, {170, 263}}, {kCmdProperties, {54, 264}},
    {kCmdDelete, {128, 265}},    {kCmdRefresh, {240, 240}},  {kCmdPaste, {177, 271}},
    {kCmdCopy, {176, 270}},      {kCmdFind, {55, 273}},      {kCmdSelectFax, {50, 50}},
    {kCmdSelectMail, {241, 241}}, {kCmdSelection, {242, 242}},
};

struct MenuRow {
  UINT command;
  int text;
};

constexpr MenuRow kMenuHelp[] = {
    {kCmdNewContact, 262},     {kCmdNewGroup, 263},         {kCmdProperties, 264},
    {kCmdDelete, 265},         {kCmdRefresh, 266},          {kCmdPaste, 271},
    {kCmdCopy, 270},           {kCmdSelectAll, 272},        {kCmdFind, 273},
    {kCmdExit, 269},           {kCmdViewStatusBar, 275},    {kCmdLargeIcons, 276},
    {kCmdSmallIcons, 277},     {kCmdListStyle, 278},        {kCmdDetails, 279},
    {kCmdSortName, 280},       {kCmdSortFax, 281},          {kCmdSortEmail, 282},
    {kCmdSortAscending, 283},  {kCmdSortDescending, 284},   {kCmdLdapSetting, 285},
    {kCmdDeviceSetting, 286},  {kCmdAbout, 288},            {kCmdSelectFax, 50},
    {kCmdSelectMail, 241},     {kCmdSelection, 242},        {kCmdSortFurigana, 311},
    {kCmdImportCsv, 267},      {kCmdExportCsv, 268},        {kCmdConverting, 429},
    {kCmdHelpContents, 287},   {kCmdViewToolBar, 274},
};

}  // namespace

std::optional<ToolTipTexts> ToolTipTextsFor(UINT command) {
  auto row = std::find_if(std::begin(kTips), std::end(kTips), [&](const TipRow& r) { return r.command == command; });
  if (row == std::end(kTips)) return std::nullopt;
  return row->texts;
}

int MenuHelpTextFor(UINT command, bool vcard_available) {
  // The vCard commands are answered before the search because their text depends on
  // vcard_available; they have no row in kMenuHelp.
  if (command == kCmdImportVCard) return vcard_available ? 381 : 0;
  if (command == kCmdExportVCard) return vcard_available ? 382 : 0;
  auto row = std::find_if(std::begin(kMenuHelp), std::end(kMenuHelp),
                          [&](const MenuRow& r) { return r.command == command; });
  return row == std::end(kMenuHelp) ? 0 : row->text;
}

std::string CutToFit(const std::string& text, std::size_t size) {
  // Without this test size - 1 would wrap around to the largest size_t and the text would come
  // back uncut. Otherwise one byte is kept for the terminator: with size 3, "aé" (three bytes) may
  // use two, and since the second would split the é, only "a" remains.
  if (size == 0) return {};
  return std::string(win32::CutUtf8(text, size - 1));
}

}  // namespace mfd::bookview

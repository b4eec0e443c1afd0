/*
 * Describes the dialog templates of four wizard pages as tables and hands them out as one list.
 * Each page's own array holds just the controls peculiar to it; WithFrame copies that array at
 * compile time and appends the seven controls the pages share. The joined tables go through
 * Template into kWizardDialogs, which WizardDialogTable exposes. A control id has to be unique
 * within its page but may recur on another page, so WithFrame takes the ids of the separator and
 * the banner text as arguments instead of fixing them.
 */
#include "boxclient/autodownload/wizard_resources.h"

#include <array>
#include <cstddef>

#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/template_kit.h"

namespace {

using namespace mfd::ui::template_kit;  // NOLINT: the template vocabulary

constexpr DWORD kBannerPicture = kVisible | SS_BITMAP;
// LVS_SHOWSELALWAYS keeps the chosen row marked while the focus is elsewhere, for instance while
// the user types in the password field of the box page.
constexpr DWORD kRowList = kVisible | WS_BORDER | WS_TABSTOP | LVS_LIST | LVS_SHOWSELALWAYS;
// The folders are ticked: rows of one column without header, the view the
// toolkit draws check boxes in.
constexpr DWORD kTickedRowList =
    kVisible | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS;

// The banner and the three buttons every page has, after the page's own
// controls (so its inputs come first in Tab order); the pages place them
// in pixels.
template <std::size_t N>
constexpr std::array<ControlResource, N + 7> WithFrame(const ControlResource (&own)[N],
                                                       int separator, int banner_text) {
  // N is deduced from the page's array, so adding a control to a page needs no count changed. The
  // array starts out value-initialised and is then filled by the two loops.
  std::array<ControlResource, N + 7> all{};
  for (std::size_t i = 0; i < N; ++i) all[i] = own[i];
  // A control added here needs each 7 in this function raised with it. The coordinates fit a page
  // 434 wide: the buttons are 63 wide and 7 apart, starting at 224, 294 and 364, so Cancel ends at
  // 427 and leaves a margin of 7, as the emblem does (395 + 32).
  const ControlResource frame[] = {
      {.id = kIdWizardBanner, .class_name = "Static", .text = "", .x = 0, .y = 0, .cx = 434,
       .cy = 37, .style = kBannerPicture},
      {.id = kIdWizardEmblem, .class_name = "Static", .text = "", .x = 395, .y = 3, .cx = 32,
       .cy = 31, .style = kBannerPicture},
      {.id = banner_text, .class_name = "ListBox", .x = 7, .y = 5, .cx = 300, .cy = 27,
       .style = kVisible},
      {.id = separator, .class_name = "Static", .text = "", .x = 0, .y = 225, .cx = 434,
       .cy = 1, .style = kEtchedLine},
      {.id = kIdWizardBack, .class_name = "Button", .text = "< Back", .x = 224, .y = 230,
       .cx = 63, .cy = 17, .style = kPushButton},
      {.id = kIdWizardNext, .class_name = "Button", .text = "Next >", .x = 294, .y = 230,
       .cx = 63, .cy = 17, .style = kDefaultPushButton},
      {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 364, .y = 230, .cx = 63,
       .cy = 17, .style = kPushButton},
  };
  // The frame takes indices N to N + 6; the box page has 9 controls of its own, so its frame sits
  // at 9 to 15 of 16.
  for (std::size_t i = 0; i < 7; ++i) all[N + i] = frame[i];
  return all;
}

// The order of the rows is the Tab order, so the list comes before the password field and that
// before Advanced. The list adds LVS_SINGLESEL because the page works with one chosen box.
constexpr ControlResource kBoxOwn[] = {
    {.id = kIdDeviceGroup, .class_name = "Button", .text = "Device", .x = 7, .y = 40, .cx = 420,
     .cy = 26, .style = kGroupBox},
    {.id = kIdDeviceName, .class_name = "Static", .text = "", .x = 14, .y = 51, .cx = 400,
     .cy = 9, .style = kLabel},
    {.id = kIdBoxListLabel, .class_name = "Static", .text = "Box", .x = 7, .y = 70, .cx = 400,
     .cy = 9, .style = kLabel},
    {.id = kIdBoxList, .class_name = "SysListView32", .text = "", .x = 7, .y = 81, .cx = 420,
     .cy = 70, .style = kRowList | LVS_SINGLESEL},
    {.id = kIdPasswordGroup, .class_name = "Button", .text = "Password", .x = 7, .y = 155,
     .cx = 420, .cy = 28, .style = kGroupBox},
    {.id = kIdBoxPasswordLabel, .class_name = "Static", .text = "Box password", .x = 14, .y = 167,
     .cx = 200, .cy = 9, .style = kLabel},
    {.id = kIdPassword, .class_name = "Edit", .text = "", .x = 300, .y = 165, .cx = 110,
     .cy = 12, .style = kEdit | ES_PASSWORD},
    {.id = kIdAdvancedNote, .class_name = "Static", .text = "", .x = 7, .y = 190, .cx = 280,
     .cy = 18, .style = kLabel},
    {.id = kIdAdvanced, .class_name = "Button", .text = "Advanced", .x = 364, .y = 195,
     .cx = 63, .cy = 17, .style = kPushButton},
};
constexpr auto kBoxControls = WithFrame(kBoxOwn, kIdBoxSeparator, kIdWizardBannerText);

// Reuses kIdDeviceName from the box page, here for the box's name; the two pages are separate
// templates, so the ids do not meet.
constexpr ControlResource kFolderOwn[] = {
    {.id = kIdFoldersGroup, .class_name = "Button", .text = "Box", .x = 7, .y = 40, .cx = 420,
     .cy = 26, .style = kGroupBox},
    {.id = kIdDeviceName, .class_name = "Static", .text = "", .x = 14, .y = 51, .cx = 400,
     .cy = 9, .style = kLabel},
    {.id = kIdFoldersLabel, .class_name = "Static", .text = "Folders", .x = 7, .y = 70,
     .cx = 400, .cy = 9, .style = kLabel},
    {.id = kIdFolderList, .class_name = "SysListView32", .text = "", .x = 7, .y = 81, .cx = 420,
     .cy = 135, .style = kTickedRowList},
};
constexpr auto kFolderControls = WithFrame(kFolderOwn, kIdWizardSeparator, kIdWizardBannerText);

constexpr ControlResource kTargetOwn[] = {
    {.id = kIdTargetGroup, .class_name = "Button", .text = "Target folder", .x = 7, .y = 40,
     .cx = 420, .cy = 36, .style = kGroupBox},
    {.id = kIdTargetFolder, .class_name = "Edit", .text = "", .x = 14, .y = 53, .cx = 330,
     .cy = 14, .style = kEdit},
    {.id = kIdBrowse, .class_name = "Button", .text = "Browse...", .x = 350, .y = 52, .cx = 63,
     .cy = 17, .style = kPushButton},
};
constexpr auto kTargetControls = WithFrame(kTargetOwn, kIdWizardSeparator, kIdWizardBannerText);

// The combo boxes are given a height of 60 because Windows counts the opened list in a drop-down
// combo's height; the closed field is much lower, which is why their rectangles may reach over the
// controls below.
constexpr ControlResource kOptionOwn[] = {
    {.id = kIdFormatGroup, .class_name = "Button", .text = "File format", .x = 7, .y = 40,
     .cx = 420, .cy = 40, .style = kGroupBox},
    {.id = kIdFormat, .class_name = "ComboBox", .text = "", .x = 300, .y = 50, .cx = 120,
     .cy = 60, .style = kDropList},
    {.id = kIdFormatNote, .class_name = "Static", .text = "", .x = 14, .y = 66, .cx = 400,
     .cy = 9, .style = kLabel},
    {.id = kIdFormatNotes[0], .class_name = "Static", .text = "", .x = 14, .y = 50, .cx = 280,
     .cy = 9, .style = kLabel},
    {.id = kIdFormatNotes[1], .class_name = "Static", .text = "", .x = 14, .y = 58, .cx = 280,
     .cy = 9, .style = kLabel},
    {.id = kIdFormatNotes[2], .class_name = "Static", .text = "", .x = 14, .y = 66, .cx = 280,
     .cy = 9, .style = kLabel},
    {.id = kIdFormatNotes[3], .class_name = "Static", .text = "", .x = 14, .y = 74, .cx = 280,
     .cy = 9, .style = kLabel},
    {.id = kIdCompressionGroup, .class_name = "Button", .text = "Compression", .x = 7, .y = 84,
     .cx = 420, .cy = 40, .style = kGroupBox},
    {.id = kIdCompression, .class_name = "ComboBox", .text = "", .x = 300, .y = 94, .cx = 120,
     .cy = 60, .style = kDropList},
    {.id = kIdShrink, .class_name = "Button", .text = "Shrink to half", .x = 300, .y = 108,
     .cx = 120, .cy = 10, .style = kCheckBox},
    {.id = kIdPollingGroup, .class_name = "Button", .text = "Polling interval", .x = 7,
     .y = 128, .cx = 420, .cy = 26, .style = kGroupBox},
    {.id = kIdPolling, .class_name = "Edit", .text = "", .x = 300, .y = 138, .cx = 40, .cy = 12,
     .style = kEdit | ES_NUMBER},
    {.id = kIdMinutesLabel, .class_name = "Static", .text = "minutes", .x = 345, .y = 140,
     .cx = 60, .cy = 9, .style = kLabel},
    {.id = kIdDeleteGroup, .class_name = "Button", .text = "Delete", .x = 7, .y = 158,
     .cx = 420, .cy = 40, .style = kGroupBox},
    {.id = kIdDelete, .class_name = "Button", .text = "Delete after download", .x = 300,
     .y = 168, .cx = 120, .cy = 10, .style = kCheckBox},
    {.id = kIdDeleteNote, .class_name = "Static", .text = "", .x = 14, .y = 182, .cx = 400,
     .cy = 9, .style = kLabel},
};
// This page cannot use kIdWizardBannerText: its value, 4043, is also kIdFormat, and a lookup by id
// could then find the wrong control. The banner text therefore gets kIdOptionsBannerText, 4240.
constexpr auto kOptionControls = WithFrame(kOptionOwn, kIdOptionsSeparator, kIdOptionsBannerText);

// The size is the same for each page because the frame's coordinates depend on it: the buttons end
// at 230 + 17 = 247, just inside the height of 252.
const DialogResource kWizardDialogs[] = {
    Template(kWizardBoxTemplate, "Automatic Download", 434, 252, kDialogStyle, kBoxControls),
    Template(kWizardFoldersTemplate, "Automatic Download", 434, 252, kDialogStyle,
             kFolderControls),
    Template(kWizardTargetTemplate, "Automatic Download", 434, 252, kDialogStyle,
             kTargetControls),
    Template(kWizardOptionsTemplate, "Automatic Download", 434, 252, kDialogStyle,
             kOptionControls),
};

}  // namespace

// The span refers to the array above and copies nothing; the array has static storage, so the
// caller need not keep or free anything.
std::span<const DialogResource> WizardDialogTable() { return kWizardDialogs; }

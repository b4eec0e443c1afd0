// The templates of the contact sheet's pages (106, 107, 1001), of the group
// page (1004), and the member list's row images (bitmap 1018). Texts here
// are the English fallbacks; the pages put the language library's texts in.
// DialogTable and BitmapTable join them with the settings and search tables.

#include <array>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "addressbook/manager/resources/search_resources.h"
#include "addressbook/manager/resources/settings_ids.h"
#include "addressbook/manager/resources/sheet_ids.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/template_kit.h"

namespace mfd::bookmgr {
namespace {

using namespace ui::template_kit;

// Describes the contact and group pages and the member list's row images as constant data, and
// joins them with the settings and search tables for the resource look-up. Each control array goes
// through Page, which gives it the common size, and kDialogs gathers the results. DialogTable and
// BitmapTable merge the parts on their first call and then hand out views of the same merged
// table. Positions are in dialog units relative to the page. Controls marked WS_DISABLED start
// greyed and stay so until code enables them.
const ControlResource kPersonal[] = {
    {.id = 1001, .class_name = "Static", .text = "One-Touch", .x = 4, .y = 4, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kIdOneTouch, .class_name = "ComboBox", .x = 58, .y = 2, .cx = 50, .cy = 100, .style = kDropList},
    {.id = kIdPrefixLabel, .class_name = "Static", .text = "Prefix", .x = 4, .y = 18, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kIdPrefix, .class_name = "ComboBox", .x = 58, .y = 16, .cx = 50, .cy = 80, .style = kDropList},
    {.id = 1011, .class_name = "Static", .text = "Suffix", .x = 120, .y = 18, .cx = 46, .cy = 8, .style = kLabel},
    {.id = kIdSuffix, .class_name = "ComboBox", .x = 168, .y = 16, .cx = 50, .cy = 80, .style = kDropList},
    {.id = 1007, .class_name = "Static", .text = "First Name", .x = 4, .y = 32, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kIdName1, .class_name = "Edit", .x = 58, .y = 30, .cx = 60, .cy = 12, .style = kEdit},
    {.id = 1009, .class_name = "Static", .text = "Last Name", .x = 120, .y = 32, .cx = 46, .cy = 8, .style = kLabel},
    {.id = kIdName2, .class_name = "Edit", .x = 168, .y = 30, .cx = 126, .cy = 12, .style = kEdit},
    {.id = kIdFuriganaLabel, .class_name = "Static", .text = "Furigana", .x = 4, .y = 46, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kIdFurigana, .class_name = "Edit", .x = 58, .y = 44, .cx = 236, .cy = 12, .style = kEdit},
    {.id = 1013, .class_name = "Static", .text = "Display Name", .x = 4, .y = 60, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kIdDisplayName, .class_name = "ComboBox", .x = 58, .y = 58, .cx = 236, .cy = 80, .style = kDropCombo},
    {.id = 1015, .class_name = "Static", .text = "Company", .x = 4, .y = 74, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kIdCompany, .class_name = "Edit", .x = 58, .y = 72, .cx = 236, .cy = 12, .style = kEdit},
    {.id = 1017, .class_name = "Static", .text = "Department", .x = 4, .y = 88, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kIdDepartment, .class_name = "Edit", .x = 58, .y = 86, .cx = 236, .cy = 12, .style = kEdit},
    {.id = 1019, .class_name = "Static", .text = "Fax Number 1", .x = 4, .y = 102, .cx = 50, .cy = 8, .style = kLabel},
    // Both fax fields hold an international number with its spaces.
    {.id = kIdFax1, .class_name = "Edit", .x = 58, .y = 100, .cx = 100, .cy = 12, .style = kEdit},
    {.id = 1021, .class_name = "Static", .text = "Fax Number 2", .x = 162, .y = 102, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kIdFax2, .class_name = "Edit", .x = 214, .y = 100, .cx = 80, .cy = 12, .style = kEdit},
    {.id = 1023, .class_name = "Static", .text = "E-mail Address", .x = 4, .y = 116, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kIdEmail, .class_name = "Edit", .x = 58, .y = 114, .cx = 236, .cy = 12, .style = kEdit},
    {.id = 1025, .class_name = "Static", .text = "Notes", .x = 4, .y = 130, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kIdNotes, .class_name = "Edit", .x = 58, .y = 128, .cx = 236, .cy = 20,
     .style = kVisible | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN},
};

// Check boxes are 10 units high and radio buttons 12, which leaves the
// toolkit room for its marks.
const ControlResource kSendingOptions[] = {
    {.id = kIdUseDeviceSettings, .class_name = "Button", .text = "Use device settings", .x = 4, .y = 2, .cx = 150, .cy = 10, .style = kCheckBox | WS_DISABLED},
    {.id = 1026, .class_name = "Button", .text = "Sub-address", .x = 4, .y = 14, .cx = 312, .cy = 58, .style = kGroupBox},
    {.id = kIdUseSubAddSid, .class_name = "Button", .text = "Use Sub-address and SID", .x = 10, .y = 24, .cx = 150, .cy = 10, .style = kCheckBox},
    {.id = 1029, .class_name = "Static", .text = "Sub-address", .x = 10, .y = 38, .cx = 40, .cy = 8, .style = kLabel},
    {.id = kIdSubAddress, .class_name = "Edit", .x = 52, .y = 36, .cx = 60, .cy = 12, .style = kEdit},
    {.id = 1031, .class_name = "Static", .text = "SID", .x = 120, .y = 38, .cx = 40, .cy = 8, .style = kLabel},
    {.id = kIdSenderId, .class_name = "Edit", .x = 164, .y = 36, .cx = 66, .cy = 12, .style = kEdit | ES_PASSWORD},
    {.id = 1033, .class_name = "Static", .text = "SEP", .x = 10, .y = 54, .cx = 40, .cy = 8, .style = kLabel},
    {.id = kIdSep, .class_name = "Edit", .x = 52, .y = 52, .cx = 60, .cy = 12, .style = kEdit | WS_DISABLED},
    {.id = 1035, .class_name = "Static", .text = "Password", .x = 120, .y = 54, .cx = 40, .cy = 8, .style = kLabel},
    {.id = kIdPassword, .class_name = "Edit", .x = 164, .y = 52, .cx = 66, .cy = 12, .style = kEdit | ES_PASSWORD | WS_DISABLED},
    {.id = 1036, .class_name = "Button", .text = "Options", .x = 4, .y = 74, .cx = 104, .cy = 74, .style = kGroupBox},
    {.id = kIdOverseaCalls, .class_name = "Button", .text = "Oversea Calls", .x = 8, .y = 82, .cx = 98, .cy = 10, .style = kCheckBox | WS_DISABLED},
    {.id = kIdAttenuation, .class_name = "Button", .text = "Attenuation", .x = 8, .y = 92, .cx = 98, .cy = 10, .style = kCheckBox | WS_DISABLED},
    {.id = kIdErrorCorrection, .class_name = "Button", .text = "ECM", .x = 8, .y = 102, .cx = 98, .cy = 10, .style = kCheckBox | WS_DISABLED},
    {.id = kIdShortProtocol, .class_name = "Button", .text = "Short Protocol", .x = 8, .y = 112, .cx = 98, .cy = 10, .style = kCheckBox | WS_DISABLED},
    {.id = kIdPrintReport, .class_name = "Button", .text = "Print Report", .x = 8, .y = 122, .cx = 98, .cy = 10, .style = kCheckBox | WS_DISABLED},
    {.id = kIdLineMonitor, .class_name = "Button", .text = "Line Monitor", .x = 8, .y = 132, .cx = 98, .cy = 10, .style = kCheckBox | WS_DISABLED},
    {.id = 1043, .class_name = "Button", .text = "Line", .x = 112, .y = 74, .cx = 86, .cy = 22, .style = kGroupBox},
    {.id = kIdLineSelection, .class_name = "Button", .text = "Line 1", .x = 115, .y = 83, .cx = 41, .cy = 12, .style = kRadioFirst | WS_DISABLED},
    {.id = 1045, .class_name = "Button", .text = "Line 2", .x = 156, .y = 83, .cx = 41, .cy = 12, .style = kRadioNext | WS_DISABLED},
    {.id = 1046, .class_name = "Button", .text = "Transmission", .x = 112, .y = 98, .cx = 86, .cy = 22, .style = kGroupBox},
    {.id = kIdTransmissionType, .class_name = "Button", .text = "Memory", .x = 115, .y = 107, .cx = 41, .cy = 12, .style = kRadioFirst | WS_DISABLED},
    {.id = 1048, .class_name = "Button", .text = "Direct", .x = 156, .y = 107, .cx = 41, .cy = 12, .style = kRadioNext | WS_DISABLED},
    {.id = 1049, .class_name = "Button", .text = "Fax", .x = 112, .y = 122, .cx = 204, .cy = 28, .style = kGroupBox},
    {.id = 1050, .class_name = "Button", .text = "Mode", .x = 114, .y = 127, .cx = 82, .cy = 22, .style = kGroupBox},
    {.id = kIdFaxMode, .class_name = "Button", .text = "G3", .x = 116, .y = 135, .cx = 38, .cy = 12, .style = kRadioFirst | WS_DISABLED},
    {.id = 1052, .class_name = "Button", .text = "G4", .x = 156, .y = 135, .cx = 38, .cy = 12, .style = kRadioNext | WS_DISABLED},
    {.id = 1053, .class_name = "Button", .text = "Speed", .x = 200, .y = 127, .cx = 114, .cy = 22, .style = kGroupBox},
    {.id = kIdDisplayOnly, .class_name = "Button", .text = "Normal", .x = 204, .y = 135, .cx = 54, .cy = 12, .style = kRadioFirst | WS_DISABLED},
    {.id = 1055, .class_name = "Button", .text = "Fast", .x = 260, .y = 135, .cx = 50, .cy = 12, .style = kRadioNext | WS_DISABLED},
    {.id = 1056, .class_name = "Button", .text = "Image", .x = 202, .y = 74, .cx = 114, .cy = 46, .style = kGroupBox},
    {.id = 1060, .class_name = "Static", .text = "Resolution", .x = 206, .y = 84, .cx = 44, .cy = 8, .style = kLabel},
    {.id = kIdResolution, .class_name = "ComboBox", .x = 252, .y = 82, .cx = 60, .cy = 36, .style = kDropList | WS_DISABLED},
    {.id = 1061, .class_name = "Static", .text = "Compression", .x = 206, .y = 96, .cx = 44, .cy = 8, .style = kLabel},
    {.id = kIdCompression, .class_name = "ComboBox", .x = 252, .y = 94, .cx = 60, .cy = 24, .style = kDropList | WS_DISABLED},
    {.id = 1062, .class_name = "Static", .text = "Width", .x = 206, .y = 108, .cx = 44, .cy = 8, .style = kLabel},
    {.id = kIdPageWidth, .class_name = "ComboBox", .x = 252, .y = 106, .cx = 60, .cy = 12, .style = kDropList | WS_DISABLED},
};

// The three fields are read-only, so the page shows values but takes no typing; the second also
// masks its text. Labels start 2 units below the top of their 12-unit field, which lines up the
// text, and rows are 16 units apart. The id 1035 also labels the password on the sending options
// page: ids need to be unique within one dialog, not across pages.
const ControlResource kSecurity[] = {
    {.id = 1064, .class_name = "Static", .text = "User ID", .x = 4, .y = 6, .cx = 60, .cy = 8, .style = kLabel},
    {.id = kIdSecurity1, .class_name = "Edit", .x = 70, .y = 4, .cx = 120, .cy = 12, .style = kReadOnlyEdit},
    {.id = 1035, .class_name = "Static", .text = "Password", .x = 4, .y = 22, .cx = 60, .cy = 8, .style = kLabel},
    {.id = kIdSecurity2, .class_name = "Edit", .x = 70, .y = 20, .cx = 120, .cy = 12, .style = kReadOnlyEdit | ES_PASSWORD},
    {.id = 1067, .class_name = "Static", .text = "Code", .x = 4, .y = 38, .cx = 60, .cy = 8, .style = kLabel},
    {.id = kIdSecurity3, .class_name = "Edit", .x = 70, .y = 36, .cx = 120, .cy = 12, .style = kReadOnlyEdit},
};

// The group number is read-only, while the furigana and the name can be edited. The count line has
// no text here because there is nothing to show until code sets it. LVS_SHOWSELALWAYS keeps the
// selected members marked when the focus leaves the list. The list ends at y = 60 + 74 = 134 and
// the count line at 138 + 8 = 146, which leaves 4 units of the page's 150, so a taller list has to
// push the count line down within that space.
const ControlResource kGroup[] = {
    {.id = kIdGroupHeading, .class_name = "Static", .text = "Group", .x = 4, .y = 4, .cx = 292, .cy = 8, .style = kLabel},
    {.id = kIdGroupNumberLabel, .class_name = "Static", .text = "Group Number", .x = 4, .y = 18, .cx = 60, .cy = 8, .style = kLabel},
    {.id = kIdGroupNumber, .class_name = "Edit", .x = 70, .y = 16, .cx = 40, .cy = 12, .style = kReadOnlyEdit},
    {.id = kIdGroupFuriganaLabel, .class_name = "Static", .text = "Furigana", .x = 4, .y = 32, .cx = 60, .cy = 8, .style = kLabel},
    {.id = kIdGroupFurigana, .class_name = "Edit", .x = 70, .y = 30, .cx = 120, .cy = 12, .style = kEdit},
    {.id = kIdGroupNameLabel, .class_name = "Static", .text = "Group Name", .x = 4, .y = 46, .cx = 60, .cy = 8, .style = kLabel},
    {.id = kIdGroupName, .class_name = "Edit", .x = 70, .y = 44, .cx = 120, .cy = 12, .style = kEdit},
    {.id = kIdMembers, .class_name = "SysListView32", .x = 4, .y = 60, .cx = 292, .cy = 74,
     .style = kReportList | LVS_SHOWSELALWAYS},
    {.id = kIdMemberCount, .class_name = "Static", .x = 4, .y = 138, .cx = 292, .cy = 8, .style = kLabel},
};

// The sheet's pages all share one size, wide enough for the sending
// options' long labels side by side and their lists' longest rows.
constexpr DialogResource Page(UINT id, const char* caption,
                              std::span<const ControlResource> controls) {
  // The sending options use nearly all of this area: their Fax group box reaches x = 112 + 204 =
  // 316 of 320 and y = 122 + 28 = 150 of 150. A smaller height would cut that box off, and a
  // control placed lower would fall outside the page. The controls arrive as a span, a view that
  // does not own them, so the array behind it has to live as long as the template; the arrays
  // above do, being static.
  return Template(id, caption, 320, 150, kPageStyle, controls);
}

// Ties each template number to its caption and controls. A new control array has no effect until
// it gets a row here, and its number must not clash with one from the settings or search tables,
// which end up in the same list.
const DialogResource kDialogs[] = {
    Page(kPersonalTemplate, "Personal", kPersonal),
    Page(kSendingOptionsTemplate, "Sending Options", kSendingOptions),
    Page(kSecurityTemplate, "Security", kSecurity),
    Page(kGroupTemplate, "Group", kGroup),
};

// Three row images of 1 x 16 pixels side by side: transparent (magenta),
// then the white and the pale blue strip of the list's alternating rows.
constexpr std::array<std::uint32_t, 48> MemberImagePixels() {
  // Holds 3 columns by 16 rows. The braces zero the array, and the loop then sets all 48 entries.
  std::array<std::uint32_t, 48> pixels{};
  // Pixels are stored row by row, so image i takes column i of every row: row 5 fills entries 15,
  // 16 and 17. All rows are alike, so the picture is the same whether it is read from the top or
  // from the bottom.
  for (std::size_t row = 0; row < 16; ++row) {
    pixels[row * 3] = 0x00FF00FF;
    pixels[row * 3 + 1] = 0x00FFFFFF;
    // Colours are written as 0x00RRGGBB: red DD = 221, green E8 = 232 and blue F8 = 248, hence the
    // pale blue. With red and blue exchanged the strip would turn a pale orange, while the magenta
    // and the white would look the same.
    pixels[row * 3 + 2] = 0x00DDE8F8;
  }
  return pixels;
}
// Computed at compile time and kept as a named static array, because the bitmap entry below stores
// only a pointer to the pixels. The pointer from a temporary MemberImagePixels() result would
// dangle.
constexpr std::array<std::uint32_t, 48> kMemberImagePixels = MemberImagePixels();

// Width 3 and height 16 describe the whole strip, not one image, and their product must match the
// 48 pixels. A fourth image would change the width, the array size and the factor 3 in the loop
// together.
const BitmapResource kBitmaps[] = {
    {kMemberImagesBitmap, 3, 16, kMemberImagePixels.data()},
};

}  // namespace

// The returned span views a static vector, so it stays valid after the call and repeated calls
// give the same table.
std::span<const DialogResource> DialogTable() {
  // The lambda runs once, on the first call, and the language makes other threads wait until it
  // has finished. Building the table here rather than as a global avoids relying on the order in
  // which globals of different source files are initialised, as the settings and search tables
  // come from other files.
  static const std::vector<DialogResource> table = [] {
    std::vector<DialogResource> all(std::begin(kDialogs), std::end(kDialogs));
    const std::span<const DialogResource> settings = SettingsDialogs();
    // Inserting may move the vector's storage, which does no harm while the table is still being
    // built, as no span of it has been given out yet.
    all.insert(all.end(), settings.begin(), settings.end());
    const std::span<const DialogResource> search = SearchDialogTemplates();
    all.insert(all.end(), search.begin(), search.end());
    return all;
  }();
  // Nothing changes the vector from here on. Adding rows later could move its storage and leave
  // spans held by callers pointing at freed memory.
  return table;
}
// Works like DialogTable but joins two sources, this file's row images and the settings bitmaps.
// The entries are copied, not the pixels: a copied entry still points into kMemberImagePixels, so
// that array has to outlive the table.
std::span<const BitmapResource> BitmapTable() {
  static const std::vector<BitmapResource> table = [] {
    std::vector<BitmapResource> all(std::begin(kBitmaps), std::end(kBitmaps));
    const std::span<const BitmapResource> settings = SettingsBitmaps();
    all.insert(all.end(), settings.begin(), settings.end());
    return all;
  }();
  return table;
}

}  // namespace mfd::bookmgr

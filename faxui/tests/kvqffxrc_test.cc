// The fax driver's resource library as its code loads it: every text the
// code names, the templates' control ids and kinds, the About pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "faxui/kvqffxrc/resource_ids.h"
#include "platform/fonts/font_list.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/template_kit.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"

namespace kvqffxrc_test {

using namespace mfd::faxui::res;

// gtest builds a new fixture object for each test, so library_ is loaded again for each one,
// before SetUp runs. A failed ASSERT in SetUp keeps the test body from running, which is why the
// bodies use library_.get() without a check of their own.
class KvqffxrcTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library_) << "KVQFfxrc.dll beside the tests"; }
  mfd::win32::Library library_{"KVQFfxrc.dll"};
};

TEST_F(KvqffxrcTest, EveryNamedTextIsThere) {
  // The ids are written out as numbers, so a text added to the library is not covered until its id
  // is added here.
  const UINT ids[] = {
      // Titles, value rows, paper names.
      1000, 1100, 1200, 1300, 1001, 1002, 1006, 1007, 1011, 1012, 1013, 1014, 1015, 1016, 1017,
      1018, 1019, 1020, 1021, 1036, 1037, 1038, 1039, 1076, 1077, 1101, 1102, 1103, 1104,
      // Labels and buttons of the pages and the direct-dial dialog.
      1046, 1047, 1048, 1049, 1050, 1051, 1052, 1053, 1054, 1055, 1056, 1057, 1058, 1111, 1112,
      1113, 1114, 1115, 1116, 1117, 1118, 1119, 1120, 1121, 1201, 1400, 1401, 1402, 1403, 1406,
      1408, 1613,
      // Messages, captions, version texts, cover texts, list labels.
      1505, 1506, 1507, 1508, 1509, 1510, 1511, 1512, 1515, 1516, 1517, 1518, 1521, 1522, 1523,
      1524, 1525, 1526, 1527, 1528, 1532, 1533, 1614, 1615,
      // Fonts, About texts, the folder and the bin.
      1601, 1602, 1603, 1604, 1605, 1606, 1607, 1608, 1609, 1610, 1611, 1612, 1616};
  for (UINT id : ids) {
    SCOPED_TRACE(id);
    WCHAR text[256] = {};
    // LoadStringW returns the number of characters copied and 0 when the string is absent, so an
    // empty text fails like a missing one. A text longer than the buffer is cut and still passes.
    EXPECT_GT(LoadStringW(library_.get(), id, text, 256), 0);
  }
  // The recipient labels fit their 41-character buffers, the bin name its
  // 24-character slot.
  for (UINT id : {1532u, 1533u}) EXPECT_LT(mfd::win32::LoadStringText(library_.get(), id)->size(), 41u);
  // size() leaves out the terminating NUL, so the strict comparison keeps one place free for it:
  // 23 characters pass, 24 do not.
  EXPECT_LT(mfd::win32::LoadStringText(library_.get(), kBinName)->size(), 24u);
}

TEST_F(KvqffxrcTest, CoverFontsAreInstalledTrueTypeFaces) {
  const std::vector<mfd::fonts::InstalledFace> faces = mfd::fonts::InstalledTrueTypeFaces();
  // The font ids must stay consecutive from kDefaultCoverFont up to the third design font. An id
  // for another kind of text placed between them would be looked up as a font name.
  for (UINT id = kDefaultCoverFont; id <= kFirstDesignFont + 2; ++id) {
    // A text that fails to load becomes an empty name here, so the loop reports it as a face and
    // goes on to the next id.
    const std::string face = mfd::win32::LoadStringText(library_.get(), id).value_or("");
    SCOPED_TRACE(face);
    // The names are compared with ==, so the resource text must spell the family just as the font
    // list does, case included.
    EXPECT_TRUE(std::any_of(faces.begin(), faces.end(),
                            [&](const auto& installed) { return installed.family == face; }));
  }
}

TEST_F(KvqffxrcTest, TemplatesCarryTheControlsTheCodeDrives) {
  // kButton, kCheck, kRadio and kGroup all share the window class "Button"; the style bits alone
  // tell them apart below.
  enum Kind { kStatic, kButton, kCheck, kRadio, kGroup, kEdit, kCombo, kMultiList };
  struct Control {
    UINT dialog;
    int id;
    Kind kind;
  };
  // The vector is not const because the loops below append the controls whose ids are plain
  // numbers or form a range.
  std::vector<Control> controls = {
      {kSendPage, kRecipientList, kMultiList},   {kSendPage, kAddressBookButton, kButton},
      {kSendPage, kDirectDialButton, kButton},   {kSendPage, kRemoveButton, kButton},
      {kSendPage, kResolutionCombo, kCombo},     {kSendPage, kPaperCombo, kCombo},
      {kSendPage, kOrientationCombo, kCombo},    {kSendPage, kSendTimeCombo, kCombo},
      {kSendPage, kScheduleButton, kButton},     {kSendPage, kScheduleEdit, kEdit},
      {kSendPage, kDeptCodeEdit, kEdit},         {kSendPage, kFaxFileCheck, kCheck},
      {kSendPage, kFileFormatCombo, kCombo},     {kSendPage, kFileFormatLabel, kStatic},
      {kCoverPage, kCoverTypeCombo, kCombo},     {kCoverPage, kCoverFontCombo, kCombo},
      {kCoverPage, kCoverTextEdit, kEdit},       {kCoverPage, kCoverNoteEdit, kEdit},
      {kCoverPage, kShortTextEdit, kEdit},       {kSenderInfoPage, kSenderInfoLabel, kStatic},
      {kSenderInfoPage, kSenderInfoEdit, kEdit}, {kAboutPage, kAboutGroup, kGroup},
      {kAboutPage, kAboutFrame, kStatic},        {kDirectDialDialog, kEmailRadio, kRadio},
      {kDirectDialDialog, kFaxRadio, kRadio},    {kDirectDialDialog, kEmailEdit, kEdit},
      {kDirectDialDialog, kFaxNumberEdit, kEdit}, {kDirectDialDialog, kSubAddressEdit, kEdit},
      {kDirectDialDialog, kSenderIdEdit, kEdit}, {kDirectDialDialog, kFaxNumberLabel, kStatic},
      {kDirectDialDialog, kSubAddressLabel, kStatic}, {kDirectDialDialog, IDOK, kButton},
      {kDirectDialDialog, IDCANCEL, kButton}};
  for (int id : {17002, 17009, 17011, 17014, 17015, 17017, 17019}) {
    controls.push_back({kSendPage, id, kStatic});
  }
  for (int id : {17054, 17097, 17056, 17058}) controls.push_back({kCoverPage, id, kStatic});
  // This range includes its last id, unlike the About texts below, which run over the offsets 0 to
  // 7.
  for (int id = kFirstCoverOption; id <= kLastCoverOption; ++id) {
    controls.push_back({kCoverPage, id, kCheck});
  }
  for (int id = kFirstAboutText; id < kFirstAboutText + 8; ++id) {
    controls.push_back({kAboutPage, id, kStatic});
  }
  for (const Control& c : controls) {
    SCOPED_TRACE(testing::Message() << "template " << c.dialog << " control " << c.id);
    const DialogResource* dialog = FindDialogResource(c.dialog, library_.get());
    // The pointer is read next, so a missing template or control ends the whole test. A wrong
    // class or style is only an EXPECT, and the remaining rows are still checked.
    ASSERT_NE(dialog, nullptr);
    const ControlResource* found = nullptr;
    for (std::size_t i = 0; i < dialog->control_count; ++i) {
      if (dialog->controls[i].id == c.id) found = &dialog->controls[i];
    }
    ASSERT_NE(found, nullptr);
    const std::string cls = found->class_name;
    // The low four bits of a button's style hold its type as one number, not as separate flags, so
    // they are compared as a value. Only the "Button" cases below use it.
    const DWORD type = found->style & 0x0F;
    switch (c.kind) {
      case kStatic: EXPECT_EQ(cls, "Static"); break;
      // BS_PUSHBUTTON is 0 and BS_DEFPUSHBUTTON is 1, so this accepts both the plain and the
      // default push button. A check box, with type 3, fails.
      case kButton: EXPECT_EQ(cls, "Button"); EXPECT_LE(type, BS_DEFPUSHBUTTON); break;
      case kCheck: EXPECT_EQ(cls, "Button"); EXPECT_EQ(type, BS_AUTOCHECKBOX); break;
      case kRadio: EXPECT_EQ(cls, "Button"); EXPECT_EQ(type, BS_AUTORADIOBUTTON); break;
      case kGroup: EXPECT_EQ(cls, "Button"); EXPECT_EQ(type, BS_GROUPBOX); break;
      case kEdit: EXPECT_EQ(cls, "Edit"); break;
      case kCombo: EXPECT_EQ(cls, "ComboBox"); break;
      case kMultiList:
        EXPECT_EQ(cls, "ListBox");
        EXPECT_NE(found->style & LBS_EXTENDEDSEL, 0u) << "the list is multi-select";
        // Without LBS_NOTIFY the list box would not tell its parent about selection changes or
        // double clicks.
        EXPECT_NE(found->style & LBS_NOTIFY, 0u);
        break;
    }
  }
}

// A control's place in dialog units; a drop list covers no more than its
// closed field until it is opened.
struct Place {
  // right and bottom are the first units past the control, so two controls that touch share an
  // edge value.
  int left, top, right, bottom;
};
constexpr int kClosedComboHeight = 13;

Place PlaceOf(const ControlResource& c) {
  const bool drop_list = std::string(c.class_name) == "ComboBox";
  // A combo box at y 20 with a height of 60 ends at 33 here, not at 80. The minimum keeps a height
  // already below 13 as it is.
  return {c.x, c.y, c.x + c.cx, c.y + (drop_list ? std::min<int>(c.cy, kClosedComboHeight) : c.cy)};
}

// Edges may coincide, so a control as large as its container still counts as held.
bool Holds(const Place& outer, const Place& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// One separating edge is enough. Touching counts as apart: a right edge at 50 and a left edge at
// 50 do not overlap.
bool Apart(const Place& a, const Place& b) {
  return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
}

bool IsGroupBox(const ControlResource& c) {
  // The class has to be checked too, because the same low bits mean something else in other
  // classes; a "Static" with SS_BLACKFRAME also has the value 7 there.
  return std::string(c.class_name) == "Button" && (c.style & 0x0F) == BS_GROUPBOX;
}

// Every control of the pages and of the direct-dial dialog lies inside its
// template, apart from the others (a group box may hold some); the pages
// share one size, so the sheet that fits one fits them all.
TEST_F(KvqffxrcTest, TemplatesLayTheirControlsApart) {
  // The send page is the measure for the other pages, so it is looked up before the loop.
  const DialogResource* send = FindDialogResource(kSendPage, library_.get());
  ASSERT_NE(send, nullptr);
  for (UINT id : {kSendPage, kCoverPage, kSenderInfoPage, kAboutPage, kDirectDialDialog}) {
    SCOPED_TRACE(testing::Message() << "template " << id);
    const DialogResource* dialog = FindDialogResource(id, library_.get());
    ASSERT_NE(dialog, nullptr);
    // The direct-dial dialog is a window of its own and not a page of the sheet, so its size is
    // free.
    if (id != kDirectDialDialog) {
      EXPECT_EQ(dialog->cx, send->cx);
      EXPECT_EQ(dialog->cy, send->cy);
    }
    const Place whole{0, 0, dialog->cx, dialog->cy};
    for (std::size_t i = 0; i < dialog->control_count; ++i) {
      const ControlResource& a = dialog->controls[i];
      // This uses the full height from the template and not PlaceOf, so the opened drop list must
      // fit inside the template as well.
      EXPECT_TRUE(Holds(whole, {a.x, a.y, a.x + a.cx, a.y + a.cy})) << "control " << a.id << " sticks out";
      // Starting at i + 1 visits each pair once and never compares a control with itself.
      for (std::size_t j = i + 1; j < dialog->control_count; ++j) {
        const ControlResource& b = dialog->controls[j];
        // Either control of the pair may be the group box, so both directions are tried. A control
        // lying across a group box's border is neither held nor apart, and fails.
        const bool held = (IsGroupBox(a) && Holds(PlaceOf(a), PlaceOf(b))) ||
                          (IsGroupBox(b) && Holds(PlaceOf(b), PlaceOf(a)));
        EXPECT_TRUE(held || Apart(PlaceOf(a), PlaceOf(b))) << "controls " << a.id << " and " << b.id << " overlap";
      }
    }
  }
}

TEST_F(KvqffxrcTest, AboutPicturesHaveTheTransparentColourAroundThem) {
  for (UINT id : {kAboutCornerBitmap, kAboutBannerBitmap}) {
    SCOPED_TRACE(id);
    const std::optional<Bitmap> bitmap = LoadBitmapResource(id, library_.get());
    ASSERT_TRUE(bitmap);
    // The checks below rely on one entry per pixel, with no padding at the ends of rows.
    ASSERT_EQ(bitmap->pixels.size(), static_cast<std::size_t>(bitmap->width * bitmap->height));
    EXPECT_EQ(bitmap->pixels.front(), 0xFF0000u) << "the corner is left transparent";
    // More than an eighth of the pixels must differ from the transparent colour, so a blank
    // picture fails. At 80 by 40 pixels that means more than 400 of 3200.
    EXPECT_GT(std::count_if(bitmap->pixels.begin(), bitmap->pixels.end(),
                            [](std::uint32_t p) { return p != 0xFF0000u; }),
              bitmap->width * bitmap->height / 8);
  }
}

}  // namespace kvqffxrc_test

// The Cover sheet page of the fax document sheet, opened through the
// driver-UI host and driven through automation: what a missing cover sheet
// greys, the font choice and its fallbacks, and where the texts and the
// seven options land.

#include "faxui/cover_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "faxui/installed_fonts.h"
#include "faxui/kvqffxrc/resource_ids.h"
#include "faxui/tests/document_sheet.h"
#include "platform/ui/gdi.h"
#include "platform/ui/property_sheet.h"
#include "platform/win32/text.h"

namespace cover_page_test {

namespace automation = mfd::ui::automation;
namespace res = mfd::faxui::res;
using namespace mfd::faxui;
using mfd::win32::Utf16ToUtf8;

// Zero-based tab index: the document sheet shows Send, Cover sheet, Sender information and About
// in that order, so 1 is the second tab.
constexpr int kCoverPage = 1;
// Everything on the page but the cover-type combo and its label.
constexpr int kCoverControls[] = {17057, 17059, 17067, 17060, 17061, 17062, 17063,
                                  17064, 17065, 17066, 17099, 17097, 17056, 17058};

// Hands the click's failure back as a result, so that a caller inside a sheet lambda can stop
// there with ASSERT_TRUE.
testing::AssertionResult Press(HWND sheet, int button) {
  RETURN_FAILURE_IF_NOT_OK(automation::Click(sheet, button));
  return testing::AssertionSuccess();
}

// Gives the enabled ids in the order they were asked, so a result can be compared with the asked
// list itself. A control whose state cannot be read fails the test and is left out of the answer.
std::vector<int> EnabledOf(HWND sheet, const std::vector<int>& ids) {
  std::vector<int> enabled;
  for (int id : ids) {
    const auto state = automation::IsEnabled(sheet, id);
    EXPECT_OK(state);
    if (state.ok() && *state) enabled.push_back(id);
  }
  return enabled;
}

template <std::size_t N>
void PutText(WCHAR (&field)[N], std::u16string_view text) {
  // The array starts zeroed and at most N - 1 units are copied in, so a longer text is cut and the
  // last unit stays the terminator. Copying all N units afterwards also wipes what the field held
  // behind a shorter text.
  WCHAR copy[N] = {};
  std::copy_n(text.data(), std::min(text.size(), N - 1), copy);
  std::copy_n(copy, N, field);
}

class CoverPageTest : public document_sheet::DocumentSheetTest {
 protected:
  // Opens the sheet from the printer's DEVMODE changed by `change`, on the
  // Cover sheet page.
  LONG OpenCover(const std::function<void(FaxDevMode&)>& change,
                 const std::function<void(HWND)>& person) {
    // Each opening starts from the printer's DEVMODE again, so a test that opens the sheet in a
    // loop carries nothing over from the round before.
    input_ = PrinterDevMode();
    change(input_);
    return Open(
        [&](HWND sheet) {
          ASSERT_OK(automation::Select(sheet, kSheetTabId, kCoverPage));
          person(sheet);
        },
        &input_);
  }
  FaxDevMode input_{};
};

TEST_F(CoverPageTest, NoCoverSheetGreysEveryCoverControl) {
  // Kept in the table's order, because EnabledOf answers in the order asked and its result is
  // compared with this list as a whole.
  const std::vector<int> all(std::begin(kCoverControls), std::end(kCoverControls));
  const LONG result = OpenCover(
      [](FaxDevMode& dm) { dm.priv.CoverType = 0; },
      [&](HWND sheet) {
        EXPECT_EQ(EnabledOf(sheet, all), std::vector<int>{});
        EXPECT_EQ(EnabledOf(sheet, {res::kCoverTypeCombo, res::kCoverTypeLabel}),
                  (std::vector<int>{res::kCoverTypeCombo, res::kCoverTypeLabel}));
        // A cover type: the details and the short text wait for their boxes.
        ASSERT_OK(automation::Select(sheet, res::kCoverTypeCombo, 2));
        // Nine of the fourteen controls open with the type. The detail boxes 17062-17065 still
        // wait for 17061, and 17067 waits for 17066. This needs a printer DEVMODE in which both of
        // those boxes start unchecked, since the test changes nothing but CoverType.
        EXPECT_EQ(EnabledOf(sheet, all), (std::vector<int>{17057, 17059, 17060, 17061, 17066, 17099,
                                                           17097, 17056, 17058}));
        ASSERT_OK(automation::SetCheck(sheet, 17061, 1));
        ASSERT_OK(automation::SetCheck(sheet, 17066, 1));
        EXPECT_EQ(EnabledOf(sheet, all), all);
        // Back to type 0 with 17061 and 17066 still checked: the type outranks the boxes, so
        // everything greys again.
        ASSERT_OK(automation::Select(sheet, res::kCoverTypeCombo, 0));
        EXPECT_EQ(EnabledOf(sheet, all), std::vector<int>{});
        ASSERT_TRUE(Press(sheet, IDCANCEL));
      });
  EXPECT_EQ(result, IDCANCEL);
}

TEST_F(CoverPageTest, OptionsLandInCoverFlagsOrder) {
  // One box checked at a time: its place in CoverFlags is its place in
  // the order 17061, 17060, 17066, 17062-17065.
  for (std::size_t place = 0; place < kCoverOptionControls.size(); ++place) {
    const int box = kCoverOptionControls[place];
    SCOPED_TRACE(box);
    const LONG result = OpenCover(
        [](FaxDevMode& dm) {
          dm.priv.CoverType = 1;
          std::fill(std::begin(dm.priv.CoverFlags), std::end(dm.priv.CoverFlags), 0);
          dm.priv.CoverFlags[0] = 1;  // the details' boxes open
        },
        [&](HWND sheet) {
          // 17061 stays checked while the others are set, because 17062-17065 are greyed without
          // it.
          for (int other : kCoverOptionControls) {
            if (other != 17061) ASSERT_OK(automation::SetCheck(sheet, other, other == box ? 1 : 0));
          }
          // Cleared last. For place 3 the loop has checked 17062 by now; clearing 17061 greys that
          // box, yet its check must still arrive, giving flags {0,0,0,1,0,0,0}.
          if (box != 17061) ASSERT_OK(automation::SetCheck(sheet, 17061, 0));
          ASSERT_TRUE(Press(sheet, IDOK));
        });
    EXPECT_EQ(result, IDOK);
    std::array<DWORD, 7> expected{};
    expected[place] = 1;
    std::array<DWORD, 7> flags{};
    std::copy(std::begin(output_.priv.CoverFlags), std::end(output_.priv.CoverFlags),
              flags.begin());
    EXPECT_EQ(flags, expected);
  }
}

TEST_F(CoverPageTest, TypeTextsAndFontReachTheDevmode) {
  std::string second_face;
  const LONG result =
      OpenCover([](FaxDevMode& dm) { dm.priv.CoverType = 0; },
                [&](HWND sheet) {
                  // The sheet opened with type 0, where the text fields are greyed, so a type has
                  // to be chosen before they can be filled.
                  ASSERT_OK(automation::Select(sheet, res::kCoverTypeCombo, 3));
                  ASSERT_OK(automation::SetText(sheet, res::kCoverTextEdit, "To the office"));
                  ASSERT_OK(automation::SetText(sheet, res::kCoverNoteEdit, "Three pages follow."));
                  // The short text's field opens with this box; the same check is what
                  // CoverFlags[2] shows below, 17066 being third in the option order.
                  ASSERT_OK(automation::SetCheck(sheet, 17066, 1));
                  ASSERT_OK(automation::SetText(sheet, res::kShortTextEdit, "Urgent"));
                  const auto faces = automation::GetItems(sheet, res::kCoverFontCombo);
                  ASSERT_OK(faces);
                  ASSERT_GE(faces->size(), 2u);
                  // The expected name is read from the combo, so the test does not depend on which
                  // fonts are installed. Entry 1 is taken because it differs from the first-face
                  // fallback.
                  second_face = (*faces)[1];
                  ASSERT_OK(automation::Select(sheet, res::kCoverFontCombo, 1));
                  ASSERT_TRUE(Press(sheet, IDOK));
                });
  EXPECT_EQ(result, IDOK);
  // The unary plus gives EXPECT_EQ a value rather than a reference to the structure's field.
  EXPECT_EQ(+output_.priv.CoverType, 3);
  EXPECT_EQ(Utf16ToUtf8(output_.priv.CoverText1), "To the office");
  EXPECT_EQ(Utf16ToUtf8(output_.priv.CoverText2), "Urgent");
  EXPECT_EQ(Utf16ToUtf8(output_.priv.CoverFont), second_face);
  EXPECT_EQ(+output_.priv.CoverFlags[2], 1u);
  const std::vector<std::uint8_t> sticky = fax_printer::ReadFile(FaxFolder() / "docsticky.bin");
  // Two texts of 500 characters and a terminator, 501 * 2 = 1002 bytes each; the note is the
  // second and starts at byte 1002.
  ASSERT_GE(sticky.size(), 2 * 1002u);
  std::u16string note;
  // Steps through little-endian 16-bit units and stops at the first whose two bytes are both zero.
  // The high byte of a Latin letter is zero too, so one zero byte must not end the text.
  for (std::size_t at = 1002; at + 1 < sticky.size() && sticky[at] + sticky[at + 1] != 0; at += 2) {
    note.push_back(static_cast<char16_t>(sticky[at] | (sticky[at + 1] << 8)));
  }
  EXPECT_EQ(Utf16ToUtf8(note), "Three pages follow.");
}

// The stored face when it is installed, else the default cover font
// (string 1601), else the first face; only TrueType faces are offered.
TEST_F(CoverPageTest, FontFallsBackAndOnlyTrueTypeFacesAreListed) {
  std::vector<std::string> faces;
  // Opens the sheet with `stored` as the cover font, notes the offered faces and the selected one,
  // and cancels. `faces` holds the list of the latest opening.
  const auto selected_with = [&](const std::u16string& stored) {
    std::string selected;
    OpenCover(
        [&](FaxDevMode& dm) {
          dm.priv.CoverType = 1;
          PutText(dm.priv.CoverFont, stored);
        },
        [&](HWND sheet) {
          const auto items = automation::GetItems(sheet, res::kCoverFontCombo);
          ASSERT_OK(items);
          faces = *items;
          const auto index = automation::GetSelection(sheet, res::kCoverFontCombo);
          ASSERT_OK(index);
          ASSERT_GE(*index, 0);
          selected = faces[static_cast<std::size_t>(*index)];
          ASSERT_TRUE(Press(sheet, IDCANCEL));
        });
    return selected;
  };
  EXPECT_EQ(selected_with(u"No Such Face"), "Liberation Sans");
  ASSERT_GE(faces.size(), 2u);
  // With two faces or more the last is not the first, so finding it selected cannot come from the
  // first-face fallback.
  const std::string stored = faces.back();
  EXPECT_EQ(selected_with(mfd::win32::Utf8ToUtf16(stored)), stored);

  HDC display = GetDC(nullptr);
  const auto table = EnumInstalledFontTable(display);
  // Released before the first assertion that can leave the test, so a failed enumeration does not
  // keep the screen's device context.
  ReleaseDC(nullptr, display);
  ASSERT_NE(table, nullptr);
  for (const std::string& face : faces) {
    // `names` and `kinds` run in parallel: the position of a face in the first is the position of
    // its kind in the second.
    const auto at =
        std::find(table->names.begin(), table->names.end(), mfd::win32::Utf8ToUtf16(face));
    ASSERT_NE(at, table->names.end()) << face;
    EXPECT_EQ(table->kinds[static_cast<std::size_t>(at - table->names.begin())], kTrueTypeFace)
        << face;
  }
}

}  // namespace cover_page_test

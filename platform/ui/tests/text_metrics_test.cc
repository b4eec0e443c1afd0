/*
 * Checks text measurement against FreeType, which reads the same font independently and supplies
 * the expected widths. A small holder pairs a memory device context with a font for the duration
 * of a test. The tests go from plain extents to metrics and tab stops, then to dialog units and
 * control placement derived from them, and on to which font a window reports. Font enumeration is
 * checked last, through callbacks that receive their result object in the LPARAM. The DejaVu Sans
 * fonts must be installed.
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/wnd.h"
#include "platform/win32/text.h"

namespace text_metrics_test {

// FreeType opens the font by this path while the GDI calls select it by its face name. Both must
// lead to the same font, or the widths cannot be compared.
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// FreeType's own sum of advances of `text` at `pixels` per em, unrounded.
double FreeTypeAdvances(const std::u32string& text, int pixels) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_New_Face(library, kDejaVuSans, 0, &face), 0) << "fonts-dejavu-core is needed";
  double sum = 0;
  // A missing font file leaves face null; the failed expectation above reports it and the sum
  // stays 0 instead of the loop using a null face.
  if (face != nullptr) {
    // Sizes are in 1/64 point, and at 72 dots per inch a point is a pixel: 13 pixels become 832.
    // Advances come back in 1/64 pixel, hence the division by 64.
    FT_Set_Char_Size(face, 0, pixels * 64, 72, 72);
    for (char32_t ch : text) {
      FT_Load_Char(face, ch, FT_LOAD_DEFAULT);
      sum += face->glyph->advance.x / 64.0;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return sum;
}

// Takes ownership of the font it is given and deletes it together with the context, so the caller
// must not delete it.
struct DcWithFont {
  explicit DcWithFont(HFONT font) : font(font), dc(CreateCompatibleDC(nullptr)) {
    old = SelectObject(dc, font);
  }
  ~DcWithFont() {
    // The previous font goes back first, because a font should not be deleted while it is selected
    // into a device context.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
  }
  HFONT font;
  HDC dc;
  HGDIOBJ old = nullptr;
};

// The negative height asks for the em size rather than the cell height. At 13 the cell is taller
// than 13 pixels by the internal leading, which the metrics test checks.
HFONT DejaVu(int em_pixels) {
  return CreateFont(-em_pixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                    "DejaVu Sans");
}

TEST(TextMetricsTest, ExtentsOfAKnownFontMatchFreeTypeAdvances) {
  struct Row {
    const char* utf8;
    std::u32string chars;
    int em;
  };
  // Holds the same text as UTF-8 for the call under test and as UTF-32 for FreeType, which loads
  // one glyph per character. The literal is split after \xBC because the b and e that follow are
  // hex digits and would be read into the escape.
  const Row rows[] = {
      {"Hello, World", U"Hello, World", 13},
      {"WWWWWWWWWWWWWWWWWWWW iiiiiiiiiiiiiiiiiiii", U"WWWWWWWWWWWWWWWWWWWW iiiiiiiiiiiiiiiiiiii",
       11},
      {"\xC3\x84rger \xC3\xBC" "ber \xC3\x96l", U"\u00C4rger \u00FCber \u00D6l", 20},
      {"", U"", 13},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.utf8);
    DcWithFont font(DejaVu(row.em));
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(font.dc, &tm));
    // Starts at -1 so that a call that writes nothing is caught by the height check. The empty row
    // also expects the full line height, with a width near 0.
    SIZE narrow{-1, -1};
    ASSERT_TRUE(GetTextExtentPoint32A(font.dc, row.utf8, static_cast<int>(std::strlen(row.utf8)),
                                      &narrow));
    EXPECT_NEAR(narrow.cx, FreeTypeAdvances(row.chars, row.em), 2.0);
    EXPECT_EQ(narrow.cy, tm.tmHeight);
    std::u16string wide = mfd::win32::Utf8ToUtf16(row.utf8);
    SIZE wide_size{-1, -1};
    ASSERT_TRUE(GetTextExtentPoint32W(font.dc, wide.c_str(), static_cast<int>(wide.size()),
                                      &wide_size));
    EXPECT_EQ(wide_size.cx, narrow.cx);
  }

  DcWithFont font(DejaVu(13));
  // The values must survive refused calls: a negative length and then a null device context.
  SIZE untouched{-7, -7};
  EXPECT_FALSE(GetTextExtentPoint32A(font.dc, "x", -1, &untouched));
  EXPECT_FALSE(GetTextExtentPoint32A(nullptr, "x", 1, &untouched));
  EXPECT_EQ(untouched.cx, -7);
}

TEST(TextMetricsTest, MetricsTabsAndDialogUnits) {
  DcWithFont font(DejaVu(13));
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(font.dc, &tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 13);
  EXPECT_GT(tm.tmAveCharWidth, 3);
  EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
  EXPECT_EQ(tm.tmWeight, FW_NORMAL);
  EXPECT_NE(tm.tmPitchAndFamily & TMPF_TRUETYPE, 0);

  auto width = [&](const char* text) {
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(font.dc, text, static_cast<int>(std::strlen(text)), &size));
    return size.cx;
  };
  // Measured one at a time and added up below, which holds as long as an extent is the plain sum
  // of its characters' widths.
  const LONG a = width("a"), b = width("b"), c = width("c"), blank = width(" ");
  struct Row {
    const char* why;
    const char* text;
    std::vector<int> stops;
    LONG expected;
  };
  // In the last row the first tab moves to a + 1, b follows, the second tab moves to 60, and the
  // third has no stop left and advances by one blank; c then ends at 60 + blank + c. In the other
  // rows a is narrower than the first stop, so b starts exactly on it.
  const Row rows[] = {
      {"default stops every eight average widths", "a\tb c", {},
       8 * tm.tmAveCharWidth + b + blank + c},
      {"one stop: a spacing", "a\tb c", {30}, 30 + b + blank + c},
      {"listed stops, a blank beyond the last", "a\tb\t\tc", {a + 1, 60}, 60 + blank + c},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    DWORD extent = GetTabbedTextExtentA(font.dc, row.text, static_cast<int>(std::strlen(row.text)),
                                        static_cast<int>(row.stops.size()),
                                        row.stops.empty() ? nullptr : row.stops.data());
    EXPECT_EQ(LOWORD(extent), row.expected);
    EXPECT_EQ(HIWORD(extent), tm.tmHeight);
  }

  // Dialog units from the dialog font, as Windows computes them.
  HFONT dialog_font = mfd::ui::DialogFont("DejaVu Sans", 8);
  // The handle is shared between callers, so this test does not delete it.
  EXPECT_EQ(mfd::ui::DialogFont("DejaVu Sans", 8), dialog_font) << "one handle per face and size";
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, dialog_font);
  SIZE letters{};
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52,
                                    &letters));
  TEXTMETRIC dialog_tm;
  ASSERT_TRUE(GetTextMetrics(dc, &dialog_tm));
  DeleteDC(dc);
  SIZE units = mfd::ui::DialogBaseUnits(dialog_font);
  // The 52 letters divided by 26 give twice the average width, and (n + 1) / 2 halves that,
  // rounding up. A total of 338 gives 13, then 14 / 2 = 7 for an average of 6.5.
  EXPECT_EQ(units.cx, (letters.cx / 26 + 1) / 2);
  EXPECT_EQ(units.cy, dialog_tm.tmHeight);
  EXPECT_NEAR(letters.cx, FreeTypeAdvances(U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 11),
              2.0)
      << "8 points are 11 pixels at 96 dots per inch";

  // A dialog places its controls in those units and gives them its font.
  static const ControlResource kControls[] = {
      {.id = 7, .class_name = "Static", .text = "x", .x = 10, .y = 20, .cx = 41, .cy = 14,
       .style = WS_VISIBLE}};
  static const DialogResource kTemplate = {.id = 900, .caption = "units", .cx = 200, .cy = 100,
                                           .style = DS_SETFONT, .font_name = "DejaVu Sans",
                                           .font_size = 8, .controls = kControls,
                                           .control_count = 1};
  CDialog dialog(&kTemplate);
  ASSERT_TRUE(dialog.CreateIndirect(&kTemplate));
  CWnd* control = dialog.GetDlgItem(7);
  ASSERT_NE(control, nullptr);
  RECT placed;
  control->GetWindowRect(&placed);
  // Rounds to the nearest whole number for values that are not negative, halves upwards: 70 / 4
  // gives (70 + 2) / 4 = 18.
  auto round_div = [](LONG value, LONG by) { return (value + by / 2) / by; };
  EXPECT_EQ(placed.left, round_div(10 * units.cx, 4));
  EXPECT_EQ(placed.top, round_div(20 * units.cy, 8));
  // The far edge is converted as one sum, 10 + 41 = 51, not as a rounded left plus a rounded
  // width. With a unit width of 7 that is 357 / 4, or 89, where adding 18 and 72 would give 90.
  // The bottom does the same with 20 + 14 = 34.
  EXPECT_EQ(placed.right, round_div(51 * units.cx, 4));
  EXPECT_EQ(placed.bottom, round_div(34 * units.cy, 8));
  EXPECT_EQ(mfd::ui::GetWindowFont(control->m_hWnd), dialog_font);
  dialog.DestroyWindow();

  // A window's font: its own, else its parent's, else the default GUI font.
  CWnd parent;
  ASSERT_TRUE(parent.Create("#32770", "", 0, RECT{0, 0, 100, 100}, nullptr, 0));
  CWnd* child = CreateOwnedChild(&parent, "Static", "", WS_CHILD, RECT{0, 0, 10, 10}, 5);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(mfd::ui::GetWindowFont(child->m_hWnd), GetStockObject(DEFAULT_GUI_FONT));
  // Only the parent is given a font, after the child exists, and the child's answer must change
  // with it.
  mfd::ui::SetWindowFont(parent.m_hWnd, dialog_font);
  EXPECT_EQ(mfd::ui::GetWindowFont(child->m_hWnd), dialog_font);
  HDC window_dc = GetDC(child->m_hWnd);
  SelectObject(window_dc, mfd::ui::GetWindowFont(child->m_hWnd));
  TEXTMETRIC window_tm;
  ASSERT_TRUE(GetTextMetrics(window_dc, &window_tm));
  EXPECT_EQ(window_tm.tmHeight, dialog_tm.tmHeight);
  ReleaseDC(child->m_hWnd, window_dc);
}

int CollectFace(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM data) {
  auto* seen = reinterpret_cast<std::vector<std::string>*>(data);
  EXPECT_EQ(type, TRUETYPE_FONTTYPE);
  EXPECT_GT(tm->tmHeight, 0);
  // The style is added to the face name so that the styles of a family differ: a weight of FW_BOLD
  // or more with italic set gives "DejaVu Sans bold italic". Returning 1 keeps the enumeration
  // going.
  seen->push_back(std::string(lf->lfFaceName) + (lf->lfWeight >= FW_BOLD ? " bold" : "") +
                  (lf->lfItalic ? " italic" : ""));
  return 1;
}

TEST(TextMetricsTest, EnumeratesInstalledTrueTypeFaces) {
  std::vector<std::string> families;
  EXPECT_EQ(EnumFontFamilies(nullptr, nullptr, CollectFace, reinterpret_cast<LPARAM>(&families)),
            1);
  std::set<std::string> unique(families.begin(), families.end());
  EXPECT_EQ(unique.size(), families.size()) << "each family once";
  // Which style represents a family in this listing is left open, so the regular and the bold
  // entry are both accepted.
  EXPECT_TRUE(unique.count("DejaVu Sans") == 1 || unique.count("DejaVu Sans bold") == 1);

  std::vector<std::string> styles;
  EnumFontFamilies(nullptr, "DejaVu Sans", CollectFace, reinterpret_cast<LPARAM>(&styles));
  std::set<std::string> style_set(styles.begin(), styles.end());
  EXPECT_TRUE(style_set.count("DejaVu Sans bold")) << "every style of one family";
  EXPECT_TRUE(style_set.count("DejaVu Sans italic"));
  std::vector<std::string> fonts;
  EnumFonts(nullptr, "DejaVu Sans", CollectFace, reinterpret_cast<LPARAM>(&fonts));
  // Compares vectors, so EnumFonts has to report the same styles in the same order.
  EXPECT_EQ(fonts, styles);

  int calls = 0;
  auto stop = [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM data) {
    ++*reinterpret_cast<int*>(data);
    return 0;
  };
  EXPECT_EQ(EnumFontFamilies(nullptr, nullptr, stop, reinterpret_cast<LPARAM>(&calls)), 0);
  EXPECT_EQ(calls, 1) << "a zero answer stops the enumeration";
  calls = 0;
  // With no match the callback is not called and the result is 1, which differs from the 0 of an
  // enumeration that was stopped.
  EXPECT_EQ(EnumFontFamilies(nullptr, "No Such Family", stop, reinterpret_cast<LPARAM>(&calls)), 1);
  EXPECT_EQ(calls, 0);
}

}  // namespace text_metrics_test

// The property sheet and its pages on the browser's thread against the
// simulated device: each page's values, a failed fetch ending the sheet
// with 0, OK and Help alone, and F1 showing the sheet's help only.

#include "boxclient/browser/property_sheet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/property_pages.h"
#include "boxclient/browser/property_resources.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/browser/tests/sheet_browser.h"
#include "boxclient/devices/device_dialog_resources.h"
#include "platform/ui/help.h"
#include "platform/win32/folders.h"
#include "platform/win32/module.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/message_boxes.h"
#include "tests/support/recording_opener.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace property_sheet_test {

using namespace browser_fixture;  // NOLINT: the browser tests' helpers
namespace automation = mfd::ui::automation;
using namespace mfd::boxlib;  // NOLINT: the pages' ids

constexpr char kDeviceName[] = "Test device";
constexpr char kCaption[] = "Properties under test";
// The device's boxes in list order.
constexpr int kScanIndex = 0;  // box 7 "Scan"
constexpr int kFaxIndex = 1;   // box 0 "Fax", empty
constexpr int kLockedIndex = 2;  // box 3 "Locked", protected

// Box 7 "Scan" ("Scanned here") holds document 1 "Letter" of one page of
// 1700 x 2200 pixels at 200 dpi and folder 10 "Sub" with document 101;
// box 0 "Fax" is empty; box 3 "Locked" has the password "secret".
std::filesystem::path WriteDevice() {
  const std::filesystem::path folder = mfd::test::SandboxDir() / "device";
  std::filesystem::create_directories(folder);
  const std::string page =
      R"({"generate": {"kind": "bw", "width": 1700, "height": 2200}, "colour_mode": 0,)"
      R"( "dpi": 200, "paper": 9})";
  std::ofstream(folder / "device.json")
      << R"({"name": "Sheet device", "clock": 5000, "engine_info": true, "boxes": [)"
      << R"({"number": 7, "name": "Scan", "text": "Scanned here", "items": [)"
      << R"({"kind": "document", "number": 1, "name": "Letter", "pages": [)" << page << "]},"
      << R"({"kind": "folder", "number": 10, "name": "Sub", "items": [)"
      << R"({"kind": "document", "number": 101, "name": "Inner", "pages": [)" << page
      << "]}]}]},"
      << R"({"number": 0, "name": "Fax", "items": []},)"
      << R"({"number": 3, "name": "Locked", "password": "secret", "items": []}]})";
  return folder;
}

// The box page asks for a password with the device dialogs' template.
struct DeviceTables {
  DeviceTables() { RegisterResourceTables(DeviceDialogTable(), {}, DeviceBitmapTable()); }
};
const DeviceTables kDeviceTables;

// The sheet of one page of kind `Page` over the browser.
template <class Page>
SheetBrowser::Open SheetOf() {
  return [](SheetBrowser& browser) {
    CSHLIBPropertySheet sheet(kCaption, 0, &browser);
    Page page(&browser);
    sheet.AddPage(&page);
    return sheet.DoModal();
  };
}

// Connected, the box list read, box `box_index` current and selected with
// `folder` and `document`.
testing::AssertionResult Select(HWND window, int box_index, DWORD folder, DWORD document) {
  return RunStep(window, [&](TestBrowser& browser) {
    if (browser.box_tree().box_count() == 0) {
      CSHLIBException error;
      if (browser.box_tree().LoadBoxList(&error) != 1) {
        return testing::AssertionFailure() << "the box list is not loaded: " << error.GetCode();
      }
    }
    SHLIBBrowserState& state = TheBrowserState();
    state.current_box_index = box_index;
    state.device.device_name = kDeviceName;
    BoxSelection& selection = TheBackEnd().selection();
    selection.box = browser.box_record(box_index)->number;
    selection.password.clear();
    selection.folder = folder;
    selection.document = document;
    return testing::AssertionSuccess();
  });
}

// The state the sheet reads, as a browser leaves it between tests.
class BoxlibPropertySheet : public testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    SHLIBBrowserState& state = TheBrowserState();
    state.current_box_index = -1;
    state.browser_level = kLevelBoxes;
    state.list_selection_active = false;
    state.property_folder_name.clear();
    state.property_page_index = 0;
    state.sheet_help_shown = false;
    state.device.device_name.clear();
  }

  // Connected to the device, a sheet browser runs with `driver` on the
  // test's thread.
  testing::AssertionResult RunSheetBrowser(
      const std::function<void(SheetBrowser&, HWND)>& driver) {
    if (testing::AssertionResult connected = Connect(peer_); !connected) return connected;
    SheetBrowser browser;
    RunBrowser(0, [&](HWND window) { driver(browser, window); }, &browser);
    return testing::AssertionSuccess();
  }

  mfd::test::BoxDevicePeer peer_{{{kAddress, WriteDevice().string()}}};
};

std::string Texts(HWND sheet, int control) {
  auto text = automation::GetText(sheet, control);
  return text ? *text : "<" + text.error().message + ">";
}

// Sizes in started kilobytes, up to 9999 KB, then in thousands with their
// own text; box numbers with their leading zeros.
TEST(BoxlibPropertyTexts, SizesAndBoxNames) {
  CDocumentProperty page(nullptr);
  const std::string kb = " " + Text(272);
  const std::string mb = " " + Text(518);
  const struct {
    DWORD bytes;
    std::string text;
  } sizes[] = {
      {0, "0" + kb},
      {1, "1" + kb},
      {5000000, "4883" + kb},
      {10238976, "9999" + kb},  // 9999 KB exactly
      {10238977, "10" + mb},    // a byte more starts KB 10000
      {10240000, "10" + mb},
      {4294967295u, "4194" + mb},  // no overflow rounding up
  };
  for (const auto& size : sizes) {
    EXPECT_EQ(page.DocumentSizeText(size.bytes), size.text) << size.bytes;
  }
  const struct {
    DWORD number;
    const char* text;
  } boxes[] = {{7, "007 Scan"}, {42, "042 Scan"}, {99, "099 Scan"}, {100, "100 Scan"},
               {123, "123 Scan"}, {0, "Scan"}};
  for (const auto& box : boxes) {
    EXPECT_EQ(browser_texts::NumberedBoxName(box.number, "Scan"), box.text) << box.number;
  }
}

// A document at the box's top level and one in a folder: the location has
// the folder part only for the second. The page page shows the first page
// with its preview, which goes with the page.
TEST_F(BoxlibPropertySheet, DocumentAndPagePages) {
  ASSERT_TRUE(RunSheetBrowser([&](SheetBrowser& browser, HWND window) {
    const struct {
      const char* name;
      DWORD folder, document;
      std::string location;
    } cases[] = {
        {"top level", 0, 1, std::string(kDeviceName) + " " + Text(266) + " Scan"},
        {"in a folder", 10, 101,
         std::string(kDeviceName) + " " + Text(266) + " Scan " + Text(266) + " Sub"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(Select(window, kScanIndex, c.folder, c.document));
      TheBrowserState().property_folder_name = "Sub";
      BOX_COLLECTION_ENTRY entry{};
      TestBrowser::Run(window, [&](TestBrowser&) {
        CSHLIBException error;
        ASSERT_EQ(TheBackEnd().GetDocumentProperty(&error, &entry), 1);
      });
      std::string preview;
      int colour_mode = -2;
      browser.OpenSheet(window, [&](SheetBrowser& b) {
        CSHLIBPropertySheet sheet(kCaption, 0, &b);
        CDocumentProperty document(&b);
        CSHLIBPageProperty page;
        sheet.AddPage(&document);
        sheet.AddPage(&page);
        const INT_PTR result = sheet.DoModal();
        preview = page.preview_path();
        colour_mode = document.colour_mode();
        return result;
      });
      auto sheet = automation::WaitForTitle(kCaption);
      ASSERT_OK(sheet);
      EXPECT_EQ(Texts(*sheet, kIdDocumentName), c.document == 1 ? "Letter" : "Inner");
      EXPECT_EQ(Texts(*sheet, kIdDocumentLocation), c.location);
      EXPECT_EQ(Texts(*sheet, kIdDocumentSize),
                std::to_string((entry.size + 1023) / 1024) + " " + Text(272));
      EXPECT_EQ(Texts(*sheet, kIdDocumentPages), "1");
      EXPECT_EQ(Texts(*sheet, kIdDocumentColour), TheBackEnd().GetColorModeText(0));
      EXPECT_EQ(Texts(*sheet, kIdDocumentState), Text(89));
      EXPECT_EQ(Texts(*sheet, kIdDocumentAttribute), Text(71));
      EXPECT_EQ(Texts(*sheet, kIdDocumentStored),
                CSHLIBSharedLibrary::FormatSystemTime(entry.created));
      EXPECT_EQ(Texts(*sheet, 4088), Text(70)) << "a label";
      // OK stands in Cancel's place; Help is there, Apply is not.
      EXPECT_FALSE(*automation::IsVisible(*sheet, IDCANCEL));
      EXPECT_EQ(Texts(*sheet, IDOK), Text(10));
      EXPECT_EQ(Texts(*sheet, IDHELP), Text(101));
      EXPECT_FALSE(automation::IsVisible(*sheet, ID_APPLY_NOW).ok());

      ASSERT_OK(automation::Select(*sheet, kSheetTabId, 1));
      EXPECT_EQ(Texts(*sheet, kIdPageResolution),
                "200 " + Text(261) + " 200 " + Text(215));
      EXPECT_EQ(Texts(*sheet, kIdPageDimensions), "1700 " + Text(261) + " 2200");
      EXPECT_EQ(Texts(*sheet, kIdPagePaper), TheBackEnd().GetPaperSizeText(9));
      EXPECT_TRUE(std::filesystem::exists(TheBrowserState().temp_folder_path + "/Property.bmp"));
      ASSERT_OK(automation::Click(*sheet, IDOK));
      EXPECT_EQ(browser.SheetResult(), IDOK);
      EXPECT_EQ(colour_mode, 0);
      EXPECT_FALSE(preview.empty());
      EXPECT_FALSE(std::filesystem::exists(preview)) << "the preview went with its page";
    }
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }));
}

// Box 7 shows its number with zeros, its capacity, count and text; box 0
// its name alone, no count and a disabled empty text.
TEST_F(BoxlibPropertySheet, BoxPage) {
  ASSERT_TRUE(RunSheetBrowser([&](SheetBrowser& browser, HWND window) {
    const struct {
      const char* name;
      int index;
      std::string shown, capacity, count, text;
      bool text_enabled;
    } cases[] = {
        {"box 7", kScanIndex, "007 Scan", "2 " + Text(301) + " 1000 " + Text(302),
         "2 " + Text(303), "Scanned here", true},
        {"box 0", kFaxIndex, "Fax", "0 " + Text(301) + " 1000 " + Text(302), "", "", false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(Select(window, c.index, 0, 0));
      browser.OpenSheet(window, SheetOf<CBoxProperty>());
      auto sheet = automation::WaitForTitle(kCaption);
      ASSERT_OK(sheet);
      EXPECT_EQ(Texts(*sheet, kIdItemName), c.shown);
      EXPECT_EQ(Texts(*sheet, kIdBoxCapacity), c.capacity);
      EXPECT_EQ(Texts(*sheet, kIdBoxCount), c.count);
      EXPECT_EQ(Texts(*sheet, kIdBoxText), c.text);
      EXPECT_EQ(*automation::IsEnabled(*sheet, kIdBoxText), c.text_enabled);
      EXPECT_EQ(Texts(*sheet, kIdBoxState), Text(89));
      EXPECT_EQ(Texts(*sheet, kIdBoxProtected), Text(72));
      ASSERT_OK(automation::Click(*sheet, IDOK));
      EXPECT_EQ(browser.SheetResult(), IDOK);
    }
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }));
}

// The box page that paints into a surface of the test's.
class PaintedBoxPage : public CBoxProperty {
 public:
  using CBoxProperty::CBoxProperty;
  // The colours at (x, y) from the picture's corner, painted over white.
  std::vector<COLORREF> PixelsAt(std::initializer_list<POINT> points) {
    RECT anchor;
    GetDlgItem(kIdBoxAnchor)->GetWindowRect(&anchor);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP surface = CreateBitmap(anchor.right + 80, anchor.bottom + 80, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, surface);
    const RECT all{0, 0, anchor.right + 80, anchor.bottom + 80};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Paint(dc);
    std::vector<COLORREF> colours;
    for (const POINT& p : points) {
      colours.push_back(GetPixel(dc, anchor.left + 10 + p.x, anchor.top + 30 + p.y));
    }
    SelectObject(dc, old);
    DeleteObject(surface);
    DeleteDC(dc);
    return colours;
  }
};

// The box's picture at (10, 30) from its anchor: the lock drawn in for a
// protected box, the magenta around it left transparent.
TEST_F(BoxlibPropertySheet, BoxPicture) {
  ASSERT_TRUE(RunSheetBrowser([&](SheetBrowser& browser, HWND window) {
    const struct {
      const char* name;
      int index;
      bool password;
      COLORREF lock_edge;
    } cases[] = {
        {"open box", kScanIndex, false, RGB(192, 192, 192)},
        {"protected box", kLockedIndex, true, RGB(32, 32, 32)},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(Select(window, c.index, 0, 0));
      // The protected box opens with its password already in the selection.
      if (c.password) TheBackEnd().selection().password = "secret";
      std::vector<COLORREF> colours;
      browser.OpenSheet(window, [&](SheetBrowser& b) {
        CSHLIBPropertySheet sheet(kCaption, 0, &b);
        PaintedBoxPage page(&b);
        sheet.AddPage(&page);
        return sheet.DoModal();
      });
      auto sheet = automation::WaitForTitle(kCaption);
      ASSERT_OK(sheet);
      ASSERT_OK(automation::OnWindowThread(*sheet, [&](CWnd& shown) {
        auto* page = static_cast<PaintedBoxPage*>(
            static_cast<CPropertySheet&>(shown).GetActivePage());
        // The corner (magenta), the box's inside, the lock's edge.
        colours = page->PixelsAt({{0, 0}, {6, 20}, {13, 18}});
      }));
      EXPECT_EQ(colours, (std::vector<COLORREF>{RGB(255, 255, 255), RGB(192, 192, 192),
                                                c.lock_edge}));
      ASSERT_OK(automation::Click(*sheet, IDOK));
      EXPECT_EQ(browser.SheetResult(), IDOK);
    }
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }));
}

// A folder at the box's top level: the location has no folder part.
TEST_F(BoxlibPropertySheet, FolderPage) {
  ASSERT_TRUE(RunSheetBrowser([&](SheetBrowser& browser, HWND window) {
    ASSERT_TRUE(Select(window, kScanIndex, 10, 0));
    browser.OpenSheet(window, SheetOf<CSHLIBFolderProperty>());
    auto sheet = automation::WaitForTitle(kCaption);
    ASSERT_OK(sheet);
    EXPECT_EQ(Texts(*sheet, kIdItemName), "Sub");
    EXPECT_EQ(Texts(*sheet, kIdFolderLocation),
              std::string(kDeviceName) + " " + Text(266) + " Scan");
    // One document: the word for one.
    EXPECT_EQ(Texts(*sheet, kIdFolderDocuments), "1 " + Text(531));
    EXPECT_EQ(Texts(*sheet, kIdFolderState), Text(89));
    ASSERT_OK(automation::Click(*sheet, IDOK));
    EXPECT_EQ(browser.SheetResult(), IDOK);
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }));
}

// A page that cannot fetch its data ends the sheet with 0: after its
// message, silently for a document, and silently when the box password
// is not given.
TEST_F(BoxlibPropertySheet, FailedFetchEndsTheSheetWithZero) {
  ASSERT_TRUE(RunSheetBrowser([&](SheetBrowser& browser, HWND window) {
    const struct {
      const char* name;
      int box_index;
      DWORD folder, document;
      SheetBrowser::Open open;
      UINT message;  // 0: none
      bool password_asked;
    } cases[] = {
        {"missing document", kScanIndex, 0, 77, SheetOf<CDocumentProperty>(), 0, false},
        {"missing folder", kScanIndex, 77, 0, SheetOf<CSHLIBFolderProperty>(), 441, false},
        {"missing page", kScanIndex, 0, 1,
         [](SheetBrowser& b) {
           TheBrowserState().property_page_index = 5;
           CSHLIBPropertySheet sheet(kCaption, 0, &b);
           CSHLIBPageProperty page;
           sheet.AddPage(&page);
           return sheet.DoModal();
         },
         334, false},
        {"password not given", kLockedIndex, 0, 0, SheetOf<CBoxProperty>(), 0, true},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(Select(window, c.box_index, c.folder, c.document));
      TheBrowserState().list_selection_active = c.password_asked;
      browser.OpenSheet(window, c.open);
      if (c.password_asked) {
        auto dialog = automation::WaitForDialog(kPasswordDialog);
        ASSERT_OK(dialog);
        ASSERT_OK(automation::Click(*dialog, IDCANCEL));
      }
      if (c.message != 0) {
        auto box = automation::AnswerMessageBox(IDOK);
        ASSERT_OK(box);
        EXPECT_EQ(box->text.substr(0, Text(c.message).size()), Text(c.message));
        EXPECT_EQ(box->caption, Text(355));
      }
      EXPECT_EQ(browser.SheetResult(), 0);
    }
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }));
}

// F1 on a page and the Help button open the sheet's help file with the
// sheet's context, once each: the browser's help never runs with it. F1
// notes SheetHelpShown. A missing file is told by the sheet's own box.
TEST_F(BoxlibPropertySheet, HelpIsTheSheetsAlone) {
  const mfd::test::ProgramDirFileLock help_file_lock(Text(348));
  const std::filesystem::path folder =
      std::filesystem::path(mfd::win32::ModulePathOf(&TheBrowserState())).parent_path();
  const std::filesystem::path file = folder / Text(348);
  std::ofstream(file) << "help";
  {
    mfd::win32::Library language("QXLang.dll");
    EXPECT_EQ(CSHLIBPropertySheet::HelpFile(0, language.get()), file.string());
    char windows[4096] = {};
    GetWindowsDirectory(windows, sizeof windows);
    EXPECT_EQ(CSHLIBPropertySheet::HelpFile(1, language.get()),
              (std::filesystem::path(windows) / "twain_32" / "qsrscan" / Text(348)).string());
    EXPECT_EQ(CSHLIBPropertySheet::HelpFile(0, nullptr), "");
  }
  mfd::test::RecordingOpener opener;
  ClearRecordedHelpCalls();
  ASSERT_TRUE(RunSheetBrowser([&](SheetBrowser& browser, HWND window) {
    ASSERT_TRUE(Select(window, kScanIndex, 10, 0));
    browser.OpenSheet(window, SheetOf<CSHLIBFolderProperty>());
    auto sheet = automation::WaitForTitle(kCaption);
    ASSERT_OK(sheet);
    ASSERT_OK(automation::PressKey(*sheet, kIdFolderLocation, VK_F1));
    EXPECT_EQ(RecordedHelpCalls().size(), 1u);
    EXPECT_TRUE(TheBrowserState().sheet_help_shown);
    TheBrowserState().sheet_help_shown = false;
    ASSERT_OK(automation::Click(*sheet, IDHELP));
    EXPECT_FALSE(TheBrowserState().sheet_help_shown) << "the button is no F1";
    // Without the file, the sheet's own box names it.
    std::error_code gone;
    std::filesystem::remove(file, gone);
    ASSERT_OK(automation::PressKey(*sheet, kIdFolderLocation, VK_F1));
    auto box = automation::WaitForMessageBox();
    ASSERT_OK(box);
    EXPECT_TRUE(mfd::test::BoxOwnedBy(box->hwnd, *sheet));
    EXPECT_NE(box->text.find(file.string()), std::string::npos) << box->text;
    ASSERT_OK(automation::AnswerMessageBox(IDOK));
    ASSERT_OK(automation::Click(*sheet, IDOK));
    EXPECT_EQ(browser.SheetResult(), IDOK);
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }));
  const std::vector<HelpCall> calls = RecordedHelpCalls();
  ASSERT_EQ(calls.size(), 3u);
  for (const HelpCall& call : calls) {
    EXPECT_EQ(call.file, file.string());
    EXPECT_EQ(call.command, HH_HELP_CONTEXT);
    EXPECT_EQ(call.data, kPropertyHelpContext);
  }
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

}  // namespace property_sheet_test

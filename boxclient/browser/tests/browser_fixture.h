// The browser run modally on a UI thread for the tests, with the texts and
// resource tables it needs, connected to a simulated device, and the steps
// the tests take on its tree and list.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/property_resources.h"
#include "boxclient/browser/tests/browser_job.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/registry_values.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/message_map.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/assert_ok.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace browser_fixture {

inline std::string Text(UINT id) {
  mfd::win32::Library language("QXLang.dll");
  return mfd::win32::LoadStringText(language.get(), id).value_or("");
}

struct Tables {
  Tables() {
    RegisterResourceTables(mfd::boxlib::DialogTable(), mfd::boxlib::MenuTable(),
                           mfd::boxlib::BitmapTable());
    RegisterResourceTables(mfd::boxlib::PropertyDialogTable(), {},
                           mfd::boxlib::PropertyBitmapTable());
    RegisterResourceTables(MoreResourceTables{mfd::boxlib::AcceleratorTable(),
                                              mfd::boxlib::ToolBarTable(),
                                              mfd::boxlib::AnimationTable(),
                                              mfd::boxlib::IconTable()});
  }
};
inline const Tables kTables;

// The simulated devices' address, and the office device's fixture there:
// its box list is box 1 (open), 2 (protected), 0, 3; box 1's document 2
// "Mixed" has ten pages.
inline constexpr char kAddress[] = "127.0.0.1";
inline constexpr int kOpenBoxIndex = 0;
inline constexpr int kProtectedBoxIndex = 1;
inline constexpr int kMixedDocument = 2;

class OfficePeer : public mfd::test::BoxDevicePeer {
 public:
  OfficePeer() : BoxDevicePeer{{{kAddress, "office"}}} {}
};

// The back end looks for devices at the port of `peer`.
inline testing::AssertionResult UsePort(const mfd::test::BoxDevicePeer& peer) {
  if (!peer.running()) return testing::AssertionFailure() << "no device";
  setenv("BOX_SERVICE_PORT", std::to_string(peer.port()).c_str(), 1);
  return testing::AssertionSuccess();
}

// The back end connected to the device `peer` serves at `address`.
inline testing::AssertionResult Connect(const mfd::test::BoxDevicePeer& peer,
                                        const char* address = kAddress) {
  if (testing::AssertionResult port = UsePort(peer); !port) return port;
  CSHLIBException error;
  if (TheBackEnd().OpenConnection(address, &error) != 1) {
    return testing::AssertionFailure() << "open failed with " << error.GetCode();
  }
  return testing::AssertionSuccess();
}

// The value `name` the browser remembered for its next start, as read
// back (its kind kText with an empty text when there is none).
inline RegValueEntry Remembered(const char* name) {
  RegValueEntry entry{name, 0, "", RegValueEntry::kText};
  CSHLIBException error;
  CSHLIBBackEndData::ReadRegValues(kRememberedSettingsKey, &entry, &error);
  return entry;
}

// Runs a browser of `mode` with `driver` on the test thread; answers its
// modal result.
inline INT_PTR RunBrowser(int mode, const std::function<void(HWND)>& driver,
                          TestBrowser* given = nullptr) {
  TestBrowser own(mode);
  TestBrowser& browser = given != nullptr ? *given : own;
  return mfd::ui::test::RunUi<INT_PTR>([&] { return browser.DoModal(); }, [&] {
    auto window = mfd::ui::automation::WaitForDialog(mfd::boxlib::kBrowserTemplate);
    ASSERT_OK(window);
    driver(*window);
  });
}

// The browser's load has ended within `limit`.
inline testing::AssertionResult LoadEnds(HWND window,
                                         std::chrono::seconds limit = std::chrono::seconds(20)) {
  bool loading = true;
  const bool ended = mfd::test::WaitUntil(
      [&] {
        TestBrowser::Run(window,
                         [&](TestBrowser& browser) { loading = browser.loader().loading(); });
        return !loading;
      },
      limit);
  return ended ? testing::AssertionSuccess() : testing::AssertionFailure() << "still loading";
}

// The first column's texts of the list's rows.
inline std::vector<std::string> RowTexts(HWND window) {
  std::vector<std::string> texts;
  TestBrowser::Run(window, [&](TestBrowser& browser) {
    for (int i = 0; i < browser.content_list().GetItemCount(); ++i) {
      texts.push_back(browser.content_list().GetItemText(i, 0));
    }
  });
  return texts;
}

// Runs the set-up step `step` on the thread of the browser whose window is
// `window` and answers what it found, for the test to stop at its own line.
inline testing::AssertionResult RunStep(
    HWND window, const std::function<testing::AssertionResult(TestBrowser&)>& step) {
  testing::AssertionResult found = testing::AssertionSuccess();
  TestBrowser::Run(window, [&](TestBrowser& browser) { found = step(browser); });
  return found;
}

// The rows named `names` selected, on the browser's thread (several even
// where the list takes one at a time).
inline testing::AssertionResult SelectRows(HWND window, const std::vector<std::string>& names) {
  return RunStep(window, [&](TestBrowser& browser) {
    CListCtrl& list = browser.content_list();
    list.ModifyStyle(LVS_SINGLESEL, 0);
    for (const std::string& name : names) {
      int row = 0;
      while (row < list.GetItemCount() && list.GetItemText(row, 0) != name) ++row;
      if (row == list.GetItemCount()) return testing::AssertionFailure() << "no row " << name;
      list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    return testing::AssertionSuccess();
  });
}

// The commands the browser's menu offers, read on its thread.
struct Commands {
  bool transfer, remove, properties, select_all, refresh;
  bool operator==(const Commands&) const = default;
};

inline Commands Offered(TestBrowser& browser) {
  CMenu* menu = browser.GetMenu();
  auto on = [&](UINT command) {
    return (menu->GetMenuState(command, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
  };
  return {on(mfd::boxlib::kCmdTransfer), on(mfd::boxlib::kCmdDelete),
          on(mfd::boxlib::kCmdProperties), on(mfd::boxlib::kCmdSelectAll),
          on(mfd::boxlib::kCmdRefresh)};
}

// How ShowBoxes leaves the list: in the style the set-up chose, or in
// rows with column headers.
enum class ListStyle { kAsSetUp, kDetails };

// On the browser's thread: the box list at the device root, as choosing
// the root leaves it, with an item per box under the root.
inline testing::AssertionResult ShowBoxes(TestBrowser& browser,
                                          ListStyle style = ListStyle::kAsSetUp) {
  CSHLIBException error;
  if (browser.box_tree().LoadBoxList(&error) != 1) {
    return testing::AssertionFailure() << "the box list is not loaded: " << error.GetCode();
  }
  HTREEITEM root = browser.CreateTreeImageList();
  if (root == nullptr) return testing::AssertionFailure() << "no tree root";
  for (int i = 0; i < browser.box_tree().box_count(); ++i) {
    browser.tree().SetItemData(browser.tree().InsertItem("box", 3, 3, root), BoxItemData(i));
  }
  TheBrowserState().browser_level = kLevelBoxes;
  // As the device root chosen in the tree leaves it: the box icons' size.
  TheBrowserState().list_selection_active = false;
  if (style == ListStyle::kDetails) browser.content_list().ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
  browser.FillBoxList();
  return testing::AssertionSuccess();
}

// After ShowBoxes: the tree's first box (box 1) selected and its top level
// loaded into the list; once the load has ended.
inline testing::AssertionResult ShowOpenBox(HWND window) {
  bool started = false;
  TestBrowser::Run(window, [&](TestBrowser& browser) {
    CTreeCtrl& tree = browser.tree();
    tree.SelectItem(tree.GetChildItem(tree.GetRootItem()));
    TheBackEnd().selection().box = 1;
    CSHLIBException error;
    started = browser.LoadCollection(1, 0, &error) && browser.LoadBoxContents(false) == 1;
  });
  if (!started) return testing::AssertionFailure() << "no load";
  return LoadEnds(window);
}

// The tree's item at `path` of texts from the root, or nullptr.
inline HTREEITEM FindTreeItem(TestBrowser& browser, const std::vector<std::string>& path) {
  CTreeCtrl& tree = browser.tree();
  HTREEITEM item = nullptr;
  for (const std::string& part : path) {
    HTREEITEM child = item == nullptr ? tree.GetRootItem() : tree.GetChildItem(item);
    while (child != nullptr && tree.GetItemText(child) != part) {
      child = tree.GetNextSiblingItem(child);
    }
    if (child == nullptr) return nullptr;
    item = child;
  }
  return item;
}

// On the browser's thread: the device root and its boxes in the tree, as
// a connection leaves them, unless the tree has them already.
inline testing::AssertionResult ShowBoxTree(HWND window) {
  return RunStep(window, [](TestBrowser& browser) {
    if (browser.tree().GetRootItem() != nullptr) return testing::AssertionSuccess();
    HTREEITEM root = browser.CreateTreeImageList();
    if (root == nullptr) return testing::AssertionFailure() << "no tree root";
    CSHLIBException error;
    if (browser.box_tree().LoadBoxesIntoTree(root, error) != 1) {
      return testing::AssertionFailure() << "the boxes are not in the tree: " << error.GetCode();
    }
    return testing::AssertionSuccess();
  });
}

// A browser that navigates its tree, `browser_`, for each test connected
// to the device of the fixture folder `fixture`, named `device_name`; the
// state the navigation changes is set back after.
class TreeBrowserTest : public testing::Test {
 protected:
  TreeBrowserTest(const std::filesystem::path& fixture, const char* device_name)
      : peer_{{{kAddress, fixture.string()}}}, device_name_(device_name) {}

  void SetUp() override {
    ASSERT_TRUE(Connect(peer_));
    TheBrowserState().device.device_address = kAddress;
    TheBrowserState().device.device_name = device_name_;
    browser_.navigate_tree = true;
  }
  void TearDown() override {
    SHLIBBrowserState& state = TheBrowserState();
    state.device.device_name.clear();
    state.browser_level = kLevelBoxes;
    state.current_box_index = -1;
    state.list_selection_active = false;
    state.list_item_inserted = false;
  }

  // How long a load of the fixture's larger documents may take.
  static constexpr std::chrono::seconds kLoadLimit{60};

  // The tree's device root and boxes, then the item at `path` under the
  // root opened with its list loaded, each load within `limit`.
  testing::AssertionResult OpenPath(HWND window, const std::vector<std::string>& path,
                                    std::chrono::seconds limit = kLoadLimit) const {
    if (testing::AssertionResult shown = ShowBoxTree(window); !shown) return shown;
    std::vector<std::string> part{device_name_};
    for (const std::string& name : path) {
      part.push_back(name);
      RETURN_FAILURE_IF_NOT_OK(
          mfd::ui::automation::SelectTreeItem(window, mfd::boxlib::kIdTree, part));
      if (testing::AssertionResult ended = LoadEnds(window, limit); !ended) {
        return ended << " (opening " << name << ")";
      }
    }
    return testing::AssertionSuccess();
  }

  mfd::test::BoxDevicePeer peer_;
  TestBrowser browser_{0};

 private:
  const char* device_name_;
};

}  // namespace browser_fixture

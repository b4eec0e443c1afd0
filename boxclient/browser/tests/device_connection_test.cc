// The browser's current device against two simulated devices: the device
// discovery (the real management server, whose dialog is open while the
// test writes the device list as the server does) and when it moves the
// browser, the device selection dialog, the refresh after a failed
// connection, at the device root and of a protected box's document whose
// password changed on the device, and the texts a failed connection adds.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/device_connection.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/devices/device_dialog_resources.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/registry/registry.h"
#include "platform/ui/automation.h"
#include "platform/win32/system_time.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/assert_ok.h"
#include "tests/support/mgmthost_client.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace device_connection_test {

using namespace browser_fixture;  // NOLINT: the browser tests' helpers
using mfd::registry::Key;
namespace automation = mfd::ui::automation;
namespace server = mfd::mgmthost::test;
using namespace mfd::boxlib;  // NOLINT: the browser's ids

constexpr char kFirst[] = "127.0.0.1";   // "office": five boxes
constexpr char kSecond[] = "127.0.0.2";  // "twozero": three boxes
constexpr int kFirstBoxes = 5;
constexpr int kSecondBoxes = 3;

// The device list as the management server writes it: both devices and
// the one chosen.
void WriteDeviceList(const char* chosen_address, const char* chosen_name) {
  const Key key = Key::Create(HKEY_CURRENT_USER, kDeviceListKey);
  key.SetString("Name0", "Office");
  key.SetString("Address0", kFirst);
  key.SetString("Name1", "Second");
  key.SetString("Address1", kSecond);
  key.SetString(Text(364), chosen_address);
  key.SetString(Text(365), chosen_name);
}

// As the server saves its dialog: the key deleted, then written whole.
void RewriteDeviceList(const char* chosen_address, const char* chosen_name) {
  RegDeleteTree(HKEY_CURRENT_USER, kDeviceListKey);
  WriteDeviceList(chosen_address, chosen_name);
}

std::uint64_t LastWrite(const char* path) {
  const Key key = Key::Open(HKEY_CURRENT_USER, path, KEY_READ);
  FILETIME time{};
  if (!key || RegQueryInfoKey(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, &time) != ERROR_SUCCESS) {
    return 0;
  }
  return mfd::win32::FileTimeTicks(time);
}

// The connections a device was asked for so far.
int Connections(mfd::test::BoxDevicePeer& peer, const char* address) {
  const std::string log = peer.Log(address);
  int count = 0;
  for (std::size_t at = log.find("\"path\": \"/device\""); at != std::string::npos;
       at = log.find("\"path\": \"/device\"", at + 1)) {
    ++count;
  }
  return count;
}

// What the browser shows of its device.
struct Shown {
  std::string root;  // the device root's text, empty without a tree
  int boxes = 0;
  int rows = 0;
  UINT status = 0;
  bool operator==(const Shown&) const = default;
};

Shown ShownBy(HWND window) {
  Shown shown;
  TestBrowser::Run(window, [&](TestBrowser& b) {
    HTREEITEM root = b.tree().GetRootItem();
    shown.root = root != nullptr ? b.tree().GetItemText(root) : "";
    shown.boxes = b.box_tree().box_count();
    shown.rows = b.content_list().GetItemCount();
    shown.status = b.status_bitmap_id();
  });
  return shown;
}

// A command that shows something modal: posted, and answered meanwhile.
void PostCommand(HWND window, UINT command) {
  ::PostMessage(window, WM_COMMAND, command, 0);
}

// A command run to its end.
void RunCommand(HWND window, UINT command) {
  TestBrowser::Run(window, [command](TestBrowser& b) { b.SendMessage(WM_COMMAND, command, 0); });
}

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
  return out << "root '" << shown.root << "', " << shown.boxes << " boxes, " << shown.rows
             << " rows, status " << shown.status;
}

class DeviceConnectionTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterResourceTables(DeviceDialogTable(), {}, DeviceBitmapTable());
  }
  void SetUp() override {
    ForgetDevice();
    ASSERT_TRUE(UsePort(peer_));
    WriteDeviceList(kFirst, "Office");
  }
  void TearDown() override { ForgetDevice(); }
  // The browser's state and what it remembered: each run starts as a
  // first run on the device the list chose.
  static void ForgetDevice() {
    RegDeleteTree(HKEY_CURRENT_USER, kRememberedSettingsKey);
    SHLIBBrowserState& state = TheBrowserState();
    state.device = DeviceListTexts{};
    state.list_selection_active = false;
    state.browser_level = kLevelBoxes;
    FreeDeviceList(&TheDeviceList());
  }

  // The browser with its whole set-up on the first device; `before` answers
  // what the set-up shows, `driver` acts once the browser is up.
  static INT_PTR Run(const std::function<void(HWND)>& driver,
                     const std::function<void()>& before = {}) {
    TestBrowser browser(0);
    browser.full_set_up = true;
    return mfd::ui::test::RunUi<INT_PTR>([&] { return browser.DoModal(); }, [&] {
      if (before) before();
      auto window = automation::WaitForDialog(kBrowserTemplate);
      ASSERT_OK(window);
      driver(*window);
      ASSERT_OK(automation::Click(*window, kIdCloseButton));
    }, std::chrono::seconds(60));
  }

  // A fault of the device at `address` on its next connection.
  testing::AssertionResult RefuseNextConnection(const char* address, DWORD code) {
    return peer_.Control(address, "fault",
                         R"({"operation": "device", "count": 1, "code": )" +
                             std::to_string(code) + "}");
  }

  mfd::test::BoxDevicePeer peer_{{{kFirst, "office"}, {kSecond, "twozero"}}};
};

TEST(DeviceConnectionRules, ADiscoveryMovesTheBrowserOnlyAfterWritingAnotherChoice) {
  struct Case {
    device_connection::DiscoveryOutcome outcome;
    bool reconnects;
  } const cases[] = {
      {{false, kSecond, kFirst, true}, false},
      {{false, kSecond, kFirst, false}, false},
      {{true, kFirst, kFirst, true}, false},
      {{true, kFirst, kFirst, false}, true},
      {{true, kSecond, kFirst, true}, true},
      {{true, kFirst, "", true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "changed " << c.outcome.key_changed << ", chosen "
                                    << c.outcome.chosen_address << ", shown "
                                    << c.outcome.current_address << ", root "
                                    << c.outcome.has_root);
    EXPECT_EQ(device_connection::DiscoveryReconnects(c.outcome), c.reconnects);
  }
}

TEST(DeviceConnectionRules, AFailedConnectionsMessageEndsWithItsAdvice) {
  struct Case {
    DWORD code;
    bool refresh;
    UINT advice;
  } const cases[] = {
      {1260, false, 311}, {1260, true, 311}, {2250, false, 0}, {2250, true, 0},
      {1605, false, 0},   {1605, true, 0},   {5, false, 0},    {10061, true, 354},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << (c.refresh ? " refresh" : " connect"));
    EXPECT_EQ(device_connection::ConnectionAdvice(c.code, c.refresh), c.advice);
  }
}

// The browser shows again after the discovery. It moves the browser only
// when it wrote the device list choosing another device, and then the new
// device is remembered; otherwise neither device is asked for anything.
TEST_F(DeviceConnectionTest, ADiscoveryReconnectsOnlyToAnotherChosenDevice) {
  server::RegisterServers();
  struct Case {
    const char* what;
    std::function<void()> before;   // before the command
    std::function<void()> writes;   // while the server's dialog is open
    int button;                     // that ends the server's dialog
    bool moves;
  } const cases[] = {
      {"the list left alone, though its choice differs",
       [] { WriteDeviceList(kSecond, "Second"); }, {}, IDCANCEL, false},
      {"the list rewritten choosing the device shown", {},
       [] { RewriteDeviceList(kFirst, "Office"); }, IDCANCEL, false},
      {"the server's dialog confirmed without devices (the list deleted)", {}, {}, IDOK, false},
      {"the list rewritten choosing the other device", {},
       [] { RewriteDeviceList(kSecond, "Second"); }, IDCANCEL, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RewriteDeviceList(kFirst, "Office");
    ForgetDevice();
    Run([&](HWND window) {
      ASSERT_EQ(ShownBy(window).root, "Office");
      const int first_connections = Connections(peer_, kFirst);
      const std::uint64_t remembered = LastWrite(kRememberedSettingsKey);
      if (c.before) c.before();
      PostCommand(window, kCmdDeviceDiscovery);
      const HWND dialog = server::WaitForWindow(nullptr, Text(359).c_str());
      ASSERT_NE(dialog, nullptr);
      if (c.writes) c.writes();
      ASSERT_TRUE(server::Press(dialog, c.button));
      const Shown shown = ShownBy(window);
      if (c.moves) {
        EXPECT_EQ(shown, (Shown{"Second", kSecondBoxes, kSecondBoxes, kStatusConnectedBitmap}));
        EXPECT_EQ(Remembered("Last Selected Device IP Address").text, kSecond);
        EXPECT_EQ(Remembered("Selected Device Name").text, "Second");
        EXPECT_EQ(Connections(peer_, kSecond), 1);
      } else {
        EXPECT_EQ(shown, (Shown{"Office", kFirstBoxes, kFirstBoxes, kStatusConnectedBitmap}));
        EXPECT_EQ(LastWrite(kRememberedSettingsKey), remembered) << "nothing remembered anew";
        EXPECT_EQ(Connections(peer_, kSecond), 0);
        EXPECT_EQ(Connections(peer_, kFirst), first_connections);
      }
      TestBrowser::Run(window, [](TestBrowser& b) {
        EXPECT_TRUE(b.IsWindowVisible()) << "shown again after the discovery";
        EXPECT_EQ(b.status_bar().GetText(1), TheBrowserState().device.device_address);
        EXPECT_EQ(b.GetMenu()->GetMenuState(kCmdTransfer, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
      });
    });
  }
}

// Without the device root (the first connection failed), a discovery that
// rewrites the list with the same device connects to it.
TEST_F(DeviceConnectionTest, ADiscoveryOfTheSameDeviceConnectsABrowserWithoutTree) {
  server::RegisterServers();
  ASSERT_TRUE(RefuseNextConnection(kFirst, 2250));
  Run(
      [&](HWND window) {
        ASSERT_EQ(ShownBy(window).root, "");
        PostCommand(window, kCmdDeviceDiscovery);
        const HWND dialog = server::WaitForWindow(nullptr, Text(359).c_str());
        ASSERT_NE(dialog, nullptr);
        RewriteDeviceList(kFirst, "Office");
        ASSERT_TRUE(server::Press(dialog, IDCANCEL));
        EXPECT_EQ(ShownBy(window),
                  (Shown{"Office", kFirstBoxes, kFirstBoxes, kStatusConnectedBitmap}));
      },
      [] { ASSERT_OK(automation::AnswerMessageBox(IDOK, std::chrono::seconds(20))); });
}

// The selection dialog lists the device list; OK connects to the row
// chosen (the failure of that connection is reported with text 311 for
// 1260 and leaves no tree); Cancel keeps the device. Either way the device
// then shown is remembered again.
TEST_F(DeviceConnectionTest, TheSelectionDialogConnectsToTheChosenRowAndRemembersTheDevice) {
  struct Case {
    const char* what;
    int button;
    DWORD refused;  // the chosen device's answer to the connection, 0 none
    Shown shown;
    const char* remembered;
  } const cases[] = {
      {"OK", IDOK, 0, {"Second", kSecondBoxes, kSecondBoxes, kStatusConnectedBitmap}, kSecond},
      {"OK, the box service disabled", IDOK, 1260, {"", 0, 0, kStatusErrorBitmap}, kSecond},
      {"Cancel", IDCANCEL, 0, {"Office", kFirstBoxes, kFirstBoxes, kStatusConnectedBitmap}, kFirst},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetDevice();
    Run([&](HWND window) {
      if (c.refused != 0) {
        ASSERT_TRUE(RefuseNextConnection(kSecond, c.refused));
      }
      const std::uint64_t remembered = LastWrite(kRememberedSettingsKey);
      PostCommand(window, kCmdDeviceSelection);
      auto dialog = automation::WaitForDialog(kDeviceListDialog);
      ASSERT_OK(dialog);
      ASSERT_OK(automation::OnWindowThread(*dialog, [](CWnd& list_dialog) {
        auto* list = static_cast<CListCtrl*>(list_dialog.GetDlgItem(kIdDeviceList));
        ASSERT_EQ(list->GetItemCount(), 2);
        EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 0) << "the device shown";
        list->SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      }));
      ASSERT_OK(automation::Click(*dialog, c.button));
      if (c.refused != 0) {
        auto told = automation::AnswerMessageBox(IDOK, std::chrono::seconds(20));
        ASSERT_OK(told);
        EXPECT_EQ(told->caption, Text(355));
        EXPECT_EQ(told->text.rfind(Text(75) + "\n", 0), 0u) << told->text;
        EXPECT_TRUE(told->text.ends_with("\n" + Text(311))) << told->text;
      }
      // The device is remembered last: the command has ended then.
      ASSERT_TRUE(mfd::test::WaitUntil(
          [&] { return LastWrite(kRememberedSettingsKey) > remembered; }, std::chrono::seconds(20)))
          << "written again";
      EXPECT_EQ(ShownBy(window), c.shown);
      EXPECT_EQ(Remembered("Last Selected Device IP Address").text, c.remembered);
    });
  }
}

// A refresh with nothing selected in the tree (the first connection
// failed) or with the device root selected and no box row rebuilds the
// tree from the root and lists the device's boxes, one added meanwhile
// included.
TEST_F(DeviceConnectionTest, ARefreshWithoutSelectionRebuildsFromTheRoot) {
  for (bool first_connection_failed : {true, false}) {
    SCOPED_TRACE(first_connection_failed ? "no tree" : "the device root selected");
    OfficePeer peer;
    ASSERT_TRUE(UsePort(peer));
    ForgetDevice();
    if (first_connection_failed) {
      ASSERT_TRUE(peer.Control(kFirst, "fault",
                               R"({"operation": "device", "count": 1, "code": 2250})"));
    }
    Run(
        [&](HWND window) {
          EXPECT_EQ(ShownBy(window).boxes, first_connection_failed ? 0 : kFirstBoxes);
          ASSERT_TRUE(peer.Control(kFirst, "box",
                                   R"({"box": {"number": 9, "name": "Added", "items": []}})"));
          RunCommand(window, kCmdRefresh);
          EXPECT_EQ(ShownBy(window),
                    (Shown{"Office", kFirstBoxes + 1, kFirstBoxes + 1, kStatusConnectedBitmap}));
          TestBrowser::Run(window, [](TestBrowser& b) {
            CTreeCtrl& tree = b.tree();
            HTREEITEM root = tree.GetRootItem();
            EXPECT_EQ(tree.GetSelectedItem(), root);
            int items = 0;
            std::string last;
            for (HTREEITEM box = tree.GetChildItem(root); box != nullptr;
                 box = tree.GetNextSiblingItem(box), ++items) {
              last = tree.GetItemText(box);
            }
            EXPECT_EQ(items, kFirstBoxes + 1);
            EXPECT_EQ(last, "009 Added");
            EXPECT_EQ(b.status_bar().GetText(0), Text(120));
            EXPECT_EQ(b.status_bar().GetText(1), kFirst);
          });
        },
        [&] {
          if (first_connection_failed) {
            ASSERT_OK(automation::AnswerMessageBox(IDOK, std::chrono::seconds(20)));
          }
        });
  }
}

// A refresh that cannot connect says so with the advice its code takes,
// and leaves the tree as it was with the menus of a browser without
// connection.
TEST_F(DeviceConnectionTest, AFailedRefreshTellsWhyAndKeepsTheTree) {
  struct Case {
    DWORD code;
    UINT error_text;  // 0: none
    UINT advice;      // 0: none
  } const cases[] = {{1260, 0, 311}, {2250, 329, 0}, {1605, 501, 0}, {5, 314, 354}};
  Run([&](HWND window) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.code);
      ASSERT_TRUE(RefuseNextConnection(kFirst, c.code));
      PostCommand(window, kCmdRefresh);
      auto told = automation::AnswerMessageBox(IDOK, std::chrono::seconds(20));
      ASSERT_OK(told);
      EXPECT_EQ(told->caption, Text(355));
      EXPECT_EQ(told->type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
      const std::string error_text = c.error_text != 0 ? Text(c.error_text) : "";
      const std::string advice = c.advice != 0 ? Text(c.advice) : "";
      EXPECT_EQ(told->text, Text(75) + "\n" + error_text + "\n" + advice);
      const Shown shown = ShownBy(window);
      EXPECT_EQ(shown.root, "Office");
      EXPECT_EQ(shown.boxes, kFirstBoxes);
      EXPECT_FALSE(automation::GetMenuItem(window, kCmdTransfer).value().enabled);
      EXPECT_TRUE(automation::GetMenuItem(window, kCmdRefresh).value().enabled);
    }
  });
}

// A protected box's document selected in the tree: refreshed, it shows its
// pages again while the box takes the password given; once the device
// changed the password, the refresh says the box could not be opened.
TEST_F(DeviceConnectionTest, RefreshingAProtectedDocumentChecksItsPasswordAgain) {
  for (bool password_changed : {false, true}) {
    SCOPED_TRACE(password_changed ? "password changed on the device" : "password kept");
    OfficePeer peer;
    ASSERT_TRUE(UsePort(peer));
    ForgetDevice();
    Run([&](HWND window) {
      // The device root refreshed: the box items under it.
      RunCommand(window, kCmdRefresh);
      TestBrowser::Run(window, [](TestBrowser& b) {
        // Box 2 ("secret") is the second box; its document 1 under it.
        CTreeCtrl& tree = b.tree();
        HTREEITEM box = tree.GetNextSiblingItem(tree.GetChildItem(tree.GetRootItem()));
        ASSERT_EQ(BoxIndexOf(tree.GetItemData(box)), 1);
        BoxSelection& selection = TheBackEnd().selection();
        selection.box = 2;
        selection.password = "secret";
        CSHLIBException error;
        ASSERT_TRUE(b.LoadCollection(2, 0, &error)) << error.GetCode();
        ASSERT_EQ(b.AddCollectionToTree(box), 1);
        HTREEITEM document = tree.GetChildItem(box);
        ASSERT_NE(document, nullptr);
        tree.SelectItem(document);
        TheBrowserState().list_selection_active = false;
      });
      if (password_changed) {
        ASSERT_TRUE(peer.Control(kFirst, "password", R"({"box": 2, "password": "changed"})"));
      }
      if (password_changed) {
        PostCommand(window, kCmdRefresh);
        auto told = automation::AnswerMessageBox(IDOK, std::chrono::seconds(20));
        ASSERT_OK(told);
        EXPECT_EQ(told->caption, Text(355));
        EXPECT_EQ(told->text.rfind(Text(334) + "\n", 0), 0u) << told->text;
        EXPECT_EQ(ShownBy(window).rows, 0) << "no pages shown";
        return;
      }
      RunCommand(window, kCmdRefresh);
      bool loading = true;
      EXPECT_TRUE(mfd::test::WaitUntil(
          [&] {
            TestBrowser::Run(window, [&](TestBrowser& b) { loading = b.loader().loading(); });
            return !loading;
          },
          std::chrono::seconds(20)));
      TestBrowser::Run(window, [](TestBrowser& b) {
        EXPECT_EQ(TheBrowserState().browser_level, kLevelPages);
        EXPECT_EQ(b.content_list().GetItemCount(), 1) << "the document's page";
      });
    });
  }
}

// A refresh shows again what was shown, read afresh from the device: a
// box's top level or a folder's documents with a document added meanwhile;
// with a box row selected at the device root, that box's item.
TEST_F(DeviceConnectionTest, ARefreshShowsTheSelectedLevelAfresh) {
  struct Case {
    const char* what;
    std::vector<std::string> tree_item;  // below the root
    int folder;                          // where the device adds a document
    bool box_row;                        // the first box row selected at the root
  } const cases[] = {
      {"a box", {"001 Open box"}, 0, false},
      {"a folder", {"001 Open box", "Letters"}, 10, false},
      {"a box row at the device root", {}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetDevice();
    Run([&](HWND window) {
      RunCommand(window, kCmdRefresh);  // the box items under the root
      int rows_before = 0;
      TestBrowser::Run(window, [&](TestBrowser& b) {
        CTreeCtrl& tree = b.tree();
        HTREEITEM item = tree.GetRootItem();
        HTREEITEM box = tree.GetChildItem(item);
        BoxSelection& selection = TheBackEnd().selection();
        selection = BoxSelection{1, "", 0, 0};
        CSHLIBException error;
        ASSERT_TRUE(b.LoadCollection(1, 0, &error)) << error.GetCode();
        ASSERT_EQ(b.AddCollectionToTree(box), 1);
        for (const std::string& text : c.tree_item) {
          HTREEITEM child = tree.GetChildItem(item);
          while (child != nullptr && tree.GetItemText(child) != text) {
            child = tree.GetNextSiblingItem(child);
          }
          ASSERT_NE(child, nullptr) << text;
          item = child;
        }
        if (c.folder != 0) {
          ASSERT_TRUE(b.LoadCollection(1, c.folder, &error)) << error.GetCode();
          rows_before = b.GetCollectionCount(1, c.folder);
        } else {
          rows_before = b.GetCollectionCount(1, 0);
        }
        tree.SelectItem(item);
        TheBrowserState().list_selection_active = false;
        if (c.box_row) {
          b.content_list().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
          TheBrowserState().list_selection_active = true;
        }
      });
      ASSERT_TRUE(peer_.Control(kFirst, "document",
                                R"({"box": 1, "folder": )" + std::to_string(c.folder) +
                                    R"(, "document": {"number": 77, "name": "Added"}})"));
      RunCommand(window, kCmdRefresh);
      bool loading = true;
      ASSERT_TRUE(mfd::test::WaitUntil(
          [&] {
            TestBrowser::Run(window, [&](TestBrowser& b) { loading = b.loader().loading(); });
            return !loading;
          },
          std::chrono::seconds(20)));
      TestBrowser::Run(window, [&](TestBrowser& b) {
        CTreeCtrl& tree = b.tree();
        HTREEITEM selected = tree.GetSelectedItem();
        if (c.box_row) {
          EXPECT_EQ(tree.GetItemData(selected), BoxItemData(0)) << "the row's box";
          return;
        }
        EXPECT_EQ(tree.GetItemText(selected), c.tree_item.back());
        EXPECT_EQ(b.content_list().GetItemCount(), rows_before + 1);
        bool listed = false;
        for (int row = 0; row < b.content_list().GetItemCount(); ++row) {
          listed = listed || b.content_list().GetItemText(row, 0) == "Added";
        }
        EXPECT_TRUE(listed) << "the added document";
      });
    });
  }
}

// The simulated device's new controls: a box added at run time is listed,
// one whose number is taken is refused; a changed password refuses the old
// one and takes the new.
TEST_F(DeviceConnectionTest, TheDeviceAddsBoxesAndChangesPasswordsOnRequest) {
  ASSERT_TRUE(Connect(peer_, kFirst));
  EXPECT_TRUE(peer_.Control(kFirst, "box", R"({"box": {"number": 7, "name": "Late"}})"));
  EXPECT_FALSE(peer_.Control(kFirst, "box", R"({"box": {"number": 7, "name": "Again"}})"));
  EXPECT_FALSE(peer_.Control(kFirst, "box", R"({"box": {"name": "No number"}})"));
  DWORD count = 0;
  BoxBlock<BOX_RECORD> records;
  CSHLIBException error;
  ASSERT_NE(TheBackEnd().GetBoxList(&count, &records, &error), nullptr);
  EXPECT_EQ(count, static_cast<DWORD>(kFirstBoxes + 1));
  EXPECT_TRUE(peer_.Control(kFirst, "password", R"({"box": 2, "password": "new"})"));
  EXPECT_FALSE(peer_.Control(kFirst, "password", R"({"box": 99, "password": "new"})"));
  EXPECT_NE(TheBackEnd().GetBoxProperty(2, "secret", &error), 1);
  EXPECT_EQ(error.GetCode(), 1216u);
  EXPECT_EQ(TheBackEnd().GetBoxProperty(2, "new", &error), 1);
  EXPECT_EQ(TheBackEnd().GetBoxProperty(1, "", &error), 1) << "other boxes stay open";
}

}  // namespace device_connection_test

// The manual selection dialog driven through automation: validation, the
// address kind by the allowed flags, and its results.

#include <gtest/gtest.h>

#include <string>

#include "mgmthost/dialogs/dialog_ids.h"
#include "mgmthost/dialogs/manual_selection.h"
#include "mgmthost/dialogs/tests/test_texts.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_box.h"
#include "tests/support/ui_test_support.h"

namespace mfd::mgmthost {
namespace {

namespace automation = mfd::ui::automation;
using test::Or;
using test::Text;

// Copies of what the dialog left behind, so a test can still check them once the dialog object is
// gone. An answer of 0 means DoModal's result was never stored.
struct Results {
  INT_PTR answer = 0;
  std::string address, name, location;
};

// Runs the dialog with the flags while `driver` works on it.
Results RunDialog(int ip_allowed, int ipx_allowed, const std::function<void(HWND)>& driver) {
  Results results;
  // The first callable blocks in DoModal until the dialog closes, so the second has to bring that
  // about: a driver must finish by closing the dialog through OK or Cancel. Both capture by
  // reference, and the results are read only after RunUi returns.
  mfd::ui::test::RunUi<int>(
      [&] {
        CManualSelection dlg;
        // The flags have to be set before DoModal, since the driver sees the controls as soon as
        // the dialog appears.
        dlg.m_bIPAllowed = ip_allowed;
        dlg.m_bIPXAllowed = ipx_allowed;
        results.answer = dlg.DoModal();
        // Read after every outcome, Cancel included, which lets the test check that a cancelled
        // dialog hands back empty strings.
        results.address = dlg.m_Address;
        results.name = dlg.m_Name;
        results.location = dlg.m_Location;
        return 0;
      },
      [&] {
        auto hwnd = automation::WaitForDialog(kManualSelectionDialog);
        ASSERT_OK(hwnd);
        driver(*hwnd);
      });
  return results;
}

// Selects the IP address control's first field and types `keys`.
testing::AssertionResult TypeAddress(HWND hwnd, const std::string& keys) {
  // Press and release together make the click, which must come before the typing so that the keys
  // start in the first field. A failed step returns at once, and the caller's ASSERT_TRUE reports
  // it.
  RETURN_FAILURE_IF_NOT_OK(automation::PointerPress(hwnd, kIdIpAddress, POINT{1, 5}));
  RETURN_FAILURE_IF_NOT_OK(automation::PointerRelease(hwnd, kIdIpAddress, POINT{1, 5}));
  RETURN_FAILURE_IF_NOT_OK(automation::TypeText(hwnd, kIdIpAddress, keys));
  return testing::AssertionSuccess();
}

TEST(ManualSelection, RefusesEachBadEntryAndEmptiesTheRightField) {
  // These sit on either side of the length limit: 256 characters are accepted, 257 are refused
  // with text 106 for the name or 107 for the location.
  const std::string name256(256, 'n'), long257(257, 'x');
  struct Case {
    const char* what;
    int ip_allowed, ipx_allowed;
    // Empty ip_keys leave the address control untouched, which is how the 256-character row gets
    // 255.255.255.255. With both kinds allowed, rows that fill the IPX fields are judged as IPX,
    // the others by the IP address.
    std::string name, location, network, node, ip_keys;
    UINT error;       // 0: accepted
    int emptied;      // the edit emptied by the refusal, 0: none
    std::string address;
  };
  // A wrong length and a wrong character give different errors: "1234567" has seven digits and
  // gives 871, while "1234 678" has the full eight characters and gives 873 for its space. Nodes
  // follow the same pattern at twelve characters, with 872 and 874.
  const Case cases[] = {
      {"an empty name", 1, 1, "", "", "", "", "", 105, kIdName, ""},
      {"a name of blanks", 1, 1, "   ", "", "", "", "", 105, kIdName, ""},
      {"a name of 256 characters and the initial address", 1, 1, name256, "", "", "", "", 0, 0,
       "255.255.255.255"},
      {"a name of 257 characters", 1, 1, long257, "", "", "", "", 106, 0, ""},
      {"a location of 257 characters", 1, 1, "p", long257, "", "", "", 107, 0, ""},
      {"the address 0.0.0.0", 1, 0, "p", "", "", "", "0 0 0 0", 108, 0, ""},
      {"a typed address", 1, 0, "p", "room 4", "", "", "10 1 2 3", 0, 0, "10.1.2.3"},
      {"a short IPX network", 1, 1, "p", "", "1234567", "00112233AABB", "", 871, kIdIpxNetwork,
       ""},
      {"a short IPX node", 1, 1, "p", "", "0000ABCD", "0011", "", 872, kIdIpxNode, ""},
      {"a space in the network", 1, 1, "p", "", "1234 678", "00112233AABB", "", 873,
       kIdIpxNetwork, ""},
      {"a space in the node", 1, 1, "p", "", "0000ABCD", "0011 233AABB", "", 874, kIdIpxNode, ""},
      {"a zero network", 1, 1, "p", "", "00000000", "00112233AABB", "", 875, kIdIpxNetwork, ""},
      {"a zero node", 1, 1, "p", "", "0000ABCD", "000000000000", "", 876, kIdIpxNode, ""},
      // These were taken unchecked and later read as a wrong address.
      {"a non-hex network", 1, 1, "p", "", "0000ABCG", "00112233AABB", "", 873, kIdIpxNetwork,
       ""},
      {"a non-hex node", 1, 1, "p", "", "0000ABCD", "00112233AA-B", "", 874, kIdIpxNode, ""},
      {"a valid IPX address", 1, 1, "p", "", "0000abcd", "00112233AABB", "", 0, 0,
       "0000abcd:00112233AABB"},
      {"without TCP/IP the empty IPX entry is checked", 0, 1, "p", "", "", "", "", 871,
       kIdIpxNetwork, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Results r = RunDialog(c.ip_allowed, c.ipx_allowed, [&](HWND hwnd) {
      EXPECT_OK(automation::SetText(hwnd, kIdName, c.name));
      EXPECT_OK(automation::SetText(hwnd, kIdLocation, c.location));
      // Without IPX these fields are disabled, so they are left alone; such rows carry empty
      // strings, which the comparison after a refusal then expects.
      if (c.ipx_allowed) {
        EXPECT_OK(automation::SetText(hwnd, kIdIpxNetwork, c.network));
        EXPECT_OK(automation::SetText(hwnd, kIdIpxNode, c.node));
      }
      if (!c.ip_keys.empty()) {
        ASSERT_TRUE(TypeAddress(hwnd, c.ip_keys));
      }
      ASSERT_OK(automation::Click(hwnd, IDOK));
      // An accepted entry closes the dialog without a message box, so waiting for one here would
      // fail.
      if (c.error == 0) return;
      auto box = automation::AnswerMessageBox(IDOK);
      ASSERT_OK(box);
      EXPECT_EQ(box->text, Text(c.error));
      EXPECT_EQ(box->caption, Text(99));
      for (int id : {kIdName, kIdLocation, kIdIpxNetwork, kIdIpxNode}) {
        auto text = automation::GetText(hwnd, id);
        ASSERT_OK(text);
        const std::string given = id == kIdName       ? c.name
                                  : id == kIdLocation  ? c.location
                                  : id == kIdIpxNetwork ? c.network
                                                        : c.node;
        // Only the field named by `emptied` may lose its text. For the 257-character name
        // `emptied` is 0, matching no control, so the long name must still be there to be
        // corrected.
        EXPECT_EQ(*text, id == c.emptied ? "" : given) << "control " << id;
      }
      // A refusal leaves the dialog open, and DoModal returns only once it is cancelled.
      ASSERT_OK(automation::Click(hwnd, IDCANCEL));
    });
    if (c.error == 0) {
      EXPECT_EQ(r.answer, IDOK);
      EXPECT_EQ(r.address, c.address);
      EXPECT_EQ(r.name, c.name);
      EXPECT_EQ(r.location, c.location);
    } else {
      EXPECT_EQ(r.answer, IDCANCEL);
      EXPECT_EQ(r.address, "") << "nothing is kept after Cancel";
      EXPECT_EQ(r.name, "");
    }
  }
}

TEST(ManualSelection, AllowedKindsEnableTheirEntriesAndTextsComeFromTheLibrary) {
  const struct {
    int ip, ipx;
  } flags[] = {{1, 0}, {0, 1}};
  // Each pass allows one kind alone, so one group of controls must be enabled and the other
  // disabled: {1, 0} expects the IP address and its label on and the four IPX controls off.
  for (const auto& f : flags) {
    SCOPED_TRACE(f.ip);
    RunDialog(f.ip, f.ipx, [&](HWND hwnd) {
      for (int id : {kIdIpAddress, kIdIpLabel}) {
        EXPECT_EQ(Or(automation::IsEnabled(hwnd, id), false), f.ip != 0) << id;
      }
      for (int id : {kIdIpxNetwork, kIdIpxNode, kIdIpxLabel, kIdIpxColon}) {
        EXPECT_EQ(Or(automation::IsEnabled(hwnd, id), false), f.ipx != 0) << id;
      }
      EXPECT_EQ(Or(automation::GetWindowText(hwnd), std::string()), Text(800));
      EXPECT_EQ(Or(automation::GetText(hwnd, kIdIpLabel), std::string()), Text(86));
      EXPECT_EQ(Or(automation::GetText(hwnd, kIdIpxLabel), std::string()), Text(870));
      EXPECT_EQ(Or(automation::GetText(hwnd, kIdLocationLabel), std::string()), Text(87));
      // Ends the modal loop so that RunDialog can return; its results are not needed here.
      ASSERT_OK(automation::Click(hwnd, IDCANCEL));
    });
  }
}

}  // namespace
}  // namespace mfd::mgmthost

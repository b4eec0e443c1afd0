// The dialogs' templates as data, with the controls their data exchange
// binds, and their bitmaps in the sizes the dialogs expect.

#include <gtest/gtest.h>

#include <vector>

#include "mgmthost/dialogs/dialog_ids.h"
#include "platform/ui/template_check.h"
#include "tests/support/resource_checks.h"

namespace mfd::mgmthost {
namespace {

// Checks the templates of Manual Selection and of the two search settings dialogs against the
// control ids bound to them, then the check list's and button's bitmaps against exact pixel sizes,
// looking each up by its resource id.
TEST(DialogTemplates, AreSoundAndHoldTheBoundControls) {
  RegisterDialogResources();
  const int manual[] = {kIdLocation, kIdName, kIdIpxNetwork, kIdIpxNode, kIdIpAddress};
  const int settings305[] = {kIdLocalSubnet, kIdTcpIpSearch, kIdIpxSearch, kIdFindAllDevices,
                             kIdFrom, kIdTo, IDHELP};
  // Differs from the array above in one control: this dialog has kIdDevicesButton where the other
  // has kIdFindAllDevices, so one shared array would fail for both templates.
  const int settings15011[] = {kIdLocalSubnet, kIdTcpIpSearch, kIdIpxSearch, kIdDevicesButton,
                               kIdFrom, kIdTo, IDHELP};
  const struct {
    UINT id;
    std::span<const int> bound;
  } dialogs[] = {{kManualSelectionDialog, manual},
                 {kDiscoveryCfgDialog, settings305},
                 {kLocalDiscoveryCfgDialog, settings15011}};
  for (const auto& d : dialogs) EXPECT_TRUE(mfd::test::TemplateIsSound(d.id, d.bound));
  const struct {
    UINT id;
    int width, height;
  } bitmaps[] = {{kBitmapCollapsed, 23, 15}, {kBitmapExpanded, 23, 16}, {kBitmapChecked, 13, 12},
                 {kBitmapPartly, 13, 12},    {kBitmapClear, 13, 12}};
  for (const auto& b : bitmaps) EXPECT_TRUE(mfd::test::BitmapHasSize(b.id, b.width, b.height));
}

}  // namespace
}  // namespace mfd::mgmthost

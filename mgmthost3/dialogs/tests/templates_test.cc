// The templates of dialogs 140 and 305 as data, with the controls the
// dialogs bind, and the bitmaps in the sizes the dialog cuts them into.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "mgmthost3/dialogs/dialog_ids.h"
#include "platform/ui/resources.h"
#include "platform/ui/template_check.h"
#include "tests/support/resource_checks.h"

namespace mfd::mgmthost3 {
namespace {

TEST(Mgmthost3DiscoveryTemplates, AreSoundAndHoldTheBoundControls) {
  RegisterDiscoveryResources();
  const int network[] = {kIdDiscoveredList, kIdMgtControl, kIdLink,  kIdStart, kIdAdvanced,
                         kIdStatus,         kIdAnimationFrame, IDOK, IDCANCEL, kIdHelp};
  const int settings[] = {kIdFindXj3030, kIdFindQv2,    kIdFindXj3040, kIdIpxSearch,
                          kIdTcpIpSearch, kIdLocalSubnet, kIdSpecifyRange, kIdFrom,
                          kIdTo,          kIdHelp};
  const struct {
    UINT id;
    std::span<const int> bound;
  } dialogs[] = {{kNetworkDiscoveryDialog, network}, {kDiscoveryCfgDialog, settings}};
  for (const auto& d : dialogs) EXPECT_TRUE(mfd::test::TemplateIsSound(d.id, d.bound));
  const struct {
    UINT id;
    int width, height;
  } bitmaps[] = {{kBitmapAnimation, 217, 31}, {kBitmapSmallImages, 64, 16}};
  for (const auto& b : bitmaps) EXPECT_TRUE(mfd::test::BitmapHasSize(b.id, b.width, b.height));
}

}  // namespace
}  // namespace mfd::mgmthost3

// The templates of dialogs 140 and 305 as data, with the controls the
// dialogs bind, and the bitmaps in the sizes the dialog cuts them into.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "mgmthost3/dialogs/dialog_ids.h"
#include "platform/ui/resources.h"
#include "platform/ui/template_check.h"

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
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.id);
    const DialogResource* dialog = FindDialogResource(d.id);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ui::CheckDialogTemplate(*dialog, d.bound), std::vector<std::string>{});
  }
  const struct {
    UINT id;
    int width, height;
  } bitmaps[] = {{kBitmapAnimation, 217, 31}, {kBitmapSmallImages, 64, 16}};
  for (const auto& b : bitmaps) {
    SCOPED_TRACE(b.id);
    auto bitmap = LoadBitmapResource(b.id);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width, b.width);
    EXPECT_EQ(bitmap->height, b.height);
  }
}

}  // namespace
}  // namespace mfd::mgmthost3

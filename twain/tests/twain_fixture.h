// What the data source's tests share: a sandbox folder of links to the
// build's libraries from which the source is opened by its path, as an
// installed source is. The tests read 32-bit fields of the packed TWAIN
// structures by value (unary +): a reference to one may be misaligned.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "boxclient/devices/device_list.h"
#include "platform/registry/registry.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/peers/twain/twain_host.h"
#include "tests/support/build_folder_links.h"
#include "twain/resources/boxscan_resources.h"

namespace twain_fixture {

// The source's path in a sandbox source folder named `name` (one per test).
inline std::string SourcePath(const std::string& name = "sources") {
  return (mfd::test::BuildFolderLinks(name, {"twainhost"}) / "boxscan.ds").string();
}

// The source's dialog and animation tables, for a program that has them
// compiled in rather than found through boxscan.so.
inline void RegisterBoxscanTables() {
  RegisterResourceTables(mfd::boxscan::DialogTable());
  MoreResourceTables more;
  more.animations = mfd::boxscan::AnimationTable();
  RegisterResourceTables(more);
}

inline std::string Text(UINT id) {
  mfd::win32::Library language("QXLang.dll");
  return mfd::win32::LoadStringText(language.get(), id).value_or("");
}

// The device list as a discovery left it, choosing the device at
// `address` of `peer` (which answers for "127.0.0.1" on its port).
inline void ListOffice(const mfd::test::BoxDevicePeer& peer, const char* address = "127.0.0.1") {
  setenv("BOX_SERVICE_PORT", std::to_string(peer.port()).c_str(), 1);
  const mfd::registry::Key key = mfd::registry::Key::Create(HKEY_CURRENT_USER, kDeviceListKey);
  key.SetString("Name0", "Office");
  key.SetString("Address0", address);
  key.SetString("Last Selected IP", address);
  key.SetString("Last Selected Name", "Office");
}

}  // namespace twain_fixture

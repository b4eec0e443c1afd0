// What the data source's tests share: a sandbox folder of links to the
// build's libraries from which the source is opened by its path, as an
// installed source is. The tests read 32-bit fields of the packed TWAIN
// structures by value (unary +): a reference to one may be misaligned.
#pragma once

#include <filesystem>
#include <string>

#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "tests/peers/twain/twain_host.h"
#include "tests/support/build_folder_links.h"

namespace twain_fixture {

// The source's path in a sandbox source folder named `name` (one per test).
inline std::string SourcePath(const std::string& name = "sources") {
  return (mfd::test::BuildFolderLinks(name, {"twainhost"}) / "boxscan.ds").string();
}

inline std::string Text(UINT id) {
  mfd::win32::Library language("QXLang.dll");
  return mfd::win32::LoadStringText(language.get(), id).value_or("");
}

}  // namespace twain_fixture

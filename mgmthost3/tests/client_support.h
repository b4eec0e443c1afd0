// What the cross-process tests of mgmthost3 share: copies of the program
// beside another language library, and a user who answers the server's
// boxes.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/com/unknown.h"
#include "platform/com/variant.h"
#include "platform/registry/registry.h"
#include "platform/ui/ui_types.h"
#include "platform/ui/window_kind.h"
#include "tests/support/mgmthost_client.h"

namespace mfd::mgmthost3::test {

// The client's vocabulary, as both cross-process test files speak it.
using mfd::com::ComPtr;
using mfd::com::Variant;
using mfd::mgmthost::test::Call;
using mfd::mgmthost::test::NewObject;
using mfd::mgmthost::test::Ref;
using mfd::mgmthost::test::RegisterServers;
using mfd::registry::Key;
using mfd::ui::WindowKind;

// The program of the build.
std::filesystem::path Program();

// A copy of the program in its own folder with the build's libraries, and
// `language_library` (a library of the build) as its KVdmlang.dll, or none.
std::filesystem::path ProgramCopy(const std::string& folder,
                                  std::optional<std::string> language_library);

// While it lives, presses `command` every 20 ms on every top-level window
// of kind `kind` titled `title` (any process); counts the windows it saw.
class User {
 public:
  User(mfd::ui::WindowKind kind, std::string title, int command);
  ~User();
  User(const User&) = delete;
  User& operator=(const User&) = delete;
  std::size_t WindowsSeen();

 private:
  mfd::ui::WindowKind kind_;
  std::string title_;
  int command_;
  std::atomic<bool> done_{false};
  std::mutex mu_;
  std::set<HWND> seen_;
  std::thread thread_;
};

}  // namespace mfd::mgmthost3::test

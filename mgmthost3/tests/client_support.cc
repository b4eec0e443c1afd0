/*
 * Prepares sandbox folders from which tests start the server, and plays the person who answers its
 * boxes. ProgramCopy links the build's libraries beside a copied executable. A User starts its
 * thread when constructed; the thread looks up one matching window per round and posts the command
 * to it until the destructor stops it.
 */
#include "mgmthost3/tests/client_support.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/ui/cross_process.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"

namespace mfd::mgmthost3::test {

namespace fs = std::filesystem;

fs::path Program() { return mfd::test::ProgramDir() / "mgmthost3"; }

fs::path ProgramCopy(const std::string& folder_name,
                     std::optional<std::string> language_library) {
  const fs::path folder = mfd::test::SandboxDir() / folder_name;
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(mfd::test::ProgramDir())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("lib", 0) == 0 && entry.path().extension() == ".so") {
      fs::create_symlink(entry.path(), folder / name);
    }
  }
  if (language_library) {
    // The loop above takes names beginning with "lib", so it cannot already have made a link
    // called KVdmlang.so.
    fs::create_symlink(mfd::test::ProgramDir() / (*language_library + ".so"),
                       folder / "KVdmlang.so");
  }
  // A real copy: the program's own folder is where it looks for libraries.
  fs::copy_file(Program(), folder / "mgmthost3", fs::copy_options::overwrite_existing);
  return folder / "mgmthost3";
}

User::User(mfd::ui::WindowKind kind, std::string title, int command)
    : kind_(kind), title_(std::move(title)), command_(command) {
  thread_ = std::thread([this] {
    while (!done_) {
      if (HWND window = FindWindowOfKind(kind_, title_.c_str())) {
        {
          std::lock_guard lock(mu_);
          // A set, because the same window is found again every round until it closes and must
          // count once.
          seen_.insert(window);
        }
        PostMessage(window, WM_COMMAND, command_, 0);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
}

User::~User() {
  // Set before the join, or the loop would never end and the join would wait forever.
  done_ = true;
  thread_.join();
}

std::size_t User::WindowsSeen() {
  std::lock_guard lock(mu_);
  return seen_.size();
}

}  // namespace mfd::mgmthost3::test

// A folder of the test's sandbox that stands in for the build folder, so a
// test can put a file beside a deliverable (a help file, a driver folder) or
// take one away (a language library) without writing into the build tree.
//
//   const fs::path folder = mfd::test::BuildFolderLinks("nolanguage", {"mgmthost"});
//   fs::remove(folder / "KVdmlang.so");
//   RunProgram(folder / "mgmthost", {});
//
// Libraries are linked: a library finds its layers beside the path it was
// loaded by. Programs are copied: a program looks for its libraries beside
// its own file, and a link would lead it back to the build folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace mfd::test {

// SandboxDir()/`name` holding a link to every library (*.so) of the build
// folder and a copy of each of `programs`; answers its path.
inline std::filesystem::path BuildFolderLinks(const std::string& name,
                                              const std::vector<std::string>& programs = {}) {
  namespace fs = std::filesystem;
  const fs::path folder = SandboxDir() / name;
  fs::create_directories(folder);
  for (const fs::directory_entry& entry : fs::directory_iterator(ProgramDir())) {
    if (entry.path().extension() == ".so") {
      fs::create_symlink(entry.path(), folder / entry.path().filename());
    }
  }
  for (const std::string& program : programs) {
    fs::copy_file(ProgramDir() / program, folder / program, fs::copy_options::overwrite_existing);
  }
  return folder;
}

// SandboxDir()/`name` holding every library of the build folder and each
// of `programs` as files of their own (hard links, or copies across file
// systems), for a program run as another user: the build folder may sit
// where only this user can reach it, and a symbolic link would lead there.
inline std::filesystem::path BuildFolderFiles(const std::string& name,
                                              const std::vector<std::string>& programs) {
  namespace fs = std::filesystem;
  const fs::path folder = SandboxDir() / name;
  fs::create_directories(folder);
  const auto place = [&folder](const fs::path& file) {
    std::error_code linked;
    fs::create_hard_link(file, folder / file.filename(), linked);
    if (linked) fs::copy_file(file, folder / file.filename(), fs::copy_options::overwrite_existing);
  };
  for (const fs::directory_entry& entry : fs::directory_iterator(ProgramDir())) {
    if (entry.path().extension() == ".so") place(entry.path());
  }
  for (const std::string& program : programs) place(ProgramDir() / program);
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  return folder;
}

}  // namespace mfd::test

// The two folders of an FTP test: the one the server serves and the local
// one transfers write to, both new and empty in the test's sandbox.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_env.h"

namespace ftp_folders {

class FtpFoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    served_ = mfd::test::SandboxDir() / "served";
    local_ = mfd::test::SandboxDir() / "local";
    std::filesystem::create_directories(served_);
    std::filesystem::create_directories(local_);
  }

  std::filesystem::path served_, local_;
};

}  // namespace ftp_folders

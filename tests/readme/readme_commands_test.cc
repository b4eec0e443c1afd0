// The README's "Try each part" as a person follows it: every program of the
// build it runs and every script, peer and file of the source tree it names
// exists, so that no command there answers "No such file".

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

constexpr char kBuildFolder[] = "build/default/bin/";

std::string Section(const std::string& title) {
  std::ifstream in(mfd::test::SourceDir() / "README.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  const std::size_t start = all.find("\n## " + title + "\n");
  if (start == std::string::npos) return {};
  const std::size_t end = all.find("\n## ", start + 1);
  return all.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The words of `text` that name a path: split at blanks, quotes, backticks
// and parentheses, without trailing punctuation; words with a variable, a
// wildcard, a placeholder or a URL are left out.
std::vector<std::string> PathWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  auto finish = [&] {
    while (!word.empty() && std::string(".,:;").find(word.back()) != std::string::npos) {
      word.pop_back();
    }
    if (word.find('/') != std::string::npos &&
        word.find_first_of("$*<>") == std::string::npos && word.find("://") == std::string::npos) {
      words.push_back(word);
    }
    word.clear();
  };
  for (char c : text) {
    if (std::string(" \t\n'\"`()").find(c) != std::string::npos) {
      finish();
    } else {
      word += c;
    }
  }
  finish();
  return words;
}

TEST(Readme, EveryCommandOfTryEachPartExists) {
  const std::string section = Section("Try each part");
  ASSERT_FALSE(section.empty()) << "README.md has no \"Try each part\"";
  std::set<std::string> programs;
  std::set<std::string> sources;
  for (const std::string& word : PathWords(section)) {
    if (word.rfind(kBuildFolder, 0) == 0) {
      programs.insert(word.substr(sizeof kBuildFolder - 1));
    } else if (word.front() != '/' &&  // a switch such as /RegServer
               fs::is_directory(mfd::test::SourceDir() / fs::path(word).begin()->string())) {
      sources.insert(word);
    }
  }
  for (const char* expected : {"discover_devices", "booklaunch", "boxlaunch", "twainhost",
                               "printer_sheets"}) {
    EXPECT_TRUE(programs.contains(expected)) << expected << " is not tried";
  }
  for (const char* expected : {"scripts/peers/snmp", "scripts/peers/boxdevice", "scripts/peers/cups"}) {
    EXPECT_TRUE(sources.contains(expected)) << expected << " is not started";
  }
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    const fs::path path = mfd::test::ProgramDir() / program;
    EXPECT_TRUE(fs::exists(path)) << path << " is not built";
    if (path.extension().empty()) EXPECT_EQ(::access(path.c_str(), X_OK), 0) << path;
  }
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    const fs::path path = mfd::test::SourceDir() / source;
    EXPECT_TRUE(fs::exists(path)) << path << " is not in the source tree";
    if (source.rfind("scripts/", 0) == 0) EXPECT_EQ(::access(path.c_str(), X_OK), 0) << path;
  }
}

}  // namespace

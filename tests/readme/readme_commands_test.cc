// The README's "Try each part" as a person follows it: every program of the
// build it runs and every script, peer and file of the source tree it names
// exists, so that no command there answers "No such file".

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

constexpr char kBuildFolder[] = "build/default/bin/";

std::string FileText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Section(const std::string& title) {
  const std::string all = FileText(mfd::test::SourceDir() / "README.md");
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
    if (path.extension().empty()) {
      EXPECT_EQ(::access(path.c_str(), X_OK), 0) << path;
    }
  }
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    const fs::path path = mfd::test::SourceDir() / source;
    EXPECT_TRUE(fs::exists(path)) << path << " is not in the source tree";
    if (source.rfind("scripts/", 0) == 0) {
      EXPECT_EQ(::access(path.c_str(), X_OK), 0) << path;
    }
  }
}

// The dotted IPv4 addresses in `text`.
std::vector<std::string> Ipv4Addresses(const std::string& text) {
  static const std::regex kAddress(R"((^|[^0-9.])((\d{1,3}\.){3}\d{1,3})(?![0-9.]))");
  std::vector<std::string> addresses;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kAddress);
       it != std::sregex_iterator(); ++it) {
    addresses.push_back((*it)[2].str());
  }
  return addresses;
}

bool IsLoopback(const std::string& address) { return address.rfind("127.", 0) == 0; }

// Everything "Try each part" has a person start stays on this machine: the
// addresses it names, and those of the registry files it imports, which are
// made for trying (one fax printer on a simulated device), not a test's.
TEST(Readme, TryEachPartStaysOnLoopback) {
  const std::string section = Section("Try each part");
  ASSERT_FALSE(section.empty()) << "README.md has no \"Try each part\"";
  for (const std::string& address : Ipv4Addresses(section)) {
    EXPECT_TRUE(IsLoopback(address)) << address << " in the README";
  }
  std::set<std::string> registry_files;
  for (const std::string& word : PathWords(section)) {
    if (fs::path(word).extension() == ".reg") registry_files.insert(word);
  }
  ASSERT_FALSE(registry_files.empty()) << "the fax printer's step imports no registry file";
  for (const std::string& file : registry_files) {
    SCOPED_TRACE(file);
    EXPECT_EQ(file.find("/tests/"), std::string::npos) << "a test's file, not one for trying";
    const std::string text = FileText(mfd::test::SourceDir() / file);
    ASSERT_FALSE(text.empty()) << "missing or empty";
    const std::vector<std::string> addresses = Ipv4Addresses(text);
    EXPECT_FALSE(addresses.empty()) << "the printer has no device address";
    for (const std::string& address : addresses) {
      EXPECT_TRUE(IsLoopback(address)) << address;
    }
    std::size_t printers = 0;
    for (std::size_t at = text.find("\\Print\\Printers\\"); at != std::string::npos;
         at = text.find("\\Print\\Printers\\", at + 1)) {
      ++printers;
    }
    EXPECT_EQ(printers, 1u) << "one fax printer";
  }
}

}  // namespace

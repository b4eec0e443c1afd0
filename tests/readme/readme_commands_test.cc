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

#include "platform/win32/module.h"
#include "platform/win32/resource.h"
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

// The texts of the language libraries whose windows "Try each part" walks
// through (the discovery dialogs', the fax sheets'), as the screen shows
// them: without the "&" that marks a mnemonic.
std::set<std::string> ScreenTexts() {
  std::set<std::string> texts;
  for (const char* name : {"KVdmlang.dll", "KVQFfxrc.dll"}) {
    const mfd::win32::Library library(name);
    EXPECT_TRUE(library) << name << ": " << mfd::win32::LastLoadError();
    const auto table = library.Get<MfdStringTableFunction>(kMfdStringTableExport);
    EXPECT_NE(table, nullptr) << name;
    if (table == nullptr) continue;
    std::size_t count = 0;
    const StringResource* strings = table(&count);
    for (std::size_t i = 0; i < count; ++i) {
      std::string shown;
      for (const char* c = strings[i].text; *c != '\0'; ++c) {
        if (*c == '&' && *++c == '\0') break;
        shown += *c;
      }
      texts.insert(shown);
    }
  }
  return texts;
}

// The prose of `section`, one line a paragraph: code lines (indented by
// four) and `code` spans left out, the lines of a paragraph joined by blanks.
std::string Prose(const std::string& section) {
  std::string joined;
  std::istringstream lines(section);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("    ", 0) == 0) continue;
    joined += line.empty() ? "\n" : line + " ";
  }
  return std::regex_replace(joined, std::regex("`[^`]*`"), "");
}

std::vector<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    found.push_back(std::regex_replace((*it)[1].str(), std::regex(" +"), " "));
  }
  return found;
}

// Whether `line` is one of `texts`, a text's "%s" standing for any words
// (the status line fills in the addresses it will search).
bool IsAScreenText(const std::set<std::string>& texts, const std::string& line) {
  if (texts.contains(line)) return true;
  const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  for (const std::string& text : texts) {
    if (text.find("%s") == std::string::npos) continue;
    const std::string escaped = std::regex_replace(text, special, "\\$&");
    const std::string pattern = std::regex_replace(escaped, std::regex("%s"), ".+");
    if (std::regex_match(line, std::regex(pattern))) return true;
  }
  return false;
}

// The controls "Try each part" names in italics are labelled so on screen,
// and the lines it quotes from the discovery dialog are the dialog's own.
TEST(Readme, TheLabelsItQuotesAreTheWindowsTexts) {
  const std::string prose = Prose(Section("Try each part"));
  ASSERT_FALSE(prose.empty()) << "README.md has no \"Try each part\"";
  const std::set<std::string> texts = ScreenTexts();
  const std::vector<std::string> labels = Matches(prose, std::regex(R"(\*([^*\s][^*]*[^*\s])\*)"));
  EXPECT_GE(labels.size(), 5u) << "the labels of the discovery steps";
  for (const std::string& label : labels) {
    EXPECT_TRUE(texts.contains(label)) << "*" << label << "* is no label on screen";
  }
  const std::size_t start = prose.find("The management server's Local Discovery dialog");
  ASSERT_NE(start, std::string::npos) << "no paragraph on the discovery dialog";
  const std::string paragraph = prose.substr(start, prose.find('\n', start) - start);
  const std::vector<std::string> quoted = Matches(paragraph, std::regex("\"([^\"]+)\""));
  EXPECT_FALSE(quoted.empty()) << paragraph;
  for (const std::string& line : quoted) {
    EXPECT_TRUE(IsAScreenText(texts, line)) << "\"" << line << "\" is not on screen";
  }
}

}  // namespace

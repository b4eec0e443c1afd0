// Every text id the address-book components show has a text in KVLang, so
// no message box comes up empty.
//
// The ids are read from the components' sources at test time, so that an id
// added anywhere is checked without a list here to keep up to date:
// - every .h and .cc under addressbook/ and standins/ (any depth, so files
//   may move; tests folders left out) is read;
// - the integer constants they declare ("constexpr UINT kName = 123;") are
//   collected by name;
// - shown ids are (1) the constants named kMsg..., kText... or kTitle...
//   declared in a header, the components' id lists (message_ids.h,
//   viewer_ids.h), which also covers ids handed around in variables before
//   they are shown, and (2) each argument of a call to a function that
//   shows or loads a language text (ShowError(id), ShowLanguageError(owner,
//   id), LanguageText(library, id), ...) that is a plain number or names a
//   constant (declared in the same file, else in a header).
// Arguments that are expressions or variables are not followed; the id
// lists are what catches those. KVLang.so is then loaded as the components
// load it and asked for each id.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "tests/support/test_env.h"

namespace message_texts_test {

namespace fs = std::filesystem;

// Functions whose argument is a KVLang text id.
constexpr std::string_view kTextFunctions[] = {
    "ShowError",        "ShowWarning", "ShowLanguageError", "ShowLanguageWarning",
    "ShowLanguageMessage", "LanguageText", "LoadLanguageString", "LoadStringText",
    "Text",             "AnsiText",
};

struct SourceFile {
  fs::path path;  // relative to the source tree
  std::string text;
  bool header = false;
};

// Where a shown id comes from, for the failure message.
struct Use {
  std::string where;  // file and constant or call
};

std::vector<SourceFile> ComponentSources() {
  std::vector<SourceFile> files;
  const fs::path root = mfd::test::SourceDir();
  for (const char* top : {"addressbook", "standins"}) {
    for (auto it = fs::recursive_directory_iterator(root / top);
         it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_directory() && it->path().filename() == "tests") {
        it.disable_recursion_pending();
        continue;
      }
      const std::string extension = it->path().extension().string();
      if (!it->is_regular_file() || (extension != ".h" && extension != ".cc")) continue;
      std::ifstream in(it->path());
      std::stringstream text;
      text << in.rdbuf();
      files.push_back({fs::relative(it->path(), root), text.str(), extension == ".h"});
    }
  }
  return files;
}

// name -> value of each integer constant the file declares.
std::map<std::string, unsigned> Constants(const std::string& text) {
  static const std::regex kDeclaration(
      R"(constexpr\s+(?:UINT|int|unsigned)\s+(k\w+)\s*=\s*(\d+)\s*;)");
  std::map<std::string, unsigned> constants;
  for (std::sregex_iterator it(text.begin(), text.end(), kDeclaration), end; it != end; ++it) {
    constants[(*it)[1]] = static_cast<unsigned>(std::stoul((*it)[2]));
  }
  return constants;
}

bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// The top-level arguments of each call of `function` in `text`.
std::vector<std::vector<std::string>> CallArguments(const std::string& text,
                                                    std::string_view function) {
  std::vector<std::vector<std::string>> calls;
  for (std::size_t at = text.find(function); at != std::string::npos;
       at = text.find(function, at + 1)) {
    const std::size_t open = at + function.size();
    if ((at > 0 && IsIdentifierChar(text[at - 1])) || open >= text.size() || text[open] != '(') {
      continue;
    }
    std::vector<std::string> arguments;
    int depth = 0;
    std::size_t start = open + 1;
    for (std::size_t i = open; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '(' || c == '[' || c == '{') {
        ++depth;
      } else if (c == ')' || c == ']' || c == '}') {
        if (--depth == 0) {
          arguments.push_back(Trimmed(std::string_view(text).substr(start, i - start)));
          break;
        }
      } else if (c == ',' && depth == 1) {
        arguments.push_back(Trimmed(std::string_view(text).substr(start, i - start)));
        start = i + 1;
      }
    }
    calls.push_back(std::move(arguments));
  }
  return calls;
}

bool IsNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

bool IsTextIdName(const std::string& name) {
  return name.starts_with("kMsg") || name.starts_with("kText") || name.starts_with("kTitle");
}

// id -> where it is shown, over all component sources.
std::map<unsigned, std::vector<Use>> ShownIds(const std::vector<SourceFile>& files) {
  std::map<std::string, unsigned> header_constants;
  for (const SourceFile& file : files) {
    if (file.header) header_constants.merge(Constants(file.text));
  }
  std::map<unsigned, std::vector<Use>> shown;
  for (const SourceFile& file : files) {
    const std::map<std::string, unsigned> own = Constants(file.text);
    if (file.header) {
      for (const auto& [name, value] : own) {
        if (IsTextIdName(name)) shown[value].push_back({file.path.string() + ": " + name});
      }
    }
    for (std::string_view function : kTextFunctions) {
      for (const std::vector<std::string>& arguments : CallArguments(file.text, function)) {
        for (const std::string& argument : arguments) {
          const std::string where = file.path.string() + ": " + std::string(function) + "(" +
                                    argument + ")";
          if (IsNumber(argument)) {
            shown[static_cast<unsigned>(std::stoul(argument))].push_back({where});
          } else if (auto it = own.find(argument); it != own.end()) {
            shown[it->second].push_back({where});
          } else if (auto header = header_constants.find(argument);
                     header != header_constants.end()) {
            shown[header->second].push_back({where});
          }
        }
      }
    }
  }
  return shown;
}

TEST(MessageTextsTest, EveryShownTextIdHasATextInKVLang) {
  const std::vector<SourceFile> files = ComponentSources();
  const std::map<unsigned, std::vector<Use>> shown = ShownIds(files);
  // The scan still sees both id lists: the viewer's caption, the manager's
  // no-memory message.
  ASSERT_TRUE(shown.contains(58)) << "viewer_ids.h's kTextCaption was not found";
  ASSERT_TRUE(shown.contains(101)) << "message_ids.h's kMsgNoMemory was not found";

  mfd::win32::Library language("KVLang.dll");
  ASSERT_TRUE(language) << mfd::win32::LastLoadError();
  for (const auto& [id, uses] : shown) {
    const std::string text = mfd::win32::LoadStringText(language.get(), id).value_or("");
    if (!text.empty()) continue;
    std::string places;
    for (const Use& use : uses) places += "\n  " + use.where;
    ADD_FAILURE() << "text " << id << " is missing from KVLang; shown at:" << places;
  }
}

}  // namespace message_texts_test

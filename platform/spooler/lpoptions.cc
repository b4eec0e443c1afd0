/*
 * Reads and rewrites lpoptions text, made of lines with a keyword, a destination name and its
 * options. Both directions split the text with Lines and Parse, whose results are views into the
 * caller's text and must not outlive it. Reading tries the candidate files in turn until one names
 * a queue the caller knows. Writing goes folder, read, change, write and stops at the first step
 * that fails, so the file is replaced only once the whole new text is ready.
 */
#include "platform/spooler/lpoptions.h"

#include <cstdlib>
#include <vector>

#include "platform/spooler/cups_files.h"
#include "platform/spooler/queue_name.h"
#include "platform/win32/ascii.h"
#include "platform/win32/private_file.h"
#include "platform/win32/trace.h"

namespace mfd::spooler {
namespace {

// The line's keyword ("Dest", "Default", any case) and the name after it.
struct Line {
  std::string_view keyword;
  std::string_view name;
  std::string_view rest;  // the options, with their leading space
};

// "Dest office/draft sides=two" gives "Dest", "office/draft" and " sides=two": the name keeps its
// instance, and the rest can be put straight after a name. A line without a blank is all keyword.
// The min calls turn npos into the length, so a missing part comes out empty.
Line Parse(std::string_view line) {
  const std::size_t space = line.find_first_of(" \t");
  if (space == std::string_view::npos) return {line, {}, {}};
  std::string_view after = line.substr(space);
  after.remove_prefix(std::min(after.find_first_not_of(" \t"), after.size()));
  const std::size_t end = std::min(after.find_first_of(" \t"), after.size());
  return {line.substr(0, space), after.substr(0, end), after.substr(end)};
}

// A final line break adds no empty line, while blank lines inside the text are kept.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

}  // namespace

std::optional<std::string> DefaultDestinationIn(std::string_view text) {
  for (std::string_view line : Lines(text)) {
    const Line parsed = Parse(line);
    if (!win32::EqualsNoCase(parsed.keyword, "Default") || parsed.name.empty()) continue;
    return std::string(parsed.name.substr(0, parsed.name.find('/')));
  }
  return std::nullopt;
}

std::optional<std::string> LpoptionsDefault(const std::function<bool(std::string_view)>& known) {
  for (const std::string& file : CupsFilePaths("lpoptions")) {
    Result<std::string> text = ReadCupsFile(file);
    if (!text) {
      Trace("spooler: lpoptions left unread: %s", text.error().message.c_str());
      continue;
    }
    std::optional<std::string> queue = DefaultDestinationIn(*text);
    // A default the caller does not know does not end the search: the next file may name one it
    // does.
    if (queue && known(*queue)) return queue;
  }
  return std::nullopt;
}

std::optional<std::string> WithDefaultDestination(std::string_view text, std::string_view queue) {
  if (!IsCupsQueueName(queue)) return std::nullopt;
  std::string out;
  bool placed = false;
  for (std::string_view line : Lines(text)) {
    const Line parsed = Parse(line);
    const bool is_default = win32::EqualsNoCase(parsed.keyword, "Default");
    const bool is_dest = is_default || win32::EqualsNoCase(parsed.keyword, "Dest");
    // An instance such as "office/draft" does not match "office", so its line is not taken for the
    // queue's own.
    if (is_dest && !placed && win32::EqualsNoCase(parsed.name, queue)) {
      out += "Default " + std::string(queue) + std::string(parsed.rest) + "\n";
      placed = true;
    } else if (is_default) {
      // The old default keeps its options as an ordinary destination.
      if (!parsed.rest.empty()) out += "Dest " + std::string(parsed.name) + std::string(parsed.rest) + "\n";
    } else {
      out += std::string(line) + "\n";
    }
  }
  if (!placed) out += "Default " + std::string(queue) + "\n";
  return out;
}

bool SetUserDefaultDestination(std::string_view queue) {
  const char* home = std::getenv("HOME");
  // The name is checked before anything is created, so a refused one leaves no new folder behind.
  if (home == nullptr || *home == '\0' || !IsCupsQueueName(queue)) return false;
  const std::string folder = std::string(home) + "/.cups";
  if (!win32::EnsureOwnFolder(folder, win32::FolderAccess::kNoOthersWriting)) return false;
  const std::string path = folder + "/lpoptions";
  // A file that cannot be read whole is left as it is, never replaced by
  // the one line written here.
  Result<std::string> text = ReadCupsFile(path);
  if (!text) {
    Trace("spooler: lpoptions left unchanged: %s", text.error().message.c_str());
    return false;
  }
  std::optional<std::string> changed = WithDefaultDestination(*text, queue);
  return changed && win32::WritePrivateFile(path, *changed);
}

}  // namespace mfd::spooler

// The display-name choices composed from a contact's name parts, trimmed,
// joined by spaces and cut on character boundaries.

#include "addressbook/manager/sheets/display_names.h"

#include <algorithm>
#include <initializer_list>

#include "common/ansitext/ansi_text.h"
#include "platform/win32/text.h"

namespace mfd::bookmgr {
namespace {

// Builds the display names offered for a contact and decides which one is selected.
// ComposeDisplayNames forms up to three orderings of the name parts, adds the suffix, drops
// repeats and then places the current text among them. JoinDisplayName builds just the first
// ordering, for writing straight into the field. Both finish in Cut, so the code page and the
// UTF-8 flag must match the bytes passed in, or the 70-byte limit could split a character.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string SpaceJoin(std::initializer_list<std::string_view> parts) {
  std::string joined;
  bool first = true;
  for (std::string_view part : parts) {
    // An empty part still adds its separator, so no prefix with "Ann" and "Lee" gives " Ann Lee";
    // callers trim the ends.
    if (!first) joined += ' ';
    joined += part;
    first = false;
  }
  return joined;
}

std::string Cut(UINT code_page, bool utf8, std::string_view text) {
  if (utf8) return std::string(win32::CutUtf8(text, kDisplayNameLimit));
  return std::string(ansitext::CutText(code_page, text, kDisplayNameLimit));
}

}  // namespace

DisplayNameChoices ComposeDisplayNames(UINT code_page, const NameParts& parts,
                                       std::string_view current, std::string_view composed) {
  // On code page 932 name1 holds the last name. Without one the two reordered forms are skipped.
  // Elsewhere "Dr", "Ann", "Lee" give "Dr Ann Lee", "Dr Lee Ann" and "Dr Lee,Ann".
  const std::string_view last_name = code_page == 932 ? parts.name1 : parts.name2;
  const std::string e1 = Trim(SpaceJoin({parts.prefix, parts.name1, parts.name2}));
  std::string e2;
  std::string e3;
  if (!last_name.empty()) {
    e2 = Trim(SpaceJoin({parts.prefix, parts.name2, parts.name1}));
    e3 = Trim(std::string(parts.prefix) + " " + std::string(parts.name2) + "," +
              std::string(parts.name1));
    // A last name of spaces alone passes the test above and can leave nothing but the comma.
    if (e3 == ",") e3.clear();
  }
  DisplayNameChoices choices;
  auto append = [&](const std::string& e) {
    choices.entries.push_back(Cut(code_page, parts.utf8, Trim(SpaceJoin({e, parts.suffix}))));
  };
  if (!e1.empty()) append(e1);
  // With name2 "Lee" alone, e1 and e2 are both "Lee", so one is listed.
  if (!e2.empty() && (e1.empty() || e1 != e2)) append(e2);
  if (!e3.empty() && e3 != e1 && e3 != e2) append(e3);
  if (e1.empty() && e2.empty() && e3.empty()) {
    const std::string suffix_only = Cut(code_page, parts.utf8, Trim(parts.suffix));
    if (!suffix_only.empty()) choices.entries.push_back(suffix_only);
  }
  if (current.empty()) return choices;
  const auto found = std::find(choices.entries.begin(), choices.entries.end(), current);
  // Text that is neither listed nor the page's own composition was typed or stored, and is kept.
  // If it equals `composed`, selected stays -1 and the caller may replace it.
  if (found != choices.entries.end()) {
    choices.selected = static_cast<int>(found - choices.entries.begin());
  } else if (current != composed) {
    choices.entries.insert(choices.entries.begin(), Cut(code_page, parts.utf8, current));
    choices.selected = 0;
    choices.retained = true;
  }
  return choices;
}

std::string JoinDisplayName(UINT code_page, std::string_view prefix, std::string_view name1,
                            std::string_view name2, std::string_view suffix, bool utf8) {
  const std::string names = Trim(SpaceJoin({prefix, name1, name2}));
  const std::string text = names.empty() ? Trim(suffix) : Trim(SpaceJoin({names, suffix}));
  return Cut(code_page, utf8, text);
}

}  // namespace mfd::bookmgr

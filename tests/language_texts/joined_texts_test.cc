// Texts the callers join with values and with each other read as one
// sentence: the box browser's log footer, the location line of its property
// pages, its status bar's counts (also while a level loads), its About
// box's lines, the box after a delete that went when the view could not be
// read again, and the failure box of an automatic download; the address
// book's importing box and its
// destination limit warning. Each case joins the library's texts as its caller
// does; blanks only differ in count, and none stand before a line end.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "boxclient/browser/browser_texts.h"
#include "tests/language_texts/language_text.h"

namespace language_texts_test {
namespace {

// A piece of a joined line: a text of the library or a literal value.
struct Id {
  UINT id;
};
using Piece = std::variant<Id, std::string>;

std::string Joined(const mfd::win32::Library& library, const std::vector<Piece>& pieces) {
  std::string line;
  for (const Piece& piece : pieces) {
    line += std::holds_alternative<Id>(piece) ? TextOf(library, std::get<Id>(piece).id)
                                              : std::get<std::string>(piece);
  }
  return line;
}

// Runs of blanks as one blank, and no blank before a line end or at the end.
std::string AsRead(const std::string& text) {
  std::string read;
  for (const char c : text) {
    if (c == ' ' && (read.empty() || read.back() == ' ' || read.back() == '\n')) continue;
    if (c == '\n' && !read.empty() && read.back() == ' ') read.pop_back();
    read += c;
  }
  if (!read.empty() && read.back() == ' ') read.pop_back();
  return read;
}

TEST(JoinedTexts, BlanksAreReadAsOne) {
  EXPECT_EQ(AsRead("Version 1.0   maker "), "Version 1.0 maker");
  EXPECT_EQ(AsRead("stopped. \nnext"), "stopped.\nnext");
}

TEST(JoinedTexts, BoxBrowserLinesReadAsOneSentence) {
  const mfd::win32::Library library("QXLang.dll");
  ASSERT_TRUE(library) << mfd::win32::LastLoadError();
  // While a level loads, its count as the list's code joins it.
  const auto loading = [&](UINT label, int rows, int total) {
    return browser_texts::LoadingCountText(TextOf(library, label), rows, TextOf(library, 266),
                                           total);
  };
  const struct {
    const char* where;
    std::vector<Piece> pieces;
    const char* reads;
  } cases[] = {
      // Log footer: label, separator, status, the line end the log adds.
      {"log footer after Stop", {Id{430}, Id{408}, Id{437}, "\n"}, "Status: Stopped\n"},
      {"log footer, run failed", {Id{430}, Id{408}, Id{381}, "\n"},
       "Status: Automatic download stopped.\n"},
      {"log stop line", {Id{381}, Id{355}, " - ", "The device did not answer in time.", "\n"},
       "Automatic download stopped. Document Box Browser - The device did not answer in time.\n"},
      // Property pages: device, box and folder joined by blanks.
      {"location line",
       {"Front desk", " ", Id{266}, " ", "007 Scans", " ", Id{266}, " ", "Invoices"},
       "Front desk / 007 Scans / Invoices"},
      // Status pane 1.
      {"box list count", {Id{342}, " ", "12"}, "Items: 12"},
      {"pages chosen", {"5", " ", Id{343}, " ", "12", " ", Id{344}}, "5 of 12 pages selected"},
      {"document pages", {Id{345}, " ", "7"}, "Pages: 7"},
      {"folder items", {Id{346}, " ", "3"}, "Documents: 3"},
      {"box loading", {loading(342, 5, 12)}, "Items: 5 / 12"},
      {"folder loading", {loading(346, 2, 9)}, "Documents: 2 / 9"},
      // A delete that went, when only reading the box or the pages again
      // failed: the box's cause follows.
      {"documents deleted, box not listed",
       {Id{526}, "\n", Id{53}, "\n", "Access was denied."},
       "Deleting has finished.\nThe contents of the box could not be listed.\nAccess was denied."},
      {"pages deleted, pages not read", {Id{526}, "\n", Id{527}},
       "Deleting has finished.\nThe page list could not be read again."},
      // About box.
      {"About title", {Id{357}, Id{363}}, "Document Box Browser for Corvantis-vesk devices"},
      {"About version", {Id{125}, "   ", Id{126}}, "Version 1.0 Corvantis-vesk"},
      {"About copyright", {Id{358}, " ", Id{500}, "  ", Id{126}}, "Copyright 2026 Corvantis-vesk"},
      // The box after a run that failed for good.
      {"failure box", {Id{503}, Id{381}},
       "The automatic download met an error; see the log file. Automatic download stopped."},
      // The wizard's polling note: four statics read one after the other.
      {"wizard polling note", {Id{470}, " ", Id{471}, " ", Id{472}, " ", Id{473}},
       "The box is checked for new documents once in every polling interval, and each new "
       "document is saved in the target folder."},
      // The summary's compression value.
      {"summary compression", {Id{332}, " ", Id{394}}, "Normal Compression"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AsRead(Joined(library, c.pieces)), c.reads) << c.where;
  }
}

TEST(JoinedTexts, AddressBookLinesReadAsOneSentence) {
  const mfd::win32::Library library("KVLang.dll");
  ASSERT_TRUE(library) << mfd::win32::LastLoadError();
  const struct {
    const char* where;
    std::vector<Piece> pieces;
    const char* reads;
  } cases[] = {
      // The importing and exporting boxes: the wait line, a blank line, the
      // detail line.
      {"importing box", {Id{74}, "\n\n", Id{73}},
       "Please wait...\n\nImporting the CSV file into the import address book."},
      {"exporting box", {Id{74}, "\n\n", Id{75}},
       "Please wait...\n\nExporting the address book to a CSV file."},
      {"destination limit", {Id{320}, "\n", Id{322}, " ", "3", " ", Id{323}},
       "Too many destinations are selected.\nPlease deselect 3 destinations."},
      {"About notice", {Id{332}, Id{360}},
       "This program is protected by copyright law. Unauthorised copying is prohibited."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AsRead(Joined(library, c.pieces)), c.reads) << c.where;
  }
}

}  // namespace
}  // namespace language_texts_test

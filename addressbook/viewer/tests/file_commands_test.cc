// The window's file commands as a user runs them: the menu command, the
// file dialog, the progress box, the messages, and the import book after.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "addressbook/viewer/bookfiles/csv_layout.h"
#include "addressbook/viewer/bookfiles/tests/book_access.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "platform/ui/wnd.h"
#include "tests/support/assert_ok.h"
#include "tests/support/wait.h"

namespace bookview_test {
namespace {

namespace books = mfd::bookview::test;

// The two template ids are the progress boxes WaitForTransferEnd looks for. The four command ids
// are the menu items the tests click, each click being followed by an answer to the file dialog it
// opens.
constexpr UINT kImportCsv = 32835;
constexpr UINT kImportVCard = 32836;
constexpr UINT kExportCsv = 32837;
constexpr UINT kExportVCard = 32838;
constexpr UINT kImportingTemplate = 3017;
constexpr UINT kExportingTemplate = 3021;
constexpr int kIdTree = 3000;
constexpr int kIdList = 3001;

// Reads the book on disk through the test helpers, not the window's list, so it tells what an
// import stored even if the display lags. Names come in the order Contacts gives them, and the
// tests compare that order exactly.
std::vector<std::string> ImportedNames() {
  std::vector<std::string> names;
  for (const ContactEntry& entry : books::Contacts(books::kImportContacts)) {
    names.push_back(entry.first_name);
  }
  return names;
}

// Gives the import book one contact, "Old", as a marker: after a successful import it must be
// gone, after a refused one it must be the sole name left.
testing::AssertionResult StoreOldImportBook() {
  ContactEntry old = books::Person("Old", "Book");
  if (books::StoreContact(books::kImportContacts, old) != kContactDbOk) {
    return testing::AssertionFailure() << "the old contact is not stored";
  }
  return testing::AssertionSuccess();
}

// True once no progress box is left and the window takes input again.
bool WaitForTransferEnd(HWND window) {
  // Polls every 20 ms for at most 20 s. Both conditions must hold in the same pass: no progress
  // box listed, and the window enabled.
  return mfd::test::WaitUntil(
      [window] {
        bool box = false;
        for (const automation::TopLevel& top : automation::ListWindows()) {
          box = box || top.template_id == kImportingTemplate || top.template_id == kExportingTemplate;
        }
        // Starts as false and is read on the window's own thread, so a call that fails counts as
        // "not finished yet" and the polling goes on.
        bool enabled = false;
        const bool asked =
            automation::OnWindowThread(window, [&](CWnd& wnd) { enabled = wnd.IsWindowEnabled(); }).ok();
        return !box && asked && enabled;
      },
      std::chrono::seconds(20), std::chrono::milliseconds(20));
}

// Opens the browser window over books prepared by MakeBooks, which derived fixtures override. The
// tests then drive window_ and check the book files or the exported file.
class FileCommandsTest : public ViewerWindowTest {
 protected:
  // The books the window shows at its start are made before it.
  virtual testing::AssertionResult MakeBooks() { return testing::AssertionSuccess(); }

  void SetUp() override {
    // The order matters: the window builds its tree from the books it finds at its start. A fatal
    // failure here also keeps the test body from running.
    ASSERT_TRUE(MakeBooks());
    ASSERT_NE(OpenBrowser(), nullptr);
  }

  // Puts the file beside the book folder, in its parent, so that test input does not mix with the
  // viewer's own book files.
  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path file = books::BookFolder().parent_path() / name;
    books::WriteBytes(file, bytes);
    return file;
  }
};

TEST_F(FileCommandsTest, CsvImportReplacesTheImportBook) {
  ASSERT_TRUE(StoreOldImportBook());
  // Two records under the short header, six columns each: Ann has only a mail address, Bob only a
  // fax number, so either one alone is enough for a record to be imported.
  const auto file = Write("book.csv", std::string(mfd::bookview::kCsvShortHeader) +
                                          "\r\nAnn,Lee,ann@example.com,,,\r\nBob,Kim,,0311,,\r\n");
  ASSERT_OK(automation::ClickMenuItem(window_, kImportCsv));
  ASSERT_OK(automation::AnswerFileDialog(file.string()));
  ASSERT_TRUE(WaitForTransferEnd(window_));
  // The missing "Old" shows that the import replaced the book rather than adding to it.
  EXPECT_EQ(ImportedNames(), (std::vector<std::string>{"Ann", "Bob"}));
}

TEST_F(FileCommandsTest, RefusedCsvFilesShowTheirMessageAndKeepTheOldBook) {
  ASSERT_TRUE(StoreOldImportBook());
  struct Case {
    const char* name;
    std::string bytes;
    // Id of the string the message box must show, looked up with Text().
    int message;
  } cases[] = {
      {"book.CSV", "12345\r\n", 144},  // the extension compares exactly
      {"book.csv", std::string(mfd::bookview::kCsvFullHeader) + "\r\n", 235},  // no record
  };
  // The cases share one stored book: the second can expect "Old" again only because the first
  // refusal left it untouched.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = Write(c.name, c.bytes);
    ASSERT_OK(automation::ClickMenuItem(window_, kImportCsv));
    ASSERT_OK(automation::AnswerFileDialog(file.string()));
    auto box = automation::AnswerMessageBox(IDOK);
    ASSERT_OK(box);
    EXPECT_EQ(box->text, Text(c.message));
    ASSERT_TRUE(WaitForTransferEnd(window_));
    EXPECT_EQ(ImportedNames(), std::vector<std::string>{"Old"});
  }
}

TEST_F(FileCommandsTest, VCardImport) {
  ASSERT_TRUE(StoreOldImportBook());
  // In a vCard the N field has the family name first, so "Lee;Ann" gives the first name "Ann" that
  // is checked below.
  const auto card = Write("card.vcf",
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n"
                          "EMAIL:ann@mail-host.example.com\r\nEND:VCARD\r\n");
  ASSERT_OK(automation::ClickMenuItem(window_, kImportVCard));
  ASSERT_OK(automation::AnswerFileDialog(card.string()));
  ASSERT_TRUE(WaitForTransferEnd(window_));
  EXPECT_EQ(ImportedNames(), std::vector<std::string>{"Ann"});

  // The given name is empty and there is no FN line. This card is refused with text 387, and the
  // book must still hold Ann from the import above, so the two imports cannot change places.
  const auto no_first_name = Write(
      "other.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;;;;\r\nEMAIL:a@b.jp\r\nEND:VCARD\r\n");
  ASSERT_OK(automation::ClickMenuItem(window_, kImportVCard));
  ASSERT_OK(automation::AnswerFileDialog(no_first_name.string()));
  auto box = automation::AnswerMessageBox(IDOK);
  ASSERT_OK(box);
  EXPECT_EQ(box->text, Text(387));
  EXPECT_EQ(ImportedNames(), std::vector<std::string>{"Ann"});
}

// A file of three cards imports the first and tells the person that two
// were left out.
TEST_F(FileCommandsTest, VCardFileOfThreeCardsSaysTwoWereLeft) {
  std::string cards;
  // Three complete cards one after the other in a single file, differing only in the given name;
  // "Ann" comes first and is the one expected in the book.
  for (const char* first : {"Ann", "Bob", "Cy"}) {
    cards += std::string("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;") + first + ";;;\r\nFN:" + first +
             " Lee\r\nTEL;TYPE=FAX,WORK:03\r\nEND:VCARD\r\n";
  }
  const auto file = Write("three.vcf", cards);
  ASSERT_OK(automation::ClickMenuItem(window_, kImportVCard));
  ASSERT_OK(automation::AnswerFileDialog(file.string()));
  auto box = automation::AnswerMessageBox(IDOK);
  ASSERT_OK(box);
  // The text carries a "%d" for the number of cards left out: three cards less the one imported
  // gives "2". Without a "%d" in it, find returns npos and replace throws.
  std::string expected = Text(922);
  EXPECT_EQ(box->text, expected.replace(expected.find("%d"), 2, "2"));
  EXPECT_EQ(ImportedNames(), std::vector<std::string>{"Ann"});
}

// The import book exists when the window opens, so that its node is shown.
class ImportIntoShownBookTest : public FileCommandsTest {
 protected:
  testing::AssertionResult MakeBooks() override { return StoreOldImportBook(); }
};

// Imports into the import book while its node is shown: the list shows what
// each import stored without the node being chosen again.
TEST_F(ImportIntoShownBookTest, ListShowsWhatEachImportStored) {
  ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, {Text(58), Text(66)}));
  // Wait for the single "Old" row first, so that the row counts below start from a known list.
  ASSERT_TRUE(mfd::test::WaitUntil(
      [&] { return automation::GetItems(window_, kIdList)->size() == 1; }, std::chrono::seconds(10)));
  struct Case {
    UINT command;
    const char* file;
    std::string bytes;
    // Rows expected after the import. The count goes 1, 2, 3, 1 from the start through the cases,
    // so it differs from the one before at each step and a list that was not refreshed cannot
    // pass.
    std::size_t rows;
  } cases[] = {
      {kImportCsv, "two.csv",
       std::string(mfd::bookview::kCsvShortHeader) + "\r\nAnn,Lee,ann@example.com,,,\r\nBob,Kim,,0311,,\r\n", 2},
      {kImportCsv, "three.csv",
       std::string(mfd::bookview::kCsvShortHeader) +
           "\r\nCy,Ng,,0312,,\r\nDee,Ho,,0313,,\r\nEd,Wu,,0314,,\r\n", 3},
      {kImportVCard, "card.vcf",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\nTEL;TYPE=FAX,WORK:03\r\nEND:VCARD\r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto file = Write(c.file, c.bytes);
    ASSERT_OK(automation::ClickMenuItem(window_, c.command));
    ASSERT_OK(automation::AnswerFileDialog(file.string()));
    ASSERT_TRUE(WaitForTransferEnd(window_));
    // The list is polled on its own for up to 10 s after the transfer ends. Nothing in this loop
    // selects a tree node, so a new count has to come from the import itself.
    EXPECT_TRUE(mfd::test::WaitUntil(
        [&] { return automation::GetItems(window_, kIdList)->size() == c.rows; },
        std::chrono::seconds(10)))
        << automation::GetItems(window_, kIdList)->size() << " rows shown";
  }
}

// The private book with two contacts and a group of both, shown selected.
class FileExportTest : public FileCommandsTest {
 protected:
  // Runs before the window opens. Contacts are stored first, then the group is made, then the
  // members join, because AddMember needs both the contact's id and the group's id.
  testing::AssertionResult MakeBooks() override {
    ContactEntry ann = books::Person("Ann", "Lee", "0311", "ann@mail-host.example.com");
    std::strcpy(ann.display_name, "Ann Lee");
    ContactEntry bob = books::Person("Bob", "Kim", "0322");
    std::strcpy(bob.display_name, "Bob Kim");
    // Pointers, not copies: the contact_id used for AddMember below is read from these same two
    // entries.
    for (ContactEntry* contact : {&ann, &bob}) {
      if (books::StoreContact(books::kPrivateContacts, *contact) != kContactDbOk) {
        return testing::AssertionFailure() << contact->first_name << " is not stored";
      }
    }
    const int team = books::CreateGroup(books::kPrivateGroups, "Team", "kana");
    for (const ContactEntry* contact : {&ann, &bob}) {
      if (books::AddMember(books::kPrivateContacts, contact->contact_id, team) != kContactDbOk) {
        return testing::AssertionFailure() << contact->first_name << " does not join Team";
      }
    }
    return testing::AssertionSuccess();
  }

  // Must come before an export command, which works on the current selection.
  testing::AssertionResult SelectPrivateBook() {
    RETURN_FAILURE_IF_NOT_OK(automation::SelectTreeItem(window_, kIdTree, {Text(58), Text(59)}));
    return testing::AssertionSuccess();
  }
};

TEST_F(FileExportTest, CsvExportOfTheSelectedBook) {
  ASSERT_TRUE(SelectPrivateBook());
  const std::filesystem::path file = books::BookFolder().parent_path() / "private.csv";
  ASSERT_OK(automation::ClickMenuItem(window_, kExportCsv));
  ASSERT_OK(automation::AnswerFileDialog(file.string()));
  ASSERT_TRUE(WaitForTransferEnd(window_));
  const auto rows = books::PythonCsvRows(file);
  // One header row, two contacts and two group rows, one for each member of Team. On failure the
  // first cell is printed, if there is one.
  ASSERT_EQ(rows.size(), 5u) << (rows.empty() ? "" : rows[0][0]);
  EXPECT_EQ(rows[1][3], "Ann");
  EXPECT_EQ(rows[2][3], "Bob");
  // A group row names its member by the value in column 1 of that member's contact row, so it is
  // compared with rows[1] and rows[2] instead of a fixed id.
  EXPECT_EQ(rows[3], (std::vector<std::string>{"Team", "1", rows[1][1], "kana"}));
  EXPECT_EQ(rows[4], (std::vector<std::string>{"Team", "1", rows[2][1], "kana"}));
}

TEST_F(FileExportTest, VCardExportOfTheSelectedRow) {
  ASSERT_TRUE(SelectPrivateBook());
  // Taken before the export, so the test expects whichever contact the list shows first and does
  // not depend on its sort order.
  auto names = automation::GetRow(window_, kIdList, 0);
  ASSERT_OK(names);
  ASSERT_OK(automation::Select(window_, kIdList, 0));
  const std::filesystem::path file = books::BookFolder().parent_path() / "card.vcf";
  ASSERT_OK(automation::ClickMenuItem(window_, kExportVCard));
  ASSERT_OK(automation::AnswerFileDialog(file.string()));
  ASSERT_TRUE(WaitForTransferEnd(window_));
  const auto fields = books::PythonVobjectFields(file);
  // The reader reports a failure under the key "error"; its text is then printed.
  ASSERT_EQ(fields.count("error"), 0u) << fields.begin()->second;
  EXPECT_EQ(fields.at("fn"), (*names)[0]);
}

TEST_F(FileExportTest, OverlongPathIsRefusedAndAskedAgain) {
  ASSERT_TRUE(SelectPrivateBook());
  const std::string folder = books::BookFolder().parent_path().string() + "/";
  // Pads the name so that folder, padding and ".csv" make exactly 254 characters: a folder of 60
  // gets 190 times "n" plus 4. This works only while the folder is no longer than 250, as the
  // subtraction is unsigned.
  const std::string too_long = folder + std::string(254 - folder.size() - 4, 'n') + ".csv";
  ASSERT_EQ(too_long.size(), 254u);
  ASSERT_OK(automation::ClickMenuItem(window_, kExportCsv));
  ASSERT_OK(automation::AnswerFileDialog(too_long));
  // The message has to be answered before the file dialog can come up a second time.
  auto box = automation::AnswerMessageBox(IDOK);
  ASSERT_OK(box);
  EXPECT_EQ(box->text, Text(314));
  ASSERT_OK(automation::AnswerFileDialog(std::nullopt));  // the dialog again; cancelled
  ASSERT_TRUE(WaitForTransferEnd(window_));
  EXPECT_FALSE(std::filesystem::exists(too_long));
}

}  // namespace
}  // namespace bookview_test

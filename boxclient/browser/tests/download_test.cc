// The stand-alone download from a simulated device: the files each type
// writes and their names, the overwrite question, Cancel, failures, the
// delete after a complete download, and the progress window.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/download_dialogs.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/browser/tests/download_fixture.h"
#include "boxclient/resources/boxlib_resources.h"
#include "common/ansitext/ansi_text.h"
#include "platform/ui/automation.h"
#include "tests/support/assert_ok.h"
#include "tests/support/build_folder_links.h"
#include "tests/support/program_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace download_test {

using namespace browser_fixture;  // NOLINT: the browser tests' helpers
namespace automation = mfd::ui::automation;
namespace fs = std::filesystem;
using namespace download_fixture;  // NOLINT: the downloads' helpers

// One device holds a document for each row, and the rows download them in turn. A row gives pages,
// extension and type, and the folder must then hold exactly the listed files with the listed page
// counts, so both the naming and the split into files are checked.
TEST(BoxlibDownload, EachTypeWritesItsFilesUnderTheirNames) {
  const struct Row {
    const char* reason;
    std::vector<PageSpec> pages;
    const char* extension;
    int format;
    // In the order OutFiles() returns them, since the two lists are compared element by element.
    std::vector<std::pair<std::string, int>> files;  // name, pages
  } rows[] = {
      {"type 1, two pages: a file each", {{0, 0}, {0, 0}}, "tif", 1,
       {{"doc - 1.tif", 1}, {"doc - 2.tif", 1}}},
      {"type 1, one page: the chosen name", {{0, 0}}, "tif", 1, {{"doc.tif", 1}}},
      {"type 3, five pages: one PDF", {{0, 0}, {1, 0}, {0, 2}, {2, 0}, {0, 0}}, "pdf", 3,
       {{"doc.pdf", 5}}},
      {"type 2, mixed: a picture page as JPEG, the other as TIFF", {{0, 0}, {0, 2}}, "tif", 2,
       {{"doc - 1.jpg", 1}, {"doc - 2.tif", 1}}},
      {"type 2, every page of attribute 2: one multi-page TIFF", {{0, 2}, {0, 2}, {1, 2}},
       "tif", 2, {{"doc.tif", 3}}},
      {"type 4, one page of attribute 10: a TIFF named so", {{10, 10}}, "jpg", 4,
       {{"doc.tif", 1}}},
      {"type 4, two pages: JPEG for a picture, TIFF for the other", {{0, 1}, {2, 2}}, "jpg", 4,
       {{"doc - 1.jpg", 1}, {"doc - 2.tif", 1}}},
      {"an unknown extension: single-page names completed as TIFF", {{0, 0}}, "xyz", 1,
       {{"doc.tif", 1}}},
  };
  // The documents go to the device in row order, so a document's number is its row's index plus
  // one.
  std::vector<std::vector<PageSpec>> documents;
  for (const Row& row : rows) documents.push_back(row.pages);
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(documents).string()}});
  DWORD document = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    // Emptied for each row, so a file left by the row before neither raises the overwrite question
    // nor counts as written.
    fs::remove_all(OutFolder());
    // The number is raised before use: the first row downloads document 1, the eighth document 8.
    // Reordering the rows is harmless, but a row that skips this call would shift all later ones.
    const Outcome outcome = RunDownload(
        peer, {.extension = row.extension, .format = row.format, .document = ++document});
    // State 1 is a download that ran to its end; a stopped or failed one gives 2.
    EXPECT_EQ(outcome.state, 1);
    EXPECT_EQ(outcome.unlocks, 1);
    std::vector<std::string> expected_names;
    for (const auto& [name, pages] : row.files) expected_names.push_back(name);
    // Fatal on a mismatch, because the page counts below open the files by these names.
    ASSERT_EQ(OutFiles(), expected_names);
    for (const auto& [name, pages] : row.files) EXPECT_EQ(PagesOf(name), pages) << name;
  }
}

// Each row puts files of the user's in the way of a three-page download and gives the one answer
// used for its questions. The number of questions, the end state, the files and the fate of the
// document's lock must then match the row.
TEST(BoxlibDownload, TheOverwriteQuestionReplacesSkipsOrStops) {
  using Answer = std::function<void(HWND)>;
  const Answer click_yes_to_all = [](HWND q) {
    ASSERT_OK(automation::Click(q, mfd::boxlib::kIdOverwriteYesToAll));
  };
  const Answer enter = [](HWND q) {
    // The question opens with the focus on No.
    ASSERT_OK(automation::PressKey(q, mfd::boxlib::kIdOverwriteNo, VK_RETURN));
  };
  const Answer click_cancel = [](HWND q) {
    ASSERT_OK(automation::Click(q, mfd::boxlib::kIdOverwriteCancel));
  };
  // The key goes to the No button, which has the focus, yet the result must be that of Cancel
  // (state 2) and not that of No (state 1).
  const Answer escape = [](HWND q) {
    ASSERT_OK(automation::PressKey(q, mfd::boxlib::kIdOverwriteNo, VK_ESCAPE));
  };
  const struct Row {
    const char* reason;
    Answer answer;
    // The user's files put there before the download. Three of them with a single question show
    // that Yes to all also covers the pages that follow.
    std::vector<std::string> existing;
    int questions;
    int state;
    // Together with the kept files this is the whole content of the folder: in the second row
    // pages 1 and 3 are written and page 2 is kept, so three names are expected.
    std::vector<std::string> written;  // sound TIFF files afterwards
    std::vector<std::string> kept;     // the user's files still as they were
  } rows[] = {
      {"Yes to all on the first file silences the rest", click_yes_to_all,
       {"doc - 1.tif", "doc - 2.tif", "doc - 3.tif"}, 1, 1,
       {"doc - 1.tif", "doc - 2.tif", "doc - 3.tif"}, {}},
      {"No (Enter on the focused button) skips only that page", enter, {"doc - 2.tif"}, 1, 1,
       {"doc - 1.tif", "doc - 3.tif"}, {"doc - 2.tif"}},
      {"Cancel stops: the pages so far stay", click_cancel, {"doc - 2.tif"}, 1, 2,
       {"doc - 1.tif"}, {"doc - 2.tif"}},
      {"Escape acts as Cancel", escape, {"doc - 2.tif"}, 1, 2, {"doc - 1.tif"}, {"doc - 2.tif"}},
  };
  // The same device serves all the rows, so the document has to be there still after the first
  // row's delete notice.
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice({{0, 0}, {0, 0}, {0, 0}}).string()}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    fs::remove_all(OutFolder());
    for (const std::string& name : row.existing) WriteUsersFile(name);
    int questions = 0;
    // Asked to delete after the download: a skipped page keeps the document.
    const Outcome outcome =
        RunDownload(peer, {.extension = "tif", .format = 1, .transfer_answer = 6},
                    [&](HWND, CSHLIBDownLoadInProgress* progress) {
                      // The count comes out through the captured variable, to be compared once the
                      // download has ended.
                      questions = AnswerQuestions(progress, row.answer);
                    });
    EXPECT_EQ(questions, row.questions);
    EXPECT_EQ(outcome.state, row.state);
    // The first row alone writes every page and so may go on to the delete. A skipped page or a
    // stop means the user does not have the whole document, and it must not be deleted although
    // the answer was yes.
    EXPECT_EQ(outcome.delete_notices, row.reason == rows[0].reason ? 1 : 0);
    // The mirror of the delete notices: the lock is either handed on with the delete or released
    // once, never both and never neither.
    EXPECT_EQ(outcome.unlocks, row.reason == rows[0].reason ? 0 : 1);
    // Written and kept names are merged and sorted to match the order of OutFiles(). An extra file
    // in the folder fails the comparison too.
    std::vector<std::string> all = row.written;
    all.insert(all.end(), row.kept.begin(), row.kept.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(OutFiles(), all);
    for (const std::string& name : row.written) EXPECT_EQ(TiffPages(OutFolder() / name), 1) << name;
    for (const std::string& name : row.kept) EXPECT_TRUE(IsUsersFile(name)) << name;
  }
}

TEST(BoxlibDownload, TheNextPageIsFetchedWhileAPageIsWritten) {
  // The overwrite question holds the write of page 1 open; page 2's fetch
  // reaches the device meanwhile.
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice({{0, 0}, {0, 0}}).string()}});
  fs::remove_all(OutFolder());
  // This file is what makes the download ask about page 1, and so what holds its write open.
  WriteUsersFile("doc - 1.tif");
  bool fetched_during_write = false;
  const Outcome outcome = RunDownload(
      peer, {.extension = "tif", .format = 1}, [&](HWND, CSHLIBDownLoadInProgress* progress) {
        AnswerQuestions(progress, [&](HWND question) {
          // The question names the file it is about.
          auto asked = automation::GetText(question, mfd::boxlib::kIdOverwriteQuestion);
          ASSERT_OK(asked);
          // The question shows the bare file name on a line of its own, without the folder.
          EXPECT_EQ(*asked, Text(353) + "\ndoc - 1.tif");
          // Looked for while the question is still unanswered. A download that fetched page 2 only
          // after writing page 1 would never log it here, and the wait would end with false after
          // 20 seconds. The result is stored, not asserted, so that the question still gets its
          // answer and the download can end.
          fetched_during_write = mfd::test::WaitUntil(
              [&] { return peer.Log(kAddress).find("/pages/2/image") != std::string::npos; },
              std::chrono::seconds(20));
          // Has to come after the wait: the answer lets the write of page 1 go on, and a later
          // fetch of page 2 would prove nothing.
          ASSERT_OK(automation::Click(question, mfd::boxlib::kIdOverwriteYes));
        });
      });
  // False as well when the question never appeared, since the callback that sets it did not run.
  EXPECT_TRUE(fetched_during_write);
  EXPECT_EQ(outcome.state, 1);
  EXPECT_EQ(OutFiles(), (std::vector<std::string>{"doc - 1.tif", "doc - 2.tif"}));
}

// Cancel during a download of slow pages, once page 2 is on its way.
void CancelAtPageTwo(HWND browser, CSHLIBDownLoadInProgress* progress) {
  // Page 1 is complete by then, which is what lets the callers tell a finished page from one cut
  // short.
  EXPECT_TRUE(WaitForPage(progress, 2));
  TestBrowser::Run(browser, [&](TestBrowser&) {
    // The same command a click on Cancel sends. SendMessage returns after the window has handled
    // it, so the checks below see the state directly after the request to stop.
    progress->SendMessage(WM_COMMAND, IDCANCEL, 0);
    // The window stays until the engine has stopped.
    EXPECT_TRUE(::IsWindowVisible(progress->m_hWnd));
    // Still 0, not 2: the request alone does not end the download, and the final state is read by
    // the callers from the outcome.
    EXPECT_EQ(TheBrowserState().download_state, 0);
  });
}

// Both rows are cancelled at the same point, while page 2 comes. A PDF without its last pages is
// removed, whereas a page file is complete in itself and stays.
TEST(BoxlibDownload, CancelDeletesAMultiPagePdfButKeepsFinishedPageFiles) {
  const struct Row {
    const char* reason;
    const char* extension;
    int format;
    std::vector<std::string> files;
  } rows[] = {
      {"a PDF cut short goes", "pdf", 3, {}},
      {"one file per page: the first page's file stays", "tif", 1, {"doc - 1.tif"}},
  };
  const fs::path device = WriteDevice({{0, 0}, {0, 0}, {0, 0}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    fs::remove_all(OutFolder());
    // A new peer for each row, so that fault steps the cancelled download did not use up are not
    // met by the next one.
    mfd::test::BoxDevicePeer peer({{kAddress, device.string()}});
    // Page 1 comes at once; the next pages trickle in over seconds.
    ASSERT_TRUE(peer.Control(kAddress, "fault",
                             R"({"operation": "image", "delay_ms": 0, "steps": 1, "count": 1})"));
    // The scripts are used in the order given: the first covers one image request, this one the
    // two after it.
    ASSERT_TRUE(peer.Control(kAddress, "fault",
                             R"({"operation": "image", "delay_ms": 200, "steps": 25, "count": 2})"));
    // The answer 6 is IDYES, so the document would be deleted after a complete download. The
    // cancel has to overrule it.
    const Outcome outcome = RunDownload(
        peer, {.extension = row.extension, .format = row.format, .transfer_answer = 6},
        [&](HWND browser, CSHLIBDownLoadInProgress* progress) {
          // Hidden and shown again, the window starts no second engine.
          HANDLE thread = EngineThread(progress);
          TestBrowser::Run(browser, [&](TestBrowser&) {
            progress->ShowWindow(SW_HIDE);
            progress->ShowWindow(SW_SHOW);
          });
          // The handle was taken before the window was hidden, so an equal handle now means that
          // the same engine is still running.
          EXPECT_EQ(EngineThread(progress), thread);
          // Comes last, because the cancel ends the engine whose thread is compared above.
          CancelAtPageTwo(browser, progress);
        });
    EXPECT_EQ(outcome.state, 2);
    EXPECT_EQ(outcome.delete_notices, 0);
    EXPECT_EQ(outcome.unlocks, 1);
    EXPECT_EQ(OutFiles(), row.files);
    for (const std::string& name : row.files) EXPECT_EQ(PagesOf(name), 1) << name;
  }
}

// The progress window's end uncovers the browser, whose status then tells
// how the save ended, finished or cancelled.
TEST(BoxlibDownload, TheStatusTellsTheSavesOutcomeOnceItsWindowHasGone) {
  const fs::path device = WriteDevice({{0, 0}, {0, 0}, {0, 0}});
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "finished");
    fs::remove_all(OutFolder());
    mfd::test::BoxDevicePeer peer({{kAddress, device.string()}});
    // The finished run needs no script. For the cancelled one all three pages are slowed, which
    // leaves time to press Cancel once page 2 has begun.
    if (cancel) {
      ASSERT_TRUE(peer.Control(kAddress, "fault",
                               R"({"operation": "image", "delay_ms": 200, "steps": 25, "count": 3})"));
    }
    const Outcome outcome = RunDownload(
        peer, {.extension = "pdf", .format = 3, .read_status = true},
        [&](HWND browser, CSHLIBDownLoadInProgress* progress) {
          if (cancel) CancelAtPageTwo(browser, progress);
        });
    EXPECT_EQ(outcome.state, cancel ? 2 : 1);
    // Text 350 is the status after a cancel and 351 the one after a complete save.
    EXPECT_EQ(outcome.status, Text(cancel ? 350 : 351));
  }
}

// Page 1 arrives and page 2 fails with the row's code. In no row is page 3 written, whether the
// code is fatal or not. What stays depends on the form of the output and on whether the user
// already had a file at that name.
TEST(BoxlibDownload, AFetchFailureShowsItsMessageAndKeepsWhatArrivedOrWhatWasThere) {
  const struct Row {
    const char* reason;
    int code;
    const char* extension;
    int format;
    std::vector<std::string> existing;
    std::vector<std::string> files;
    // 0 where the count is not checked, as when the file that stays is the user's own and holds no
    // pages.
    int pages;      // of the file written when it stays
    // Text 523 goes with a multi-page file that was kept and 524 with an existing one that was
    // left alone. Page files get no note.
    UINT note;      // the note after the failure's message; 0: none
  } rows[] = {
      {"page files: the first stays, the user's file of page 2 too", 170, "tif", 1,
       {"doc - 2.tif"}, {"doc - 1.tif", "doc - 2.tif"}, 0, 0},
      {"a non-fatal code: the PDF so far is finished, kept and told too", 170, "pdf", 3, {},
       {"doc.pdf"}, 1, 523},
      {"so is a multi-page TIFF", 170, "tif", 2, {}, {"doc.tif"}, 1, 523},
      {"a fatal code stops at once: the PDF so far is finished, kept and told", 2, "pdf", 3, {},
       {"doc.pdf"}, 1, 523},
      {"an existing PDF stays as it was, the pages that arrived go, and that is told", 2, "pdf",
       3, {"doc.pdf"}, {"doc.pdf"}, 0, 524},
      {"so does an existing multi-page TIFF after a page that is not found", 170, "tif", 2,
       {"doc.tif"}, {"doc.tif"}, 0, 524},
  };
  // Attribute 2: one multi-page file for type 2 too.
  const fs::path device = WriteDevice({{0, 2}, {0, 2}, {0, 2}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    fs::remove_all(OutFolder());
    for (const std::string& name : row.existing) WriteUsersFile(name);
    mfd::test::BoxDevicePeer peer({{kAddress, device.string()}});
    // Page 1 comes; page 2 is not found.
    ASSERT_TRUE(peer.Control(kAddress, "fault",
                             R"({"operation": "image", "delay_ms": 0, "steps": 1, "count": 1})"));
    // The code is spliced into the script: for 170 it ends in "code": 170}. It must follow the
    // script for page 1, or the first page would fail instead.
    ASSERT_TRUE(peer.Control(kAddress, "fault",
                             R"({"operation": "image", "count": 1, "code": )" +
                                 std::to_string(row.code) + "}"));
    const Outcome outcome = RunDownload(
        peer, {.extension = row.extension, .format = row.format, .transfer_answer = 6},
        [&](HWND, CSHLIBDownLoadInProgress*) {
          auto box = automation::WaitForMessageBox(std::chrono::seconds(30));
          ASSERT_OK(box);
          EXPECT_EQ(box->caption, Text(355));
          EXPECT_TRUE(box->text.starts_with(Text(425) + "\n")) << box->text;
          // The failure's box is closed before the note is awaited, so the second wait does not
          // meet the first box again.
          ASSERT_OK(automation::AnswerMessageBox(IDOK));
          if (row.note == 0) return;
          auto note = automation::WaitForMessageBox(std::chrono::seconds(30));
          ASSERT_OK(note);
          // The path the note must name: the user's file when there was one, else the file the
          // download kept.
          const std::string file = row.existing.empty() ? row.files[0] : row.existing[0];
          EXPECT_EQ(note->text, Text(row.note) + "\n" + (OutFolder() / file).string());
          ASSERT_OK(automation::AnswerMessageBox(IDOK));
        });
    EXPECT_EQ(outcome.state, 2);
    EXPECT_EQ(outcome.delete_notices, 0);
    EXPECT_EQ(outcome.unlocks, 1);
    // A remnant of the discarded pages would show here as an extra name.
    EXPECT_EQ(OutFiles(), row.files);
    // A fetch failure unlocks the document once, told or not.
    for (const std::string& name : row.existing) EXPECT_TRUE(IsUsersFile(name)) << name;
    // The rows with a count expect 1, the single page that arrived before the failure.
    if (row.pages > 0) {
      EXPECT_EQ(PagesOf(row.files[0]), row.pages) << row.files[0];
    }
  }
}

// The writers take their path in the ANSI code page; the save-as dialog
// gives UTF-8. Each type's files land under the names typed, in a folder
// whose name the code page may lack (932 has no "é").
TEST(BoxlibDownload, NonAsciiNamesAndFoldersAreSavedAsTyped) {
  const struct Row {
    const char* extension;
    int format;
    std::vector<std::string> suffixes;  // after the typed name
    int pages;                          // of each file
  } rows[] = {
      {"pdf", 3, {".pdf"}, 2},
      {"tif", 2, {".tif"}, 2},
      {"tif", 1, {" - 1.tif", " - 2.tif"}, 1},
      {"jpg", 4, {" - 1.jpg", " - 2.jpg"}, 1},
  };
  // Attribute 1: pictures, so that type 4 writes JPEG; type 2 writes one
  // multi-page TIFF of uniform pages.
  const std::vector<PageSpec> pages = {{0, 1}, {0, 1}};
  // One document for each of the four rows, all with the same two pages, so the results differ by
  // extension and type alone.
  const fs::path device = WriteDevice(std::vector<std::vector<PageSpec>>(std::size(rows), pages));
  mfd::test::BoxDevicePeer peer({{kAddress, device.string()}});
  const std::string folder = "T\u00e9l\u00e9chargements";
  // Code page 1252 can hold both the folder and the name. 932 can hold its name but not the
  // accented folder, so there the folder has to be reached without converting its name.
  for (const auto& [code_page, name] : {std::pair{"1252", "Caf\u00e9"}, std::pair{"932", "\u5831\u544a"}}) {
    // Lives for one pass of the loop, so the setting is put back before the next code page is set.
    const mfd::test::ScopedEnv ansi_page("ANSI_CODEPAGE", code_page);
    // Starts again for each code page, as the same four documents are downloaded twice.
    DWORD document = 0;
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(code_page) + " " + row.extension + " type " + std::to_string(row.format));
      fs::remove_all(OutFolder());
      // Made again after the clean-up, because the chosen name lies inside this folder.
      fs::create_directories(OutFolder() / folder);
      const Outcome outcome = RunDownload(peer, {.name = folder + "/" + name,
                                                 .extension = row.extension,
                                                 .format = row.format,
                                                 .document = ++document});
      EXPECT_EQ(outcome.state, 1);
      std::vector<std::string> expected;
      // For type 1 under 1252 this gives the folder, a slash and "Café - 1.tif", then the same
      // with 2.
      for (const std::string& suffix : row.suffixes) expected.push_back(folder + "/" + name + suffix);
      std::vector<std::string> written;
      // The whole tree is searched, so a file written under a garbled name or beside the folder
      // would be found as well.
      for (const auto& entry : fs::recursive_directory_iterator(OutFolder())) {
        if (!entry.is_directory()) written.push_back(entry.path().lexically_relative(OutFolder()).string());
      }
      // Directory iteration has no fixed order.
      std::sort(written.begin(), written.end());
      ASSERT_EQ(written, expected);
      for (const std::string& file : expected) EXPECT_EQ(PagesOf(file), row.pages) << file;
    }
  }
}

// A name the code page cannot hold is refused with its reason, never
// written under a name of question marks.
TEST(BoxlibDownload, ANameTheCodePageLacksIsRefusedWithItsReason) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice({{0, 0}}).string()}});
  // Held in an optional so that it can be ended by hand below, before the end of the test.
  std::optional<mfd::test::ScopedEnv> code_page(std::in_place, "ANSI_CODEPAGE", "1252");
  fs::remove_all(OutFolder());
  const Outcome outcome = RunDownload(
      peer, {.name = "\u5831\u544a", .extension = "pdf", .format = 3},
      [&](HWND, CSHLIBDownLoadInProgress*) {
        auto box = automation::WaitForMessageBox(std::chrono::seconds(30));
        ASSERT_OK(box);
        // Searched for within the text, as the reason is one part of a longer message.
        EXPECT_NE(box->text.find(Text(525)), std::string::npos) << box->text;
        ASSERT_OK(automation::AnswerMessageBox(IDOK));
      });
  // The setting is needed during the download alone and is put back before the results are
  // checked.
  code_page.reset();
  EXPECT_EQ(outcome.state, 2);
  EXPECT_EQ(outcome.unlocks, 1);
  EXPECT_EQ(OutFiles(), std::vector<std::string>{});
}

// A document past BOX_DOCUMENT_MAX_BYTES fails with a message that names
// the size limit and the setting, and leaves nothing.
TEST(BoxlibDownload, ADocumentPastTheByteLimitSaysWhichLimit) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice({{0, 0}, {0, 0}, {0, 0}}).string()}});
  // Fewer bytes than the three pages of this document come to, so the limit is met during the
  // download.
  setenv("BOX_DOCUMENT_MAX_BYTES", "1500", 1);
  fs::remove_all(OutFolder());
  const Outcome outcome = RunDownload(
      peer, {.extension = "pdf", .format = 3}, [&](HWND, CSHLIBDownLoadInProgress*) {
        auto box = automation::WaitForMessageBox(std::chrono::seconds(30));
        ASSERT_OK(box);
        EXPECT_NE(box->text.find(Text(522)), std::string::npos) << box->text;
        EXPECT_NE(box->text.find("BOX_DOCUMENT_MAX_BYTES"), std::string::npos) << box->text;
        ASSERT_OK(automation::AnswerMessageBox(IDOK));
      });
  // The variable belongs to the whole process, so it is removed before later tests download larger
  // documents.
  unsetenv("BOX_DOCUMENT_MAX_BYTES");
  EXPECT_EQ(outcome.state, 2);
  // Unlike a failed fetch, which keeps the pages so far in doc.pdf, going past the limit keeps no
  // file, and a single message is answered.
  EXPECT_EQ(OutFiles(), std::vector<std::string>{});
}

// The answer 6 is IDYES. Nothing was skipped or stopped, so the delete is announced once and the
// download itself does not unlock: the lock must last until the browser's delete is done with it.
TEST(BoxlibDownload, AnsweredYesACompleteDownloadHandsTheLockToTheBrowsersDelete) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice({{0, 0}, {0, 2}}).string()}});
  const Outcome outcome =
      RunDownload(peer, {.extension = "pdf", .format = 3, .transfer_answer = 6});
  EXPECT_EQ(outcome.state, 1);
  EXPECT_EQ(outcome.delete_notices, 1);
  EXPECT_EQ(outcome.unlocks, 0);
  EXPECT_EQ(PdfPages(OutFolder() / "doc.pdf"), 2);
  // The back end is shared beyond this download, so its setting is read afterwards and must stand
  // at -1.
  EXPECT_EQ(TheBackEnd().shrink_override(), -1);
}

// Slow pages: each worker is still sending its progress when the page is
// written, and the request it uses is freed only after it has ended.
TEST(BoxlibDownload, AWorkerEndingSlowlyAfterItsPageIsWaitedFor) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice({{0, 0}, {1, 0}, {2, 0}}).string()}});
  ASSERT_TRUE(peer.Control(kAddress, "fault", R"({"operation": "*", "delay_ms": 30, "steps": 8})"));
  const Outcome outcome = RunDownload(peer, {.extension = "pdf", .format = 3});
  // Nothing here looks at the request's lifetime directly. A complete run with all three pages is
  // the visible sign that no worker lost its request too early.
  EXPECT_EQ(outcome.state, 1);
  EXPECT_EQ(PdfPages(OutFolder() / "doc.pdf"), 3);
}

// Each page counts 100 steps, so 700 pages make 70000. That is more than 65535, the most a 16-bit
// progress range can hold, and a truncated range or position would show a smaller number.
TEST(BoxlibDownload, SevenHundredPagesFillTheirSeventyThousandStepsAtTheEnd) {
  // All pages have attribute 2, so type 2 puts them into one TIFF.
  std::vector<PageSpec> pages(700, PageSpec{0, 2});
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(pages).string()}});
  // No position a bar can have, so a reading that never took place fails the check below.
  int position = -1;
  const Outcome outcome = RunDownload(
      peer, {.extension = "tif", .format = 2}, [&](HWND, CSHLIBDownLoadInProgress* progress) {
        HANDLE thread = EngineThread(progress);
        // The position is final only when the engine's thread has ended. The zero timeout makes
        // each look at the thread a mere poll, and WaitUntil sets the limit of two minutes.
        EXPECT_TRUE(mfd::test::WaitUntil(
            [&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; },
            std::chrono::seconds(120)));
        auto at = automation::GetPosition(progress->m_hWnd, mfd::boxlib::kIdDownloadBar);
        ASSERT_OK(at);
        position = *at;
      });
  EXPECT_EQ(outcome.state, 1);
  EXPECT_EQ(position, 70000);
  EXPECT_EQ(TiffPages(OutFolder() / "doc.tif"), 700);
}

// The window as the automatic download uses it (no engine): its file line
// fitted to the control and its page counter.
TEST(BoxlibDownloadWindow, ShowsTheFileLineFittedAndThePageCounter) {
  const std::string long_folder(40, 'F');
  const std::string long_name(60, 'n');
  // The length below is counted in characters of this code page, not in bytes.
  const UINT code_page = mfd::ansitext::ProcessCodePage();
  // Set before the window is made, so that it comes up without an engine of its own.
  TheBrowserState().auto_download_active = true;
  RunBrowser(0, [&](HWND window) {
    TestBrowser::Run(window, [&](TestBrowser& b) {
      CSHLIBDownLoadInProgress progress(&b, TheBrowserState());
      progress.SetTargetPath("Letters");
      ASSERT_TRUE(progress.Create());
      progress.ShowWindow(SW_SHOW);
      EXPECT_EQ(progress.download(), nullptr);
      const auto shown = [&] { return progress.GetDlgItemText(mfd::boxlib::kIdDownloadFileName); };
      progress.SetFileNameText("Invoice");
      EXPECT_EQ(shown(), "Letters\\Invoice");
      progress.SetTargetPath(long_folder);
      progress.SetFileNameText("Invoice");
      const std::string folder_cut = shown();
      EXPECT_TRUE(folder_cut.ends_with("...\\Invoice")) << folder_cut;
      // Uncut, the line would have 48 characters: 40 of the folder and 8 of "\Invoice". The fitted
      // one must be shorter with its dots included.
      EXPECT_LT(mfd::ansitext::CharacterCount(code_page, folder_cut), long_folder.size() + 8);
      progress.SetFileNameText(long_name);
      const std::string name_cut = shown();
      // With a name too long by itself the folder shrinks to the dots alone, and the name keeps
      // its beginning and is cut at its end.
      EXPECT_TRUE(name_cut.starts_with("...\\n") && name_cut.ends_with("n...")) << name_cut;

      progress.SetPageCountText(0, 5);
      // Page 0 has no "Page 0 of 5": the counter shows text 1, the same text as the window's
      // title.
      EXPECT_EQ(progress.GetDlgItemText(mfd::boxlib::kIdDownloadPageCount), Text(1));
      progress.SetPageCountText(2, 5);
      EXPECT_EQ(progress.GetDlgItemText(mfd::boxlib::kIdDownloadPageCount), "Page 2 of 5");
      EXPECT_EQ(progress.GetWindowText(), Text(1));
      TheBrowserState().auto_download_active = false;
    });
    // A second call, so that the progress window, local to the first one, is gone before its
    // parent browser closes.
    TestBrowser::Run(window, [](TestBrowser& b) { b.CloseBrowser(); });
  });
  // Cleared again here because a failed assertion in the callback returns before the line that
  // clears it there.
  TheBrowserState().auto_download_active = false;
}

// Without the language library the download writes nothing, says so, and
// leaves the document unlocked.
TEST(BoxlibDownload, WithoutTheLanguageLibraryNothingIsWrittenAndTheDocumentUnlocked) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice({{0, 0}, {0, 0}}).string()}});
  ASSERT_TRUE(UsePort(peer));
  // A separate folder for the program, so the library can be taken away without touching the build
  // that other tests use.
  const fs::path folder = mfd::test::BuildFolderLinks("nolanguage", {"boxlib_download_probe"});
  // remove() returns false when there was no such file. The test stops then, as the program might
  // find the library elsewhere or under another name.
  ASSERT_TRUE(fs::remove(folder / "QXLang.so"));
  fs::create_directories(OutFolder());
  const auto run = mfd::test::RunProgram(folder / "boxlib_download_probe",
                                         {(OutFolder() / "doc").string()});
  ASSERT_TRUE(run.ended) << run.errors;
  // The program ends normally although the download failed; the failure is told in its output.
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  // One message from the progress window, one from the engine.
  EXPECT_EQ(run.output,
            "box Error: Loading QXLang.dll is failed\n"
            "box Error: Loading QXLang.dll is failed\n"
            "state 2\nend\n");
  EXPECT_EQ(OutFiles(), std::vector<std::string>{});
  // Counted at the device, since the download ran in another process and leaves no Outcome here.
  EXPECT_EQ(UnlockCount(peer, 1), 1);
}

}  // namespace download_test

// The Send page of the fax document sheet, opened through the driver-UI
// host and driven through automation: the department code check, the
// recipient limit, the send time with whenbox's clock and picker, the fax
// file and the values the caller's DEVMODE and recipient file receive.

#include "faxui/send_page.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "driverhelpers/whenbox/resources.h"
#include "faxui/cover_sheet.h"
#include "faxui/devmode.h"
#include "faxui/job_monitor.h"
#include "faxui/kvqffxrc/resource_ids.h"
#include "faxui/tests/document_sheet.h"
#include "faxui/tests/list_lines.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "platform/win32/module.h"
#include "platform/win32/system_time.h"
#include "platform/win32/text.h"
#include "tests/support/build_folder_links.h"
#include "tests/support/program_process.h"
#include "tests/support/wait.h"

namespace send_page_test {

namespace automation = mfd::ui::automation;
namespace res = mfd::faxui::res;
using namespace mfd::faxui;
using mfd::win32::Utf16ToUtf8;


// The sheet's device taken as answered, allowing fax and e-mail: the
// direct-dial dialog then asks no device (these sheets' printers have none
// that answers, and the query would wait out its time-outs).
testing::AssertionResult SettleFaxAndMail(HWND sheet) {
  // The lambda below can't return from this function, so it puts its verdict in this captured
  // variable. A call that never reaches the sheet's thread is reported separately, by the macro
  // around it.
  testing::AssertionResult settled = testing::AssertionSuccess();
  RETURN_FAILURE_IF_NOT_OK(automation::OnWindowThread(sheet, [&](CWnd& top) {
    // The Send page has to be the active page at this moment, because its context is looked up
    // through the active page's window. A top window that is no property sheet makes the reference
    // cast throw.
    CWnd* send = dynamic_cast<CPropertySheet&>(top).GetActivePage();
    FAXUICONTEXT* context = send == nullptr ? nullptr : GetPageContext(send->m_hWnd);
    if (context == nullptr) {
      settled = testing::AssertionFailure() << "no active page with its context";
      return;
    }
    // The three fields change in one run on the sheet's own thread, so no handler there can see
    // the query as finished while the two answers still hold their old values.
    context->capabilityQueryPending = 0;
    context->faxAllowed = 1;
    context->mailAllowed = 1;
  }));
  return settled;
}

constexpr auto kWait = std::chrono::seconds(10);

// Leaves kind at its default, which gives the fax form of a list line. Mail builds on this and
// then changes the kind.
Recipient Fax(std::u16string number, std::u16string display = u"") {
  Recipient recipient;
  recipient.number = std::move(number);
  recipient.display_name = std::move(display);
  return recipient;
}

// The address goes into number, the field that holds a fax number for the other kind; kind alone
// tells the two apart.
Recipient Mail(std::u16string address, std::u16string display = u"") {
  Recipient recipient = Fax(std::move(address), std::move(display));
  recipient.kind = RecipientKind::kMail;
  return recipient;
}

// Gives the click's failure back as an assertion result, so that a caller inside a sheet lambda
// can stop there with ASSERT_TRUE.
testing::AssertionResult Press(HWND sheet, int button) {
  RETURN_FAILURE_IF_NOT_OK(automation::Click(sheet, button));
  return testing::AssertionSuccess();
}

// A control that can't be queried records a failure and counts as disabled. Without that record, a
// check for a greyed control would pass on a missing one.
bool Enabled(HWND sheet, int id) {
  const auto enabled = automation::IsEnabled(sheet, id);
  EXPECT_OK(enabled);
  return enabled.ok() && *enabled;
}

// An unreadable control gives an empty string but also a recorded failure, which keeps it apart
// from an edit that really is empty.
std::string Text(HWND sheet, int id) {
  auto text = automation::GetText(sheet, id);
  EXPECT_OK(text);
  return text.ok() ? *text : std::string();
}

// Focus belongs to a thread's input state, so it is read on the sheet's thread; asked from the
// test's thread it would not tell about the sheet. The result is 0 when no window has the focus.
int FocusedId(HWND sheet) {
  int id = 0;
  EXPECT_OK(automation::OnWindowThread(sheet, [&](CWnd&) {
    if (CWnd* focus = CWnd::GetFocus()) id = focus->GetDlgCtrlID();
  }));
  return id;
}

// Makes the fax data folder up front, because several tests put SenderInfo and docsticky.bin there
// before they open the sheet. FaxFolderTest does without this fixture, since the folder's state is
// what it varies.
class SendPageTest : public document_sheet::DocumentSheetTest {
 protected:
  void SetUp() override {
    DocumentSheetTest::SetUp();
    ASSERT_TRUE(CreateFolderPath(FaxFolder().string()));
  }
};

// Each code gets a sheet of its own. An accepted one closes it with OK; a refused one leaves it
// open behind a warning, so the test has to answer the box, look at the page and cancel.
TEST_F(SendPageTest, DepartmentCodeIsEmptyOrFiveDigitsOtherThanZeros) {
  struct Case {
    const char* code;
    bool accepted;
  };
  const Case cases[] = {
      {"", true},       {"12345", true}, {"1234", false},  // one digit short
      {"12a45", false},                                    // a letter
      {"00000", false},                                    // names no department
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const LONG result = Open([&](HWND sheet) {
      ASSERT_OK(automation::SetText(sheet, res::kDeptCodeEdit, c.code));
      ASSERT_TRUE(Press(sheet, IDOK));
      // OK has ended the sheet here, so there is no box to answer and no control left to look at.
      if (c.accepted) return;
      const auto box = automation::AnswerMessageBox(IDOK);
      ASSERT_OK(box);
      EXPECT_EQ(box->text, "The department code must be empty or five digits other than 00000.");
      EXPECT_EQ(box->caption, "Fax Sending");
      EXPECT_EQ(box->type & MB_ICONMASK, MB_ICONWARNING);
      // The sheet stays, back on the Send page with the code to mend.
      EXPECT_TRUE(
          mfd::test::WaitUntil([&] { return FocusedId(sheet) == res::kDeptCodeEdit; }, kWait));
      // The refused text stays as typed: 1234 is still 1234, neither cleared nor padded.
      EXPECT_EQ(Text(sheet, res::kDeptCodeEdit), c.code);
      ASSERT_TRUE(Press(sheet, IDCANCEL));
    });
    EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
    if (c.accepted) {
      EXPECT_EQ(Utf16ToUtf8(output_.priv.DeptCode), c.code);
    }
  }
}

// A refused code, mended on the next try, is what the DEVMODE gets.
TEST_F(SendPageTest, RefusedDepartmentCodeMendedThenAccepted) {
  const LONG result = Open([&](HWND sheet) {
    ASSERT_OK(automation::SetText(sheet, res::kDeptCodeEdit, "123"));
    ASSERT_TRUE(Press(sheet, IDOK));
    // The warning has to be answered before the sheet takes input again. The second OK then checks
    // the new text in the same sheet, so a refusal must leave nothing behind that blocks it.
    ASSERT_OK(automation::AnswerMessageBox(IDOK));
    ASSERT_OK(automation::SetText(sheet, res::kDeptCodeEdit, "54321"));
    ASSERT_TRUE(Press(sheet, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Utf16ToUtf8(output_.priv.DeptCode), "54321");
}

// Fills the list to exactly 400, where adding is off, then removes one line and expects adding to
// be possible again at 399. The written list is compared whole, so order and fields count as well
// as the number of entries.
TEST_F(SendPageTest, ListLinesAndTheFourHundredLimit) {
  RecipientList stored;
  Recipient labelled = Fax(u"0301234", u"Ann");
  labelled.sub_address = u"45";
  labelled.sender_id = u"67";
  stored.push_back(labelled);
  stored.push_back(Mail(u"bob@example.org", u"Bob"));
  stored.push_back(Mail(u"eve@example.org"));
  // Starts at 3, after the three special entries, so row 3 is number 1003 and the last row is
  // 1399, which makes 400 in all.
  for (int i = static_cast<int>(stored.size()); i < 400; ++i) {
    stored.push_back(Fax(mfd::win32::Utf8ToUtf16(std::to_string(1000 + i))));
  }
  ASSERT_TRUE(WriteSenderInfo(stored));
  // The sheet reads the recipients along with the free texts.
  fax_printer::WriteFile(FaxFolder() / "docsticky.bin", std::vector<std::uint8_t>(2004, 0));
  const LONG result = Open([&](HWND sheet) {
    const auto lines = automation::GetItems(sheet, res::kRecipientList);
    ASSERT_OK(lines);
    ASSERT_EQ(lines->size(), 400u);
    // A fax line read at opening ends in a blank, with or without a name and extra fields. A mail
    // line has none, and puts the address in angle brackets and the name, if there is one, in
    // quotes.
    EXPECT_EQ((*lines)[0], "Ann (0301234) (Sub-address: 45) (Sender ID: 67) ");
    EXPECT_EQ((*lines)[1], "\"Bob\" <bob@example.org>");
    EXPECT_EQ((*lines)[2], "<eve@example.org>");
    EXPECT_EQ((*lines)[3], "(1003) ");
    // The buttons are off for two reasons: the two that add because the list is full, Remove
    // because no line is selected. Selecting a line below turns Remove on although the list is
    // still full.
    for (int id : {res::kAddressBookButton, res::kDirectDialButton, res::kRemoveButton}) {
      EXPECT_FALSE(Enabled(sheet, id)) << id;
    }
    ASSERT_OK(automation::Select(sheet, res::kRecipientList, 1));
    EXPECT_TRUE(Enabled(sheet, res::kRemoveButton));
    ASSERT_TRUE(Press(sheet, res::kRemoveButton));
    EXPECT_EQ(automation::GetItems(sheet, res::kRecipientList)->size(), 399u);
    EXPECT_TRUE(Enabled(sheet, res::kAddressBookButton));
    EXPECT_TRUE(Enabled(sheet, res::kDirectDialButton));
    // The removal leaves no line selected, so Remove goes off again while the two adding buttons
    // come on.
    EXPECT_FALSE(Enabled(sheet, res::kRemoveButton));
    ASSERT_TRUE(Press(sheet, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  // A sheet of an application writes SenderInfo_appl and leaves SenderInfo.
  RecipientList kept;
  ASSERT_EQ(ReadSenderInfo(&kept), kListRead);
  EXPECT_EQ(kept, stored);
  RecipientList applied;
  ASSERT_EQ(ReadSenderInfoAppl(&applied), kListRead);
  RecipientList expected = stored;
  // Index 1 is Bob, the line selected above. The other 399 must follow in their old order.
  expected.erase(expected.begin() + 1);
  EXPECT_EQ(applied, expected);
  // The unary plus makes a plain value of the field, so EXPECT_EQ binds its reference to that
  // value and not to a member inside the structure.
  EXPECT_EQ(+output_.priv.RecipientCount, 399u);
}

// A failed read records a failure and gives an empty list, so a caller expecting no lines can't
// pass on it unnoticed.
std::vector<std::string> Lines(HWND sheet) {
  const auto lines = automation::GetItems(sheet, res::kRecipientList);
  EXPECT_OK(lines);
  return lines.ok() ? *lines : std::vector<std::string>{};
}

// An application's sheet opened again shows the list it applied while no
// job has taken it (also an emptied one), and SenderInfo's once a job has.
TEST_F(SendPageTest, ApplicationSheetReopensWithTheListItApplied) {
  // The test rests on this: a sheet hosted by the printer folder would write SenderInfo itself,
  // and there would be no separate applied list to come back to.
  ASSERT_TRUE(IsHostedByApplication());
  ASSERT_TRUE(WriteSenderInfo({Fax(u"0301"), Fax(u"0302")}));
  fax_printer::WriteFile(FaxFolder() / "docsticky.bin", std::vector<std::uint8_t>(2004, 0));
  const std::vector<std::string> kept = {"(0301) ", "(0302) "};
  struct Row {
    const char* why;
    int remove;  // lines removed before OK, from the top
    std::vector<std::string> reopened;
  };
  // The rows are a chain, not separate cases: each opens on what the one before applied. Two lines
  // become one, then that one is removed and the list is empty.
  const Row rows[] = {
      {"one of two removed", 1, {"(0302) "}},
      {"the last removed", 1, {}},
  };
  std::vector<std::string> shown = kept;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    ASSERT_EQ(Open([&](HWND sheet) {
                EXPECT_EQ(Lines(sheet), shown);
                for (int i = 0; i < row.remove; ++i) {
                  // Index 0 is right on each turn, because the remaining lines move up after a
                  // removal.
                  ASSERT_OK(automation::Select(sheet, res::kRecipientList, 0));
                  ASSERT_TRUE(Press(sheet, res::kRemoveButton));
                }
                ASSERT_TRUE(Press(sheet, IDOK));
              }),
              IDOK);
    shown = row.reopened;
  }
  // Cancel applies nothing, so the emptied list is still waiting to be taken when the read below
  // comes.
  ASSERT_EQ(Open([&](HWND sheet) {
              EXPECT_EQ(Lines(sheet), shown) << "the emptied list";
              ASSERT_TRUE(Press(sheet, IDCANCEL));
            }),
            IDCANCEL);
  RecipientList consumed;
  // This read plays the job's part and uses the applied list up; it is the one thing done between
  // the two openings that show different lists. An applied list without entries gives kListEmpty.
  ASSERT_EQ(ReadSenderInfoAppl(&consumed), kListEmpty) << "the job takes the emptied list";
  ASSERT_EQ(Open([&](HWND sheet) {
              EXPECT_EQ(Lines(sheet), kept) << "SenderInfo once the job took its list";
              ASSERT_TRUE(Press(sheet, IDCANCEL));
            }),
            IDCANCEL);
}

// The list scrolls sideways as far as its widest line when the page opens
// and again after the direct-dial dialog adds a longer one.
TEST_F(SendPageTest, RecipientListScrollsToItsWidestLine) {
  // The widest line stands in the middle, so an extent taken from the first or the last line alone
  // would be too small.
  const RecipientList stored = {Fax(u"1"), Mail(u"someone.with.a.long.name@example.org", u"Someone"),
                                Fax(u"2")};
  ASSERT_TRUE(WriteSenderInfo(stored));
  fax_printer::WriteFile(FaxFolder() / "docsticky.bin", std::vector<std::uint8_t>(2004, 0));
  struct Widths {
    // The -1 start values make the later comparisons fail if the list box isn't found, since -1 is
    // not greater than -1.
    int extent = -1, widest = -1, mail_line = -1, short_line = -1, last_line = -1;
  };
  // Measures on the sheet's thread, where the list box lives. The ASSERT_NE inside leaves only the
  // inner lambda, so the start values are what comes back in that case.
  const auto widths_of = [](HWND sheet) {
    Widths w;
    EXPECT_OK(automation::OnWindowThread(sheet, [&](CWnd& top) {
      CWnd* send = dynamic_cast<CPropertySheet&>(top).GetActivePage();
      auto* list = send != nullptr ? dynamic_cast<CListBox*>(send->GetDlgItem(res::kRecipientList)) : nullptr;
      ASSERT_NE(list, nullptr);
      w.extent = list->GetHorizontalExtent();
      w.widest = list_lines::WidestLine(*list);
      w.short_line = list_lines::LineWidth(*list, list->GetText(0));
      w.mail_line = list_lines::LineWidth(*list, list->GetText(1));
      w.last_line = list_lines::LineWidth(*list, list->GetText(list->GetCount() - 1));
    }));
    return w;
  };
  const LONG result = Open([&](HWND sheet) {
    const Widths opened = widths_of(sheet);
    // Checks the test's own data first: if both lines were equally wide, the extent would not show
    // which of them it came from.
    EXPECT_GT(opened.mail_line, opened.short_line);
    EXPECT_EQ(opened.extent, opened.mail_line);
    ASSERT_TRUE(SettleFaxAndMail(sheet));
    ASSERT_OK(automation::Click(sheet, res::kDirectDialButton));
    const auto dialog = automation::WaitForDialog(res::kDirectDialDialog);
    ASSERT_OK(dialog);
    // Ninety digits are meant to outgrow the mail line, so the extent has to rise with the new
    // last line. The comparison below confirms that they do.
    ASSERT_OK(automation::SetText(*dialog, res::kFaxNumberEdit, std::string(90, '7')));
    ASSERT_OK(automation::Click(*dialog, IDOK));
    ASSERT_OK(automation::WaitForWindowGone(*dialog));
    const Widths dialled = widths_of(sheet);
    EXPECT_GT(dialled.last_line, opened.mail_line);
    EXPECT_EQ(dialled.extent, dialled.last_line);
    EXPECT_EQ(dialled.extent, dialled.widest);
    ASSERT_TRUE(Press(sheet, IDCANCEL));
  });
  EXPECT_EQ(result, IDCANCEL);
}

// The fax data folder as the sheet finds it at OK.
enum class FolderBefore {
  kMissing,
  kMadeByTheCoverSheet,  // an earlier Apply wrote the cover sheet's file first
  kReadableByOthers,     // 0755, as an older version made it
  kWritableByOthers,     // 0777: anyone may have put something there
};

// Whichever page's Apply makes the fax data folder, it is the user's alone
// and the recipients then save; one others may read is closed, one others
// may write is refused with its reason.
class FaxFolderTest : public document_sheet::DocumentSheetTest {};

// Each case prepares the folder, saves through the sheet or calls the writers directly, then
// compares the folder's mode, the recipients and the cover sheet's file with what the case allows.
TEST_F(FaxFolderTest, ClosedToOthersWhicheverPageMakesItAndTheRecipientsSave) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    FolderBefore before;
    bool saved;
  } cases[] = {
      {"missing", FolderBefore::kMissing, true},
      {"made by the cover sheet's Apply", FolderBefore::kMadeByTheCoverSheet, true},
      {"readable by others", FolderBefore::kReadableByOthers, true},
      {"writable by others", FolderBefore::kWritableByOthers, false},
  };
  // With this mask a folder made with default permissions gets 0777 less 022, which is 0755. A
  // mode of 0700 at the end therefore can't come from the caller's mask.
  const mode_t saved_umask = ::umask(022);
  ::setenv("TRACE", "1", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = FaxFolder();
    // Clears what the case before left behind, both the mode and the saved files, which would
    // otherwise answer for this case.
    fs::remove_all(folder);
    if (c.before == FolderBefore::kMadeByTheCoverSheet) {
      // The cover sheet's writer makes the folder here, before any recipients exist, so the sheet
      // later finds a folder that another page's code created.
      PRIVATEDEVMODE priv = PrivateTemplate();
      ASSERT_TRUE(WriteDocStickyFile(folder.string(), GetDriverDirectory().value(), u"Sender",
                                     u"Note", &priv));
    } else if (c.before != FolderBefore::kMissing) {
      fs::create_directories(folder);
      // The mode is set explicitly because creation is subject to the mask: a folder asked for
      // with 0777 would end up as 0755 and the two cases would be the same.
      ASSERT_EQ(::chmod(folder.c_str(),
                        c.before == FolderBefore::kReadableByOthers ? 0755 : 0777),
                0);
    }
    // Capture starts before the sheet or the writers run, so their trace lines are caught. It has
    // to be ended in each round, because googletest allows one stderr capture at a time.
    testing::internal::CaptureStderr();
    // Stays 0 in the refused case, which opens no sheet; the check below relies on that.
    LONG result = 0;
    if (c.saved) {
      result = Open([&](HWND sheet) {
        ASSERT_TRUE(SettleFaxAndMail(sheet));
        ASSERT_OK(automation::Click(sheet, res::kDirectDialButton));
        const auto dial = automation::WaitForDialog(res::kDirectDialDialog);
        ASSERT_OK(dial);
        ASSERT_OK(automation::SetText(*dial, res::kFaxNumberEdit, "0301"));
        ASSERT_OK(automation::Click(*dial, IDOK));
        ASSERT_OK(automation::WaitForWindowGone(*dial));
        ASSERT_TRUE(Press(sheet, IDOK));
      });
    } else {
      // The sheet does not open on it; the writers refuse it all the same.
      PRIVATEDEVMODE priv = PrivateTemplate();
      EXPECT_FALSE(WriteDocStickyFile(folder.string(), GetDriverDirectory().value(), u"Sender",
                                      u"Note", &priv));
      // Both writers are tried, so the refusal is shown for the recipients as well as for the
      // cover sheet.
      EXPECT_FALSE(WriteSenderInfoAppl({Fax(u"0301")}));
    }
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.saved ? IDOK : 0);
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    // The mask keeps the set-id and sticky bits in the comparison. A refused folder must still be
    // 0777, so refusing it does not change its mode.
    EXPECT_EQ(info.st_mode & 07777, c.saved ? 0700u : 0777u);
    RecipientList applied;
    // A refused folder reads as unreadable and not as an empty list, so the two stay distinct for
    // the caller.
    EXPECT_EQ(ReadSenderInfoAppl(&applied), c.saved ? kListRead : kListUnreadable);
    EXPECT_EQ(applied.size(), c.saved ? 1u : 0u);
    if (!applied.empty()) {
      EXPECT_EQ(applied[0].number, u"0301");
    }
    EXPECT_EQ(fs::exists(folder / "docsticky.bin"), c.saved);
    if (!c.saved) {
      EXPECT_NE(trace.find(folder.parent_path().string() + " is open to other users"),
                std::string::npos)
          << trace;
    }
  }
  ::unsetenv("TRACE");
  ::umask(saved_umask);
}

// The printer folder's sheet (this program run as a copy named explorer)
// writes SenderInfo and never SenderInfo_appl.
TEST_F(SendPageTest, PrinterFolderSheetWritesSenderInfo) {
  namespace fs = std::filesystem;
  // The first process is an application, so it copies its own program under the name explorer and
  // runs just this test there. In the copy this condition is false, and the sheet part below runs.
  if (IsHostedByApplication()) {
    const fs::path folder = mfd::test::BuildFolderLinks("printer_folder");
    const fs::path explorer = folder / "explorer";
    fs::copy_file(fs::read_symlink("/proc/self/exe"), explorer);
    const mfd::test::ProgramRun run = mfd::test::RunProgram(
        explorer, {"--gtest_filter=SendPageTest.PrinterFolderSheetWritesSenderInfo"});
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit_code, 0) << run.output << run.errors;
    // The exit code is not enough: googletest also ends with 0 when a filter matches no test. The
    // count shows that the copy really ran one.
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    return;
  }
  const RecipientList stored = {Fax(u"0301"), Mail(u"a@example.org"), Fax(u"0302")};
  ASSERT_TRUE(WriteSenderInfo(stored));
  fax_printer::WriteFile(FaxFolder() / "docsticky.bin", std::vector<std::uint8_t>(2004, 0));
  const LONG result = Open([&](HWND sheet) {
    ASSERT_OK(automation::Select(sheet, res::kRecipientList, 0));
    ASSERT_TRUE(Press(sheet, res::kRemoveButton));
    ASSERT_TRUE(Press(sheet, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  RecipientList written;
  ASSERT_EQ(ReadSenderInfo(&written), kListRead);
  EXPECT_EQ(written, RecipientList(stored.begin() + 1, stored.end()));
  EXPECT_FALSE(fs::exists(FaxFolder() / kSenderInfoApplFile));
  EXPECT_EQ(+output_.priv.RecipientCount, 2u);
}

// The size fields stay those of upright A4, 2100 by 2970 tenths of a millimetre, although
// landscape is chosen: orientation is carried in its own field and does not swap them.
TEST_F(SendPageTest, PaperOrientationAndResolutionReachTheDevmode) {
  const LONG result = Open([&](HWND sheet) {
    const auto papers = automation::GetItems(sheet, res::kPaperCombo);
    ASSERT_OK(papers);
    // Guards the index used next: a list of another length could have a different paper in row 5.
    ASSERT_EQ(papers->size(), 11u);
    ASSERT_OK(automation::Select(sheet, res::kPaperCombo, 5));        // A4 (9)
    ASSERT_OK(automation::Select(sheet, res::kOrientationCombo, 1));  // landscape
    ASSERT_OK(automation::Select(sheet, res::kResolutionCombo, 2));
    ASSERT_TRUE(Press(sheet, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(+output_.dm.dmPaperSize, 9);
  EXPECT_EQ(+output_.dm.dmPaperWidth, 2100);
  EXPECT_EQ(+output_.dm.dmPaperLength, 2970);
  EXPECT_EQ(+output_.dm.dmOrientation, 2);
  EXPECT_EQ(+output_.priv.ResolutionIndex, 2);
}

// The format is chosen while the check box is on, because the combo is greyed without it.
// Unchecking must not reset the choice: FaxFile ends as 0 and FileFormat is still 1.
TEST_F(SendPageTest, UncheckedFaxFileGreysItsFormatWhichIsStillStored) {
  const LONG result = Open([&](HWND sheet) {
    ASSERT_OK(automation::SetCheck(sheet, res::kFaxFileCheck, 1));
    EXPECT_TRUE(Enabled(sheet, res::kFileFormatCombo));
    ASSERT_OK(automation::Select(sheet, res::kFileFormatCombo, 1));  // PDF
    ASSERT_OK(automation::SetCheck(sheet, res::kFaxFileCheck, 0));
    EXPECT_FALSE(Enabled(sheet, res::kFileFormatCombo));
    EXPECT_FALSE(Enabled(sheet, res::kFileFormatLabel));
    ASSERT_TRUE(Press(sheet, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(+output_.priv.FaxFile, 0u);
  EXPECT_EQ(+output_.priv.FileFormat, 1);
}

// Fixes the clock and the time zone, so that the texts and stored times can be compared with
// constants.
class SendTimeTest : public SendPageTest {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // The clock is set before the base set-up. Months count from 0 and years from 1900, so 126, 2
    // and 5 are 5 March 2026; at 13:04:30 the stored minute text is 20260305 1304.
    mfd::win32::SetClock([] {
      std::tm at{};
      at.tm_year = 2026 - 1900;
      at.tm_mon = 2;
      at.tm_mday = 5;
      at.tm_hour = 13;
      at.tm_min = 4;
      at.tm_sec = 30;
      // timegm reads the fields as UTC, which matches the TZ set above; the local reading then
      // gives the same hour.
      return std::chrono::system_clock::from_time_t(timegm(&at));
    });
    SendPageTest::SetUp();
  }
  void TearDown() override {
    SendPageTest::TearDown();
    // An empty function takes the fixed clock away again, so tests that run later in this process
    // don't inherit it.
    mfd::win32::SetClock({});
    ::unsetenv("TZ");
    ::tzset();
  }
  // whenbox's text of the current time, as the page shows it.
  static std::string NowText() {
    // Asks whenbox itself for the expected text, so the tests don't depend on how it writes a
    // date. The library is loaded on each call.
    const mfd::win32::Library whenbox("whenbox.dll");
    const auto now = whenbox.Get<int (*)(WCHAR*, WCHAR*)>("_GetCurrTime@8");
    // This text matches no time display, so a missing export shows up as a failed comparison.
    if (now == nullptr) return "no whenbox";
    WCHAR display[128] = {};
    // Room for thirteen characters and the terminator: eight for the date, a blank and four for
    // the time. The call is given no lengths, so the buffers must be large enough beforehand.
    WCHAR machine[14] = {};
    now(display, machine);
    return Utf16ToUtf8(display);
  }
};

TEST_F(SendTimeTest, NowShowsTheClockAndAScheduleComesFromThePicker) {
  const LONG result = Open([&](HWND sheet) {
    EXPECT_FALSE(Enabled(sheet, res::kScheduleButton)) << "row now";
    EXPECT_EQ(Text(sheet, res::kScheduleEdit), NowText());
    ASSERT_OK(automation::Select(sheet, res::kSendTimeCombo, 1));
    EXPECT_TRUE(Enabled(sheet, res::kScheduleButton));
    EXPECT_EQ(Text(sheet, res::kScheduleEdit), NowText()) << "left as it was";
    ASSERT_TRUE(Press(sheet, res::kScheduleButton));
    const auto picker = automation::WaitForDialog(mfd::whenbox::kDateTimeDialog);
    ASSERT_OK(picker);
    ASSERT_OK(automation::SetText(*picker, mfd::whenbox::kIdTimePicker, "15:30:00"));
    ASSERT_OK(automation::Click(*picker, IDOK));
    ASSERT_OK(automation::WaitForWindowGone(*picker));
    const std::string picked = Text(sheet, res::kScheduleEdit);
    EXPECT_NE(picked, NowText());
    // This finds a twelve-hour display: 15:30 does not contain 3:30.
    EXPECT_NE(picked.find("3:30"), std::string::npos) << picked;
    ASSERT_TRUE(Press(sheet, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(+output_.priv.ScheduleOn, 1);
  // Just the time was changed in the picker, so the date is still the clock's 5 March, and the
  // stored time is in 24-hour form.
  EXPECT_EQ(Utf16ToUtf8(output_.priv.ScheduleTime), "20260305 1530");
}

// The picked 15:30 must not survive the return to row 0. The time is written even when sending
// now, so the field holds 1304 with ScheduleOn at 0.
TEST_F(SendTimeTest, BackToNowTakesTheClockAgain) {
  const LONG result = Open([&](HWND sheet) {
    ASSERT_OK(automation::Select(sheet, res::kSendTimeCombo, 1));
    ASSERT_TRUE(Press(sheet, res::kScheduleButton));
    const auto picker = automation::WaitForDialog(mfd::whenbox::kDateTimeDialog);
    ASSERT_OK(picker);
    ASSERT_OK(automation::SetText(*picker, mfd::whenbox::kIdTimePicker, "15:30:00"));
    ASSERT_OK(automation::Click(*picker, IDOK));
    ASSERT_OK(automation::WaitForWindowGone(*picker));
    ASSERT_OK(automation::Select(sheet, res::kSendTimeCombo, 0));
    EXPECT_FALSE(Enabled(sheet, res::kScheduleButton));
    EXPECT_EQ(Text(sheet, res::kScheduleEdit), NowText());
    ASSERT_TRUE(Press(sheet, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(+output_.priv.ScheduleOn, 0);
  EXPECT_EQ(Utf16ToUtf8(output_.priv.ScheduleTime), "20260305 1304");
}

// A sheet opened again on a DEVMODE scheduled for a time shows that time
// and keeps it on OK; one sending now, or with no real time kept, shows
// the clock.
TEST_F(SendTimeTest, KeptScheduleShowsWhenTheSheetOpensAgain) {
  const struct {
    const char* why;
    WORD schedule_on;
    const char16_t* kept;
    bool shows_kept;
    const char* written;
  } rows[] = {
      {"scheduled", 1, u"20260306 0915", true, "20260306 0915"},
      {"sending now", 0, u"20260306 0915", false, "20260305 1304"},
      {"no real time kept", 1, u"20260231 0915", false, "20260305 1304"},  // 31 February
      {"nothing kept", 1, u"", false, "20260305 1304"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    FaxDevMode input = PrinterDevMode();
    input.priv.ScheduleOn = row.schedule_on;
    // Clears the whole array first, because the copy below adds no terminator, and a shorter text
    // would keep the tail of an older one.
    std::fill(std::begin(input.priv.ScheduleTime), std::end(input.priv.ScheduleTime), u'\0');
    std::u16string_view(row.kept).copy(input.priv.ScheduleTime, std::size(input.priv.ScheduleTime) - 1);
    const LONG result = Open(
        [&](HWND sheet) {
          const std::string shown = Text(sheet, res::kScheduleEdit);
          if (row.shows_kept) {
            EXPECT_NE(shown.find("9:15"), std::string::npos) << shown;
            EXPECT_NE(shown.find("6"), std::string::npos) << "the kept day: " << shown;
          } else {
            EXPECT_EQ(shown, NowText());
          }
          // The button follows ScheduleOn alone: it is on even in the rows whose kept time is
          // unusable and whose text shows the clock.
          EXPECT_EQ(Enabled(sheet, res::kScheduleButton), row.schedule_on == 1);
          ASSERT_TRUE(Press(sheet, IDOK));
        },
        &input);
    EXPECT_EQ(result, IDOK);
    // An unusable time does not switch the schedule off: for 31 February the flag stays 1 while
    // the time becomes the clock's 1304.
    EXPECT_EQ(+output_.priv.ScheduleOn, row.schedule_on);
    EXPECT_EQ(Utf16ToUtf8(output_.priv.ScheduleTime), row.written);
  }
}

// Without whenbox the picker changes nothing and the clock leaves the
// schedule text empty.
TEST_F(SendTimeTest, MissingWhenboxChangesNothing) {
  // Taken away before the sheet opens, so the page finds no whenbox for its first clock text
  // either.
  std::filesystem::remove(drivers_ / "whenbox.so");
  const LONG result = Open([&](HWND sheet) {
    EXPECT_EQ(Text(sheet, res::kScheduleEdit), "");
    ASSERT_OK(automation::Select(sheet, res::kSendTimeCombo, 1));
    // No dialog is waited for here: without whenbox the press has to come back with the sheet
    // still usable.
    ASSERT_TRUE(Press(sheet, res::kScheduleButton));
    EXPECT_EQ(Text(sheet, res::kScheduleEdit), "");
    ASSERT_TRUE(Press(sheet, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(+output_.priv.ScheduleOn, 1);
}

// Calls the formatter directly, without a sheet, with short labels in place of the resource texts.
// The opening flag matters only after a sub-address or sender ID, where a line added later loses
// its last blank; a bare number keeps it, as in "(1) ".
TEST(RecipientLineTest, LinesOfEachKind) {
  Recipient full = Fax(u"0301234", u"Ann");
  full.sub_address = u"45";
  full.sender_id = u"67";
  Recipient sender_only = Fax(u"99");
  sender_only.sender_id = u"7";
  const struct {
    Recipient recipient;
    bool opening;
    std::u16string line;
  } rows[] = {
      {full, true, u"Ann (0301234) (S:45) (I:67) "},
      {full, false, u"Ann (0301234) (S:45) (I:67)"},  // added later: no last blank
      {Fax(u"1"), false, u"(1) "},
      {sender_only, false, u"(99) (I:7)"},
      {Mail(u"a@b", u"A"), true, u"\"A\" <a@b>"},
      {Mail(u"a@b"), false, u"<a@b>"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(RecipientLine(row.recipient, u"S:", u"I:", row.opening), row.line)
        << Utf16ToUtf8(row.line);
  }
}

}  // namespace send_page_test

namespace send_page_test {

// The Send page's direct-dial button: the dialog's recipient becomes a
// line and a recipient of the written file.
TEST_F(SendPageTest, DirectDialAddsALine) {
  const LONG result = Open([&](HWND sheet) {
    // Has to come before the click, since the button's handler looks at the query state when it is
    // pressed.
    ASSERT_TRUE(SettleFaxAndMail(sheet));
    ASSERT_OK(automation::Click(sheet, res::kDirectDialButton));
    const auto dialog = automation::WaitForDialog(res::kDirectDialDialog);
    ASSERT_OK(dialog);
    ASSERT_OK(automation::SetText(*dialog, res::kFaxNumberEdit, "0301234"));
    ASSERT_OK(automation::Click(*dialog, IDOK));
    ASSERT_OK(automation::WaitForWindowGone(*dialog));
    const auto lines = automation::GetItems(sheet, res::kRecipientList);
    ASSERT_OK(lines);
    // The dialled line is the whole list and ends in a blank, as a bare number does even when it
    // is added after opening.
    EXPECT_EQ(*lines, std::vector<std::string>{"(0301234) "});
    ASSERT_TRUE(Press(sheet, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  RecipientList written;
  // The test runs as an application, so the dialled recipient is looked for in the applied list
  // and not in SenderInfo.
  ASSERT_EQ(ReadSenderInfoAppl(&written), kListRead);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].number, u"0301234");
}

}  // namespace send_page_test

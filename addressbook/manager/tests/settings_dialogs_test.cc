// The protocol dialog through bookmgr.so's GetProtocolSettings, and the
// destination-kind dialog as the search runs it, driven through automation
// with the real KVLang.so and the registry of the test's sandbox.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "addressbook/manager/resources/settings_ids.h"
#include "addressbook/manager/resources/sheet_ids.h"
#include "addressbook/manager/search/dest_selection_dialog.h"
#include "addressbook/manager/settings/protocol_settings.h"
#include "addressbook/manager/tests/manager_fixture.h"
#include "platform/registry/registry.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/help.h"
#include "tests/support/assert_ok.h"

namespace bookmgr_test {
namespace {

using namespace mfd::bookmgr;
using mfd::registry::Key;

// Sets up registry values, opens a modal dialog and then checks what it returned or stored.
// RunExport takes two functions: one makes the blocking call, the other finds the window and works
// its controls. Each driver has to end with OK or Cancel, as the call returns once the dialog is
// closed. The protocol tests go through the loaded library and read the result back with
// ReadStored, while the destination tests build the dialog object themselves and copy its members
// into an Outcome.
constexpr char kHidden[] = "\x01unset";

struct Stored {
  std::optional<DWORD> protocol;
  std::vector<std::string> texts;
};

Stored ReadStored() {
  const Key key = Key::Open(HKEY_CURRENT_USER, kProtocolSettingKey);
  Stored stored;
  stored.protocol = key.GetDword("Protocol Selected");
  for (const char* name : {"Primary UserName", "Primary Password", "Secondary UserName",
                           "Secondary Password"}) {
    // A missing value becomes the marker instead of an empty string, so a test that expects ""
    // also proves that the value was written.
    stored.texts.push_back(key.GetString(name).value_or(kHidden));
  }
  return stored;
}

// Returns an AssertionResult so that ASSERT_TRUE in the caller prints which write failed. Without
// ipx the "Is IPX" value is left untouched, which is a different case from storing 0.
testing::AssertionResult StoreFtp(const FtpAccounts& accounts, std::optional<DWORD> ipx = std::nullopt) {
  if (!WriteProtocolSettings(Protocol::kFtp, accounts)) {
    return testing::AssertionFailure() << "the FTP accounts are not stored";
  }
  if (ipx && Key::Create(HKEY_CURRENT_USER, kProtocolSettingKey).SetDword("Is IPX", *ipx) != 0) {
    return testing::AssertionFailure() << "\"Is IPX\" is not stored";
  }
  return testing::AssertionSuccess();
}

// Has to return a handle, so it cannot use ASSERT, which needs a void function. On a timeout it
// records the failure and hands null to the driver, which still runs.
HWND WaitForProtocolDialog() {
  auto found = automation::WaitForDialog(kProtocolTemplate, std::chrono::seconds(10));
  EXPECT_TRUE(found.ok()) << "no protocol dialog";
  return found.ok() ? *found : nullptr;
}

class ProtocolDialogTest : public ManagerTest {
 protected:
  // Runs the export while `driver` drives the dialog.
  void Run(std::function<void(HWND)> driver) {
    Manager manager;
    // A failure here leaves Run but not the test that called it, so the checks after Run are still
    // carried out.
    ASSERT_NE(manager.get_protocol_settings, nullptr);
    // The export's own result is not looked at; the 0 just gives RunExport a value to pass on.
    RunExport<int>(
        [&] {
          manager.get_protocol_settings();
          return 0;
        },
        [&] { driver(WaitForProtocolDialog()); });
  }
};

TEST_F(ProtocolDialogTest, FreshSystemOpensWithSnmpAndOkStoresItWithEmptyAccounts) {
  Run([](HWND dialog) {
    EXPECT_EQ(*automation::GetWindowText(dialog), Text(393));
    EXPECT_EQ(*automation::GetCheck(dialog, kIdSnmp), BST_CHECKED);
    EXPECT_TRUE(*automation::IsEnabled(dialog, kIdFtp));
    for (int edit : {kIdPrimaryUser, kIdPrimaryPassword, kIdSecondaryUser, kIdSecondaryPassword}) {
      EXPECT_FALSE(*automation::IsEnabled(dialog, edit));
    }
    // The pass is the timeout: no box may turn up within 300 ms.
    EXPECT_FALSE(automation::WaitForMessageBox(std::chrono::milliseconds(300)).ok())
        << "a missing key is no error";
    ASSERT_OK(automation::Click(dialog, IDOK));
  });
  const Stored stored = ReadStored();
  // Protocol 0 is SNMP and 1 is FTP. The four texts must exist as empty strings, since ReadStored
  // would give the marker for missing ones.
  EXPECT_EQ(stored.protocol, 0u);
  EXPECT_EQ(stored.texts, (std::vector<std::string>{"", "", "", ""}));
}

TEST_F(ProtocolDialogTest, StoredFtpAccountsComeBackAndCancelWritesNothing) {
  ASSERT_TRUE(StoreFtp({"anna", "secret", "bert", "word"}, 0));
  Run([](HWND dialog) {
    EXPECT_EQ(*automation::GetCheck(dialog, kIdFtp), BST_CHECKED);
    EXPECT_EQ(*automation::GetText(dialog, kIdPrimaryUser), "anna");
    EXPECT_EQ(*automation::GetText(dialog, kIdSecondaryPassword), "word");
    EXPECT_TRUE(*automation::IsEnabled(dialog, kIdSecondaryUser));
    // SNMP disables the edits and keeps their texts.
    ASSERT_OK(automation::Click(dialog, kIdSnmp));
    EXPECT_FALSE(*automation::IsEnabled(dialog, kIdPrimaryUser));
    EXPECT_EQ(*automation::GetText(dialog, kIdPrimaryUser), "anna");
    ASSERT_OK(automation::Click(dialog, IDCANCEL));
  });
  // SNMP was selected when the dialog was cancelled, so a 1 here shows that the choice stayed in
  // the dialog.
  EXPECT_EQ(ReadStored().protocol, 1u);
  EXPECT_EQ(ReadStored().texts[0], "anna");
}

TEST_F(ProtocolDialogTest, ChoosingSnmpErasesTheAccounts) {
  ASSERT_TRUE(StoreFtp({"anna", "secret", "bert", "word"}));
  Run([](HWND dialog) {
    ASSERT_OK(automation::Click(dialog, kIdSnmp));
    ASSERT_OK(automation::Click(dialog, IDOK));
  });
  const Stored stored = ReadStored();
  EXPECT_EQ(stored.protocol, 0u);
  // The accounts are overwritten with empty strings rather than deleted; missing values would read
  // as the marker.
  EXPECT_EQ(stored.texts, (std::vector<std::string>{"", "", "", ""}));
}

TEST_F(ProtocolDialogTest, IpxAllowsSnmpOnlyEvenWhenFtpIsStored) {
  // With "Is IPX" at 1 the stored FTP choice loses: the dialog opens on SNMP, and the stored
  // "anna" is not even loaded into its edit.
  ASSERT_TRUE(StoreFtp({"anna", "", "", ""}, 1));
  Run([](HWND dialog) {
    EXPECT_FALSE(*automation::IsEnabled(dialog, kIdFtp));
    EXPECT_EQ(*automation::GetCheck(dialog, kIdSnmp), BST_CHECKED);
    EXPECT_EQ(*automation::GetText(dialog, kIdPrimaryUser), "");
    ASSERT_OK(automation::Click(dialog, IDCANCEL));
  });
}

TEST_F(ProtocolDialogTest, UnreadableIpxValueIsReportedAndFallsBackToSnmp) {
  // Stored as a string where the dialog expects a DWORD, which makes the value present but
  // unreadable.
  ASSERT_EQ(Key::Create(HKEY_CURRENT_USER, kProtocolSettingKey).SetString("Is IPX", "1"), 0);
  Manager manager;
  // Does not use the fixture's Run, whose driver waits for the dialog first. Here the message box
  // comes before the dialog and must be answered for startup to go on.
  RunExport<int>(
      [&] {
        manager.get_protocol_settings();
        return 0;
      },
      [] {
        // Said while the dialog starts, before it shows.
        EXPECT_EQ(AnswerBox(), Text(342));
        HWND dialog = WaitForProtocolDialog();
        EXPECT_EQ(*automation::GetCheck(dialog, kIdSnmp), BST_CHECKED);
        // Unlike an "Is IPX" of 1, the unreadable value leaves FTP available.
        EXPECT_TRUE(*automation::IsEnabled(dialog, kIdFtp));
        ASSERT_OK(automation::Click(dialog, IDCANCEL));
      });
}

// The account checks in their order: the message, the edit that gets the
// focus and whether it is emptied. Nothing is written while one fails.
TEST_F(ProtocolDialogTest, AccountChecksReturnToTheFailedEdit) {
  struct Case {
    const char* what;
    FtpAccounts typed;
    UINT message;
    int focus;
    bool emptied;
  };
  // Blank means spaces only and differs from empty. A blank edit is cleared and gets the focus,
  // while a password without a user sends the focus to the user edit and clears nothing. The
  // primary account is checked before the secondary: in the second row the blank primary user is
  // reported although "bert" is a usable secondary one.
  const Case cases[] = {
      {"no user name at all", {"", "", "", ""}, 399, kIdPrimaryUser, false},
      {"blank primary user", {"  ", "", "bert", ""}, 400, kIdPrimaryUser, true},
      {"primary password without user", {"", "pw", "bert", ""}, 430, kIdPrimaryUser, false},
      {"blank primary password", {"anna", "   ", "", ""}, 401, kIdPrimaryPassword, true},
      {"blank secondary user", {"anna", "pw", " ", ""}, 402, kIdSecondaryUser, true},
      {"secondary password without user", {"anna", "pw", "", "x"}, 431, kIdSecondaryUser, false},
      {"blank secondary password", {"anna", "pw", "bert", "  "}, 403, kIdSecondaryPassword, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Run([&](HWND dialog) {
      // Comes before the typing because the dialog opens on SNMP, where the account edits are
      // disabled.
      ASSERT_OK(automation::Click(dialog, kIdFtp));
      ASSERT_OK(automation::SetText(dialog, kIdPrimaryUser, c.typed.primary_user));
      ASSERT_OK(automation::SetText(dialog, kIdPrimaryPassword, c.typed.primary_password));
      ASSERT_OK(automation::SetText(dialog, kIdSecondaryUser, c.typed.secondary_user));
      ASSERT_OK(automation::SetText(dialog, kIdSecondaryPassword, c.typed.secondary_password));
      ASSERT_OK(automation::Click(dialog, IDOK));
      EXPECT_EQ(AnswerBox(), Text(c.message));
      EXPECT_EQ(WaitForFocus(dialog, c.focus), c.focus);
      const std::string typed[] = {c.typed.primary_user, c.typed.primary_password,
                                   c.typed.secondary_user, c.typed.secondary_password};
      const int edits[] = {kIdPrimaryUser, kIdPrimaryPassword, kIdSecondaryUser,
                           kIdSecondaryPassword};
      for (int i = 0; i < 4; ++i) {
        // Just the edit that failed may lose its text; the other three must still hold what was
        // typed, so the user can correct one entry and go on.
        const bool emptied = c.emptied && edits[i] == c.focus;
        EXPECT_EQ(*automation::GetText(dialog, edits[i]), emptied ? "" : typed[i]);
      }
      ASSERT_OK(automation::Click(dialog, IDCANCEL));
    });
    // The cases share one registry, so this holds for a later case only because the earlier ones
    // stored nothing either.
    EXPECT_FALSE(ReadStored().protocol.has_value()) << "nothing written";
  }
}

// An empty primary account is accepted when a secondary user is given. The blank check rejects
// text made of spaces alone, so the spaces around "bert" pass and are kept.
TEST_F(ProtocolDialogTest, SecondaryAccountAloneIsStoredAsTyped) {
  Run([](HWND dialog) {
    ASSERT_OK(automation::Click(dialog, kIdFtp));
    ASSERT_OK(automation::SetText(dialog, kIdSecondaryUser, " bert "));
    ASSERT_OK(automation::SetText(dialog, kIdSecondaryPassword, "p w"));
    ASSERT_OK(automation::Click(dialog, IDOK));
  });
  const Stored stored = ReadStored();
  EXPECT_EQ(stored.protocol, 1u);
  EXPECT_EQ(stored.texts, (std::vector<std::string>{"", "", " bert ", "p w"})) << "not trimmed";
}

TEST_F(ProtocolDialogTest, HelpOpensTheIndexOrSaysTheFileIsMissing) {
  // Emptied first so that the check at the end sees calls from this run alone.
  ClearRecordedHelpCalls();
  Run([](HWND dialog) {
    ASSERT_OK(automation::Click(dialog, kIdProtocolHelp));
    EXPECT_EQ(AnswerBox(), Text(341));
    ASSERT_OK(automation::Click(dialog, IDCANCEL));
  });
  EXPECT_TRUE(RecordedHelpCalls().empty());
}

class DestSelectionDialogTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // The dialog is created by the test itself, so its templates and bitmaps have to be registered
    // here before DoModal looks for them.
    RegisterResourceTables(DialogTable(), {}, BitmapTable());
  }

  // The flags start at -1, which no test expects, so a run that never got as far as reading the
  // dialog cannot pass for a 0 or 1.
  struct Outcome {
    INT_PTR result = 0;
    int mail = -1;
    int fax = -1;
  };
  Outcome Run(int mail_allowed, int fax_allowed, std::function<void(HWND)> driver) {
    Outcome outcome;
    outcome.result = RunExport<INT_PTR>(
        [&] {
          CMNGRDestSelectionDlg dialog;
          // The allowed flags decide which boxes start enabled and checked, so they are set before
          // DoModal. The chosen flags are read after it and inside this function, while the dialog
          // object still exists.
          dialog.m_mailAllowed = static_cast<std::uint8_t>(mail_allowed);
          dialog.m_faxAllowed = static_cast<std::uint8_t>(fax_allowed);
          const INT_PTR result = dialog.DoModal();
          outcome.mail = dialog.m_mailChosen;
          outcome.fax = dialog.m_faxChosen;
          return result;
        },
        [&] {
          auto found = automation::WaitForDialog(kDestSelectionTemplate, std::chrono::seconds(10));
          ASSERT_TRUE(found.ok());
          driver(*found);
        });
    return outcome;
  }
};

// What opens checked and enabled for each stored value and allowed pair.
TEST_F(DestSelectionDialogTest, StoredKindAndAllowedFlagsDecideTheChecks) {
  struct Case {
    const char* what;
    std::optional<DWORD> stored;
    int mail_allowed, fax_allowed;
    int mail_checked, fax_checked;
  };
  // Stored 1 is e-mail, 2 is fax and 3 is both; a missing value or 7 counts as 1. A kind that is
  // not allowed is then dropped, and if nothing is left the allowed kind takes its place: 3 with
  // only fax allowed checks fax, and so does 1.
  const Case cases[] = {
      {"missing value means e-mail", std::nullopt, 1, 1, 1, 0},
      {"e-mail", 1, 1, 1, 1, 0},
      {"e-mail not allowed falls to fax", 1, 0, 1, 0, 1},
      {"fax", 2, 1, 1, 0, 1},
      {"fax not allowed falls to e-mail", 2, 1, 0, 1, 0},
      {"both", 3, 1, 1, 1, 1},
      {"both with only fax allowed", 3, 0, 1, 0, 1},
      {"out of range counts as e-mail", 7, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Key settings = Key::Create(HKEY_CURRENT_USER, kViewerSettingsKey);
    // The key lives on from case to case, so the previous value is removed first; otherwise a case
    // without a stored value would see an old one.
    settings.DeleteValue("DestinationSelection");
    if (c.stored) {
      ASSERT_EQ(settings.SetDword("DestinationSelection", *c.stored), 0);
    }
    const Outcome outcome = Run(c.mail_allowed, c.fax_allowed, [&](HWND dialog) {
      EXPECT_EQ(*automation::GetWindowText(dialog), Text(451));
      EXPECT_EQ(*automation::IsEnabled(dialog, kIdDestEmail), c.mail_allowed == 1);
      EXPECT_EQ(*automation::IsEnabled(dialog, kIdDestFax), c.fax_allowed == 1);
      EXPECT_EQ(*automation::GetCheck(dialog, kIdDestEmail), c.mail_checked);
      EXPECT_EQ(*automation::GetCheck(dialog, kIdDestFax), c.fax_checked);
      ASSERT_OK(automation::Click(dialog, IDOK));
    });
    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(outcome.mail, c.mail_checked);
    EXPECT_EQ(outcome.fax, c.fax_checked);
    // Clicking OK does not save the choice. A stored 1 stays 1 though fax was chosen, and the 7
    // stays 7; a missing value ends up as 1.
    EXPECT_EQ(settings.GetDword("DestinationSelection"), c.stored.value_or(1))
        << "only a missing value is written";
  }
}

TEST_F(DestSelectionDialogTest, NothingCheckedIsRefusedUntilAKindIsChosen) {
  // Zero is accepted as a stored value and means neither kind, in contrast to the 7 above that
  // turns into e-mail.
  ASSERT_EQ(Key::Create(HKEY_CURRENT_USER, kViewerSettingsKey).SetDword("DestinationSelection", 0), 0);
  const Outcome outcome = Run(1, 1, [](HWND dialog) {
    EXPECT_EQ(*automation::GetCheck(dialog, kIdDestEmail), 0);
    EXPECT_EQ(*automation::GetCheck(dialog, kIdDestFax), 0);
    // OK starts enabled even with nothing checked, so the refusal comes as a message and the
    // dialog stays open. Once a box has been clicked, OK follows the boxes and goes grey when the
    // last check is removed.
    EXPECT_TRUE(*automation::IsEnabled(dialog, IDOK));
    ASSERT_OK(automation::Click(dialog, IDOK));
    EXPECT_EQ(AnswerBox(), Text(459));
    // Checking and unchecking a box follows with OK's state.
    ASSERT_OK(automation::Click(dialog, kIdDestFax));
    EXPECT_TRUE(*automation::IsEnabled(dialog, IDOK));
    ASSERT_OK(automation::Click(dialog, kIdDestFax));
    EXPECT_FALSE(*automation::IsEnabled(dialog, IDOK));
    ASSERT_OK(automation::Click(dialog, kIdDestFax));
    ASSERT_OK(automation::Click(dialog, IDOK));
  });
  // The 0 for mail and 1 for fax come from the final click on the fax box, not from the stored
  // zero.
  EXPECT_EQ(outcome.result, IDOK);
  EXPECT_EQ(outcome.mail, 0);
  EXPECT_EQ(outcome.fax, 1);
}

TEST_F(DestSelectionDialogTest, CancelMeansNoSelection) {
  const Outcome outcome = Run(1, 1, [](HWND dialog) { ASSERT_OK(automation::Click(dialog, IDCANCEL)); });
  EXPECT_EQ(outcome.result, IDCANCEL);
  // Both flags must read 0 after Cancel, whatever was checked when the dialog opened, so code that
  // looks at the flags alone sees no kind chosen.
  EXPECT_EQ(outcome.mail, 0);
  EXPECT_EQ(outcome.fax, 0);
}

}  // namespace
}  // namespace bookmgr_test

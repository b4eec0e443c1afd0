// boxscan through the manager: identity, connections, dispatch, the
// condition code, close and reopen, the instance mutex across processes,
// the host's application object, and enabling with the browser.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "boxclient/resources/boxlib_resources.h"
#include "platform/ui/app.h"
#include "platform/ui/automation.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/assert_ok.h"
#include "tests/support/program_process.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"
#include "twain/tests/twain_fixture.h"

namespace source_test {

using mfd::test::TwainHost;
using twain_fixture::SourcePath;
using twain_fixture::ListOffice;
using twain_fixture::Text;

// Checks the identity in two parts: numeric fields against fixed values, then the four text fields
// against the strings Text gives for their numbers.
TEST(BoxscanSource, IdentityCarriesVersionProtocolAndTexts) {
  TwainHost host;
  ASSERT_EQ(host.OpenSource(SourcePath()), TWRC_SUCCESS);
  TW_IDENTITY identity;
  // The non-zero fill makes sure that a field the source leaves unwritten shows up as 0xcd bytes
  // instead of passing as a plausible zero.
  std::memset(&identity, 0xcd, sizeof(identity));
  ASSERT_EQ(host.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
  // The unary plus hands over a copy of the value: EXPECT_EQ binds its arguments by reference, and
  // the TWAIN structures are packed, so a 32-bit member may be misaligned for one.
  EXPECT_EQ(+identity.Id, +host.source().Id) << "the manager's Id replaced the source's 0";
  EXPECT_NE(+identity.Id, 0u);
  EXPECT_EQ(identity.Version.MajorNum, 3);
  EXPECT_EQ(identity.Version.MinorNum, 5);
  EXPECT_EQ(identity.Version.Language, 13);
  EXPECT_EQ(identity.Version.Country, 81);
  EXPECT_EQ(identity.ProtocolMajor, 1);
  EXPECT_EQ(identity.ProtocolMinor, 9);
  EXPECT_EQ(+identity.SupportedGroups, DG_CONTROL | DG_IMAGE);
  // Each row pairs a text field of the identity with the number of the string it must hold. The
  // value pointers refer into identity, so it has to outlive the table.
  const struct {
    const char* field;
    const char* value;
    UINT text;
  } texts[] = {
      {"Info", identity.Version.Info, 83},
      {"Manufacturer", identity.Manufacturer, 84},
      {"ProductFamily", identity.ProductFamily, 81},
      {"ProductName", identity.ProductName, 82},
  };
  for (const auto& row : texts) {
    SCOPED_TRACE(row.field);
    // Asserted before the comparison, because an empty expected text would match an empty field
    // and the row would prove nothing.
    ASSERT_FALSE(Text(row.text).empty());
    // A TW_STR32 field has 34 bytes. The bounded length keeps the read inside the field even if
    // the source wrote no terminator over the fill.
    EXPECT_EQ(std::string(row.value, strnlen(row.value, 34)), Text(row.text));
  }
}

// The second host never opens the source itself. It sends its calls to the first host's source
// identity, so the source has to tell the two applications apart by the caller.
TEST(BoxscanSource, ASecondApplicationIsRefused) {
  const std::string path = SourcePath();
  TwainHost first;
  TwainHost second;
  ASSERT_EQ(first.OpenSource(path), TWRC_SUCCESS);
  TW_STATUS status{};
  TW_UINT32 group = 0;
  // The container handle starts as null, so that the check after the loop can tell whether a
  // refused get still allocated one.
  TW_CAPABILITY cap{ICAP_XRESOLUTION, TWON_DONTCARE16, nullptr};
  TW_USERINTERFACE ui{1, 1, nullptr};
  const struct {
    const char* what;
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
    TW_MEMREF data;
  } rows[] = {
      {"status", DG_CONTROL, DAT_STATUS, MSG_GET, &status},
      {"transfer group", DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group},
      {"capability", DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap},
      {"enable", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui},
      {"close", DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr},
  };
  // The close is the last row: had the source accepted it from the wrong application, the calls
  // after the loop would find the first one disconnected.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(second.CallTo(first.source(), row.dg, row.dat, row.msg, row.data), TWRC_FAILURE);
    // Read as the first application, since the second one's status query is itself among the
    // refused calls. A refusal therefore shows in the condition code the first application sees.
    EXPECT_EQ(first.Condition(), TWCC_MAXCONNECTIONS);
  }
  // The cast copies the handle out of the packed structure, for the same reason as the unary plus
  // on other members.
  EXPECT_EQ(static_cast<TW_HANDLE>(cap.hContainer), nullptr);
  // Opening the same file again while the first holds it.
  EXPECT_EQ(second.OpenSource(path), TWRC_FAILURE);
  // The second host has no open source to ask for a condition, so the reason for the failed open
  // comes from the manager.
  EXPECT_EQ(second.ManagerCondition(), TWCC_MAXCONNECTIONS);
  // The first application is still served.
  EXPECT_EQ(first.Call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_SUCCESS);
  // The successful call just before has replaced the code left by the refused ones.
  EXPECT_EQ(first.Condition(), TWCC_SUCCESS);
}

TEST(BoxscanSource, TripletsOutsideTheTableFailWithBadProtocol) {
  TwainHost host;
  ASSERT_EQ(host.OpenSource(SourcePath()), TWRC_SUCCESS);
  // One zeroed buffer serves every row and is checked once after the loop, so a write by any of
  // the triplets is caught.
  TW_UINT8 data[64] = {};
  // Two kinds of row share one expectation: a triplet the source doesn't know and one it knows but
  // doesn't support must look the same to the application.
  const struct {
    const char* what;
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
  } rows[] = {
      // Not in the table at all.
      {"control palette", DG_CONTROL, DAT_PALETTE8, MSG_GET},
      {"layout query", DG_IMAGE, DAT_IMAGELAYOUT, MSG_QUERYSUPPORT},
      {"unknown group", 0x8000, DAT_IDENTITY, MSG_GET},
      {"identity of the image group", DG_IMAGE, DAT_IDENTITY, MSG_GET},
      // In the table, not supported.
      {"image palette", DG_IMAGE, DAT_PALETTE8, MSG_GET},
      {"JPEG compression", DG_IMAGE, DAT_JPEGCOMPRESSION, MSG_SET},
      {"audio", DG_AUDIO, DAT_AUDIOINFO, MSG_GET},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(host.Call(row.dg, row.dat, row.msg, data), TWRC_FAILURE);
    EXPECT_EQ(host.Condition(), TWCC_BADPROTOCOL);
  }
  // ASSERT rather than EXPECT stops at the first changed byte, instead of reporting up to 64
  // failures for one stray write.
  for (TW_UINT8 byte : data) ASSERT_EQ(byte, 0) << "an unknown triplet wrote into its data";
  // The source is as it was: still open in state 4.
  EXPECT_EQ(host.CloseSource(), TWRC_SUCCESS);
}

TEST(BoxscanSource, StatusReportsTheLastCallsCondition) {
  TwainHost host;
  ASSERT_EQ(host.OpenSource(SourcePath()), TWRC_SUCCESS);
  // This failure plants the condition code that the next checks follow through several calls.
  EXPECT_EQ(host.Capability(MSG_GET, ICAP_FRAMES), TWRC_FAILURE);
  EXPECT_EQ(host.Condition(), TWCC_CAPUNSUPPORTED);
  // Neither the status itself nor MSG_PROCESSEVENT clears it.
  EXPECT_EQ(host.Condition(), TWCC_CAPUNSUPPORTED);
  // The message starts at 0xffff so that finding MSG_NULL afterwards proves the source wrote it.
  TW_EVENT event{nullptr, 0xffff};
  EXPECT_EQ(host.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
  EXPECT_EQ(event.TWMessage, MSG_NULL);
  EXPECT_EQ(host.Condition(), TWCC_CAPUNSUPPORTED);
  // Any other call clears it first, a failing one sets its own.
  EXPECT_EQ(host.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_FAILURE);
  EXPECT_EQ(host.Condition(), TWCC_SEQERROR);
  // A call that succeeds in state 4 is needed here, to show that success also replaces the
  // sequence error.
  TW_SETUPMEMXFER setup{};
  EXPECT_EQ(host.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
  EXPECT_EQ(host.Condition(), TWCC_SUCCESS);
  EXPECT_EQ(+setup.MinBufSize, 3000u);
  EXPECT_EQ(+setup.MaxBufSize, 7000u);
  EXPECT_EQ(+setup.Preferred, 5000u);
}

TEST(BoxscanSource, ImageLayoutSetAndResetInStateFour) {
  TwainHost host;
  ASSERT_EQ(host.OpenSource(SourcePath()), TWRC_SUCCESS);
  TW_IMAGELAYOUT layout{};
  ASSERT_EQ(host.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, &layout), TWRC_SUCCESS);
  EXPECT_EQ(layout.Frame.Top.Whole, 33);
  EXPECT_EQ(layout.Frame.Bottom.Whole, 0);
  EXPECT_EQ(layout.Frame.Bottom.Frac, 33);
  EXPECT_EQ(+layout.DocumentNumber, 1u);
  EXPECT_EQ(+layout.PageNumber, 1u);
  EXPECT_EQ(+layout.FrameNumber, 0u);
  // Changing a copy keeps layout as the untouched default, which the reset is compared with at the
  // end.
  TW_IMAGELAYOUT changed = layout;
  // A TW_FIX32 is Whole + Frac / 65536, so {8, 0x8000} is 8 + 32768 / 65536 = 8.5.
  changed.Frame.Right = {8, 0x8000};
  changed.PageNumber = 7;
  ASSERT_EQ(host.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &changed), TWRC_SUCCESS);
  TW_IMAGELAYOUT current{};
  ASSERT_EQ(host.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &current), TWRC_SUCCESS);
  // Comparing all the bytes covers the page number and the unchanged members too, so a set that
  // stored only the frame would fail.
  EXPECT_EQ(std::memcmp(&current, &changed, sizeof(current)), 0);
  ASSERT_EQ(host.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, nullptr), TWRC_SUCCESS);
  ASSERT_EQ(host.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &current), TWRC_SUCCESS);
  EXPECT_EQ(std::memcmp(&current, &layout, sizeof(current)), 0);
}

// Closing forgets the application and goes back to state 4: the same or
// another application opens the source again within one load.
TEST(BoxscanSource, ClosesAndOpensAgainInOneLoad) {
  const std::string path = SourcePath();
  // Without this extra reference, closing the source could unload it, and the transfer count
  // checked below would not survive.
  mfd::win32::Library kept(path);  // the source stays loaded throughout
  ASSERT_TRUE(kept);
  {
    TwainHost first;
    ASSERT_EQ(first.OpenSource(path), TWRC_SUCCESS);
    // The count is set by one application and read back by another as the number of pending
    // transfers, which shows that settings belong to the loaded source and not to the connection.
    ASSERT_EQ(first.SetOneValue(CAP_XFERCOUNT, TWTY_INT16, 3), TWRC_SUCCESS);
    ASSERT_EQ(first.CloseSource(), TWRC_SUCCESS);
    // The same application opens it again.
    ASSERT_EQ(first.OpenSource(path), TWRC_SUCCESS);
    ASSERT_EQ(first.CloseSource(), TWRC_SUCCESS);
  }
  // Created after the first host's block has ended, so the two applications never hold the source
  // at the same time.
  TwainHost other;
  ASSERT_EQ(other.OpenSource(path), TWRC_SUCCESS);
  TW_PENDINGXFERS pending{};
  EXPECT_EQ(other.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
  EXPECT_EQ(pending.Count, 3) << "settings last as long as the source stays loaded";
  TW_IMAGELAYOUT layout{};
  EXPECT_EQ(other.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS)
      << "state 4 again";
  EXPECT_EQ(other.CloseSource(), TWRC_SUCCESS);
  {
    // The entry point is called directly, past the manager, to reach the source after its close.
    // The library reference held since the start keeps the address valid.
    DSENTRYPROC entry = kept.Get<DSENTRYPROC>("DS_Entry");
    ASSERT_NE(entry, nullptr);
    TW_IDENTITY application = other.application();
    // A second close has no open source to act on and fails, yet the status query after it is
    // still answered with the reason.
    EXPECT_EQ(entry(&application, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_FAILURE);
    TW_STATUS status{};
    EXPECT_EQ(entry(&application, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    EXPECT_EQ(status.ConditionCode, TWCC_SEQERROR);
  }
}

// "TWMutex" keeps a second process from using the source while this one
// has it loaded; once unloaded, another process opens it.
TEST(BoxscanSource, ASecondProcessCannotUseTheSourceWhileOneHasIt) {
  const std::string path = SourcePath();
  const std::filesystem::path host_program =
      std::filesystem::path(path).parent_path() / "twainhost";
  {
    // Nothing closes the source explicitly: the end of this block destroys the host, and the
    // second run of the program depends on that release.
    TwainHost host;
    ASSERT_EQ(host.OpenSource(path), TWRC_SUCCESS);
    // The run has to finish inside the block, while this process still has the source loaded.
    const mfd::test::ProgramRun refused = mfd::test::RunProgram(host_program, {path});
    ASSERT_TRUE(refused.ended);
    EXPECT_EQ(refused.exit_code, 1) << refused.output;
    EXPECT_EQ(refused.errors, "twainhost: cannot open " + path +
                                  ": TWCC_MAXCONNECTIONS (the source is in use by another "
                                  "application)\n");
  }
  // The same program with the same argument now succeeds, so the earlier refusal came from the
  // other process and not from the program or its path.
  const mfd::test::ProgramRun served = mfd::test::RunProgram(host_program, {path});
  ASSERT_TRUE(served.ended);
  EXPECT_EQ(served.exit_code, 0) << served.errors;
  EXPECT_EQ(served.output, "source " + Text(82) + ", " + Text(81) + ", " + Text(84) + "\n");
}

TEST(BoxscanSource, LeavesTheHostsApplicationObjectAlone) {
  // Constructing a CWinApp makes it the object AfxGetApp returns, which the assertion confirms
  // before the source is loaded.
  CWinApp app("host");
  ASSERT_EQ(AfxGetApp(), &app);
  {
    TwainHost host;
    ASSERT_EQ(host.OpenSource(SourcePath()), TWRC_SUCCESS);
    EXPECT_EQ(AfxGetApp(), &app);
  }
  // Checked again once the host is gone, since unloading could disturb the pointer as well as
  // loading.
  EXPECT_EQ(AfxGetApp(), &app);
}

// Names the simulated device in the peer and is also the key under which its request log is read.
constexpr const char* kOffice = "127.0.0.1";

// Enabling shows the browser; closed without a choice, it cancels, the close
// request waits in the manager's queue and the source's own event stays
// MSG_NULL. While the browser runs (state 5) the source cannot be closed.
TEST(BoxscanSource, BrowserClosedWithoutAChoiceCancels) {
  mfd::test::BoxDevicePeer peer(std::vector<mfd::test::BoxDevicePeer::Device>{{kOffice, "office"}});
  ASSERT_TRUE(peer.running());
  ListOffice(peer);
  TwainHost host;
  ASSERT_EQ(host.OpenSource(SourcePath()), TWRC_SUCCESS);
  // Both rounds use one open source, so the second enabling works only if the first brought the
  // source back to state 4.
  for (bool show_ui : {true, false}) {
    SCOPED_TRACE(show_ui ? "ShowUI TRUE" : "ShowUI FALSE");
    // Neither start value is an expected result, so the checks below fail if the second lambda
    // never gets as far as the calls.
    TW_UINT16 close_in_state_5 = 0xffff;
    TW_UINT16 condition_in_state_5 = 0xffff;
    // The first lambda stays inside Enable while the browser runs, and the second works the
    // browser meanwhile. The second must close the dialog, or Enable doesn't return.
    const TW_UINT16 enabled = mfd::ui::test::RunUi<TW_UINT16>(
        [&] { return host.Enable(show_ui); },
        [&] {
          auto window = mfd::ui::automation::WaitForDialog(mfd::boxlib::kBrowserTemplate);
          // A failed assertion here returns from the lambda only, not from the test, so the checks
          // after RunUi still run.
          ASSERT_OK(window);
          close_in_state_5 = host.CloseSource();
          // Read straight after the refused close, before another call can replace the code.
          condition_in_state_5 = host.Condition();
          ASSERT_OK(mfd::ui::automation::Close(*window));
        },
        std::chrono::seconds(30));
    EXPECT_EQ(close_in_state_5, TWRC_FAILURE);
    EXPECT_EQ(condition_in_state_5, TWCC_SEQERROR);
    EXPECT_EQ(enabled, TWRC_CANCEL);
    EXPECT_EQ(host.Condition(), TWCC_OPERATIONERROR);
    EXPECT_EQ(host.NextNotification(), MSG_CLOSEDSREQ);
    // The empty second read shows that exactly one close request was queued, and leaves nothing
    // over for the next round.
    EXPECT_EQ(host.NextNotification(), std::nullopt);
    TW_EVENT event{nullptr, 0xffff};
    EXPECT_EQ(host.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
    EXPECT_EQ(event.TWMessage, MSG_NULL);
    // Back in state 4: disabling is out of sequence.
    EXPECT_EQ(host.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_FAILURE);
    EXPECT_EQ(host.Condition(), TWCC_SEQERROR);
  }
  EXPECT_EQ(host.CloseSource(), TWRC_SUCCESS);
}

// A process that ended while it had the source (killed while its browser
// ran) leaves "TWMutex" abandoned, and the next process takes it over.
TEST(BoxscanSource, AnEndedHoldersMutexIsTakenOver) {
  mfd::test::BoxDevicePeer peer(std::vector<mfd::test::BoxDevicePeer::Device>{{kOffice, "office"}});
  ASSERT_TRUE(peer.running());
  ListOffice(peer);
  const std::string path = SourcePath();
  const std::filesystem::path pages = mfd::test::SandboxDir() / "pages";
  std::filesystem::create_directories(pages);
  {
    mfd::test::ProgramProcess holder(std::filesystem::path(path).parent_path() / "twainhost",
                                     path + " --out " + pages.string());
    ASSERT_TRUE(holder.started());
    // The browser asks the device once it runs: the source is open then.
    ASSERT_TRUE(mfd::test::WaitUntil(
        [&] { return peer.Log(kOffice).find("/boxes") != std::string::npos; },
        std::chrono::seconds(30), std::chrono::milliseconds(20)));
    // If the holder had already ended, the refusal checked next would have no cause.
    ASSERT_TRUE(holder.Running());
    // Declared after the holder, so it is destroyed first and the holder keeps the source for as
    // long as this host exists.
    TwainHost refused;
    EXPECT_EQ(refused.OpenSource(path), TWRC_FAILURE);
    EXPECT_EQ(refused.ManagerCondition(), TWCC_MAXCONNECTIONS);
  }
  // Opened only after the block has ended the holder. The source is free only if the mutex left
  // behind counts as acquired rather than as still in use.
  TwainHost host;
  EXPECT_EQ(host.OpenSource(path), TWRC_SUCCESS) << host.ManagerCondition();
}

}  // namespace source_test

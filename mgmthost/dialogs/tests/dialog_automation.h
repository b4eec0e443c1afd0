// Automation steps the discovery dialog tests share: reading a device
// list, typing a device into Manual Selection and running one search to
// its end.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "mgmthost/dialogs/dialog_ids.h"
#include "mgmthost/dialogs/discovery_ids.h"
#include "mgmthost/dialogs/tests/test_texts.h"
#include "platform/ui/automation.h"
#include "platform/ui/cross_process.h"
#include "platform/ui/help.h"
#include "tests/support/assert_ok.h"
#include "tests/support/message_boxes.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace mfd::mgmthost::test {

using Rows = std::vector<std::vector<std::string>>;

// Every row of list `id`, all columns.
inline Rows ListRows(HWND hwnd, int id) {
  Rows rows;
  auto items = mfd::ui::automation::GetItems(hwnd, id);
  EXPECT_OK(items);
  if (!items.ok()) return rows;
  for (int i = 0; i < static_cast<int>(items->size()); ++i) {
    auto row = mfd::ui::automation::GetRow(hwnd, id, i);
    EXPECT_OK(row);
    if (row.ok()) rows.push_back(*row);
  }
  return rows;
}

inline bool Enabled(HWND hwnd, int id) {
  return Or(mfd::ui::automation::IsEnabled(hwnd, id), false);
}

// Types a dotted address into an IP address control as a user does: a
// field of three digits moves on by itself, so no "." follows it.
inline testing::AssertionResult TypeAddress(HWND hwnd, int id, const std::string& address) {
  namespace automation = mfd::ui::automation;
  RETURN_FAILURE_IF_NOT_OK(automation::PointerPress(hwnd, id, POINT{1, 5}));
  RETURN_FAILURE_IF_NOT_OK(automation::PointerRelease(hwnd, id, POINT{1, 5}));
  std::string keys;
  bool dot = false;
  std::stringstream fields(address);
  for (std::string field; std::getline(fields, field, '.');) {
    if (dot) keys += '.';
    keys += field;
    dot = field.size() < 3;
  }
  RETURN_FAILURE_IF_NOT_OK(automation::TypeText(hwnd, id, keys));
  return testing::AssertionSuccess();
}

// Types one device into Manual Selection (102) and presses OK there.
inline testing::AssertionResult ManualAdd(HWND hwnd, const std::string& address, const std::string& name,
                                          const std::string& location) {
  namespace automation = mfd::ui::automation;
  RETURN_FAILURE_IF_NOT_OK(automation::Click(hwnd, discovery::kIdManual));
  auto manual = automation::WaitForDialog(kManualSelectionDialog);
  RETURN_FAILURE_IF_NOT_OK(manual);
  RETURN_FAILURE_IF_NOT_OK(automation::SetText(*manual, kIdName, name));
  RETURN_FAILURE_IF_NOT_OK(automation::SetText(*manual, kIdLocation, location));
  if (auto typed = TypeAddress(*manual, kIdIpAddress, address); !typed) return typed;
  RETURN_FAILURE_IF_NOT_OK(automation::Click(*manual, IDOK));
  RETURN_FAILURE_IF_NOT_OK(automation::WaitForWindowGone(*manual));
  return testing::AssertionSuccess();
}

// Presses Start and waits for the search to begin (Cancel disabled) and to
// end (Start and Cancel enabled again). A search of a thousand silent
// addresses takes half a minute on an idle machine; a loaded one may take
// several times that.
inline testing::AssertionResult Search(HWND hwnd) {
  RETURN_FAILURE_IF_NOT_OK(mfd::ui::automation::Click(hwnd, discovery::kIdStart));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  const auto left = [&deadline] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  };
  if (!mfd::test::WaitUntil([hwnd] { return !Enabled(hwnd, IDCANCEL); }, left(), std::chrono::milliseconds(20))) {
    return testing::AssertionFailure() << "the search never began";
  }
  // Both read in one task on the dialog's thread: read one at a time, Start
  // (still enabled as Stop) and Cancel (enabled as identification begins)
  // could look like a search that had ended.
  const auto ended = [hwnd] {
    bool both = false;
    auto read = mfd::ui::automation::OnWindowThread(hwnd, [&both](CWnd& dialog) {
      both = dialog.GetDlgItem(discovery::kIdStart)->IsWindowEnabled() &&
             dialog.GetDlgItem(IDCANCEL)->IsWindowEnabled();
    });
    return read.ok() && both;
  };
  if (!mfd::test::WaitUntil(ended, left(), std::chrono::milliseconds(100))) return testing::AssertionFailure() << "the search never ended";
  return testing::AssertionSuccess();
}

// With no help file beside the program, F1 and Help both ask for topic
// `topic` of KVDM.chm and then say in a box that the file is missing.
inline testing::AssertionResult HelpSaysItsFileIsMissing(HWND hwnd, DWORD_PTR topic) {
  namespace automation = mfd::ui::automation;
  ClearRecordedHelpCalls();
  RETURN_FAILURE_IF_NOT_OK(automation::PressKey(hwnd, 0, VK_F1));
  const std::string by_key = mfd::test::AnswerBox();
  RETURN_FAILURE_IF_NOT_OK(automation::Click(hwnd, discovery::kIdHelp));
  const std::string by_button = mfd::test::AnswerBox();
  const std::vector<HelpCall> calls = RecordedHelpCalls();
  if (calls.size() != 2u) return testing::AssertionFailure() << calls.size() << " help calls, not 2";
  for (const HelpCall& call : calls) {
    if (!call.file.ends_with("/KVDM.chm") || call.data != topic) {
      return testing::AssertionFailure() << "help asked for " << call.file << " topic " << call.data;
    }
  }
  const std::string expected = "Cannot find the help file \"" + calls[0].file + "\".";
  if (by_key != expected) return testing::AssertionFailure() << "F1 said " << by_key;
  if (by_button != expected) return testing::AssertionFailure() << "Help said " << by_button;
  return testing::AssertionSuccess();
}

// Shows a dialog titled `title` in discovery_dialog_host `arguments`, sends
// CORVANTIS_DocMon_Exit to every window and answers whether that process
// ended with exit code 0.
inline testing::AssertionResult DocMonExitEndsTheHost(const std::string& arguments, const std::string& title) {
  mfd::test::ProgramProcess host(mfd::test::ProgramDir() / "discovery_dialog_host", arguments);
  if (!host.started()) return testing::AssertionFailure() << "discovery_dialog_host did not start";
  const bool shown = mfd::test::WaitUntil(
      [&] { return ::FindWindow(nullptr, title.c_str()) != nullptr || !host.Running(); }, std::chrono::seconds(20));
  if (!host.Running()) return testing::AssertionFailure() << "the dialog's process ended early";
  if (!shown) return testing::AssertionFailure() << "the dialog never showed";
  PostMessage(HWND_BROADCAST, RegisterWindowMessage("CORVANTIS_DocMon_Exit"), 0, 0);
  if (!host.WaitEnded(std::chrono::seconds(10))) return testing::AssertionFailure() << "the host did not end";
  if (host.ExitCode() != 0u) return testing::AssertionFailure() << "the host ended with " << host.ExitCode();
  return testing::AssertionSuccess();
}

}  // namespace mfd::mgmthost::test

#include "tests/support/message_boxes.h"

#include <gtest/gtest.h>

#include "platform/ui/automation.h"
#include "platform/ui/cross_process.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/wnd.h"
#include "tests/support/wait.h"

namespace mfd::test {

namespace automation = mfd::ui::automation;

std::string AnswerBox(int button, std::chrono::milliseconds limit) {
  auto box = automation::AnswerMessageBox(button, limit);
  if (!box.ok()) {
    ADD_FAILURE() << "no message box was answered: " << box.error().message;
    return std::string();
  }
  return box->text;
}

testing::AssertionResult BoxOwnedBy(HWND box, HWND owner) {
  HWND box_owner = nullptr;
  auto read = automation::OnWindowThread(box, [&](CWnd& w) {
    if (CWnd* o = w.GetOwner()) box_owner = o->m_hWnd;
  });
  if (!read.ok()) return testing::AssertionFailure() << "the box cannot be read";
  if (box_owner != owner) return testing::AssertionFailure() << "another window owns the box";
  return testing::AssertionSuccess();
}

bool BoxShown() {
  for (const automation::TopLevel& window : automation::ListWindows()) {
    if (window.kind == automation::Kind::kMessageBox) return true;
  }
  return false;
}

HWND WaitForBox(const char* caption, std::chrono::milliseconds limit) {
  HWND box = nullptr;
  WaitUntil([&] { return (box = FindWindowOfKind(mfd::ui::WindowKind::kMessageBox, caption)) != nullptr; },
            limit);
  return box;
}

bool AnswerBox(const char* caption, int button, std::chrono::milliseconds limit) {
  // A box of another process can be found a moment before it takes messages,
  // so a refused post is tried again. A post can also take although its
  // reply never came: a program that ends as soon as its box is answered
  // may end before its reply is sent. A box gone after a post was answered.
  bool posted = false;
  return WaitUntil(
      [&] {
        HWND box = FindWindowOfKind(mfd::ui::WindowKind::kMessageBox, caption);
        if (box == nullptr) return posted;
        posted = true;
        return PostMessage(box, WM_COMMAND, button, 0) != FALSE;
      },
      limit);
}

}  // namespace mfd::test

// Runs an export that may open a dialog or message box on a UI thread of
// its own while the test thread drives what opens (a watchdog ends the
// loops if it never finishes).
#pragma once

#include <functional>
#include <type_traits>

#include "platform/ui/automation.h"
#include "tests/support/ui_test_support.h"

namespace mfd::printassist::test {

namespace automation = mfd::ui::automation;

// A read's value, or `fallback` when it failed.
template <class T>
T Or(const Result<T>& result, std::type_identity_t<T> fallback) {
  return result ? *result : fallback;
}

inline int RunWithUi(std::function<int()> call, std::function<void()> driver = [] {}) {
  return mfd::ui::test::RunUi<int>(std::move(call), std::move(driver));
}

// Waits for dialog `id`, replaces its edit's text and presses `button`.
inline void AnswerDialog(UINT id, int edit, const char* text, int button) {
  auto hwnd = automation::WaitForDialog(id);
  ASSERT_OK(hwnd);
  if (text != nullptr) ASSERT_OK(automation::SetText(*hwnd, edit, text));
  ASSERT_OK(automation::Click(*hwnd, button));
  ASSERT_OK(automation::WaitForWindowGone(*hwnd));
}

}  // namespace mfd::printassist::test

// Answering message boxes as the test's user: the boxes of the test's own
// process through automation, and those of a program the test runs (a
// local server's question) across processes, found by kind and caption,
// never by a caption alone that another window of theirs may share.
#pragma once

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/ui_types.h"

namespace mfd::test {

// Waits at most `limit` for a message box of this process, presses
// `button` and answers the box's text; the test fails, and "" comes back,
// when no box came or it did not close.
std::string AnswerBox(int button = IDOK,
                      std::chrono::milliseconds limit = std::chrono::seconds(20));

// Whether `owner` owns the message box `box` of this process (the box of
// a window keeps that window waiting for its answer).
testing::AssertionResult BoxOwnedBy(HWND box, HWND owner);

// Whether a message box of this process is showing.
bool BoxShown();

// The message box captioned `caption` in any of the user's UI processes,
// waited for at most `limit`; null when none came.
HWND WaitForBox(const char* caption, std::chrono::milliseconds limit = std::chrono::seconds(20));

// `button` pressed on the box captioned `caption` (as WaitForBox finds it) once
// the box takes it, or the box gone after a post; false when none did within
// `limit`.
bool AnswerBox(const char* caption, int button,
               std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace mfd::test

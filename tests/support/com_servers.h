// In-process COM servers in tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>

namespace mfd::test {

// Unloads the in-process servers a test used, so that the next test loads
// them afresh with their module state (settings read at load, lists kept
// for the process). The servers named in `go_when_unused` (library names
// as for GetModuleHandle) are first let go as a client would
// (CoFreeUnusedLibraries, at most `limit`): work still in flight may call
// into them, and they go only once it ended. Then every in-process library
// still loaded goes by force (CoFreeAllLibraries): those that keep objects
// of their own never go otherwise. Call it with every object of theirs
// released and COM uninitialised on the test's threads. A failure (a named
// server still in use) leaves every library loaded.
testing::AssertionResult UnloadServers(
    std::initializer_list<const char*> go_when_unused,
    std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace mfd::test

/*
 * Polls until none of the named COM servers is loaded, asking COM to free unused libraries before
 * each look, and only then forces out the rest.
 */
#include "tests/support/com_servers.h"

#include <string>

#include "platform/com/activation.h"
#include "platform/win32/module.h"
#include "tests/support/wait.h"

namespace mfd::test {

testing::AssertionResult UnloadServers(std::initializer_list<const char*> go_when_unused,
                                       std::chrono::milliseconds limit) {
  // Answers the names still loaded, joined by commas: empty means done, and otherwise it is the
  // text of the failure.
  auto still_loaded = [&] {
    std::string names;
    for (const char* name : go_when_unused) {
      if (GetModuleHandle(name) != nullptr) names += std::string(names.empty() ? "" : ", ") + name;
    }
    return names;
  };
  const bool gone = WaitUntil(
      [&] {
        CoFreeUnusedLibraries();
        return still_loaded().empty();
      },
      limit);
  if (!gone) {
    // Forcing them out could pull code from under a thread still inside.
    return testing::AssertionFailure() << "still in use after the test: " << still_loaded();
  }
  CoFreeAllLibraries();
  return testing::AssertionSuccess();
}

}  // namespace mfd::test

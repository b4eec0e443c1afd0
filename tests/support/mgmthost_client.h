// The test as a client of a mgmthost process that COM starts for it: the
// servers it hosts in process (snmpelem, discsvc, mgtctl) and mgmthost
// itself are registered into the test's own registry, and calls go through
// IDispatch by DISPID, as drivers' helpers make them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/activation.h"
#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
#include "platform/ui/ui_types.h"

namespace mfd::mgmthost::test {

// The mgmthost program of the build.
std::filesystem::path MgmthostProgram();

// Registers the in-process servers and `program` (a build of mgmthost or
// of its successor) into the test's registry.
void RegisterServers(const std::filesystem::path& program = MgmthostProgram());

// A new object of `clsid` in the shared mgmthost process. This and Call
// end the test program with a message when the server leaves them
// unanswered (tests/support/deadline.h).
mfd::com::ComPtr<IDispatch> NewObject(const CLSID& clsid);

// The HRESULT the method answered (the scode of a dispatch exception).
HRESULT Call(IDispatch* object, DISPID id, std::vector<VARIANT> args);

// A by-reference VARIANT argument pointing at `value`.
VARIANT Ref(mfd::com::Variant* value);

// Waits (at most 20 s) for a top-level window titled `title` (of class
// `class_name` unless null) in any of the user's processes; null on time-out.
HWND WaitForWindow(const char* class_name, const char* title);

// Posts WM_COMMAND `command` to `window` (in whatever process it lives).
bool Press(HWND window, int command);

// WaitForWindow, then Press; false on time-out.
bool Answer(const char* title, int command);

}  // namespace mfd::mgmthost::test

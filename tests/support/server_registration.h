// Registering the build's COM servers into the test's own registry, as
// their setup does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

namespace mfd::test {

// Registers the servers a management program hosts in process: the element
// provider (snmpelem), the discovery service (discsvc) and the control
// (mgtctl), each through its DllRegisterServer.
testing::AssertionResult RegisterHostedServers();

}  // namespace mfd::test

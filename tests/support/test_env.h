// Per-process sandbox for tests: every test program starts with a fresh
// folder that holds its registry, temporary files and home folder, so that
// tests run in parallel under `ctest -j` without seeing each other.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace mfd::test {

// The sandbox folder of this test process (created before main's tests run).
const std::filesystem::path& SandboxDir();

// A UDP or TCP port on 127.0.0.1 that was free a moment ago.
std::uint16_t FreeUdpPort();
std::uint16_t FreeTcpPort();

// Folder of the running test program (build/<preset>/bin).
std::filesystem::path ProgramDir();

// Root of the source tree (for fixtures under tests/ and tests/peers/).
std::filesystem::path SourceDir();

}  // namespace mfd::test

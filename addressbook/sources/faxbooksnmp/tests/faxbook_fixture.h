// The shared fixture of the tests of CreateEngineAB (faxbooksnmp.so, loaded
// as the address-book manager loads it) against simulated devices: the
// registry settings the reader reads, the device, the files it writes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "addressbook/sources/faxbooksnmp/book_reader.h"
#include "addressbook/sources/faxbooksnmp/progress_dialog.h"
#include "common/abfiles/device_book_files.h"
#include "platform/registry/registry.h"
#include "platform/ui/automation.h"
#include "platform/win32/folders.h"
#include "platform/win32/module.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_env.h"

namespace mfd::faxbooksnmp::testing_support {

namespace fs = std::filesystem;
namespace automation = ui::automation;

inline constexpr char kViewerKey[] = "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility";
inline constexpr char kClientKey[] = "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client";
inline constexpr char kDevice[] = "127.0.13.1";

inline std::string EmptyContactLine() {
  std::string line;
  for (int i = 0; i < 17; ++i) line += "/*/";
  for (int i = 0; i < 13; ++i) line += "0/*/";
  return line + "/*//*//*/0/*/0/*/\n";
}
inline constexpr char kEmptyGroupLine[] = "0/*//*/0/*//*//*/0/*/0/*/0/*//*/\n";

inline std::optional<std::string> ReadFile(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start + 1));
  }
  return lines;
}

class FaxBookFixture : public testing::Test {
 protected:
  // Shift-JIS, the device's books' code page, for each test.
  const test::ScopedEnv code_page_{"ANSI_CODEPAGE", "932"};

  void SetUp() override {
    // The manager has made the viewer's key before it calls the reader.
    viewer_ = registry::Key::Create(HKEY_CURRENT_USER, kViewerKey);
    viewer_.SetDword("XJ3030", 1);
    // 3 s a request: a loaded machine slows the simulator, and a request
    // that timed out is logged; tests of silence set their own.
    SetRequestSettings(300, 1, 100);
    fs::create_directories(fs::path(win32::ProfileFolder()) / "bookview");
    library_ = win32::Library("faxbooksnmp.dll");
    ASSERT_TRUE(library_) << win32::LastLoadError();
    // net-snmp keeps what it allocates at start-up for the life of the
    // process; one reference that is never dropped keeps the library and
    // net-snmp loaded to the end, so that memory is still reachable when the
    // leak check runs.
    static HMODULE kept_loaded = LoadLibrary("faxbooksnmp.dll");
    ASSERT_NE(kept_loaded, nullptr);
    create_ = library_.Get<int (*)(const char*)>("CreateEngineAB");
    ASSERT_NE(create_, nullptr);
  }

  void SetRequestSettings(DWORD timeout, DWORD retry, DWORD interval_ms) {
    registry::Key client = registry::Key::Create(HKEY_CURRENT_USER, kClientKey);
    client.SetDword("TimeOut", timeout);
    client.SetDword("Retry", retry);
    client.SetDword("RetryInterval", interval_ms);
  }

  void StartDevice(const char* record_folder, const char* address = kDevice) {
    fs::path record = test::SourceDir() / "addressbook/sources/faxbooksnmp/tests/records" /
                      record_folder / "public.snmprec";
    ASSERT_TRUE(simulator_.Start({{address, record}}));
    simulator_.ExportAgentPort();
  }

  // Calls CreateEngineAB on a thread of its own, as the viewer's window
  // thread would; fails the test (and presses Cancel) when it has not
  // returned within `limit`.
  int Call(const char* address, std::chrono::seconds limit = std::chrono::seconds(30)) {
    auto call = std::async(std::launch::async, [&] { return create_(address); });
    if (call.wait_for(limit) != std::future_status::ready) {
      ADD_FAILURE() << "CreateEngineAB did not return in time";
      if (auto dialog = automation::FindWindow({std::nullopt, kProgressTemplateId})) {
        (void)automation::Click(*dialog, IDCANCEL);
      }
      if (call.wait_for(std::chrono::seconds(60)) != std::future_status::ready) std::abort();
    }
    return call.get();
  }

  std::optional<std::string> ContactFile(const char* address = kDevice) {
    return ReadFile(abfiles::DeviceContactFilePath(address));
  }
  std::optional<std::string> GroupFile(const char* address = kDevice) {
    return ReadFile(abfiles::DeviceGroupFilePath(address));
  }
  std::optional<std::string> Log() { return ReadFile(FaxSnmpLog()); }
  static std::string FaxSnmpLog() {
    return (fs::path(win32::ProfileFolder()) / "bookview" / "ABVFaxSNMPLog.dat").string();
  }

  registry::Key viewer_;
  win32::Library library_;
  int (*create_)(const char*) = nullptr;
  test::SnmpSimulator simulator_;
};

}  // namespace mfd::faxbooksnmp::testing_support

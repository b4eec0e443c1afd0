// The spooler's printers and port monitors as a test writes them into its
// registry: rows instead of .reg text written out by hand in every test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace mfd::test {

// One printer key under HKLM\SYSTEM\CurrentControlSet\Control\Print\Printers.
struct TestPrinter {
  std::string name;
  std::string port;
  std::string driver = {};       // "Printer Driver"; left out when empty
  std::string description = {};  // "Description"; left out when empty
  // When set: the Standard TCP/IP port monitor keeps `port` with this
  // "IPAddress" (once for printers that share the port).
  std::string ip_address = {};
};

// A printer on the Standard TCP/IP port "IP_<address>" of `address`.
TestPrinter TcpPrinter(std::string name, const std::string& address, std::string driver = {});

// Keys a test often clears before it writes its printers (with their subkeys).
inline constexpr char kPrintKey[] = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print";
inline constexpr char kUserPrintersKey[] = "HKEY_CURRENT_USER\\Printers";
inline constexpr char kUserSoftwareKey[] = "HKEY_CURRENT_USER\\Software";

// REGEDIT4 text: the keys `removed` deleted first, then `printers`, then
// their TCP/IP ports, then `more` (sections as .reg text) as written.
std::string PrintersRegText(const std::vector<TestPrinter>& printers,
                            const std::vector<std::string>& removed = {},
                            std::string_view more = {});

// Imports REGEDIT4 `text` into the test's registry; a failure names the
// importer's error.
testing::AssertionResult ImportReg(std::string_view text);

}  // namespace mfd::test

// Printers as REGEDIT4 text for the test's registry.
#include "tests/support/test_printers.h"

#include <set>
#include <utility>

#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"

namespace mfd::test {

namespace {

// A .reg string: backslashes and quotes escaped.
std::string Quoted(std::string_view text) {
  // The result carries its own surrounding quotes: Lab\1 becomes "Lab\\1".
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

void AppendValue(std::string* reg, std::string_view name, std::string_view data) {
  // Empty data leaves the value out altogether instead of writing an empty string.
  if (data.empty()) return;
  *reg += Quoted(name) + "=" + Quoted(data) + "\n";
}

}  // namespace

TestPrinter TcpPrinter(std::string name, const std::string& address, std::string driver) {
  return {.name = std::move(name), .port = "IP_" + address, .driver = std::move(driver),
          .ip_address = address};
}

std::string PrintersRegText(const std::vector<TestPrinter>& printers,
                            const std::vector<std::string>& removed, std::string_view more) {
  std::string reg = "REGEDIT4\n\n";
  // A leading minus in the section header deletes the key. These lines must precede the printers,
  // or they would remove the keys just written.
  for (const std::string& key : removed) reg += "[-" + key + "]\n";
  if (!removed.empty()) reg += "\n";
  const std::string machine = "HKEY_LOCAL_MACHINE\\";
  for (const TestPrinter& printer : printers) {
    // Names go into the section header as they are; only values pass through Quoted.
    reg += "[" + machine + spooler::kPrintersKey + "\\" + printer.name + "]\n";
    AppendValue(&reg, "Port", printer.port);
    AppendValue(&reg, "Printer Driver", printer.driver);
    AppendValue(&reg, "Description", printer.description);
    reg += "\n";
  }
  std::set<std::string> ports;
  for (const TestPrinter& printer : printers) {
    // insert answers false in .second for a port already written, so two printers on one port give
    // a single port section, with the first printer's address.
    if (printer.ip_address.empty() || !ports.insert(printer.port).second) continue;
    reg += "[" + machine + spooler::kMonitorsKey + "\\Standard TCP/IP Port\\Ports\\" +
           printer.port + "]\n";
    AppendValue(&reg, "IPAddress", printer.ip_address);
    reg += "\n";
  }
  reg += more;
  return reg;
}

// The importer's status alone decides the result; its error text is used just for the failure
// message.
testing::AssertionResult ImportReg(std::string_view text) {
  std::string error;
  const LONG status = registry::ImportRegText(text, &error);
  if (status == ERROR_SUCCESS) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the .reg text did not import (" << status
                                     << "): " << error;
}

}  // namespace mfd::test

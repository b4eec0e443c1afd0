// twainhost SOURCE: opens the TWAIN source library SOURCE through the manager
// TWAIN_32 as an application does, prints its identity, closes it.
// Exit code 0; 1 when the source cannot be opened (the manager's condition
// code on standard error); 2 with the usage for bad arguments.

#include <cstdio>
#include <string>

#include "tests/peers/twain/twain_host.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: twainhost SOURCE\n", stderr);
    return 2;
  }
  mfd::test::TwainHost host;
  if (!host.manager_open()) {
    std::fputs("twainhost: the manager TWAIN_32 could not be opened\n", stderr);
    return 1;
  }
  if (host.OpenSource(argv[1]) != TWRC_SUCCESS) {
    std::fprintf(stderr, "twainhost: cannot open %s: condition %u\n", argv[1],
                 static_cast<unsigned>(host.ManagerCondition()));
    return 1;
  }
  const TW_IDENTITY& source = host.source();
  std::printf("source %s, %s, %s\n", source.ProductName, source.ProductFamily,
              source.Manufacturer);
  return host.CloseSource() == TWRC_SUCCESS ? 0 : 1;
}

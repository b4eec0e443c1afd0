// renderkit <printer> <job id> <document name> <output file> [<DEVMODE file>]:
// one job start as the fax printer's rendering kit makes it, from the
// driver folder; the job prefix goes to the output file. Exit codes: 0 the
// job goes on, 1 the kit fails it, 2 a malformed command line.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/spooler/printer_drivers.h"
#include "platform/win32/text.h"
#include "tests/peers/renderkit/render_kit.h"

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: renderkit <printer> <job id> <document> <output> [<devmode>]\n");
    return 2;
  }
  mfd::test::KitJob job;
  job.printer = argv[1];
  job.job_id = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10));
  job.document = argv[3];
  if (argc == 6) {
    std::ifstream in(argv[5], std::ios::binary);
    job.devmode.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The kit's spooler part runs with the driver folder as its current one.
  char16_t folder[260] = {};
  DWORD needed = 0;
  if (GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder),
                                 sizeof folder, &needed)) {
    const std::string path = mfd::win32::Utf16ToUtf8(folder) + "/3";
    if (::chdir(path.c_str()) != 0) std::perror(path.c_str());
  }
  const mfd::test::KitRun run = mfd::test::RunKitJob(job);
  std::ofstream(argv[4], std::ios::binary) << run.prefix;
  if (!run.error.empty()) std::fprintf(stderr, "renderkit: %s\n", run.error.c_str());
  return run.ok ? 0 : 1;
}

// twainhost SOURCE [--out FOLDER [--no-ui] [--memory BYTES] [--source-buffers]
//                  [--count N] [--reset-after N]]
//
// Opens the TWAIN source library SOURCE through the manager TWAIN_32 as an
// application does and prints its identity. With --out it then enables the
// source (ShowUI FALSE with --no-ui), waits for MSG_XFERREADY and transfers
// every page, natively or in memory buffers of BYTES, writing FOLDER/pageN.pnm
// and printing each file; --reset-after N resets the pending transfers after
// the Nth page instead of ending them. A page that cannot be written ends
// the transfers. Last it disables the source, when enabled, and closes it.
//
// Return and condition codes are printed by their TWAIN names.
//
// Exit code 0; 1 when the --out folder is no folder, no display opens for
// the source's browser (--out enables the source, which always shows it),
// the source cannot be opened, disabled or closed, or a transfer or a write
// fails (the reason on standard error, in one line); 2 with the usage for
// bad arguments. --help prints the usage and ends with 0.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/display_reach.h"
#include "tests/peers/twain/twain_host.h"
#include "tests/peers/twain/twain_names.h"

namespace {

constexpr const char* kUsage =
    "usage: twainhost SOURCE [--out FOLDER [--no-ui] [--memory BYTES] [--source-buffers] "
    "[--count N] [--reset-after N]]\n";
constexpr const char* kDescription =
    "  Opens the TWAIN source library SOURCE and prints its identity; with --out it enables\n"
    "  the source, whose browser needs a display, and writes each page as FOLDER/pageN.pnm.\n"
    "  --out FOLDER       enables the source and transfers its pages into FOLDER\n"
    "  --no-ui            enables the source with ShowUI FALSE (this source shows its browser\n"
    "                     anyway and answers TWRC_CHECKSTATUS)\n"
    "  --memory BYTES     transfers in memory buffers of BYTES (default: native transfers)\n"
    "  --source-buffers   with --memory: in buffers the source gives and owns\n"
    "  --count N          sets CAP_XFERCOUNT to N before enabling (the pages to transfer)\n"
    "  --reset-after N    resets the pending transfers after page N (MSG_RESET) instead of\n"
    "                     ending each transfer (MSG_ENDXFER) until none is pending\n";

bool ParseCount(const char* text, long minimum, long* value) {
  char* end = nullptr;
  *value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && *value >= minimum && *value <= 0x7fffffff;
}

bool ParseOptions(int argc, char** argv, mfd::test::TransferOptions* options, bool* transfer) {
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    long number = 0;
    if (option == "--no-ui") {
      options->show_ui = false;
    } else if (option == "--out" && value != nullptr) {
      options->folder = value;
      *transfer = true;
      ++i;
    } else if (option == "--memory" && value != nullptr && ParseCount(value, 1, &number)) {
      options->memory_buffer = static_cast<std::size_t>(number);
      ++i;
    } else if (option == "--source-buffers") {
      options->source_buffers = true;
    } else if (option == "--count" && value != nullptr && ParseCount(value, 1, &number)) {
      options->transfer_count = static_cast<int>(number);
      ++i;
    } else if (option == "--reset-after" && value != nullptr && ParseCount(value, 1, &number)) {
      options->reset_after = static_cast<int>(number);
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "/?") return true;
  }
  return false;
}

// Why the pages cannot go to `folder`, or "" when they can.
std::string FolderProblem(const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(folder, error);
  if (!std::filesystem::exists(status)) return "the --out folder " + folder.string() + " does not exist";
  if (!std::filesystem::is_directory(status)) return "the --out folder " + folder.string() + " is no folder";
  return {};
}

// State 5 back to 4 after an enabling that the source did not end itself
// (a cancelled browser does): the source cannot be closed before.
bool DisableWhenEnabled(mfd::test::TwainHost& host, const mfd::test::TransferRun& run) {
  if (run.enabled != TWRC_SUCCESS && run.enabled != TWRC_CHECKSTATUS) return true;
  if (host.Disable() == TWRC_SUCCESS) return true;
  const TW_UINT16 condition = host.Condition();
  if (condition == TWCC_SEQERROR) return true;  // already disabled by the source
  std::fprintf(stderr, "twainhost: the source could not be disabled: %s\n",
               mfd::test::ConditionName(condition).c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  mfd::test::TransferOptions options;
  bool transfer = false;
  if (AsksForHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    std::fputs(kDescription, stdout);
    return 0;
  }
  if (argc < 2 || !ParseOptions(argc, argv, &options, &transfer)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (transfer) {
    if (const std::string problem = FolderProblem(options.folder); !problem.empty()) {
      std::fprintf(stderr, "twainhost: %s\n", problem.c_str());
      return 1;
    }
    // The source's browser would wait for a choice nobody can make.
    if (const std::optional<std::string> reason = mfd::ui::NoDisplayReason()) {
      std::fprintf(stderr, "twainhost: no display could be opened (%s) for the source's browser\n",
                   reason->c_str());
      return 1;
    }
  }
  mfd::test::TwainHost host;
  if (!host.manager_open()) {
    std::fputs("twainhost: the manager TWAIN_32 could not be opened\n", stderr);
    return 1;
  }
  if (host.OpenSource(argv[1]) != TWRC_SUCCESS) {
    std::fprintf(stderr, "twainhost: cannot open %s: %s\n", argv[1],
                 mfd::test::ConditionName(host.ManagerCondition()).c_str());
    return 1;
  }
  const TW_IDENTITY& source = host.source();
  std::printf("source %s, %s, %s\n", source.ProductName, source.ProductFamily, source.Manufacturer);
  int status = 0;
  if (transfer) {
    mfd::test::TransferRun run = host.EnableAndTransfer(options);
    std::printf("enabled %s\n", mfd::test::ReturnCodeName(run.enabled).c_str());
    for (const auto& page : run.pages) std::printf("page %s\n", page.c_str());
    if (run.ready) std::printf("pending %u\n", static_cast<unsigned>(run.pending));
    if (run.enabled == TWRC_FAILURE && run.error.empty()) run.error = "enabling failed";
    if (!run.error.empty()) {
      std::fprintf(stderr, "twainhost: %s: %s\n", run.error.c_str(),
                   mfd::test::ConditionName(host.Condition()).c_str());
      status = 1;
    }
    if (!DisableWhenEnabled(host, run)) status = 1;
  }
  std::fflush(stdout);
  if (host.CloseSource() != TWRC_SUCCESS) {
    std::fprintf(stderr, "twainhost: the source could not be closed: %s\n",
                 mfd::test::ConditionName(host.Condition()).c_str());
    return 1;
  }
  return status;
}

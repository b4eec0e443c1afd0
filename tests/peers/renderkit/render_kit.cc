#include "tests/peers/renderkit/render_kit.h"

#include <cstring>

#include "faxui/devmode.h"
#include "faxui/job_start.h"
#include "platform/spooler/printer_drivers.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/module.h"
#include "platform/win32/text.h"

namespace mfd::test {
namespace {

using StartJob = int (*)(faxui::DEVMODEW*, char*, DWORD*, faxui::GUISTARTJOBINFO*);
constexpr char kGuiStartLine[] = "@PJL SET GUISTARTJOB=1\r\n";
constexpr char kJobNameMark[] = "!JOBNAME";

std::optional<std::string> ConfigFile(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_3W)) return std::nullopt;
  std::vector<std::uint64_t> buffer((needed + 7) / 8);
  if (!GetPrinterDriverW(printer, nullptr, 3, reinterpret_cast<LPBYTE>(buffer.data()),
                         static_cast<DWORD>(buffer.size() * 8), &needed)) {
    return std::nullopt;
  }
  const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  if (info->pConfigFile == nullptr) return std::nullopt;
  return win32::Utf16ToUtf8(info->pConfigFile);
}

std::vector<std::uint8_t> PrinterDevMode(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<std::uint64_t> buffer((needed + 7) / 8 + 1);
  if (!GetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(buffer.data()),
                   static_cast<DWORD>(buffer.size() * 8), &needed)) {
    return {};
  }
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  const auto* dm = static_cast<const faxui::DEVMODEW*>(info->pDevMode);
  if (dm == nullptr) return {};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(dm);
  return std::vector<std::uint8_t>(bytes, bytes + dm->dmSize + dm->dmDriverExtra);
}

void Replace(std::string& text, std::string_view mark, std::string_view by) {
  const std::size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, mark.size(), by);
}

std::string Prefix(const faxui::FaxDevMode& whole, const std::string& header,
                   const std::string& document) {
  std::string start(whole.priv.JobStartText,
                    strnlen(whole.priv.JobStartText, sizeof whole.priv.JobStartText));
  Replace(start, kGuiStartLine, header);
  Replace(start, kJobNameMark, document);
  return start + std::string(whole.priv.JobEndText,
                             strnlen(whole.priv.JobEndText, sizeof whole.priv.JobEndText));
}

}  // namespace

KitRun RunKitJob(const KitJob& job) {
  KitRun run;
  HANDLE printer = nullptr;
  if (!OpenPrinter(job.printer.c_str(), &printer, nullptr)) {
    run.error = "no printer " + job.printer;
    return run;
  }
  const std::optional<std::string> config = ConfigFile(printer);
  std::vector<std::uint8_t> devmode = job.devmode.empty() ? PrinterDevMode(printer) : job.devmode;
  ClosePrinter(printer);
  if (!config || devmode.size() < faxui::kWholeSize) {
    run.error = "no configuration file or DEVMODE";
    return run;
  }
  const win32::Library faxui_library(*config);
  const auto start = faxui_library.Get<StartJob>("GuiStartJob");
  if (start == nullptr) {
    run.error = "cannot load GuiStartJob from " + *config;
    return run;
  }
  faxui::FaxDevMode whole;
  std::memcpy(&whole, devmode.data(), sizeof whole);
  std::u16string name = win32::Utf8ToUtf16(job.printer);
  faxui::GUISTARTJOBINFO info{};
  info.cb = sizeof info;
  info.pPrinterName = name.data();
  info.JobId = job.job_id;
  std::vector<char> buffer(kKitFirstBuffer, '\0');
  for (int call = 0; call < 2; ++call) {
    DWORD size = static_cast<DWORD>(buffer.size());
    const int result = start(&whole.dm, buffer.data(), &size, &info);
    run.results.push_back(result);
    run.sizes.push_back(size);
    if (result == 1) {
      run.header.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
      run.prefix = Prefix(whole, run.header, job.document);
      run.ok = run.header.size() < buffer.size();
      return run;
    }
    if (result != 2 || call == 1) return run;
    buffer.assign(size, '\0');
  }
  return run;
}

std::vector<std::string> PjlLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 2);
  }
  return lines;
}

std::optional<std::string> PjlValue(const std::vector<std::string>& lines, std::string_view key) {
  for (const std::string& line : lines) {
    if (line.starts_with(key)) return line.substr(key.size());
  }
  return std::nullopt;
}

}  // namespace mfd::test

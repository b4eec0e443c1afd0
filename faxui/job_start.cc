/*
 * Builds the header of @PJL COMMENT lines for a fax job and copies it into the caller's buffer.
 * GuiStartJob is the entry: it validates the DEVMODE, opens the printer and has ComposeJobHeader
 * ask for the department code, read the recipients, gather the job's facts and join the lines.
 * When the buffer is too small, the finished header waits in KeptHeaders for the next call with
 * the same printer and job id, so the user is not asked again. Free text passes through
 * CleanHeaderValue in the OEM code page, which keeps a value from breaking the line structure.
 */
#include "faxui/job_start.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <span>
#include <utility>

#include "common/ansitext/ansi_text.h"
#include "faxui/cover_sheet.h"
#include "faxui/helper_exports.h"
#include "faxui/job_monitor.h"
#include "faxui/kvqffxrc/resource_ids.h"
#include "platform/net/user_names.h"
#include "platform/spooler/printer_handle.h"
#include "platform/ui/message_box.h"
#include "platform/win32/private_file.h"
#include "platform/win32/resource.h"
#include "platform/win32/text.h"
#include "platform/win32/trace.h"
#include "platform/win32/unique_temp_file.h"

namespace mfd::faxui {
namespace {

constexpr UINT kBadDeptCodeMessage = 1506;
constexpr UINT kNoRecipientsMessage = 1512;
constexpr UINT kDefaultUserName = 1515;
constexpr std::size_t kVersionPartLimit = 128;    // characters
constexpr std::size_t kUserNameLimit = 256;       // bytes
constexpr std::size_t kScheduleTimeLimit = 255;   // bytes
constexpr std::size_t kExtraFieldLimit = 20;      // characters
constexpr std::size_t kMailAddressLimit = 192;    // characters
constexpr std::size_t kComputerNameLimit = 510;   // bytes
constexpr std::size_t kDomainNameLimit = 255;     // characters
constexpr std::size_t kKeptHeaderLimit = 16;
constexpr char kLineEnd[] = "\r\n";
constexpr char kCertifiedLine[] = "@PJL COMMENT QPLT PRINT CERTIFIED=";

// One composed header with what GuiStartJob needs after copying it. The id and the port flag must
// travel with the text, because a retry does not compose again.
struct JobHeader {
  std::string text;  // OEM code page
  std::string submission_id;
  bool network_port = false;
};

// Both parts must match before a kept header is used, so the same job id on another printer does
// not pick it up.
struct JobKey {
  std::u16string printer;
  DWORD job_id = 0;
  bool operator==(const JobKey&) const = default;
};

// Headers answered with 2 (buffer too small), kept for the kit's retry of
// the same job. Kit threads may start jobs at once, hence the lock; the
// oldest go first, so a kit that never retries leaves little behind.
class KeptHeaders {
 public:
  static KeptHeaders& Instance() {
    static KeptHeaders kept;
    return kept;
  }
  void Keep(JobKey key, JobHeader header) {
    const std::lock_guard lock(mutex_);
    // An earlier header of the same job goes first, so a job has one entry at most and a repeat
    // does not push out another job's header when 16 are held.
    Drop(key);
    if (headers_.size() == kKeptHeaderLimit) headers_.pop_front();
    headers_.emplace_back(std::move(key), std::move(header));
  }
  // Taking removes the entry: a header is handed out once, and if the buffer is again too small
  // GuiStartJob keeps it anew.
  std::optional<JobHeader> Take(const JobKey& key) {
    const std::lock_guard lock(mutex_);
    for (auto it = headers_.begin(); it != headers_.end(); ++it) {
      if (it->first == key) {
        JobHeader header = std::move(it->second);
        headers_.erase(it);
        return header;
      }
    }
    return std::nullopt;
  }

 private:
  // Called with mutex_ already held. It must not lock again, as std::mutex is not recursive.
  void Drop(const JobKey& key) {
    std::erase_if(headers_, [&](const auto& entry) { return entry.first == key; });
  }
  std::mutex mutex_;
  std::deque<std::pair<JobKey, JobHeader>> headers_;
};

// The text of a field, at most `width` units of it, cut between characters.
template <std::size_t N>
std::u16string FieldText(const WCHAR (&field)[N], std::size_t width) {
  // The search stops at the array's end, so a field filled without a NUL is read in full and no
  // further.
  std::size_t length = 0;
  while (length < N && field[length] != u'\0') ++length;
  return std::u16string(win32::CutUtf16(std::u16string_view(field, length), width));
}

std::string Oem(std::u16string_view text) {
  const std::string utf8 = win32::Utf16ToUtf8(text);
  return win32::ToCodePage(CP_OEMCP, utf8).value_or(utf8);
}

// A value for a header line: in the OEM page, without what would end the
// line early.
std::string Value(std::u16string_view text, bool in_recipient_field = false) {
  return CleanHeaderValue(Oem(text), in_recipient_field);
}
std::string Value(std::string_view utf8) { return Value(win32::Utf8ToUtf16(utf8)); }

// A value already in the OEM page, cut to `limit` bytes between characters:
// the East Asian pages are double-byte.
std::string OemCut(std::string_view oem, std::size_t limit) {
  return std::string(ansitext::CutText(win32::OemCodePage(), oem, limit));
}

std::string ResourceText(HMODULE resources, UINT id) {
  return win32::LoadStringText(resources, id).value_or("");
}

void ShowResourceMessage(UINT text_id, UINT type) {
  const win32::Library resources = LoadDriverLibrary(kResourceLibrary);
  const std::string caption = ResourceText(resources.get(), res::kInputErrorCaption);
  MessageBox(nullptr, ResourceText(resources.get(), text_id), caption.c_str(), type);
}

// Blanks and plus signs are dropped and a comma becomes a dash: "+1 234,5" gives "1234-5".
// Cleaning then removes any semicolon, which separates the fields of the line.
std::string FaxNumber(std::u16string_view number) {
  std::u16string dialled;
  for (const char16_t unit : number) {
    if (unit == u' ' || unit == u'+') continue;
    dialled.push_back(unit == u',' ? u'-' : unit);
  }
  return Value(dialled, true);
}

std::string Cut(std::u16string_view text, std::size_t limit) {
  return Value(win32::CutUtf16(text, limit), true);
}

std::string RecipientLine(const Recipient& recipient) {
  // Both kinds end in the same four-field shape. A fax to 5550100 without extras and with device
  // settings off gives "M5550100;;;OFF", while mail leaves the two middle fields empty.
  const char* state = recipient.use_device_settings == 1 ? "ON" : "OFF";
  if (recipient.kind == RecipientKind::kMail) {
    return "@PJL COMMENT QPLT IFAX ADR=<" + Cut(recipient.number, kMailAddressLimit) + ">;;;" +
           state + kLineEnd;
  }
  return "@PJL COMMENT QPLT FAX PHONE=M" + FaxNumber(recipient.number) + ";" +
         Cut(recipient.sub_address, kExtraFieldLimit) + ";" +
         Cut(recipient.sender_id, kExtraFieldLimit) + ";" + state + kLineEnd;
}

std::optional<JobFacts> GatherJobFacts() {
  const win32::Library resources = LoadDriverLibrary(kResourceLibrary);
  const win32::Library localnet = LoadDriverLibrary(kLocalNetLibrary);
  const auto get_address = localnet.Get<GetIPAddressFn>("GetIPAddress");
  if (!resources || get_address == nullptr) return std::nullopt;
  JobFacts facts;
  for (const UINT id : {res::kProductName, res::kVersionKind, res::kVersionText}) {
    const std::u16string part = win32::Utf8ToUtf16(ResourceText(resources.get(), id));
    if (!facts.version.empty()) facts.version += ' ';
    facts.version += win32::Utf16ToUtf8(part.substr(0, kVersionPartLimit));
  }
  facts.user = GetLoggedOnUser();
  facts.time = static_cast<long long>(std::time(nullptr));
  facts.submission_id = MakeSubmissionId();
  char address[kAddressSize] = {};
  get_address(address);
  // The export fills a fixed buffer, so the last byte is forced to NUL before the text is read as
  // a string. An export that writes nothing leaves the location empty.
  address[kAddressSize - 1] = '\0';
  facts.location = address;
  facts.ansi_code_page = GetACP();
  return facts;
}

// Writes the parts into a scratch file of the job's own and reads the
// whole back, as the kit's header has always been composed.
std::optional<std::string> ThroughScratchFile(const std::string& recipients,
                                              const std::string& job) {
  const Result<win32::UniqueTempFile> scratch = win32::UniqueTempFile::Create("PJLTemp");
  if (!scratch) {
    Trace("GuiStartJob: %s", scratch.error().message.c_str());
    return std::nullopt;
  }
  if (!win32::WriteAll(scratch->file(), recipients) || !win32::WriteAll(scratch->file(), job)) {
    return std::nullopt;
  }
  std::string text(recipients.size() + job.size(), '\0');
  const Result<std::size_t> read = win32::ReadAt(
      scratch->file(), 0, std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
  // A short read fails the job: the string was sized beforehand, so what was not read would stay
  // as NUL bytes within the header.
  if (!read || *read != text.size()) return std::nullopt;
  return text;
}

// The cover page from the job's recipients; a cover that cannot be made
// leaves the job going on without one (the cover code traces why).
void PrepareCover(const RecipientList& recipients, const PRIVATEDEVMODE& priv) {
  const std::optional<std::string> fax_folder = GetFaxDataFolder();
  const std::optional<std::string> driver_folder = GetDriverDirectory();
  if (!fax_folder || !driver_folder) return;
  std::vector<CoverRecipient> cover;
  cover.reserve(recipients.size());
  for (const Recipient& r : recipients) {
    cover.push_back({r.kind == RecipientKind::kMail, r.display_name, r.company, r.department, r.number});
  }
  PrepareCoverOverlay(cover, priv, *fax_folder, *driver_folder);
}

std::optional<JobHeader> ComposeJobHeader(HANDLE printer, PRIVATEDEVMODE* priv) {
  JobHeader header;
  header.network_port = IsNetworkPort(printer);
  // The code prompt comes first, since it writes an accepted code into `priv`, from which the
  // ACCESSCODE line is composed later. A refusal ends the job before any recipients are read. For
  // a local port no code is asked for.
  if (header.network_port && !PromptDeptCode(printer, priv)) return std::nullopt;
  const std::optional<RecipientList> recipients = PrepareJobRecipients();
  if (!recipients) return std::nullopt;
  const std::optional<JobFacts> facts = GatherJobFacts();
  if (!facts) return std::nullopt;
  std::string job = ComposeQpltJobLines(*priv, *facts);
  job += header.network_port ? ComposeUserAccountLines(printer)
                             : std::string(kCertifiedLine) + "0" + kLineEnd;
  std::optional<std::string> text = ThroughScratchFile(ComposeRecipientLines(*recipients), job);
  if (!text) return std::nullopt;
  // Prepared only once the header text is complete, so a job that fails while composing leaves no
  // cover behind.
  PrepareCover(*recipients, *priv);
  header.text = std::move(*text);
  header.submission_id = facts->submission_id;
  return header;
}

// The private settings lie directly behind the standard part. The standard size must match
// exactly, as the offset depends on it, while the extra part may be larger than needed.
PRIVATEDEVMODE* PrivatePartOf(DEVMODEW* dm) {
  if (dm->dmSize != kStandardSize || dm->dmDriverExtra < kPrivateSize) return nullptr;
  return reinterpret_cast<PRIVATEDEVMODE*>(reinterpret_cast<BYTE*>(dm) + kStandardSize);
}

// Accepts an empty code or exactly five digits: "01234" passes, while "1234" and "12a45" bring up
// message 1506 and fail.
bool LocalDeptCodeCheck(std::u16string_view code) {
  bool digits = true;
  for (const char16_t unit : code) digits = digits && unit >= u'0' && unit <= u'9';
  if (code.empty() || (code.size() == 5 && digits)) return true;
  ShowResourceMessage(kBadDeptCodeMessage, MB_OK | MB_ICONWARNING);
  return false;
}

}  // namespace

// Works byte by byte on text already in the OEM page. A CR or LF inside a name would otherwise
// start a new header line, and a semicolon would shift the fields of a recipient line; outside
// those lines the semicolon is kept.
std::string CleanHeaderValue(std::string_view value, bool in_recipient_field) {
  std::string clean;
  for (const char byte : value) {
    const auto unit = static_cast<unsigned char>(byte);
    if (unit < 0x20 || unit == 0x7F || (in_recipient_field && byte == ';')) continue;
    clean.push_back(byte);
  }
  return clean;
}

std::string ComposeRecipientLines(const RecipientList& list) {
  std::string lines;
  for (const Recipient& recipient : list) lines += RecipientLine(recipient);
  const RecipientCounts counts = CountRecipients(list);
  // Counts of 2 faxes and 1 mail give FAX&IFAX; 0 and 0 give no PRINTMODE line at all, while both
  // NUM lines are written even when zero.
  const char* mode = counts.fax > 0 ? (counts.mail > 0 ? "FAX&IFAX" : "FAX")
                     : counts.mail > 0 ? "IFAX"
                                       : nullptr;
  if (mode != nullptr) lines += std::string("@PJL COMMENT QPLT PRINT PRINTMODE=") + mode + kLineEnd;
  lines += "@PJL COMMENT QPLT FAX NUM=" + std::to_string(counts.fax) + kLineEnd;
  lines += "@PJL COMMENT QPLT IFAX NUM=" + std::to_string(counts.mail) + kLineEnd;
  return lines;
}

std::string ComposeQpltJobLines(const PRIVATEDEVMODE& priv, const JobFacts& facts) {
  static constexpr const char* kResolutions[] = {"STD", "FINE", "SFINE", "UFINE"};
  // An index of 4 or more would read past the table, so it falls back to STD; 2 gives SFINE.
  const char* resolution = priv.ResolutionIndex < 4 ? kResolutions[priv.ResolutionIndex] : "STD";
  std::string lines = std::string("@PJL COMMENT QPLT FAX QV=5") + kLineEnd;
  lines += std::string("@PJL COMMENT QPLT FAX RESOLUTION=") + resolution + kLineEnd;
  lines += std::string("@PJL COMMENT QPLT FAX FAXFILE=") + (priv.FaxFile != 0 ? "1" : "0") + kLineEnd;
  lines += "@PJL COMMENT QPLT FAX ACCESSCODE=" + Value(FieldText(priv.DeptCode, 5)) + kLineEnd;
  if (priv.FaxFile == 1) {
    lines += std::string("@PJL COMMENT QPLT FAX FILEFORMAT=") + (priv.FileFormat != 0 ? "PDF" : "MTIFF") +
             kLineEnd;
  }
  if (priv.ScheduleOn != 0) {
    const std::string time = Value(FieldText(priv.ScheduleTime, 256));
    // The schedule time, like the user name below, is cut after conversion, because its limit
    // counts bytes of the OEM text.
    lines += "@PJL COMMENT QPLT PRINT SCHEDULETIME=" + OemCut(time, kScheduleTimeLimit) + kLineEnd;
  }
  lines += "@PJL COMMENT QPLT PRINT VERSIONNUMBER=" + Value(facts.version) + kLineEnd;
  lines += "@PJL COMMENT QPLT PRINT USERLOGIN=" + OemCut(Value(facts.user), kUserNameLimit) + kLineEnd;
  lines += "@PJL COMMENT QPLT PRINT TIME=" + std::to_string(facts.time) + kLineEnd;
  lines += "@PJL COMMENT QPLT PRINT SUBMISSIONID=" + Value(facts.submission_id) + kLineEnd;
  lines += "@PJL COMMENT QPLT PRINT SUBMISSIONLOC=" + Value(facts.location) + kLineEnd;
  lines += "@PJL COMMENT QPLT PRINT CHARCODE=CP" + std::to_string(facts.ansi_code_page) + kLineEnd;
  return lines;
}

std::string ComposeUserAccountLines(HANDLE printer) {
  const win32::Library printassist = LoadDriverLibrary(kPrintAssistLibrary);
  if (!printassist || printer == nullptr) return {};
  const std::optional<std::string> computer = net::ComputerName();
  // No domain logon here: the logon domain is the computer's own name.
  const std::optional<std::string>& domain = computer;
  const auto enforced = printassist.Get<IsUserAccountenforcedFn>("IsUserAccountenforced");
  if (!computer || computer->size() > kComputerNameLimit || !domain || enforced == nullptr) {
    return {};
  }
  const bool certified = *domain != *computer;
  std::string lines = std::string(kCertifiedLine) + (certified ? "1" : "0") + kLineEnd;
  char no_name[] = "";
  char family[] = {kDeviceFamilyText[0], '\0'};
  if (certified && enforced(no_name, family, printer) == 1) {
    const std::u16string name = win32::Utf8ToUtf16(*domain);
    lines += "@PJL COMMENT QPLT PRINT DOMAINNAME=" + Value(name.substr(0, kDomainNameLimit)) + kLineEnd;
  }
  return lines;
}

std::string MakeSubmissionId() {
  std::uint8_t random[12];
  win32::RandomBytes(random);
  // Joins two bytes, low one first: 0x34 and 0x12 give 0x1234.
  const auto word = [&](int at) { return unsigned{random[at]} | unsigned{random[at + 1]} << 8; };
  char id[kSubmissionIdLimit + 1];
  // The leading time separates ids made in different seconds, and the 12 random bytes tell apart
  // those of the same second. Bytes are printed without leading zeros, so 0x0A takes one character
  // and the length of an id varies.
  std::snprintf(id, sizeof id, "%" PRIX64 "-%X-%X-%X%X-%X%X%X%X%X%X",
                static_cast<std::uint64_t>(std::time(nullptr)), word(0), word(2),
                unsigned{random[4]}, unsigned{random[5]}, unsigned{random[6]}, unsigned{random[7]},
                unsigned{random[8]}, unsigned{random[9]}, unsigned{random[10]}, unsigned{random[11]});
  return id;
}

std::string GetLoggedOnUser() {
  const win32::Library resources = LoadDriverLibrary(kResourceLibrary);
  if (!resources) return {};
  const std::optional<std::string> user = net::UserName();
  return user ? *user : ResourceText(resources.get(), kDefaultUserName);
}

bool PromptDeptCode(HANDLE printer, PRIVATEDEVMODE* priv) {
  if (!LoadDriverLibrary(kResourceLibrary) || printer == nullptr) return false;
  const std::u16string code = FieldText(priv->DeptCode, 5);
  const win32::Library printassist = LoadDriverLibrary(kPrintAssistLibrary);
  const auto enforced = printassist.Get<IsDeptCodeEnforcedFn>("IsDeptCodeEnforced");
  const auto valid = printassist.Get<IsValidDeptCodeZelFn>("IsValidDeptCodeZel");
  char no_name[] = "";
  char family[] = {kDeviceFamilyText[0], '\0'};
  // The device checks the code only when both exports exist and it enforces codes. Otherwise
  // control falls to LocalDeptCodeCheck at the end.
  if (enforced != nullptr && valid != nullptr && enforced(no_name, family, printer) == 1) {
    char buffer[kDeptCodeBufferSize] = {};
    const std::string oem = Oem(code);
    std::memcpy(buffer, oem.data(), std::min(oem.size(), sizeof buffer - 1));
    switch (valid(no_name, family, buffer, printer)) {
      case 0:
        return false;  // the user gave up
      case 1: {
        buffer[kDeptCodeBufferSize - 1] = '\0';
        const std::u16string typed = win32::Utf8ToUtf16(
            win32::FromCodePage(CP_OEMCP, buffer).value_or(buffer)).substr(0, 5);
        // After answer 1 the buffer holds the code to use, which replaces the one in the DEVMODE.
        // Clearing the whole field first matters when the new code is shorter: 123 written over
        // 45678 would otherwise leave 12378.
        std::memset(priv->DeptCode, 0, sizeof priv->DeptCode);
        std::copy(typed.begin(), typed.end(), priv->DeptCode);
        return true;
      }
      case 2:
        break;  // the device did not answer: check here
      default:
        return true;
    }
  }
  return LocalDeptCodeCheck(code);
}

std::optional<RecipientList> PrepareJobRecipients() {
  RecipientList list;
  int read = ReadSenderInfoAppl(&list);
  // Only an unreadable list leads to the second reader. A list that was read but is empty ends in
  // message 1512 and no job.
  if (read == kListUnreadable) read = ReadSenderInfo(&list);
  if (read == kListRead && !list.empty()) return list;
  ShowResourceMessage(kNoRecipientsMessage, MB_OK);
  return std::nullopt;
}

int GuiStartJob(DEVMODEW* dm, char* buffer, DWORD* size, GUISTARTJOBINFO* info) {
  if (dm == nullptr || info == nullptr || size == nullptr || info->pPrinterName == nullptr) {
    return kStartJobFailed;
  }
  PRIVATEDEVMODE* priv = PrivatePartOf(dm);
  if (priv == nullptr) return kStartJobFailed;
  const spooler::PrinterHandle printer(info->pPrinterName);
  if (!printer) return kStartJobFailed;
  JobKey key{info->pPrinterName, info->JobId};
  // A header kept from an earlier call is used as it is, so the retry shows no prompts and keeps
  // its submission id.
  std::optional<JobHeader> header = KeptHeaders::Instance().Take(key);
  if (!header) header = ComposeJobHeader(printer.get(), priv);
  if (!header) return kStartJobFailed;
  // The extra byte is for the NUL: a header of 900 bytes needs 901, and 901 is what the caller
  // gets back in `size`.
  if (header->text.size() + 1 > *size) {
    *size = static_cast<DWORD>(header->text.size() + 1);
    KeptHeaders::Instance().Keep(std::move(key), std::move(*header));
    return kStartJobBufferTooSmall;
  }
  // Tested only after the size, so a caller may pass null with a size of 0 to learn the length it
  // needs.
  if (buffer == nullptr) return kStartJobFailed;
  std::memcpy(buffer, header->text.data(), header->text.size());
  buffer[header->text.size()] = '\0';
  // The monitor starts only when the header has been delivered; starting it before the size test
  // would start it once more on the retry.
  if (header->network_port) StartJobMonitorWhenKnown(printer.get(), header->submission_id);
  return kStartJobDone;
}

}  // namespace mfd::faxui

// The job start the rendering kit calls (GuiStartJob): the department-code
// step, the job's recipients and the job header, a block of PJL comment
// lines the kit puts in front of the page data, in the OEM code page.
//
// Hardening over the kit's contract:
// - A job's header is composed once: a call answered 2 (buffer too small)
//   keeps it for the kit's retry of the same job (printer name and job id),
//   so the retry gets the same header, time and submission id.
// - Every value from files or the system (numbers, sub-addresses, sender
//   ids, addresses, user and domain names, codes) loses its control
//   characters, so it stays on its own line; fields of a recipient line
//   also lose ";".
// - Submission ids come from the system's random source (same format), so
//   two made in the same second differ.
// - The header is composed in a scratch file of its own under a fresh name
//   in the temporary folder ("PJLTemp..."), removed on every path.
// - The counts of a recipient list are those of the records read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "faxui/devmode.h"
#include "faxui/recipient_files.h"
#include "platform/win32/types.h"

namespace mfd::faxui {

#pragma pack(push, 1)
// The kit's job information. Its pointers and handles are native ones here
// (the Windows layout has 32-bit fields); faxui reads the printer name and
// the job id.
struct GUISTARTJOBINFO {
  WORD cb;
  LPWSTR pPrinterName;
  HANDLE hPrinter;
  DWORD JobId;
  void* KitContext1;
  void* KitContext2;
  char* pBuffer2;
  DWORD cbBuffer2;
  WORD wKit;
  void* pKit;
  BYTE Reserved[68];
};
#pragma pack(pop)
static_assert(sizeof(GUISTARTJOBINFO) == 128);

inline constexpr int kStartJobDone = 1;
inline constexpr int kStartJobBufferTooSmall = 2;
inline constexpr int kStartJobFailed = -1;
inline constexpr std::size_t kSubmissionIdLimit = 255;

// GuiStartJob: 1 with the header and its NUL in `buffer`; 2 with the bytes
// needed in `*size`; -1 when the job must fail.
int GuiStartJob(DEVMODEW* dm, char* buffer, DWORD* size, GUISTARTJOBINFO* info);

// The department code of `priv` checked with the device (printassist, which
// may let the user type another code into `priv`) or locally; false stops
// the job (message 1506 for a malformed code).
bool PromptDeptCode(HANDLE printer, PRIVATEDEVMODE* priv);

// The job's recipients: SenderInfo_appl, else SenderInfo; nullopt (message
// 1512) when neither gives one.
std::optional<RecipientList> PrepareJobRecipients();

// A value as it may stand in a header line: control characters removed,
// and ";" too when `in_recipient_field`.
std::string CleanHeaderValue(std::string_view value, bool in_recipient_field);

// Recipient lines, then the PRINTMODE and count lines (UTF-8; converted to
// the OEM page with the rest of the header).
std::string ComposeRecipientLines(const RecipientList& list);

// What the job lines take from the system.
struct JobFacts {
  std::string version;        // "<1516> <1518> <1517>"
  std::string user;           // GetLoggedOnUser
  long long time = 0;         // seconds since 1970
  std::string submission_id;  // MakeSubmissionId
  std::string location;       // localnet's GetIPAddress
  unsigned ansi_code_page = 0;
};
// Job lines 1 to 12 (UTF-8).
std::string ComposeQpltJobLines(const PRIVATEDEVMODE& priv, const JobFacts& facts);

// The account lines of a printer on a network port ("" when printassist or
// its export is missing).
std::string ComposeUserAccountLines(HANDLE printer);

// "%lX-%X-%X-%X%X-%X%X%X%X%X%X" of the time and random draws.
std::string MakeSubmissionId();

// The user's name, else string 1515; "" without the resource library.
std::string GetLoggedOnUser();

}  // namespace mfd::faxui

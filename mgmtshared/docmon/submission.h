// The hand-off of a print submission to the outside document monitor,
// shared by the management servers: a registry record under
// HKEY_CURRENT_USER "<submission root>\Submissions\<identifier>" with the
// REG_SZ values "Address" and "Printer" (in that order), and the named event
// the monitor waits on, which the server sets once the record is written.
// The monitor itself lies outside the system (tests/peers/docmon has a
// stand-in of ours); it reads the records and deletes them.
//
// Differences from the servers it replaces, mending their faults:
// - An identifier that holds "\" (it would make nested keys the monitor
//   never reads) or that is empty after its conversion to the OEM code page
//   is refused, nothing written.
// - A record that cannot be written is reported, so that the caller sets
//   no event for it.
// - Nothing recorded (no address) is reported too, so that the caller does
//   not believe its job is monitored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace mfd::docmon {

// The event the document monitor creates and waits on.
inline constexpr char kMonitorEventName[] = "KVDOCMON_MONITOR_DOCUMENT";
// The registered message that asks the document-monitor programs to end.
inline constexpr char kDocMonExitMessage[] = "CORVANTIS_DocMon_Exit";
// Where a submission's records lie below a submission root.
inline constexpr char kSubmissionsKey[] = "Submissions";

// Family 1's settings key; any other family "Software\Corvantis Vesk".
std::string SubmissionRoot(int family);

// A text as the servers' 260-byte OEM buffers held it: converted to the OEM
// code page (characters it lacks become "?"), cut to 259 bytes.
std::string OemBufferText(std::string_view text);

// The identifier as the record's key name: converted to the OEM code page
// (characters it lacks become "?") and cut to 259 bytes; nullopt when the
// result is empty or holds "\".
std::optional<std::string> SubmissionKeyName(std::string_view identifier);

// Writes the record (printer and address as OemBufferText): S_OK;
// E_INVALIDARG for an identifier SubmissionKeyName refuses (nothing
// written); E_FAIL when the key cannot be created or a value cannot be
// written.
HRESULT WriteSubmission(std::string_view printer, std::string_view identifier,
                        std::string_view address, int family);

// Hands a submission to the monitor: writes the record and sets
// `monitor_event`. S_OK; S_FALSE when `address` is empty (nothing recorded);
// WriteSubmission's failure when the record cannot be written. The event is
// set only with S_OK.
HRESULT HandOffSubmission(HANDLE monitor_event, std::string_view printer,
                          std::string_view identifier, std::string_view address, int family);

}  // namespace mfd::docmon

/*
 * Turns a submission into a registry record followed by an event. HandOffSubmission calls
 * WriteSubmission, which has SubmissionKeyName check the identifier before a key is created and
 * passes the stored texts through OemBufferText. The event comes last, so a monitor woken by it
 * finds both values in place.
 */
#include "mgmtshared/docmon/submission.h"

#include "common/ansitext/ansi_text.h"
#include "common/docmonsettings/docmon_settings.h"
#include "platform/registry/registry.h"
#include "platform/win32/sync.h"
#include "platform/win32/text.h"

namespace mfd::docmon {
namespace {

// The servers' buffers held 260 bytes with the terminator.
constexpr std::size_t kMaxText = 259;

}  // namespace

std::string SubmissionRoot(int family) {
  return family == 1 ? DocMonKeyPath(1) : std::string("Software\\Corvantis Vesk");
}

// The limit counts OEM bytes, so the cut happens between the two conversions. A conversion that
// fails yields an empty text.
std::string OemBufferText(std::string_view text) {
  const std::string oem = mfd::win32::ToCodePage(CP_OEMCP, text).value_or("");
  const std::string_view cut = ansitext::CutText(mfd::win32::OemCodePage(), oem, kMaxText);
  return mfd::win32::FromCodePage(CP_OEMCP, cut).value_or("");
}

std::optional<std::string> SubmissionKeyName(std::string_view identifier) {
  std::string name = OemBufferText(identifier);
  if (name.empty() || name.find('\\') != std::string::npos) return std::nullopt;
  return name;
}

HRESULT WriteSubmission(std::string_view printer, std::string_view identifier,
                        std::string_view address, int family) {
  const std::optional<std::string> name = SubmissionKeyName(identifier);
  if (!name) return E_INVALIDARG;
  const std::string path = SubmissionRoot(family) + "\\" + kSubmissionsKey + "\\" + *name;
  const mfd::registry::Key key = mfd::registry::Key::Create(HKEY_CURRENT_USER, path);
  if (!key) return E_FAIL;
  // The || stops at the first failure, so Printer is not attempted once Address has failed.
  if (key.SetString("Address", OemBufferText(address)) != ERROR_SUCCESS ||
      key.SetString("Printer", OemBufferText(printer)) != ERROR_SUCCESS) {
    return E_FAIL;
  }
  return S_OK;
}

HRESULT HandOffSubmission(HANDLE monitor_event, std::string_view printer,
                          std::string_view identifier, std::string_view address, int family) {
  // S_FALSE passes SUCCEEDED, so a caller must compare with S_OK to know that a record exists.
  if (address.empty()) return S_FALSE;
  const HRESULT written = WriteSubmission(printer, identifier, address, family);
  if (FAILED(written)) return written;
  return SetEvent(monitor_event) ? S_OK : E_FAIL;
}

}  // namespace mfd::docmon

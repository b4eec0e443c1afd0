/*
 * Reads and writes the reader's per-user registry values. LogEnabled and ClearXj3030 open their
 * key without creating it. ReadRequestSettings creates its key and passes each default of the
 * struct through ReadOrWriteBack.
 */
#include "addressbook/sources/faxbooksnmp/reader_settings.h"

#include <string_view>

#include "platform/registry/registry.h"

namespace mfd::faxbooksnmp {
namespace {

constexpr std::string_view kViewerKey = "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility";
constexpr std::string_view kClientKey = "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client";

// A stored value is returned as it is, even 0. The result of the write is ignored, so the caller
// gets the default even when it could not be stored.
DWORD ReadOrWriteBack(const registry::Key& key, std::string_view name, DWORD fallback) {
  if (!key) return fallback;
  if (std::optional<DWORD> value = key.GetDword(name)) return *value;
  key.SetDword(name, fallback);
  return fallback;
}

}  // namespace

bool LogEnabled() {
  registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, kViewerKey);
  if (!key) return true;
  std::optional<DWORD> value = key.GetDword("EnableLog");
  return !value || *value == 1;
}

RequestSettings ReadRequestSettings() {
  RequestSettings settings;
  registry::Key key = registry::Key::Create(HKEY_CURRENT_USER, kClientKey);
  settings.timeout = ReadOrWriteBack(key, "TimeOut", settings.timeout);
  settings.retry = ReadOrWriteBack(key, "Retry", settings.retry);
  settings.retry_interval_ms = ReadOrWriteBack(key, "RetryInterval", settings.retry_interval_ms);
  return settings;
}

bool ClearXj3030() {
  registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, kViewerKey, KEY_WRITE);
  return key && key.SetDword("XJ3030", 0) == ERROR_SUCCESS;
}

}  // namespace mfd::faxbooksnmp

/*
 * Turns registry values into the browser's texts, numbers and device records, and owns the one
 * device list. LoadDeviceList reads the chosen device first and then picks a branch by key; both
 * branches go through ReadValue, which alone decides whether a value counts as read. The list sits
 * in a function-local static beside its thread checker, and TheDeviceList runs that check on each
 * call before handing the list out.
 */
#include "boxclient/devices/device_list.h"

#include <array>
#include <optional>

#include "boxclient/backend_data.h"
#include "boxclient/lang_text.h"
#include "platform/win32/text.h"
#include "platform/win32/thread_checker.h"

namespace {

constexpr UINT kChosenAddressText = 364;
constexpr UINT kChosenNameText = 365;
constexpr UINT kDeviceNameText = 182;
constexpr UINT kViewText = 186;
constexpr UINT kDeviceAddressText = 310;
// A marker that must differ from the kinds of RegValueEntry asked for below, so that an entry left
// unfilled fails the comparison in ReadValue.
constexpr int kNotRead = -1;

// The value `name` of `key` when it is there with `kind`; see the header
// for what counts as not read.
std::optional<RegValueEntry> ReadValue(const char* key, const std::string& name, int kind) {
  RegValueEntry entry;
  entry.name = name;
  entry.kind = kNotRead;  // ReadRegValues leaves it for a value of size 0 or another type
  if (CSHLIBBackEndData::ReadRegValues(key, &entry, nullptr) != 1) return std::nullopt;
  if (entry.kind != kind) return std::nullopt;
  return entry;
}

std::optional<std::string> ReadText(const char* key, const std::string& name) {
  std::optional<RegValueEntry> entry = ReadValue(key, name, RegValueEntry::kText);
  if (!entry) return std::nullopt;
  return std::move(entry->text);
}

// Writes to `out` only after a successful read, which is how LoadDeviceList leaves unread settings
// as they were. The cut to the text limit is made here; ReadText itself returns the whole value.
bool ReadTextInto(const char* key, const std::string& name, std::string* out) {
  std::optional<std::string> text = ReadText(key, name);
  if (!text) return false;
  *out = CutToTextLimit(std::move(*text));
  return true;
}

bool ReadNumberInto(const char* key, const std::string& name, int* out) {
  const std::optional<RegValueEntry> entry = ReadValue(key, name, RegValueEntry::kDword);
  if (!entry) return false;
  *out = static_cast<int>(entry->dword);
  return true;
}

bool ReadRememberedSettings(HMODULE language, DeviceListTexts* texts) {
  const std::array<std::pair<UINT, std::string*>, 3> named = {{
      {kDeviceNameText, &texts->device_name},
      {kViewText, &texts->view_text},
      {kDeviceAddressText, &texts->device_address},
  }};
  for (const auto& [text_id, out] : named) {
    if (!ReadTextInto(kRememberedSettingsKey, LoadLangText(text_id, language), out)) return false;
  }
  return ReadNumberInto(kRememberedSettingsKey, "Shrink To Half", &texts->shrink_to_half) &&
         ReadNumberInto(kRememberedSettingsKey, "Thumbnail Size", &texts->thumbnail_size);
}

// The numbering must have no gaps: with Name0, Name1 and Name3 present, the loop stops at 2 and
// the list holds two records. The old records are dropped first, so a key without devices leaves
// an empty list.
void ReadDevices(DeviceList* devices) {
  FreeDeviceList(devices);
  for (int n = 0;; ++n) {
    const std::string suffix = std::to_string(n);
    std::optional<std::string> name = ReadText(kDeviceListKey, "Name" + suffix);
    if (!name) return;
    std::optional<std::string> address = ReadText(kDeviceListKey, "Address" + suffix);
    if (!address) return;
    devices->push_back({std::move(*name), std::move(*address),
                        ReadText(kDeviceListKey, "Model" + suffix).value_or(""),
                        ReadText(kDeviceListKey, "Location" + suffix).value_or("")});
  }
}

}  // namespace

namespace {

struct CheckedDeviceList {
  DeviceList list;
  // The browser fills, shows and empties it on its thread.
  mfd::win32::ThreadChecker thread{"TheDeviceList()"};
};

// Built on the first call. BuildDeviceList makes that call early and does not run the thread
// check.
CheckedDeviceList& TheCheckedDeviceList() {
  static CheckedDeviceList checked;
  return checked;
}

}  // namespace

DeviceList& TheDeviceList() {
  CheckedDeviceList& checked = TheCheckedDeviceList();
  checked.thread.Check();
  return checked.list;
}

// Skips the check that TheDeviceList makes, so the checker can be reached for binding before the
// list is used.
mfd::win32::ThreadChecker& DeviceListThread() { return TheCheckedDeviceList().thread; }

void BuildDeviceList() { TheCheckedDeviceList(); }

void FreeDeviceList(DeviceList* list) { list->clear(); }

std::string CutToTextLimit(std::string text, std::size_t limit) {
  // Only the length of the cut is used, and the text shrinks in place. With the limit at 255, 254
  // ASCII bytes followed by a two-byte character give 254 bytes.
  text.resize(mfd::win32::CutUtf8(text, limit).size());
  return text;
}

bool LoadDeviceList(const char* key, HMODULE language, DeviceListTexts* texts,
                    DeviceList* devices) {
  // This comes before the key is looked at, so a missing chosen device ends the call with false
  // for any key, and the device list is then not refilled.
  if (!ReadTextInto(kDeviceListKey, LoadLangText(kChosenAddressText, language),
                    &texts->chosen_address) ||
      !ReadTextInto(kDeviceListKey, LoadLangText(kChosenNameText, language),
                    &texts->chosen_name)) {
    return false;
  }
  // A string_view must not be built from a null pointer, so a null key becomes an empty text and
  // takes the path of an unknown key.
  const std::string_view which = key != nullptr ? key : "";
  if (which == kRememberedSettingsKey) return ReadRememberedSettings(language, texts);
  if (which == kDeviceListKey) ReadDevices(devices);
  return true;
}

LRESULT OnInstanceProbe(WPARAM, LPARAM) { return WM_SHLIB_INSTANCE_PROBE; }

// The browser's device list and remembered view, read from the registry
// (HKEY_CURRENT_USER): the device list key that the management server's
// discovery writes (values "Name", "Address", "Model", "Location" + n, and
// the device that discovery chose), and the remembered-settings key that
// the browser writes at exit. LoadDeviceList is the one reader of both;
// OnInstanceProbe answers the launcher's probe.
//
// Every value is read with CSHLIBBackEndData::ReadRegValues. A value that is
// missing, of another type than the one read here, or of size 0 counts as
// not read: no writer of the system stores such a value, and taking it as
// read would leave a stale or made-up setting. A REG_SZ holding only its
// terminator is an empty text and counts as read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "boxclient/boxlib.h"
#include "platform/win32/thread_checker.h"
#include "platform/win32/types.h"

inline constexpr char kDeviceListKey[] = "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client\\Twain";
inline constexpr char kRememberedSettingsKey[] =
    "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client\\LastSelected";

// The browser's fixed texts hold 255 characters and a terminator; the
// management server writes values of up to 259.
inline constexpr std::size_t kDeviceTextLimit = 255;

// One device of the list, in registry order.
struct DeviceRecord {
  std::string name;
  std::string address;
  std::string model;
  std::string location;

  bool operator==(const DeviceRecord&) const = default;
};

using DeviceList = std::vector<DeviceRecord>;

// The browser's device list: one per loaded library, empty at first, on
// the browser's thread (a check catches any other).
DeviceList& TheDeviceList();
// Its check, which BrowserThreadScope binds to the browser's thread.
mfd::win32::ThreadChecker& DeviceListThread();
// Builds it when the library loads, tying it to no thread.
void BuildDeviceList();

// Empties `list` (records and their texts).
void FreeDeviceList(DeviceList* list);

// The browser's texts that LoadDeviceList fills. Each text holds at most
// kDeviceTextLimit bytes: a longer value is cut there, on a UTF-8
// character boundary.
struct DeviceListTexts {
  std::string chosen_address;  // the device the last discovery chose
  std::string chosen_name;
  std::string device_name;  // the current device
  std::string device_address;
  std::string view_text;  // the remembered view
  int shrink_to_half = 1;  // ShrinkToHalf
  int thumbnail_size = 1;  // m_nThumbnailSize
};

// Reads the discovery's chosen device (value names: texts 364 and 365 of
// `language`) from the device list key; false when either is not read (a
// first one read stays). Then, by `key` (compared as text):
// - the remembered-settings key: texts 182, 186, 310 of `language`,
//   "Shrink To Half" and "Thumbnail Size" in this order; the first value
//   not read ends with false, the values read before it keep their new
//   contents and the later ones stay;
// - the device list key: `devices` is emptied and refilled with the records
//   0, 1, ... up to the first without a name or an address (a missing model
//   or location is an empty text); true, also with no device;
// - any other key: true.
bool LoadDeviceList(const char* key, HMODULE language, DeviceListTexts* texts,
                    DeviceList* devices);

// Handler of WM_SHLIB_INSTANCE_PROBE in the browser's message map: 9998,
// whatever the parameters.
LRESULT OnInstanceProbe(WPARAM wparam, LPARAM lparam);

// `text` cut to at most `limit` bytes without splitting a UTF-8 character.
std::string CutToTextLimit(std::string text, std::size_t limit = kDeviceTextLimit);

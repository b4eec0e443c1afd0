// The spooler calls over the merged printers (merged_printers.h) and ports
// (ports.h).
//
// Each call reads the sources afresh and packs the records Windows-style:
// fixed-size records first, then the texts they point to, all inside the
// caller's buffer.

#include "platform/spooler/spooler.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <type_traits>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/spooler/merged_printers.h"
#include "platform/spooler/ports.h"
#include "platform/win32/ascii.h"
#include "platform/win32/error.h"
#include "platform/win32/text.h"

namespace {

using mfd::registry::Key;
using mfd::spooler::MergedPrinter;
using mfd::spooler::Printer;

// Packs records of type Record into a caller's buffer: records at the
// front, then blobs (8-byte aligned), texts (narrow or UTF-16) from the back.
template <typename Record>
class Packer {
 public:
  // The calls run in a fixed order: count every text and blob, read Needed, Begin on a buffer of
  // at least that size, then put exactly what was counted. Put and PutBlob check no bounds, so
  // anything put without being counted runs into the neighbouring area.
  explicit Packer(std::size_t count) : count_(count) {}

  // Bytes needed for the records, these blobs and these texts.
  template <typename Char>
  void CountText(const std::basic_string<Char>& text) {
    // The terminator counts too: "LPT1:" takes 6 bytes as char and 12 as char16_t.
    text_bytes_ += (text.size() + 1) * sizeof(Char);
  }
  // Rounding each blob keeps the next one 8-byte aligned and starts the text area on an even
  // offset, as UTF-16 needs.
  void CountBlob(std::size_t bytes) { blob_bytes_ += RoundUp(bytes); }
  DWORD Needed() const {
    return static_cast<DWORD>(count_ * sizeof(Record) + blob_bytes_ + text_bytes_);
  }

  // Blobs fill upwards from the end of the records and texts downwards from the end of the counted
  // size. With 272 bytes of records, a 224-byte blob area and 100 bytes of text, blobs start at
  // 272 and texts end at 596.
  void Begin(LPBYTE buffer) {
    buffer_ = buffer;
    blob_at_ = count_ * sizeof(Record);
    text_at_ = blob_at_ + blob_bytes_ + text_bytes_;
  }
  Record* At(std::size_t i) { return reinterpret_cast<Record*>(buffer_) + i; }
  template <typename Char>
  Char* Put(const std::basic_string<Char>& text) {
    const std::size_t bytes = (text.size() + 1) * sizeof(Char);
    text_at_ -= bytes;
    std::memcpy(buffer_ + text_at_, text.c_str(), bytes);
    return reinterpret_cast<Char*>(buffer_ + text_at_);
  }
  void* PutBlob(std::span<const BYTE> bytes) {
    BYTE* out = buffer_ + blob_at_;
    std::memcpy(out, bytes.data(), bytes.size());
    blob_at_ += RoundUp(bytes.size());
    return out;
  }

 private:
  // Adding 7 and clearing the low three bits gives the next multiple of 8: 220 becomes 224, and
  // 224 stays.
  static std::size_t RoundUp(std::size_t bytes) { return (bytes + 7) & ~std::size_t{7}; }

  std::size_t count_;
  std::size_t text_bytes_ = 0;
  std::size_t blob_bytes_ = 0;
  LPBYTE buffer_ = nullptr;
  std::size_t blob_at_ = 0;
  std::size_t text_at_ = 0;
};

// The DEVMODE kept in the printer's key (see spooler.h), if any.
std::optional<std::vector<BYTE>> StoredDevMode(const MergedPrinter& printer) {
  HKEY root = nullptr;
  const std::string path = mfd::spooler::PrinterKeyPath(printer, &root);
  if (path.empty()) return std::nullopt;
  const Key key = Key::Open(root, path, KEY_QUERY_VALUE);
  if (!key) return std::nullopt;
  return key.GetBinary(mfd::spooler::kDevModeValue);
}

// A printer as a record carries it: its texts in field order, in the
// record's character type, and its DEVMODE (GetPrinter only).
template <typename Char>
struct PrinterItem {
  // MakeItem fills these in one order and PutPrinter reads them back by index, so a change to the
  // order must be made in both.
  std::array<std::basic_string<Char>, 11> texts;
  // Borrowed from the merged list the item was made from, which has to outlive the item.
  const Printer* printer = nullptr;
  std::optional<std::vector<BYTE>> devmode;
};

template <typename Char>
PrinterItem<Char> MakeItem(const MergedPrinter& merged, bool with_devmode) {
  const Printer& p = merged.printer;
  PrinterItem<Char> item;
  item.printer = &p;
  const std::array<const std::string*, 11> texts = {
      &p.server, &p.name, &p.share, &p.port, &p.driver, &p.comment,
      &p.location, &p.separator, &p.processor, &p.datatype, &p.parameters};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The merged printers hold UTF-8, so narrow records carry their bytes unchanged and only wide
    // ones are converted.
    if constexpr (std::is_same_v<Char, char>) {
      item.texts[i] = *texts[i];
    } else {
      item.texts[i] = mfd::win32::Utf8ToUtf16(*texts[i]);
    }
  }
  if (with_devmode) item.devmode = StoredDevMode(merged);
  return item;
}

// Has to count exactly what PutPrinter stores, the empty texts included, since each of them still
// takes a terminator.
template <typename Record, typename Char>
void CountPrinter(Packer<Record>& packer, const PrinterItem<Char>& item) {
  for (const auto& text : item.texts) packer.CountText(text);
  if (item.devmode) packer.CountBlob(item.devmode->size());
}

template <typename Record, typename Char>
void PutPrinter(Packer<Record>& packer, std::size_t i, const PrinterItem<Char>& item) {
  const Printer& p = *item.printer;
  Record* info = packer.At(i);
  // Clears the fields with no source here; pDevMode stays null unless the item has a DEVMODE.
  std::memset(info, 0, sizeof *info);
  if (item.devmode) info->pDevMode = packer.PutBlob(*item.devmode);
  info->pServerName = packer.Put(item.texts[0]);
  info->pPrinterName = packer.Put(item.texts[1]);
  info->pShareName = packer.Put(item.texts[2]);
  info->pPortName = packer.Put(item.texts[3]);
  info->pDriverName = packer.Put(item.texts[4]);
  info->pComment = packer.Put(item.texts[5]);
  info->pLocation = packer.Put(item.texts[6]);
  info->pSepFile = packer.Put(item.texts[7]);
  info->pPrintProcessor = packer.Put(item.texts[8]);
  info->pDatatype = packer.Put(item.texts[9]);
  info->pParameters = packer.Put(item.texts[10]);
  info->Attributes = p.attributes;
  info->Priority = p.priority;
  info->DefaultPriority = p.default_priority;
  info->StartTime = p.start_time;
  info->UntilTime = p.until_time;
  info->Status = p.status;
}

// The items point into printers, so callers keep that vector in a variable until packing is done
// rather than passing a temporary.
template <typename Record, typename Char>
std::vector<PrinterItem<Char>> MakeItems(const std::vector<MergedPrinter>& printers,
                                         bool with_devmode) {
  std::vector<PrinterItem<Char>> items;
  items.reserve(printers.size());
  for (const MergedPrinter& p : printers) items.push_back(MakeItem<Char>(p, with_devmode));
  return items;
}

// Common tail of the Enum* and Get* calls: size check, then packing.
template <typename Record, typename Item, typename Count, typename Put>
BOOL Deliver(const std::vector<Item>& items, LPBYTE buffer, DWORD size, LPDWORD needed,
             LPDWORD returned, Count count, Put put) {
  if (needed == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Packer<Record> packer(items.size());
  for (const Item& item : items) count(packer, item);
  *needed = packer.Needed();
  // Zeroed before the size check so that a caller who ignores the result finds no records after a
  // failure.
  if (returned != nullptr) *returned = 0;
  if (buffer == nullptr || size < *needed) {
    // An empty list needs no bytes, so a null buffer is a success with 0 returned, not
    // ERROR_INSUFFICIENT_BUFFER.
    if (*needed == 0 && items.empty()) return TRUE;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  packer.Begin(buffer);
  for (std::size_t i = 0; i < items.size(); ++i) put(packer, i, items[i]);
  if (returned != nullptr) *returned = static_cast<DWORD>(items.size());
  return TRUE;
}

// Open printer handles: each points at one of these, which holds the name.
std::mutex g_handles_mutex;
// Owns the strings. A handle is valid exactly while its address is in this set, and each use of
// the set holds g_handles_mutex.
std::set<std::string*> g_handles;

// The name behind an open handle; false (ERROR_INVALID_HANDLE) for another.
bool HandleName(HANDLE printer, std::string* name) {
  std::lock_guard<std::mutex> lock(g_handles_mutex);
  // The lookup compares addresses only; the pointer is followed just when found, so a closed or
  // foreign handle is refused without being read. The name is copied under the lock because
  // ClosePrinter may delete the string right after.
  auto it = g_handles.find(static_cast<std::string*>(printer));
  if (it == g_handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  *name = **it;
  return true;
}

// The key of the printer's data (see spooler.h), opened or created.
Key PrinterDataKey(std::string_view name, bool create, std::string_view subkey) {
  // The printer is looked up again on each call, so one removed since its handle was opened gives
  // an empty key.
  std::optional<MergedPrinter> printer = mfd::spooler::FindMergedPrinter(name);
  if (!printer) return {};
  HKEY root = nullptr;
  std::string path = mfd::spooler::PrinterKeyPath(*printer, &root);
  if (path.empty()) return {};
  // An empty subkey means the printer's own key, where the DEVMODE is kept; printer data goes one
  // level below.
  if (!subkey.empty()) path += "\\" + std::string(subkey);
  return create ? Key::Create(root, path) : Key::Open(root, path, KEY_QUERY_VALUE);
}

// The registry calls of each character type of a value's name.
LONG QueryValue(HKEY key, LPCSTR name, LPDWORD type, LPBYTE data, LPDWORD size) {
  return RegQueryValueEx(key, name, nullptr, type, data, size);
}
LONG QueryValue(HKEY key, LPCWSTR name, LPDWORD type, LPBYTE data, LPDWORD size) {
  return RegQueryValueExW(key, name, nullptr, type, data, size);
}
LONG SetValue(HKEY key, LPCSTR name, DWORD type, const BYTE* data, DWORD size) {
  return RegSetValueEx(key, name, 0, type, data, size);
}
LONG SetValue(HKEY key, LPCWSTR name, DWORD type, const BYTE* data, DWORD size) {
  return RegSetValueExW(key, name, 0, type, data, size);
}

// GetPrinterData with a value name of either character type.
template <typename Name>
DWORD ReadPrinterData(HANDLE printer, Name value_name, LPDWORD type, LPBYTE data, DWORD size,
                      LPDWORD needed) {
  std::string name;
  if (!HandleName(printer, &name)) return ERROR_INVALID_HANDLE;
  if (value_name == nullptr || needed == nullptr) return ERROR_INVALID_PARAMETER;
  Key key = PrinterDataKey(name, false, mfd::spooler::kPrinterDataKey);
  if (!key) return ERROR_FILE_NOT_FOUND;
  DWORD value_type = REG_NONE;
  DWORD value_size = 0;
  // Asks for type and size without data, so that needed can be filled in before the caller's
  // buffer is judged.
  LONG status = QueryValue(key.get(), value_name, &value_type, nullptr, &value_size);
  if (status != ERROR_SUCCESS) return static_cast<DWORD>(status);
  *needed = value_size;
  // A 6-byte value with a 4-byte buffer sets needed to 6 and copies nothing; a null buffer is the
  // usual way to ask for the size.
  if (data == nullptr || size < value_size) return ERROR_MORE_DATA;
  // value_size goes in as the size just measured, which is no more than the buffer holds. If the
  // value grew in between, the registry call fails instead of writing past it.
  status = QueryValue(key.get(), value_name, &value_type, data, &value_size);
  if (status != ERROR_SUCCESS) return static_cast<DWORD>(status);
  if (type != nullptr) *type = value_type;
  *needed = value_size;
  return ERROR_SUCCESS;
}

// SetPrinterData with a value name of either character type.
template <typename Name>
DWORD WritePrinterData(HANDLE printer, Name value_name, DWORD type, const BYTE* data, DWORD size) {
  std::string name;
  if (!HandleName(printer, &name)) return ERROR_INVALID_HANDLE;
  // Null data is accepted with size 0, which passes an empty value on.
  if (value_name == nullptr || (data == nullptr && size > 0)) return ERROR_INVALID_PARAMETER;
  // Created when missing, since a CUPS queue may have no key until its first data is written.
  Key key = PrinterDataKey(name, true, mfd::spooler::kPrinterDataKey);
  if (!key) return ERROR_INVALID_PRINTER_NAME;
  return static_cast<DWORD>(SetValue(key.get(), value_name, type, data, size));
}

// GetPrinter at level 2 in either character type.
template <typename Record, typename Char>
BOOL GetPrinterRecord(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  std::string name;
  if (!HandleName(printer, &name)) return FALSE;
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // Handles hold only a name, so the record shows the printer as it is now, not as it was when
  // opened.
  std::optional<MergedPrinter> found = mfd::spooler::FindMergedPrinter(name);
  if (!found) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);  // deleted since it was opened
    return FALSE;
  }
  // A named vector, because the items made from it keep pointers into it until Deliver returns.
  const std::vector<MergedPrinter> printers{std::move(*found)};
  return Deliver<Record>(MakeItems<Record, Char>(printers, true), buffer, size, needed, nullptr,
                         CountPrinter<Record, Char>, PutPrinter<Record, Char>);
}

// The bytes of a DEVMODEW (dmSize + dmDriverExtra); nullopt when dmSize does
// not even cover the header up to dmDriverExtra.
std::optional<std::size_t> DevModeBytes(const void* devmode) {
  constexpr std::size_t kSizeOffset = 68;  // dmSize, then dmDriverExtra
  constexpr std::size_t kHeaderBytes = 72;
  // Copied out rather than read through a cast, so the DEVMODE may sit at any alignment.
  WORD sizes[2];
  std::memcpy(sizes, static_cast<const BYTE*>(devmode) + kSizeOffset, sizeof sizes);
  // dmSize must reach past dmDriverExtra, which ends at byte 72; below that neither number can be
  // relied on. A dmSize of 220 with 100 driver bytes gives 320.
  if (sizes[0] < kHeaderBytes) return std::nullopt;
  return std::size_t{sizes[0]} + sizes[1];
}

}  // namespace

// No DEVMODE is read here, so pDevMode is null in every record; GetPrinter fills it in.
BOOL EnumPrinters(DWORD flags, LPSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                  LPDWORD returned) {
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const std::vector<MergedPrinter> printers = mfd::spooler::ReadMergedPrinters(flags).printers;
  return Deliver<PRINTER_INFO_2A>(MakeItems<PRINTER_INFO_2A, char>(printers, false), buffer,
                                  size, needed, returned, CountPrinter<PRINTER_INFO_2A, char>,
                                  PutPrinter<PRINTER_INFO_2A, char>);
}

BOOL EnumPrintersA(DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD size,
                   LPDWORD needed, LPDWORD returned) {
  return EnumPrinters(flags, name, level, buffer, size, needed, returned);
}

BOOL OpenPrinter(LPCSTR name, HANDLE* printer, void*) {
  if (name == nullptr || printer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Checked first so that a handle is made only for a printer that exists now.
  if (!mfd::spooler::FindMergedPrinter(name)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  // The string's address becomes the handle. It stores the name as the caller spelled it, and each
  // later call looks the printer up by it. It lives until ClosePrinter deletes it.
  auto* handle = new std::string(name);
  std::lock_guard<std::mutex> lock(g_handles_mutex);
  g_handles.insert(handle);
  *printer = handle;
  return TRUE;
}

BOOL OpenPrinterA(LPCSTR name, HANDLE* printer, void* defaults) {
  return OpenPrinter(name, printer, defaults);
}

BOOL OpenPrinterW(LPCWSTR name, HANDLE* printer, void* defaults) {
  // Passed on so that the narrow call sets the error for a null name; the conversion below needs a
  // string.
  if (name == nullptr) return OpenPrinter(nullptr, printer, defaults);
  return OpenPrinter(mfd::win32::Utf16ToUtf8(name).c_str(), printer, defaults);
}

BOOL GetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  return GetPrinterRecord<PRINTER_INFO_2A, char>(printer, level, buffer, size, needed);
}

BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  return GetPrinter(printer, level, buffer, size, needed);
}

BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  return GetPrinterRecord<PRINTER_INFO_2W, char16_t>(printer, level, buffer, size, needed);
}

BOOL SetPrinter(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
  // pDevMode sits at the same place in both records.
  static_assert(offsetof(PRINTER_INFO_2A, pDevMode) == offsetof(PRINTER_INFO_2W, pDevMode));
  std::string name;
  if (!HandleName(printer, &name)) return FALSE;
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (info == nullptr || command != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Reading either record as the narrow one works because of the assertion above. Only pDevMode is
  // used; changes to the other fields are not stored.
  const void* devmode = reinterpret_cast<const PRINTER_INFO_2A*>(info)->pDevMode;
  // No DEVMODE means nothing to store, and that counts as success.
  if (devmode == nullptr) return TRUE;
  // The length comes from the DEVMODE itself, since SetPrinter is given no size for it.
  const std::optional<std::size_t> bytes = DevModeBytes(devmode);
  if (!bytes) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!mfd::spooler::SetPrinterDevMode(
          name, std::span<const BYTE>(static_cast<const BYTE*>(devmode), *bytes))) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  return TRUE;
}

BOOL SetPrinterA(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
  return SetPrinter(printer, level, info, command);
}

BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
  return SetPrinter(printer, level, info, command);
}

BOOL ClosePrinter(HANDLE printer) {
  std::lock_guard<std::mutex> lock(g_handles_mutex);
  auto it = g_handles.find(static_cast<std::string*>(printer));
  // A handle not in the set, such as one already closed, is refused before anything is deleted.
  if (it == g_handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete *it;
  g_handles.erase(it);
  return TRUE;
}

BOOL EnumPorts(LPSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
               LPDWORD returned) {
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::vector<std::string> ports;
  const mfd::spooler::PortTable table = mfd::spooler::ReadPorts();
  for (const mfd::spooler::PortSettings& port : table.ports()) {
    // Names are compared without case and the first spelling wins: "LPT1:" followed by "lpt1:"
    // gives one record. A level-1 record holds just the name, so repeats could not be told apart.
    const bool listed = std::any_of(ports.begin(), ports.end(), [&](const std::string& name) {
      return mfd::win32::EqualsNoCase(name, port.name);
    });
    if (!listed) ports.push_back(port.name);
  }
  return Deliver<PORT_INFO_1A>(
      ports, buffer, size, needed, returned,
      [](Packer<PORT_INFO_1A>& packer, const std::string& port) { packer.CountText(port); },
      [](Packer<PORT_INFO_1A>& packer, std::size_t i, const std::string& port) {
        packer.At(i)->pName = packer.Put(port);
      });
}

BOOL EnumPortsA(LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                LPDWORD returned) {
  return EnumPorts(name, level, buffer, size, needed, returned);
}

DWORD GetPrinterData(HANDLE printer, LPSTR value_name, LPDWORD type, LPBYTE data, DWORD size,
                     LPDWORD needed) {
  return ReadPrinterData(printer, static_cast<LPCSTR>(value_name), type, data, size, needed);
}

DWORD GetPrinterDataA(HANDLE printer, LPSTR value_name, LPDWORD type, LPBYTE data, DWORD size,
                      LPDWORD needed) {
  return GetPrinterData(printer, value_name, type, data, size, needed);
}

DWORD SetPrinterData(HANDLE printer, LPSTR value_name, DWORD type, LPBYTE data, DWORD size) {
  return WritePrinterData(printer, static_cast<LPCSTR>(value_name), type, data, size);
}

DWORD SetPrinterDataA(HANDLE printer, LPSTR value_name, DWORD type, LPBYTE data, DWORD size) {
  return SetPrinterData(printer, value_name, type, data, size);
}

DWORD GetPrinterDataW(HANDLE printer, LPCWSTR value_name, LPDWORD type, LPBYTE data, DWORD size,
                      LPDWORD needed) {
  return ReadPrinterData(printer, value_name, type, data, size, needed);
}

DWORD SetPrinterDataW(HANDLE printer, LPCWSTR value_name, DWORD type, const BYTE* data,
                      DWORD size) {
  return WritePrinterData(printer, value_name, type, data, size);
}

namespace mfd::spooler {

std::optional<std::vector<BYTE>> EnumPrinterRecords(DWORD flags, DWORD* count, DWORD limit) {
  // One reading of the printers, sized and packed (EnumPrinters' sizing call
  // would read them all a second time).
  *count = 0;
  const std::vector<MergedPrinter> printers = ReadMergedPrinters(flags).printers;
  const auto items = MakeItems<PRINTER_INFO_2A, char>(printers, false);
  Packer<PRINTER_INFO_2A> packer(items.size());
  for (const auto& item : items) CountPrinter(packer, item);
  // Refused before the buffer is allocated; count is still 0 then.
  if (packer.Needed() > limit) return std::nullopt;
  // Exactly the counted size. The records point into this storage, so the vector may be moved, but
  // a copy would still point at the original.
  std::vector<BYTE> buffer(packer.Needed());
  packer.Begin(buffer.data());
  for (std::size_t i = 0; i < items.size(); ++i) PutPrinter(packer, i, items[i]);
  *count = static_cast<DWORD>(printers.size());
  return buffer;
}

std::vector<std::string> EnumPrinterNames(DWORD flags) { return ReadMergedNames(flags); }

std::optional<std::vector<BYTE>> GetPrinterDevMode(std::string_view printer) {
  // An unknown printer or one with no key gives nullopt; the key is not created by asking.
  Key key = PrinterDataKey(printer, false, "");
  if (!key) return std::nullopt;
  return key.GetBinary(kDevModeValue);
}

bool SetPrinterDevMode(std::string_view printer, std::span<const BYTE> devmode) {
  // Makes the key when the printer has none yet; an unknown printer gives an empty key and so
  // false.
  Key key = PrinterDataKey(printer, true, "");
  return key && key.SetBinary(kDevModeValue, devmode) == ERROR_SUCCESS;
}

}  // namespace mfd::spooler

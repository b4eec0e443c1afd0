// The spooler calls over the merged printers (merged_printers.h) and ports
// (ports.h).
//
// Each call reads the sources afresh and packs the records Windows-style:
// fixed-size records first, then the texts they point to, all inside the
// caller's buffer.

#include "platform/spooler/spooler.h"

#include <algorithm>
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

namespace {

using mfd::registry::Key;
using mfd::spooler::MergedPrinter;
using mfd::spooler::Printer;

// Packs records of type Record into a caller's buffer: records at the
// front, texts from the back.
template <typename Record>
class Packer {
 public:
  explicit Packer(std::size_t count) : count_(count) {}

  // Bytes needed for the records and these texts.
  void CountText(const std::string& text) { text_bytes_ += text.size() + 1; }
  DWORD Needed() const {
    return static_cast<DWORD>(count_ * sizeof(Record) + text_bytes_);
  }

  void Begin(LPBYTE buffer) {
    buffer_ = buffer;
    text_at_ = count_ * sizeof(Record) + text_bytes_;
  }
  Record* At(std::size_t i) { return reinterpret_cast<Record*>(buffer_) + i; }
  LPSTR Put(const std::string& text) {
    text_at_ -= text.size() + 1;
    char* out = reinterpret_cast<char*>(buffer_ + text_at_);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
  }

 private:
  std::size_t count_;
  std::size_t text_bytes_ = 0;
  LPBYTE buffer_ = nullptr;
  std::size_t text_at_ = 0;
};

void CountPrinter(Packer<PRINTER_INFO_2A>& packer, const MergedPrinter& merged) {
  const Printer& p = merged.printer;
  for (const std::string* text : {&p.server, &p.name, &p.share, &p.port, &p.driver, &p.comment,
                                  &p.location, &p.separator, &p.processor, &p.datatype,
                                  &p.parameters}) {
    packer.CountText(*text);
  }
}

void PutPrinter(Packer<PRINTER_INFO_2A>& packer, std::size_t i, const MergedPrinter& merged) {
  const Printer& p = merged.printer;
  PRINTER_INFO_2A* info = packer.At(i);
  std::memset(info, 0, sizeof *info);
  info->pServerName = packer.Put(p.server);
  info->pPrinterName = packer.Put(p.name);
  info->pShareName = packer.Put(p.share);
  info->pPortName = packer.Put(p.port);
  info->pDriverName = packer.Put(p.driver);
  info->pComment = packer.Put(p.comment);
  info->pLocation = packer.Put(p.location);
  info->pSepFile = packer.Put(p.separator);
  info->pPrintProcessor = packer.Put(p.processor);
  info->pDatatype = packer.Put(p.datatype);
  info->pParameters = packer.Put(p.parameters);
  info->Attributes = p.attributes;
  info->Priority = p.priority;
  info->DefaultPriority = p.default_priority;
  info->StartTime = p.start_time;
  info->UntilTime = p.until_time;
  info->Status = p.status;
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
  if (returned != nullptr) *returned = 0;
  if (buffer == nullptr || size < *needed) {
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
std::set<std::string*> g_handles;

// The name behind an open handle; false (ERROR_INVALID_HANDLE) for another.
bool HandleName(HANDLE printer, std::string* name) {
  std::lock_guard<std::mutex> lock(g_handles_mutex);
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
  std::optional<MergedPrinter> printer = mfd::spooler::FindMergedPrinter(name);
  if (!printer) return {};
  HKEY root = nullptr;
  std::string path = mfd::spooler::PrinterKeyPath(*printer, &root);
  if (path.empty()) return {};
  if (!subkey.empty()) path += "\\" + std::string(subkey);
  return create ? Key::Create(root, path) : Key::Open(root, path, KEY_QUERY_VALUE);
}

}  // namespace

BOOL EnumPrinters(DWORD flags, LPSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                  LPDWORD returned) {
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  return Deliver<PRINTER_INFO_2A>(mfd::spooler::ReadMergedPrinters(flags).printers, buffer,
                                  size, needed, returned, CountPrinter, PutPrinter);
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
  if (!mfd::spooler::FindMergedPrinter(name)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  auto* handle = new std::string(name);
  std::lock_guard<std::mutex> lock(g_handles_mutex);
  g_handles.insert(handle);
  *printer = handle;
  return TRUE;
}

BOOL OpenPrinterA(LPCSTR name, HANDLE* printer, void* defaults) {
  return OpenPrinter(name, printer, defaults);
}

BOOL GetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  std::string name;
  if (!HandleName(printer, &name)) return FALSE;
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::optional<MergedPrinter> found = mfd::spooler::FindMergedPrinter(name);
  if (!found) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);  // deleted since it was opened
    return FALSE;
  }
  return Deliver<PRINTER_INFO_2A>(std::vector<MergedPrinter>{std::move(*found)}, buffer, size,
                                  needed, nullptr, CountPrinter, PutPrinter);
}

BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  return GetPrinter(printer, level, buffer, size, needed);
}

BOOL ClosePrinter(HANDLE printer) {
  std::lock_guard<std::mutex> lock(g_handles_mutex);
  auto it = g_handles.find(static_cast<std::string*>(printer));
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
  std::string name;
  if (!HandleName(printer, &name)) return ERROR_INVALID_HANDLE;
  if (value_name == nullptr || needed == nullptr) return ERROR_INVALID_PARAMETER;
  Key key = PrinterDataKey(name, false, mfd::spooler::kPrinterDataKey);
  if (!key) return ERROR_FILE_NOT_FOUND;
  DWORD value_type = REG_NONE;
  DWORD value_size = 0;
  LONG status = RegQueryValueEx(key.get(), value_name, nullptr, &value_type, nullptr, &value_size);
  if (status != ERROR_SUCCESS) return static_cast<DWORD>(status);
  *needed = value_size;
  if (data == nullptr || size < value_size) return ERROR_MORE_DATA;
  status = RegQueryValueEx(key.get(), value_name, nullptr, &value_type, data, &value_size);
  if (status != ERROR_SUCCESS) return static_cast<DWORD>(status);
  if (type != nullptr) *type = value_type;
  *needed = value_size;
  return ERROR_SUCCESS;
}

DWORD GetPrinterDataA(HANDLE printer, LPSTR value_name, LPDWORD type, LPBYTE data, DWORD size,
                      LPDWORD needed) {
  return GetPrinterData(printer, value_name, type, data, size, needed);
}

DWORD SetPrinterData(HANDLE printer, LPSTR value_name, DWORD type, LPBYTE data, DWORD size) {
  std::string name;
  if (!HandleName(printer, &name)) return ERROR_INVALID_HANDLE;
  if (value_name == nullptr || (data == nullptr && size > 0)) return ERROR_INVALID_PARAMETER;
  Key key = PrinterDataKey(name, true, mfd::spooler::kPrinterDataKey);
  if (!key) return ERROR_INVALID_PRINTER_NAME;
  return static_cast<DWORD>(RegSetValueEx(key.get(), value_name, 0, type, data, size));
}

DWORD SetPrinterDataA(HANDLE printer, LPSTR value_name, DWORD type, LPBYTE data, DWORD size) {
  return SetPrinterData(printer, value_name, type, data, size);
}

namespace mfd::spooler {

std::optional<std::vector<BYTE>> EnumPrinterRecords(DWORD flags, DWORD* count, DWORD limit) {
  // One reading of the printers, sized and packed (EnumPrinters' sizing call
  // would read them all a second time).
  *count = 0;
  const std::vector<MergedPrinter> printers = ReadMergedPrinters(flags).printers;
  Packer<PRINTER_INFO_2A> packer(printers.size());
  for (const MergedPrinter& p : printers) CountPrinter(packer, p);
  if (packer.Needed() > limit) return std::nullopt;
  std::vector<BYTE> buffer(packer.Needed());
  packer.Begin(buffer.data());
  for (std::size_t i = 0; i < printers.size(); ++i) PutPrinter(packer, i, printers[i]);
  *count = static_cast<DWORD>(printers.size());
  return buffer;
}

std::vector<std::string> EnumPrinterNames(DWORD flags) { return ReadMergedNames(flags); }

std::optional<std::vector<BYTE>> GetPrinterDevMode(std::string_view printer) {
  Key key = PrinterDataKey(printer, false, "");
  if (!key) return std::nullopt;
  return key.GetBinary(kDevModeValue);
}

bool SetPrinterDevMode(std::string_view printer, std::span<const BYTE> devmode) {
  Key key = PrinterDataKey(printer, true, "");
  return key && key.SetBinary(kDevModeValue, devmode) == ERROR_SUCCESS;
}

}  // namespace mfd::spooler

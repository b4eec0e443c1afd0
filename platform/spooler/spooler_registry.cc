// Printers and ports read from the registry layer (layout in spooler.h).
//
// Each call reads the registry afresh and packs the records Windows-style:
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
#include "platform/win32/ascii.h"
#include "platform/win32/error.h"

namespace {

using mfd::registry::Key;

// Registry value names and printer names both go through this comparison, so a value stored as
// "port" still fills the "Port" field, and a printer opened as "laser" matches "Laser".
bool SameName(std::string_view a, const char* b) { return mfd::win32::EqualsNoCase(a, b); }

// One printer as read from its key, owning its texts; it is turned into a PRINTER_INFO_2A only
// when packed. A new text field needs a row in ReadPrinter's table and a line in both CountPrinter
// and PutPrinter.
struct Printer {
  std::string server;
  std::string name;
  std::string share;
  std::string port;
  std::string driver;
  std::string comment;
  std::string location;
  std::string separator;
  std::string processor;
  std::string datatype;
  std::string parameters;
  DWORD attributes = 0;
  DWORD priority = 0;
  DWORD default_priority = 0;
  DWORD start_time = 0;
  DWORD until_time = 0;
  DWORD status = 0;
};

// Calls `take` with every value of `key` (name, type, data as stored, strings
// with their terminator), in one pass over the key: a printer's values are
// read together rather than asked for one by one, most of them missing.
template <typename Take>
void ForEachValue(const Key& key, Take take) {
  // Sized for a printer's values; a longer one grows the buffers.
  std::vector<char> name(256);
  std::vector<BYTE> data(1024);
  for (DWORD index = 0;;) {
    // The call overwrites both sizes with the lengths it found, so they are set back to the full
    // capacities on each round.
    DWORD name_size = static_cast<DWORD>(name.size());
    DWORD data_size = static_cast<DWORD>(data.size());
    DWORD type = REG_NONE;
    const LONG status = RegEnumValue(key.get(), index, name.data(), &name_size, nullptr, &type,
                                     data.data(), &data_size);
    if (status == ERROR_MORE_DATA) {
      name.resize(name.size() * 2);
      // The same index is retried with larger buffers. Both grow, because the status does not tell
      // which one was too small; taking data_size into account saves rounds: with 1024 bytes and a
      // 5000-byte value the next size is 5000, not 2048.
      data.resize(std::max<std::size_t>(data.size() * 2, data_size));
      continue;
    }
    // Any other status ends the pass, the normal end of the values as well as a failure; what was
    // handed over before stays in effect.
    if (status != ERROR_SUCCESS) return;
    // The views point into buffers that the next round overwrites, so `take` has to copy what it
    // wants to keep.
    take(std::string_view(name.data(), name_size), type,
         std::string_view(reinterpret_cast<const char*>(data.data()), data_size));
    ++index;
  }
}

Printer ReadPrinter(const Key& key, std::string server, std::string name, bool connection) {
  Printer p;
  p.server = std::move(server);
  p.name = std::move(name);
  struct TextField {
    const char* value;
    std::string Printer::*field;
  };
  // Maps registry value names to members, so that one loop serves all texts. A value with a name
  // in neither table is ignored.
  static constexpr TextField kTexts[] = {
      {"Share Name", &Printer::share},     {"Port", &Printer::port},
      {"Printer Driver", &Printer::driver}, {"Description", &Printer::comment},
      {"Location", &Printer::location},    {"Separator File", &Printer::separator},
      {"Print Processor", &Printer::processor}, {"Datatype", &Printer::datatype},
      {"Parameters", &Printer::parameters},
  };
  struct DwordField {
    const char* value;
    DWORD Printer::*field;
  };
  static constexpr DwordField kDwords[] = {
      {"Attributes", &Printer::attributes}, {"Priority", &Printer::priority},
      {"Default Priority", &Printer::default_priority}, {"StartTime", &Printer::start_time},
      {"UntilTime", &Printer::until_time},  {"Status", &Printer::status},
  };
  // Missing values, and values of another type, read as "" and 0.
  ForEachValue(key, [&p](std::string_view value, DWORD type, std::string_view data) {
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
      for (const TextField& text : kTexts) {
        if (SameName(value, text.value)) {
          // Stored strings carry their terminator, so the text is cut at the first NUL: the 6
          // bytes of "LPT1:" give 5 characters. Without a NUL, find gives npos and substr keeps
          // all the bytes. REG_EXPAND_SZ texts are kept unexpanded.
          p.*text.field = std::string(data.substr(0, data.find('\0')));
        }
      }
    } else if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
      for (const DwordField& number : kDwords) {
        if (SameName(value, number.value)) {
          // The size check above keeps this copy within the data; memcpy is used because the bytes
          // come from a plain byte buffer, not from a DWORD object.
          std::memcpy(&(p.*number.field), data.data(), sizeof(DWORD));
        }
      }
    }
  });
  if (connection) {
    // Where the key was found decides these two bits, whatever the registry holds; the other bits
    // pass through. A connection stored with 0x48 (LOCAL and SHARED) becomes 0x58 and then 0x18
    // (NETWORK and SHARED).
    p.attributes = (p.attributes | PRINTER_ATTRIBUTE_NETWORK) & ~PRINTER_ATTRIBUTE_LOCAL;
  } else {
    p.attributes = (p.attributes | PRINTER_ATTRIBUTE_LOCAL) & ~PRINTER_ATTRIBUTE_NETWORK;
  }
  return p;
}

// ",,server,name" -> server "\\server", printer "\\server\name"; false for
// a key name of another form.
bool SplitConnectionName(const std::string& key_name, std::string* server,
                         std::string* printer) {
  if (key_name.size() < 4 || key_name.compare(0, 2, ",,") != 0) return false;
  // The search starts behind the two leading commas. For ",,srv,Laser" it finds index 5, so the
  // server part is the 3 characters from index 2 and the name starts at index 6. Later commas stay
  // in the name: ",,srv,A,B" names the printer "A,B" on srv.
  const std::size_t comma = key_name.find(',', 2);
  // Refuses a missing third comma, an empty server (",,,name") and an empty name (",,srv,"). The
  // outputs are written only after this check, so they are untouched on false.
  if (comma == std::string::npos || comma == 2 || comma + 1 >= key_name.size()) return false;
  *server = "\\\\" + key_name.substr(2, comma - 2);
  *printer = *server + "\\" + key_name.substr(comma + 1);
  return true;
}

std::vector<Printer> LocalPrinters() {
  std::vector<Printer> printers;
  Key root = Key::Open(HKEY_LOCAL_MACHINE, mfd::spooler::kPrintersKey);
  if (!root) return printers;
  for (const std::string& name : root.SubKeyNames()) {
    Key key = Key::Open(root.get(), name);
    // A subkey that cannot be opened is skipped instead of failing the whole list. The empty
    // server text later becomes a pointer to "", not a null pServerName.
    if (key) printers.push_back(ReadPrinter(key, "", name, false));
  }
  return printers;
}

std::vector<Printer> Connections() {
  std::vector<Printer> printers;
  Key root = Key::Open(HKEY_CURRENT_USER, mfd::spooler::kConnectionsKey);
  if (!root) return printers;
  for (const std::string& key_name : root.SubKeyNames()) {
    std::string server;
    std::string name;
    // Subkeys of another form are passed over. The key is opened by its raw comma form, while the
    // printer carries the "\\server\name" form.
    if (!SplitConnectionName(key_name, &server, &name)) continue;
    Key key = Key::Open(root.get(), key_name);
    if (key) printers.push_back(ReadPrinter(key, server, name, true));
  }
  return printers;
}

// Packs records of type Record into a caller's buffer: records at the
// front, texts from the back.
template <typename Record>
class Packer {
 public:
  // Use goes in two passes: CountText for every text, Needed to check the space, then Begin, and
  // Put for exactly the texts that were counted.
  explicit Packer(std::size_t count) : count_(count) {}

  // Bytes needed for the records and these texts.
  void CountText(const std::string& text) { text_bytes_ += text.size() + 1; }
  DWORD Needed() const {
    return static_cast<DWORD>(count_ * sizeof(Record) + text_bytes_);
  }

  void Begin(LPBYTE buffer) {
    buffer_ = buffer;
    // Texts fill downwards from the end of the needed bytes, not from the end of the caller's
    // buffer, so spare room in a larger buffer stays behind them.
    text_at_ = count_ * sizeof(Record) + text_bytes_;
  }
  // The front of the buffer is used as an array of Record, so the buffer must be aligned for that
  // type.
  Record* At(std::size_t i) { return reinterpret_cast<Record*>(buffer_) + i; }
  LPSTR Put(const std::string& text) {
    // With 8-byte pointers, two PORT_INFO_1A records (16 bytes) and the texts "LPT1:" and "COM1:"
    // (6 each) need 28 bytes: the first text goes to offset 22, the second to 16, just behind the
    // records. Putting a text that was not counted would run into the records.
    text_at_ -= text.size() + 1;
    char* out = reinterpret_cast<char*>(buffer_ + text_at_);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
  }

 private:
  std::size_t count_;
  // Includes one terminator per text.
  std::size_t text_bytes_ = 0;
  // Borrowed from the caller; null until Begin.
  LPBYTE buffer_ = nullptr;
  // Offset of the text written last, below which the next one goes.
  std::size_t text_at_ = 0;
};

// Must name the same texts as PutPrinter: the sum made here is the only thing that bounds the
// writes made there. Empty texts count too, one byte each.
void CountPrinter(Packer<PRINTER_INFO_2A>& packer, const Printer& p) {
  for (const std::string* text : {&p.server, &p.name, &p.share, &p.port, &p.driver, &p.comment,
                                  &p.location, &p.separator, &p.processor, &p.datatype,
                                  &p.parameters}) {
    packer.CountText(*text);
  }
}

void PutPrinter(Packer<PRINTER_INFO_2A>& packer, std::size_t i, const Printer& p) {
  PRINTER_INFO_2A* info = packer.At(i);
  // Fields not set below, such as pSecurityDescriptor and cJobs, reach the caller as null or 0
  // instead of old buffer contents.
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
  // `needed` is required, while `returned` may be null, as GetPrinter passes it.
  if (needed == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Packer<Record> packer(items.size());
  for (const Item& item : items) count(packer, item);
  *needed = packer.Needed();
  // Both outputs are set before the size check, so that a sizing call with a null buffer learns
  // the byte count and sees no records.
  if (returned != nullptr) *returned = 0;
  if (buffer == nullptr || size < *needed) {
    // An empty list needs 0 bytes, so even a null buffer is enough and the call succeeds.
    if (*needed == 0 && items.empty()) return TRUE;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  packer.Begin(buffer);
  for (std::size_t i = 0; i < items.size(); ++i) put(packer, i, items[i]);
  if (returned != nullptr) *returned = static_cast<DWORD>(items.size());
  return TRUE;
}

// The printers EnumPrinters gives for `flags`.
std::vector<Printer> PrintersOf(DWORD flags) {
  std::vector<Printer> printers;
  // Local printers come before connections, and other flag bits add nothing: 0x6 gives both lists,
  // 0x8 alone an empty one, which EnumPrinters reports as success.
  if (flags & PRINTER_ENUM_LOCAL) printers = LocalPrinters();
  if (flags & PRINTER_ENUM_CONNECTIONS) {
    for (Printer& p : Connections()) printers.push_back(std::move(p));
  }
  return printers;
}

// Open printer handles: each points at one of these, which holds the name.
std::mutex g_handles_mutex;
// Owns the strings. A handle is the address of one of them and is looked up here before it is
// dereferenced, so an unknown value is only compared, never followed. Guarded by g_handles_mutex.
std::set<std::string*> g_handles;

}  // namespace

BOOL EnumPrinters(DWORD flags, LPSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                  LPDWORD returned) {
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // The printers are read again on each call, so a list that grew between the sizing call and the
  // filling call fails with ERROR_INSUFFICIENT_BUFFER again, and the caller has to retry with the
  // new size.
  return Deliver<PRINTER_INFO_2A>(PrintersOf(flags), buffer, size, needed, returned,
                                  CountPrinter, PutPrinter);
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
  bool found = false;
  for (const Printer& p : LocalPrinters()) found = found || SameName(p.name, name);
  for (const Printer& p : Connections()) found = found || SameName(p.name, name);
  if (!found) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  // Keeps the name as the caller spelled it, not the printer's data; GetPrinter looks it up again
  // without regard to case. ClosePrinter frees the string.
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
  {
    // The name is copied under the lock, because ClosePrinter on another thread may free the
    // string as soon as the lock is released. The registry is then read without holding the lock.
    std::lock_guard<std::mutex> lock(g_handles_mutex);
    auto it = g_handles.find(static_cast<std::string*>(printer));
    if (it == g_handles.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    name = **it;
  }
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::vector<Printer> match;
  for (std::vector<Printer> list : {LocalPrinters(), Connections()}) {
    for (Printer& p : list) {
      // Takes the first match only, local printers before connections, so the record count given
      // to Deliver is one.
      if (match.empty() && SameName(p.name, name.c_str())) match.push_back(std::move(p));
    }
  }
  if (match.empty()) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);  // deleted since it was opened
    return FALSE;
  }
  return Deliver<PRINTER_INFO_2A>(match, buffer, size, needed, nullptr, CountPrinter,
                                  PutPrinter);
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
  // The set orders plain pointers and erase goes by iterator, so the freed string is not touched
  // again.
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
  Key monitors = Key::Open(HKEY_LOCAL_MACHINE, mfd::spooler::kMonitorsKey);
  if (monitors) {
    for (const std::string& monitor : monitors.SubKeyNames()) {
      // Each monitor keeps its ports as subkeys of its "Ports" key, and the subkey names are the
      // port names. A monitor without that key adds nothing, and a name found under two monitors
      // is listed twice.
      Key key = Key::Open(monitors.get(), monitor + "\\Ports");
      if (!key) continue;
      for (std::string& port : key.SubKeyNames()) ports.push_back(std::move(port));
    }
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

namespace mfd::spooler {

std::optional<std::vector<BYTE>> EnumPrinterRecords(DWORD flags, DWORD* count, DWORD limit) {
  // One reading of the printers, sized and packed (EnumPrinters' sizing call
  // would read them all a second time).
  *count = 0;
  const std::vector<Printer> printers = PrintersOf(flags);
  Packer<PRINTER_INFO_2A> packer(printers.size());
  for (const Printer& p : printers) CountPrinter(packer, p);
  // Leaves `*count` at the 0 set above. No printers at all is a different result: an empty vector,
  // not nullopt.
  if (packer.Needed() > limit) return std::nullopt;
  std::vector<BYTE> buffer(packer.Needed());
  packer.Begin(buffer.data());
  for (std::size_t i = 0; i < printers.size(); ++i) PutPrinter(packer, i, printers[i]);
  *count = static_cast<DWORD>(printers.size());
  // The records hold pointers into this vector's own storage. Moving the vector, as this return
  // does, keeps them valid; the records in a copy would still point into the original.
  return buffer;
}

}  // namespace mfd::spooler

namespace mfd::spooler {

// Reads key names only, without opening each printer's key or its values. Local names come first,
// then connections, as in PrintersOf; a change to the order or the filtering there has to be made
// here too.
std::vector<std::string> EnumPrinterNames(DWORD flags) {
  std::vector<std::string> names;
  if (flags & PRINTER_ENUM_LOCAL) {
    Key root = Key::Open(HKEY_LOCAL_MACHINE, kPrintersKey);
    if (root) names = root.SubKeyNames();
  }
  if (flags & PRINTER_ENUM_CONNECTIONS) {
    Key root = Key::Open(HKEY_CURRENT_USER, kConnectionsKey);
    // When the connections key cannot be opened, the loop runs over an empty list and the local
    // names are still returned.
    for (const std::string& key_name : root ? root.SubKeyNames() : std::vector<std::string>()) {
      std::string server;
      std::string name;
      if (SplitConnectionName(key_name, &server, &name)) names.push_back(std::move(name));
    }
  }
  return names;
}

}  // namespace mfd::spooler

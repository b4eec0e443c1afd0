// Lists of registry values written under one key, and single values read.

#include <cstring>

#include "boxclient/backend_data.h"
#include "platform/registry/registry.h"

namespace {



// Any kind other than kText goes out as a REG_DWORD. A text's byte count includes the closing
// null, as REG_SZ requires: "abc" is written as 4 bytes.
LONG WriteValue(HKEY key, const RegValueEntry& entry) {
  if (entry.kind == RegValueEntry::kText) {
    return RegSetValueEx(key, entry.name.c_str(), 0, REG_SZ,
                         reinterpret_cast<const BYTE*>(entry.text.c_str()),
                         static_cast<DWORD>(entry.text.size() + 1));
  }
  return RegSetValueEx(key, entry.name.c_str(), 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&entry.dword), sizeof entry.dword);
}

}  // namespace

// Returns 1 when every entry was written, otherwise 0. The list is emptied on each path, failures
// included, so it keeps no pointer to a caller's entry and a retry has to insert the entries
// again.
int CSHLIBBackEndData::WriteRegValues(const char* key_name, CSHLIBException* error) {
  HKEY key = nullptr;
  const LONG opened = RegCreateKeyEx(HKEY_CURRENT_USER, key_name, 0, nullptr,
                                     REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                     nullptr);
  if (opened != ERROR_SUCCESS) {
    RecordBackEndError(error, __LINE__, static_cast<DWORD>(opened));
    reg_values_.Clear();
    return 0;
  }
  for (const RegValueEntry* entry : reg_values_.entries()) {
    const LONG written = WriteValue(key, *entry);
    // The first failure ends the loop; values written before it stay in the registry.
    if (written != ERROR_SUCCESS) {
      RecordBackEndError(error, __LINE__, static_cast<DWORD>(written));
      reg_values_.Clear();
      RegCloseKey(key);
      return 0;
    }
  }
  reg_values_.Clear();
  RegCloseKey(key);
  RecordBackEndError(error, __LINE__, 0);
  return 1;
}

// The caller sets entry->name beforehand; kind and its matching field are filled in only from a
// REG_DWORD of 4 bytes or a REG_SZ.
int CSHLIBBackEndData::ReadRegValues(const char* key_name, RegValueEntry* entry,
                                     CSHLIBException* error) {
  HKEY key = nullptr;
  const LONG opened = RegOpenKeyEx(HKEY_CURRENT_USER, key_name, 0, KEY_READ, &key);
  if (opened != ERROR_SUCCESS) {
    RecordBackEndError(error, __LINE__, static_cast<DWORD>(opened));
    return 0;
  }
  DWORD type = 0;
  DWORD size = 0;
  // Without a buffer this call yields just the type and the byte count, which sizes the string for
  // the second call.
  LONG status = RegQueryValueEx(key, entry->name.c_str(), nullptr, &type, nullptr, &size);
  if (status == ERROR_SUCCESS && size != 0) {
    std::string data(size, '\0');
    status = RegQueryValueEx(key, entry->name.c_str(), nullptr, &type,
                             reinterpret_cast<BYTE*>(data.data()), &size);
    if (status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(DWORD)) {
      entry->kind = RegValueEntry::kDword;
      entry->text.clear();
      std::memcpy(&entry->dword, data.data(), sizeof(DWORD));
    } else if (status == ERROR_SUCCESS && type == REG_SZ) {
      entry->kind = RegValueEntry::kText;
      // Going through c_str() ends the text at the first null, so the stored terminator is not
      // kept as a character.
      entry->text.assign(data.c_str());
    }
  }
  RegCloseKey(key);
  RecordBackEndError(error, __LINE__, static_cast<DWORD>(status));
  return status == ERROR_SUCCESS ? 1 : 0;
}

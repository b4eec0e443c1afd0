// The Windows-shaped registry calls: handles, paths, access rights and the
// buffer rules of the Reg* functions, over the hive store (hive.h).

#include "platform/registry/registry.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/registry/handle_table.h"
#include "platform/registry/hive.h"
#include "platform/win32/system_time.h"
#include "platform/win32/text.h"

struct HKEY__ {
  mfd::registry::internal::HiveId hive;
  // The store the key was opened in, looked up once: the key id means
  // nothing in another hive file.
  mfd::registry::internal::Hive* store;
  mfd::registry::internal::KeyId id;
  REGSAM sam;
  // Set when the handle closes, for the change notifications armed on it.
  std::vector<std::shared_ptr<std::atomic<bool>>> watches;
  // Where this handle's enumerations of subkeys and of values stand.
  mfd::registry::internal::EnumCursor sub_key_cursor;
  mfd::registry::internal::EnumCursor value_cursor;
};

namespace mfd::registry::internal {
namespace {

constexpr std::size_t kMaxKeyNameLength = 255;
constexpr REGSAM kMaximumAllowed = 0x02000000;

bool IsPredefined(HKEY key) {
  return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER ||
         key == HKEY_LOCAL_MACHINE;
}

// A key to work on: hive, id and rights. For HKEY_CLASSES_ROOT, `prefix`
// holds the path below the hive root that stands for it.
struct Target {
  Hive* hive = nullptr;
  HiveId hive_id = HiveId::kCurrentUser;
  KeyId id = kRootKey;
  REGSAM sam = KEY_ALL_ACCESS;
  std::vector<std::string_view> prefix;
};

LONG Resolve(HKEY key, Target* target) {
  if (IsPredefined(key)) {
    target->hive_id = key == HKEY_CURRENT_USER ? HiveId::kCurrentUser
                                               : HiveId::kLocalMachine;
    target->id = kRootKey;
    target->sam = KEY_ALL_ACCESS;
    if (key == HKEY_CLASSES_ROOT) target->prefix = {"Software", "Classes"};
  } else {
    HKEY__* open = HandleTable::Get().Find(key);
    if (open == nullptr) return ERROR_INVALID_HANDLE;
    target->hive_id = open->hive;
    target->hive = open->store;
    target->id = open->id;
    target->sam = open->sam;
    return ERROR_SUCCESS;
  }
  return Hive::Get(target->hive_id, &target->hive);
}

// Splits "A\B\C" into its parts. A trailing "\" is allowed; a leading one or
// an empty part is not.
LONG SplitPath(const char* path, std::vector<std::string_view>* parts) {
  if (path == nullptr) return ERROR_SUCCESS;
  std::string_view rest(path);
  if (rest.empty()) return ERROR_SUCCESS;
  if (rest.front() == '\\') return ERROR_BAD_PATHNAME;
  if (rest.back() == '\\') rest.remove_suffix(1);
  while (true) {
    std::size_t slash = rest.find('\\');
    std::string_view part = rest.substr(0, slash);
    if (part.empty()) return ERROR_BAD_PATHNAME;
    if (part.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
    parts->push_back(part);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return ERROR_SUCCESS;
}

// The id of the key `target` names itself (for HKEY_CLASSES_ROOT: its
// stand-in key, ERROR_FILE_NOT_FOUND while that does not exist).
LONG SelfId(Target& target, KeyId* id) {
  if (target.prefix.empty()) {
    *id = target.id;
    return ERROR_SUCCESS;
  }
  return target.hive->FindKey(target.id, target.prefix, id);
}

HKEY NewHandle(const Target& target, KeyId id, REGSAM sam) {
  if (sam & kMaximumAllowed) sam |= KEY_ALL_ACCESS;
  return HandleTable::Get().Add(
      std::make_shared<HKEY__>(HKEY__{target.hive_id, target.hive, id, sam, {}, {}, {}}));
}

}  // namespace

// Copies `data` under the RegQueryValueEx rules.
LONG CopyData(std::string_view data, LPBYTE out, LPDWORD size) {
  if (out != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  if (size == nullptr) return ERROR_SUCCESS;
  DWORD needed = static_cast<DWORD>(data.size());
  if (out != nullptr) {
    if (*size < needed) {
      *size = needed;
      return ERROR_MORE_DATA;
    }
    std::memcpy(out, data.data(), data.size());
  }
  *size = needed;
  return ERROR_SUCCESS;
}

namespace {

// Copies a name under the RegEnumKeyEx rules (capacity with terminator).
template <typename Name, typename Char>
LONG CopyNameT(const Name& name, Char* out, LPDWORD size) {
  if (out == nullptr || size == nullptr) return ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > *size) return ERROR_MORE_DATA;
  std::copy(name.begin(), name.end(), out);
  out[name.size()] = Char();
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

}  // namespace

LONG CopyName(std::string_view name, LPSTR out, LPDWORD size) {
  return CopyNameT(name, out, size);
}
LONG CopyName(std::string_view name, LPWSTR out, LPDWORD size) {
  if (out == nullptr || size == nullptr) return ERROR_INVALID_PARAMETER;
  // An ASCII name, the usual one, is its own UTF-16 unit by unit: widened
  // straight into the buffer. A name that turns out not to be is converted
  // and copied over it; its UTF-16 is never longer than its UTF-8.
  if (name.size() < *size) {
    std::size_t i = 0;
    for (; i < name.size() && static_cast<unsigned char>(name[i]) < 0x80; ++i) {
      out[i] = static_cast<char16_t>(name[i]);
    }
    if (i == name.size()) {
      out[i] = u'\0';
      *size = static_cast<DWORD>(i);
      return ERROR_SUCCESS;
    }
  }
  return CopyNameT(mfd::win32::Utf8ToUtf16(name), out, size);
}

// Stored form of string data: text up to the first NUL, terminated;
// REG_MULTI_SZ: its strings up to the first empty one, each terminated,
// plus the final terminator.
std::string NormalizeData(DWORD type, const BYTE* data, DWORD size) {
  std::string_view raw(reinterpret_cast<const char*>(data),
                       data == nullptr ? 0 : size);
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    std::string text(raw.substr(0, raw.find('\0')));
    text += '\0';
    return text;
  }
  if (type == REG_MULTI_SZ) {
    std::string out;
    while (!raw.empty()) {
      std::string_view item = raw.substr(0, raw.find('\0'));
      if (item.empty()) break;
      out.append(item);
      out += '\0';
      raw.remove_prefix(std::min(raw.size(), item.size() + 1));
    }
    out += '\0';
    return out;
  }
  return std::string(raw);
}

}  // namespace mfd::registry::internal

using namespace mfd::registry::internal;

LONG RegOpenKeyEx(HKEY key, LPCSTR sub_key, DWORD, REGSAM sam, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  Target target;
  if (LONG s = Resolve(key, &target)) return s;
  std::vector<std::string_view> parts = target.prefix;
  if (LONG s = SplitPath(sub_key, &parts)) return s;
  KeyId id;
  if (LONG s = target.hive->FindKey(target.id, parts, &id)) return s;
  *result = NewHandle(target, id, sam);
  return ERROR_SUCCESS;
}

LONG RegOpenKey(HKEY key, LPCSTR sub_key, PHKEY result) {
  return RegOpenKeyEx(key, sub_key, 0, KEY_ALL_ACCESS, result);
}

LONG RegCreateKeyEx(HKEY key, LPCSTR sub_key, DWORD, LPSTR, DWORD, REGSAM sam,
                    void*, PHKEY result, LPDWORD disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  Target target;
  if (LONG s = Resolve(key, &target)) return s;
  std::vector<std::string_view> parts = target.prefix;
  if (LONG s = SplitPath(sub_key, &parts)) return s;
  KeyId id;
  LONG status = target.hive->FindKey(target.id, parts, &id);
  bool created = false;
  if (status == ERROR_FILE_NOT_FOUND) {
    if (!(target.sam & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    status = target.hive->CreateKey(target.id, parts, &id, &created);
  }
  if (status != ERROR_SUCCESS) return status;
  *result = NewHandle(target, id, sam);
  if (disposition != nullptr) {
    *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  }
  return ERROR_SUCCESS;
}

LONG RegCreateKey(HKEY key, LPCSTR sub_key, PHKEY result) {
  return RegCreateKeyEx(key, sub_key, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LONG RegCloseKey(HKEY key) {
  if (IsPredefined(key)) return ERROR_SUCCESS;
  // A call in flight on another thread keeps its share of the key: the key
  // goes when the last share does.
  std::shared_ptr<HKEY__> closed_key = HandleTable::Get().Remove(key);
  if (closed_key == nullptr) return ERROR_INVALID_HANDLE;
  for (auto& closed : closed_key->watches) closed->store(true);
  return ERROR_SUCCESS;
}

namespace mfd::registry::internal {

bool AddWatch(HKEY key, std::shared_ptr<std::atomic<bool>> closed) {
  if (IsPredefined(key)) return true;
  return HandleTable::Get().IfOpen(
      key, [&](HKEY__& open) { open.watches.push_back(std::move(closed)); });
}

namespace {

// The key `key` names itself, for a call that needs `right`. A missing
// HKEY_CLASSES_ROOT stand-in gives `missing`.
LONG ResolveSelf(HKEY key, REGSAM right, LONG missing, Target* target,
                 KeyId* id) {
  if (LONG s = Resolve(key, target)) return s;
  if (!(target->sam & right)) return ERROR_ACCESS_DENIED;
  LONG status = SelfId(*target, id);
  return status == ERROR_FILE_NOT_FOUND ? missing : status;
}

}  // namespace

LONG KeyWriteStamp(HKEY key, bool subtree, std::uint64_t* stamp) {
  Target target;
  KeyId id;
  if (LONG s = ResolveSelf(key, KEY_NOTIFY, ERROR_FILE_NOT_FOUND, &target, &id)) return s;
  return target.hive->WriteStamp(id, subtree, stamp);
}

LONG QueryValue(HKEY key, std::string_view name, ValueData* value) {
  Target target;
  KeyId id;
  if (LONG s = ResolveSelf(key, KEY_QUERY_VALUE, ERROR_FILE_NOT_FOUND, &target, &id)) {
    return s;
  }
  return target.hive->GetValue(id, name, value);
}

namespace {

// Where a step of an enumeration of `key` runs: the store, the key and the
// handle's cursor (none for a predefined key, which every thread shares).
struct EnumPlace {
  Hive* hive = nullptr;
  KeyId id = kRootKey;
  EnumCursor* cursor = nullptr;
};

[[gnu::noinline]] LONG FindPredefinedEnumPlace(HKEY key, REGSAM right, EnumPlace* place) {
  Target target;
  if (LONG s = ResolveSelf(key, right, ERROR_NO_MORE_ITEMS, &target, &place->id)) return s;
  place->hive = target.hive;
  return ERROR_SUCCESS;
}

[[gnu::always_inline]] inline LONG FindEnumPlace(HKEY key, REGSAM right,
                                                 EnumCursor HKEY__::*cursor, EnumPlace* place) {
  if (IsPredefined(key)) return FindPredefinedEnumPlace(key, right, place);
  // An open handle names its key itself: Resolve's work without the
  // Target, as a walk asks once a name.
  HKEY__* open = HandleTable::Get().Find(key);
  if (open == nullptr) return ERROR_INVALID_HANDLE;
  if (!(open->sam & right)) return ERROR_ACCESS_DENIED;
  *place = {open->store, open->id, &(open->*cursor)};
  return ERROR_SUCCESS;
}

}  // namespace

LONG EnumKeyInto(HKEY key, DWORD index, EnumSink& sink) {
  EnumPlace place;
  if (LONG s = FindEnumPlace(key, KEY_ENUMERATE_SUB_KEYS, &HKEY__::sub_key_cursor, &place)) {
    return s;
  }
  return place.hive->EnumKey(place.id, index, place.cursor, sink);
}

LONG EnumValueInto(HKEY key, DWORD index, EnumSink& sink) {
  EnumPlace place;
  if (LONG s = FindEnumPlace(key, KEY_QUERY_VALUE, &HKEY__::value_cursor, &place)) return s;
  return place.hive->EnumValue(place.id, index, place.cursor, sink);
}

namespace {

// An entry copied out into strings, for our own code.
class CopiedEntry final : public EnumSink {
 public:
  CopiedEntry(std::string* name, ValueData* value) : name_(name), value_(value) {}
  LONG Take(const EnumEntry& entry) override {
    name_->assign(entry.name);
    if (value_ != nullptr) {
      value_->type = entry.type;
      value_->data.assign(entry.data);
    }
    return ERROR_SUCCESS;
  }

 private:
  std::string* name_;
  ValueData* value_;
};

// A subkey's name into the caller's buffer of RegEnumKeyEx.
template <typename Char>
class KeyNameInto final : public EnumSink {
 public:
  KeyNameInto(Char* name, LPDWORD name_size) : name_(name), name_size_(name_size) {}
  LONG Take(const EnumEntry& entry) override { return CopyName(entry.name, name_, name_size_); }

 private:
  Char* name_;
  LPDWORD name_size_;
};

// A value's name, type and data into the caller's buffers of RegEnumValue;
// the wide form's text data as UTF-16.
template <typename Char>
class ValueInto final : public EnumSink {
 public:
  ValueInto(Char* name, LPDWORD name_size, LPDWORD type, LPBYTE data, LPDWORD data_size)
      : name_(name), name_size_(name_size), type_(type), data_(data), data_size_(data_size) {}
  LONG Take(const EnumEntry& entry) override {
    if (LONG s = CopyName(entry.name, name_, name_size_)) return s;
    if (type_ != nullptr) *type_ = entry.type;
    if constexpr (std::is_same_v<Char, char16_t>) {
      return CopyData(WideData(entry.type, entry.data), data_, data_size_);
    } else {
      return CopyData(entry.data, data_, data_size_);
    }
  }

 private:
  Char* name_;
  LPDWORD name_size_;
  LPDWORD type_;
  LPBYTE data_;
  LPDWORD data_size_;
};

}  // namespace

LONG EnumKeyName(HKEY key, DWORD index, std::string* name) {
  CopiedEntry copied(name, nullptr);
  return EnumKeyInto(key, index, copied);
}

LONG EnumValueEntry(HKEY key, DWORD index, std::string* name, ValueData* value) {
  CopiedEntry copied(name, value);
  return EnumValueInto(key, index, copied);
}

template <typename Char>
LONG EnumKeyAs(HKEY key, DWORD index, Char* name, LPDWORD name_size, Char* class_name,
               LPDWORD class_size, FILETIME* last_write_time) {
  if (name == nullptr || name_size == nullptr) return ERROR_INVALID_PARAMETER;
  KeyNameInto<Char> into(name, name_size);
  if (LONG s = EnumKeyInto(key, index, into)) return s;
  ClearClass(class_name, class_size);
  if (last_write_time != nullptr) *last_write_time = FILETIME{0, 0};
  return ERROR_SUCCESS;
}
template LONG EnumKeyAs(HKEY, DWORD, char*, LPDWORD, char*, LPDWORD, FILETIME*);
template LONG EnumKeyAs(HKEY, DWORD, char16_t*, LPDWORD, char16_t*, LPDWORD, FILETIME*);

template <typename Char>
LONG EnumValueAs(HKEY key, DWORD index, Char* name, LPDWORD name_size, LPDWORD type,
                 LPBYTE data, LPDWORD data_size) {
  if (name == nullptr || name_size == nullptr ||
      (data != nullptr && data_size == nullptr)) {
    return ERROR_INVALID_PARAMETER;
  }
  ValueInto<Char> into(name, name_size, type, data, data_size);
  return EnumValueInto(key, index, into);
}
template LONG EnumValueAs(HKEY, DWORD, char*, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
template LONG EnumValueAs(HKEY, DWORD, char16_t*, LPDWORD, LPDWORD, LPBYTE, LPDWORD);

}  // namespace mfd::registry::internal

LONG RegQueryValueEx(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data,
                     LPDWORD size) {
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  // Kept per thread so that reading a value allocates nothing once warm.
  thread_local ValueData value;
  if (LONG s = QueryValue(key, name ? name : "", &value)) return s;
  if (type != nullptr) *type = value.type;
  return CopyData(value.data, data, size);
}

LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data,
                   DWORD size) {
  if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
  Target target;
  if (LONG s = Resolve(key, &target)) return s;
  if (!(target.sam & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  KeyId id;
  if (target.prefix.empty()) {
    id = target.id;
  } else {
    bool created;
    if (LONG s = target.hive->CreateKey(target.id, target.prefix, &id, &created)) {
      return s;
    }
  }
  ValueData value{type, NormalizeData(type, data, size)};
  return target.hive->SetValue(id, name ? name : "", value);
}

LONG RegDeleteValue(HKEY key, LPCSTR name) {
  Target target;
  if (LONG s = Resolve(key, &target)) return s;
  if (!(target.sam & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  KeyId id;
  if (LONG s = SelfId(target, &id)) return s;
  return target.hive->DeleteValue(id, name ? name : "");
}

namespace {

LONG DeleteKey(HKEY key, LPCSTR sub_key, bool tree) {
  Target target;
  if (LONG s = Resolve(key, &target)) return s;
  bool keep_key = tree && sub_key == nullptr;
  if (!tree && sub_key == nullptr) return ERROR_INVALID_PARAMETER;
  std::vector<std::string_view> parts = target.prefix;
  if (LONG s = SplitPath(sub_key, &parts)) return s;
  if (parts.empty() && !keep_key && IsPredefined(key)) return ERROR_ACCESS_DENIED;
  KeyId id;
  if (LONG s = target.hive->FindKey(target.id, parts, &id)) return s;
  return target.hive->DeleteKey(id, tree, keep_key);
}

}  // namespace

LONG RegDeleteKey(HKEY key, LPCSTR sub_key) {
  return DeleteKey(key, sub_key, false);
}

LONG RegDeleteTree(HKEY key, LPCSTR sub_key) {
  return DeleteKey(key, sub_key, true);
}

LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD name_size,
                  LPDWORD, LPSTR class_name, LPDWORD class_size,
                  FILETIME* last_write_time) {
  return EnumKeyAs(key, index, name, name_size, class_name, class_size, last_write_time);
}

LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD name_size) {
  return RegEnumKeyEx(key, index, name, &name_size, nullptr, nullptr, nullptr,
                      nullptr);
}

LONG RegEnumValue(HKEY key, DWORD index, LPSTR name, LPDWORD name_size,
                  LPDWORD, LPDWORD type, LPBYTE data, LPDWORD data_size) {
  return EnumValueAs(key, index, name, name_size, type, data, data_size);
}

LONG RegQueryInfoKey(HKEY key, LPSTR class_name, LPDWORD class_size, LPDWORD,
                     LPDWORD sub_keys, LPDWORD max_sub_key_length,
                     LPDWORD max_class_length, LPDWORD values,
                     LPDWORD max_value_name_length, LPDWORD max_value_length,
                     LPDWORD security_descriptor, FILETIME* last_write_time) {
  Target target;
  KeyId id;
  KeyInfo info;
  // A missing HKEY_CLASSES_ROOT stand-in is an empty key.
  LONG status = ResolveSelf(key, KEY_QUERY_VALUE, ERROR_NO_MORE_ITEMS, &target, &id);
  if (status == ERROR_SUCCESS) status = target.hive->QueryInfo(id, &info);
  if (status != ERROR_SUCCESS && status != ERROR_NO_MORE_ITEMS) return status;
  ClearClass(class_name, class_size);
  if (last_write_time) *last_write_time = mfd::win32::MakeFileTime(info.last_write);
  if (sub_keys) *sub_keys = info.sub_keys;
  if (max_sub_key_length) *max_sub_key_length = info.max_sub_key_length;
  if (max_class_length) *max_class_length = 0;
  if (values) *values = info.values;
  if (max_value_name_length) *max_value_name_length = info.max_value_name_length;
  if (max_value_length) *max_value_length = info.max_value_length;
  if (security_descriptor) *security_descriptor = 0;
  return ERROR_SUCCESS;
}

/*
 * Exercises the Windows registry calls and the Key wrapper against hives kept as SQLite files
 * under the folder named by REGISTRY_ROOT. The first tests pin down buffer, naming, ordering and
 * deletion rules on a small fixture key. Later ones write from other handles, threads, forked
 * processes and plain SQLite connections, and check that enumerations, handles and change
 * notifications still answer for the present state. The storage tests point REGISTRY_ROOT at
 * damaged, foreign or badly protected folders; a new root takes effect at the next call, so the
 * order of setenv and registry calls matters.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <variant>

#include "platform/registry/registry.h"
#include "platform/win32/sync.h"
#include "platform/win32/system_time.h"
#include "platform/win32/text.h"
#include "tests/support/other_user.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace {

using mfd::registry::Key;

// Fills a buffer before a call, so that a byte the call wrote can be told from one it left alone.
// None of the expected data starts with this value.
constexpr BYTE kPoison = 0xCC;
// Starting value of the type output. It is no registry type, so finding it again after a call
// shows that the call did not write the type.
constexpr DWORD kPoisonSize = 0xDEADBEEF;

// Gives each test a key with seven values, one of them the unnamed default, that cover string,
// number, binary, list and empty data. Tests rely on that exact set: the enumeration test expects
// seven values and knows which one stands at index 1.
class RegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Test", 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
    // The lengths are spelled out because the data contains NUL bytes: a std::string built from
    // the bare literal would stop at the first one and lose the terminator that is part of the
    // stored size.
    Set("Text", REG_SZ, std::string("hello\0", 6));
    Set("", REG_SZ, std::string("default\0", 8));
    Set("Count", REG_DWORD, std::string("\x2A\0\0\0", 4));
    Set("Blob", REG_BINARY, std::string("\x01\x00\xFF", 3));
    Set("List", REG_MULTI_SZ, std::string("a\0bc\0\0", 6));
    Set("Path", REG_EXPAND_SZ, std::string("%HOME%\\x\0", 9));
    Set("Empty", REG_BINARY, std::string());
  }
  // Deleting the whole tree also removes subkeys a test made below the key, so the next test
  // starts from the same seven values.
  void TearDown() override {
    RegCloseKey(key_);
    RegDeleteTree(HKEY_CURRENT_USER, "Software\\Test");
  }
  // Stores the bytes just as given, with no terminator added, which lets tests hand in
  // unterminated text on purpose. A failed ASSERT here returns from this helper only; the calling
  // test goes on and is marked as failed.
  void Set(const char* name, DWORD type, const std::string& data) {
    ASSERT_EQ(RegSetValueEx(key_, name, 0, type,
                            reinterpret_cast<const BYTE*>(data.data()),
                            static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
  }
  HKEY key_ = nullptr;
};

TEST_F(RegistryTest, QueryFollowsTheWindowsBufferRules) {
  // One query and what it must leave in each output. The type is checked in each row, including
  // the ones that fail for lack of room: the caller still learns type and needed size then, but
  // nothing when the value is missing.
  struct Case {
    const char* name;
    bool pass_data;      // a buffer is given
    DWORD capacity;      // its size in bytes
    LONG status;
    DWORD size;          // *size afterwards
    DWORD type;
    std::string data;    // bytes expected in the buffer (when copied)
  } cases[] = {
      {"Text", true, 64, ERROR_SUCCESS, 6, REG_SZ, std::string("hello\0", 6)},
      {"TEXT", true, 64, ERROR_SUCCESS, 6, REG_SZ, std::string("hello\0", 6)},
      {"Text", true, 6, ERROR_SUCCESS, 6, REG_SZ, std::string("hello\0", 6)},
      // One byte short of the terminator: more data, size needed, untouched.
      {"Text", true, 5, ERROR_MORE_DATA, 6, REG_SZ, ""},
      {"Text", false, 0, ERROR_SUCCESS, 6, REG_SZ, ""},   // size query
      {"", true, 64, ERROR_SUCCESS, 8, REG_SZ, std::string("default\0", 8)},
      {"Count", true, 4, ERROR_SUCCESS, 4, REG_DWORD, std::string("\x2A\0\0\0", 4)},
      {"Count", true, 3, ERROR_MORE_DATA, 4, REG_DWORD, ""},
      {"Blob", true, 64, ERROR_SUCCESS, 3, REG_BINARY, std::string("\x01\x00\xFF", 3)},
      {"List", true, 64, ERROR_SUCCESS, 6, REG_MULTI_SZ, std::string("a\0bc\0\0", 6)},
      {"Path", true, 64, ERROR_SUCCESS, 9, REG_EXPAND_SZ, std::string("%HOME%\\x\0", 9)},
      {"Empty", true, 64, ERROR_SUCCESS, 0, REG_BINARY, ""},
      // Missing value: every output stays as it was.
      {"Missing", true, 64, ERROR_FILE_NOT_FOUND, 64, kPoisonSize, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Larger than the biggest capacity passed (64), so that the byte after the data can be
    // inspected without leaving the array.
    BYTE buffer[80];
    std::memset(buffer, kPoison, sizeof buffer);
    DWORD type = kPoisonSize;
    // The size goes in as capacity and comes out as the data's length. With "Text" and a capacity
    // of 5 it comes back as 6, the size a second attempt would need.
    DWORD size = c.capacity;
    LONG status = RegQueryValueEx(key_, c.name, nullptr, &type,
                                  c.pass_data ? buffer : nullptr, &size);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(type, c.type);
    // Data is compared only when a copy was due. After an error or a pure size query the first
    // byte must still be poison, which rules out a partial copy.
    if (status == ERROR_SUCCESS && c.pass_data) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), c.data);
      // For "Text" with a capacity of exactly 6 this looks at index 6, the first byte the call was
      // not allowed to touch.
      EXPECT_EQ(buffer[size], kPoison);  // nothing written past the data
    } else {
      EXPECT_EQ(buffer[0], kPoison);
    }
  }
  // A buffer without a size pointer leaves its capacity unknown, so the call has to refuse it
  // instead of copying.
  BYTE buffer[4];
  EXPECT_EQ(RegQueryValueEx(key_, "Text", nullptr, nullptr, buffer, nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, StringsAreStoredTerminated) {
  // Set without terminator, and with bytes after the first NUL.
  Set("NoNul", REG_SZ, "abc");
  // Seven bytes go in, but a REG_SZ ends at its first NUL, so only "ab" and the terminator are
  // kept: 3 bytes.
  Set("Tail", REG_SZ, std::string("ab\0junk", 7));
  // Three bytes become five: one NUL is added to end "y" and another to end the list.
  Set("MultiNoNul", REG_MULTI_SZ, std::string("x\0y", 3));
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {{"NoNul", std::string("abc\0", 4)},
               {"Tail", std::string("ab\0", 3)},
               {"MultiNoNul", std::string("x\0y\0\0", 5)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char buffer[16];
    DWORD size = sizeof buffer;
    ASSERT_EQ(RegQueryValueEx(key_, c.name, nullptr, nullptr,
                              reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(buffer, size), c.data);
  }
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirCase) {
  HKEY sub;
  DWORD disposition = 0;
  // Both levels are missing, so one call makes "MixedCase" and "Inner" together; the disposition
  // speaks of the last part of the path.
  ASSERT_EQ(RegCreateKeyEx(key_, "MixedCase\\Inner", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &sub, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(sub);
  // The same path in other case and with a trailing backslash must find the existing key. A second
  // key differing only in case would show up here as REG_CREATED_NEW_KEY.
  ASSERT_EQ(RegCreateKeyEx(key_, "MIXEDCASE\\inner\\", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &sub, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(sub);
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\test\\mixedcase", 0,
                         KEY_READ, &sub),
            ERROR_SUCCESS);
  char name[32];
  // Goes in as room including the terminator (32) and comes out as the length without it: 5 for
  // "Inner". The name comes back in the case it was created with, although the path used lower
  // case.
  DWORD size = sizeof name;
  ASSERT_EQ(RegEnumKeyEx(sub, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_STREQ(name, "Inner");
  EXPECT_EQ(size, 5u);
  RegCloseKey(sub);

  // A value set again under another case keeps its first name.
  Set("TEXT", REG_SZ, std::string("again\0", 6));
  Key key = Key::Open(HKEY_CURRENT_USER, "Software\\Test");
  EXPECT_EQ(key.GetString("text"), "again");
  // Still seven names: "TEXT" replaced the data of "Text" and did not add a value. The default
  // value, with its empty name, sorts first.
  EXPECT_EQ(key.ValueNames(),
            (std::vector<std::string>{"", "Blob", "Count", "Empty", "List", "Path",
                                      "Text"}));
}

TEST_F(RegistryTest, EnumerationIsSortedAndBounded) {
  // The creation order differs from the sorted one, and by plain byte order "C" would come before
  // "a" and "b". Only a case-insensitive sort gives a, b, C.
  for (const char* name : {"b", "C", "a"}) {
    HKEY sub;
    ASSERT_EQ(RegCreateKey(key_, name, &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
  }
  std::vector<std::string> names;
  char name[8];
  DWORD size;
  LONG status;
  DWORD index = 0;
  // The comma expression resets size before each call, because the call overwrites it with the
  // length of the name it returned. Without the reset, size would be 1 after "a" and the next call
  // would have no room for a terminator.
  while ((status = (size = sizeof name,
                    RegEnumKeyEx(key_, index, name, &size, nullptr, nullptr,
                                 nullptr, nullptr))) == ERROR_SUCCESS) {
    names.push_back(name);
    ++index;
  }
  EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "C"}));

  // Value enumeration: a name that does not fit with its terminator.
  char small[4];
  // Index 1 is "Blob", since the default value takes index 0. Its 4 characters fit, but not the
  // terminator, and size keeps the 4 that was passed in.
  size = sizeof small;
  EXPECT_EQ(RegEnumValue(key_, 1, small, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);  // "Blob" needs 5
  EXPECT_EQ(size, sizeof small);
  char big[16];
  // One byte short of the 3 in "Blob". The name fits this time, so it is the data that gives
  // ERROR_MORE_DATA, and type and needed data size are still reported.
  BYTE data[2];
  DWORD data_size = sizeof data;
  DWORD type = 0;
  size = sizeof big;
  EXPECT_EQ(RegEnumValue(key_, 1, big, &size, nullptr, &type, data, &data_size),
            ERROR_MORE_DATA);
  EXPECT_EQ(data_size, 3u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  // Seven values occupy indexes 0 to 6, so 7 is the first index past the end.
  size = sizeof big;
  EXPECT_EQ(RegEnumValue(key_, 7, big, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);

  // Name lengths are counted without a terminator, data sizes with it: "Path" is the 8 characters
  // of %HOME%\x plus one NUL, 9 bytes. The subkeys are the three one-letter ones made above.
  DWORD sub_keys, values, max_name, max_value, max_sub;
  ASSERT_EQ(RegQueryInfoKey(key_, nullptr, nullptr, nullptr, &sub_keys, &max_sub,
                            nullptr, &values, &max_name, &max_value, nullptr,
                            nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(sub_keys, 3u);
  EXPECT_EQ(max_sub, 1u);
  EXPECT_EQ(values, 7u);
  EXPECT_EQ(max_name, 5u);   // "Count", "Empty"
  EXPECT_EQ(max_value, 9u);  // "Path"
}

TEST_F(RegistryTest, DeletionRulesAndErrorCodes) {
  // Two handles on "Child" are opened while it exists: `child` with full access for the checks
  // after the deletion, and `stale` for reading only, for the row that must be refused a write.
  HKEY child, grandchild, stale;
  ASSERT_EQ(RegCreateKey(key_, "Child\\Grand", &grandchild), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyEx(key_, "Child", 0, KEY_ALL_ACCESS, &child), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyEx(key_, "Child", 0, KEY_READ, &stale), ERROR_SUCCESS);

  // The calls run while this array is initialized, in the order of the rows; the loop below only
  // compares. Rows build on each other: "Child" is refused while "Grand" exists, and "Blob" is
  // gone for the second delete. The read-only row uses the `stale` opened above, so the failing
  // opens before it have to leave that handle in place.
  struct Case {
    const char* what;
    LONG status;
    LONG expected;
  } cases[] = {
      {"value missing", RegDeleteValue(key_, "Missing"), ERROR_FILE_NOT_FOUND},
      {"key missing", RegDeleteKey(key_, "Missing"), ERROR_FILE_NOT_FOUND},
      // A key with subkeys is not deleted by RegDeleteKey.
      {"key with subkeys", RegDeleteKey(key_, "Child"), ERROR_ACCESS_DENIED},
      {"open missing", RegOpenKeyEx(key_, "Nope\\Deeper", 0, KEY_READ, &stale),
       ERROR_FILE_NOT_FOUND},
      {"leading backslash", RegOpenKeyEx(key_, "\\Child", 0, KEY_READ, &stale),
       ERROR_BAD_PATHNAME},
      {"empty part", RegCreateKey(key_, "a\\\\b", &stale), ERROR_BAD_PATHNAME},
      {"root key", RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED},
      {"read-only handle", RegSetValueEx(stale, "x", 0, REG_SZ,
                                         reinterpret_cast<const BYTE*>("y"), 2),
       ERROR_ACCESS_DENIED},
      {"value deleted", RegDeleteValue(key_, "Blob"), ERROR_SUCCESS},
      {"value gone", RegDeleteValue(key_, "blob"), ERROR_FILE_NOT_FOUND},
      {"leaf deleted", RegDeleteKey(key_, "child\\grand"), ERROR_SUCCESS},
      {"handle to a deleted key",
       RegSetValueEx(grandchild, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>("y"), 2),
       ERROR_KEY_DELETED},
      {"tree deleted", RegDeleteTree(key_, "Child"), ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.status, c.expected);
  }
  char name[8];
  // The handle is still open but its key is gone, which is told apart from a closed handle:
  // ERROR_KEY_DELETED here, ERROR_INVALID_HANDLE after the close further down.
  EXPECT_EQ(RegEnumKey(child, 0, name, sizeof name), ERROR_KEY_DELETED);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueEx(child, "x", nullptr, nullptr, nullptr, &size),
            ERROR_KEY_DELETED);
  // A deleted key is not brought back by a new one of the same name.
  HKEY again;
  // A handle belongs to the key it was opened on, not to its path. If it were looked up by name,
  // the write through `child` would land in this new key.
  ASSERT_EQ(RegCreateKey(key_, "Child", &again), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueEx(child, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>("y"), 2),
            ERROR_KEY_DELETED);
  // Handles on deleted keys are still owned by the caller and must close normally, once each.
  for (HKEY h : {child, grandchild, stale, again}) EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(child), ERROR_INVALID_HANDLE);  // closed twice

  // RegDeleteTree with no subkey empties the key and keeps it.
  EXPECT_EQ(RegDeleteTree(key_, nullptr), ERROR_SUCCESS);
  // Both start at 1, so the sum below can be 0 only if the query wrote both counts.
  DWORD values = 1, sub_keys = 1;
  ASSERT_EQ(RegQueryInfoKey(key_, nullptr, nullptr, nullptr, &sub_keys, nullptr,
                            nullptr, &values, nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(sub_keys + values, 0u);
}

TEST_F(RegistryTest, KeyClassTypedValues) {
  Key key = Key::Create(HKEY_CURRENT_USER, "Software\\Test\\Typed");
  ASSERT_TRUE(key);
  EXPECT_EQ(key.SetString("S", "日本"), ERROR_SUCCESS);
  EXPECT_EQ(key.SetDword("D", 0xFFFFFFFF), ERROR_SUCCESS);
  EXPECT_EQ(key.SetMultiString("M", {"one", "two"}), ERROR_SUCCESS);
  // An empty element would be stored as a lone NUL, which reads as the end of the list, so it is
  // refused instead of cutting the list short.
  EXPECT_EQ(key.SetMultiString("Bad", {"one", ""}), ERROR_INVALID_PARAMETER);
  const BYTE bytes[] = {0, 1, 2};
  EXPECT_EQ(key.SetBinary("B", bytes), ERROR_SUCCESS);
  EXPECT_EQ(key.GetString("s"), "日本");
  // The largest DWORD must come back as a value. The wrapper reports failure with nullopt, so no
  // number has to be set aside to mean an error.
  EXPECT_EQ(key.GetDword("D"), 0xFFFFFFFFu);
  EXPECT_EQ(key.GetDword("S"), std::nullopt);  // wrong type
  EXPECT_EQ(key.GetMultiString("M"), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(key.GetBinary("B"), (std::vector<BYTE>{0, 1, 2}));
  EXPECT_EQ(key.GetString("Missing"), std::nullopt);
  EXPECT_EQ(key.GetType("M"), static_cast<DWORD>(REG_MULTI_SZ));

  // The wide forms see the same data as UTF-16.
  char16_t text[8];
  // Sizes of the data stay in bytes in the wide form too. Two units and a terminator make 3 units,
  // so 6 bytes come back.
  DWORD size = sizeof text;
  ASSERT_EQ(RegQueryValueExW(key.get(), u"S", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(std::u16string(text), u"日本");
  // The array is 10 units long: "wide", NUL, "two", NUL, and the terminator the compiler adds to
  // the literal, which here serves as the NUL that ends the list. Passing sizeof includes it.
  const char16_t wide[] = u"wide\0two\0";
  ASSERT_EQ(RegSetValueExW(key.get(), u"W", 0, REG_MULTI_SZ,
                           reinterpret_cast<const BYTE*>(wide), sizeof wide),
            ERROR_SUCCESS);
  EXPECT_EQ(key.GetMultiString("w"), (std::vector<std::string>{"wide", "two"}));
  // Moving hands the handle over, so the source tests false and the two objects do not both own
  // it.
  Key closed = std::move(key);
  EXPECT_FALSE(key);
  EXPECT_TRUE(closed);
}

// The wide enumerations keep the narrow forms' rules with sizes in UTF-16
// units: a name needs room for its terminator, text data comes as UTF-16.
TEST_F(RegistryTest, WideEnumerationsCountInUtf16Units) {
  Key key = Key::Create(HKEY_CURRENT_USER, "Software\\Test\\WideEnum");
  ASSERT_TRUE(key);
  ASSERT_TRUE(Key::Create(key.get(), "日本"));
  ASSERT_EQ(key.SetString("名前", "日本"), ERROR_SUCCESS);

  char16_t name[8];
  DWORD name_size = 2;  // two units: no room for the terminator
  EXPECT_EQ(RegEnumKeyExW(key.get(), 0, name, &name_size, nullptr, nullptr, nullptr,
                          nullptr),
            ERROR_MORE_DATA);
  // Two units for the name and one for the terminator are exactly enough; the length that comes
  // back is 2, again without the terminator.
  name_size = 3;
  ASSERT_EQ(RegEnumKeyExW(key.get(), 0, name, &name_size, nullptr, nullptr, nullptr,
                          nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(name_size, 2u);
  EXPECT_EQ(std::u16string(name), u"日本");
  EXPECT_EQ(RegEnumKeyExW(key.get(), 1, name, &name_size, nullptr, nullptr, nullptr,
                          nullptr),
            ERROR_NO_MORE_ITEMS);

  name_size = 8;
  DWORD type = 0;
  char16_t data[8];
  DWORD data_size = 4;  // too small for two units and the terminator
  EXPECT_EQ(RegEnumValueW(key.get(), 0, name, &name_size, nullptr, &type,
                          reinterpret_cast<BYTE*>(data), &data_size),
            ERROR_MORE_DATA);
  EXPECT_EQ(data_size, 6u);
  // Only the name size is reset. data_size already holds the 6 bytes reported by the failed call
  // and now serves as an exact capacity, the usual way to ask twice.
  name_size = 8;
  ASSERT_EQ(RegEnumValueW(key.get(), 0, name, &name_size, nullptr, &type,
                          reinterpret_cast<BYTE*>(data), &data_size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"名前");
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::u16string(data), u"日本");
  EXPECT_EQ(RegEnumValueW(key.get(), 0, nullptr, &name_size, nullptr, nullptr, nullptr,
                          nullptr),
            ERROR_INVALID_PARAMETER);
}

// HKEY_CLASSES_ROOT has to be a view of a key in the local machine hive, not a hive of its own.
// The test writes through one root and reads through the other, with different case in the path.
TEST(RegistryClassesRootTest, IsLocalMachineSoftwareClasses) {
  Key clsid = Key::Create(HKEY_CLASSES_ROOT, "CLSID\\{0001}");
  ASSERT_TRUE(clsid);
  EXPECT_EQ(clsid.SetString("", "Thing"), ERROR_SUCCESS);
  Key same = Key::Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\clsid\\{0001}");
  EXPECT_EQ(same.GetString(""), "Thing");
  HKEY root_view;
  // A null subkey opens the predefined key itself and gives a separate handle, which the Key built
  // below takes over.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, nullptr, 0, KEY_READ, &root_view),
            ERROR_SUCCESS);
  // The exact list means that no other test may leave keys under HKEY_CLASSES_ROOT in the same
  // registry root.
  EXPECT_EQ(Key(root_view).SubKeyNames(), std::vector<std::string>{"CLSID"});
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, ""), ERROR_ACCESS_DENIED);
}

// The predefined keys are enumerated without a handle of their own, each
// step on its own.
TEST(RegistryPredefinedKeyTest, EnumeratesSubkeysAndValues) {
  // Created against the sorted order and in different case, so the expected list cannot come from
  // insertion order or from a plain byte comparison.
  ASSERT_TRUE(Key::Create(HKEY_CLASSES_ROOT, "Kind.B"));
  ASSERT_TRUE(Key::Create(HKEY_CLASSES_ROOT, "kind.a"));
  // The number 1 as a little-endian DWORD.
  const BYTE one[] = {1, 0, 0, 0};
  ASSERT_EQ(RegSetValueEx(HKEY_CURRENT_USER, "Root Value", 0, REG_DWORD, one, sizeof one),
            ERROR_SUCCESS);
  std::vector<std::string> sub_keys;
  char name[32];
  DWORD size = sizeof name;
  // The step expression resets size together with the index, since the call leaves the length of
  // the last name in it.
  for (DWORD i = 0; RegEnumKeyEx(HKEY_CLASSES_ROOT, i, name, &size, nullptr, nullptr, nullptr,
                                 nullptr) == ERROR_SUCCESS;
       ++i, size = sizeof name) {
    sub_keys.push_back(name);
  }
  EXPECT_EQ(sub_keys, (std::vector<std::string>{"kind.a", "Kind.B"}));
  std::vector<std::string> values;
  DWORD type = 0;
  BYTE data[8];
  DWORD data_size = sizeof data;
  size = sizeof name;
  // Two sizes are overwritten by each call here, so both are reset. data_size would otherwise stay
  // at 4 after the first value and limit the next one.
  for (DWORD i = 0; RegEnumValue(HKEY_CURRENT_USER, i, name, &size, nullptr, &type, data,
                                 &data_size) == ERROR_SUCCESS;
       ++i, size = sizeof name, data_size = sizeof data) {
    values.push_back(name);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), data_size),
              std::string(reinterpret_cast<const char*>(one), sizeof one));
  }
  EXPECT_EQ(values, std::vector<std::string>{"Root Value"});
  // Nothing may stay behind on the predefined keys themselves, as these are not below a key that
  // could be deleted whole.
  EXPECT_EQ(RegDeleteValue(HKEY_CURRENT_USER, "Root Value"), ERROR_SUCCESS);
  RegDeleteTree(HKEY_CLASSES_ROOT, "Kind.B");
  RegDeleteTree(HKEY_CLASSES_ROOT, "kind.a");
}

// Two processes each write 1,000 values into one key at the same time.
TEST(RegistryProcessTest, TwoWritersLoseNothing) {
  Key key = Key::Create(HKEY_CURRENT_USER, "Software\\Shared");
  ASSERT_TRUE(key);
  pid_t children[2];
  for (int writer = 0; writer < 2; ++writer) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The writer opens the key by its path instead of using the parent's handle. This test is
      // about two processes locking one hive file; inherited handles have a test of their own.
      Key mine = Key::Open(HKEY_CURRENT_USER, "Software\\Shared", KEY_ALL_ACCESS);
      // A failed open counts as a failure from the start, so the child cannot exit with 0 by
      // having had nothing to write.
      int failures = mine ? 0 : 1;
      for (int i = 0; i < 1000; ++i) {
        std::string name = "w" + std::to_string(writer) + "_" + std::to_string(i);
        if (mine.SetDword(name, static_cast<DWORD>(i)) != ERROR_SUCCESS) ++failures;
      }
      // _exit skips the exit handlers and stream buffers copied from the parent; a normal return
      // would carry on running the parent's tests in the child. The same holds for the other forks
      // below.
      _exit(failures == 0 ? 0 : 1);
    }
    children[writer] = pid;
  }
  for (pid_t child : children) {
    const std::optional<int> status = mfd::test::WaitForChildExit(child, std::chrono::seconds(120));
    ASSERT_TRUE(status) << "writer did not finish in time";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }
  std::vector<std::string> names = key.ValueNames();
  // Writer 0 makes w0_0 to w0_999 and writer 1 makes w1_0 to w1_999. The names never collide, so a
  // total below 2000 means a write was reported as done and then lost.
  EXPECT_EQ(names.size(), 2000u);
  for (int writer = 0; writer < 2; ++writer) {
    for (int i : {0, 499, 999}) {
      EXPECT_EQ(key.GetDword("w" + std::to_string(writer) + "_" + std::to_string(i)),
                static_cast<DWORD>(i));
    }
  }
}

// A child forked while the parent holds an open key and a live connection
// works through that key on a connection of its own, and leaves the
// parent's alone.
TEST(RegistryProcessTest, ForkedChildUsesItsOwnConnection) {
  Key key = Key::Create(HKEY_CURRENT_USER, "Software\\Forked");
  ASSERT_TRUE(key);
  // This write and the read after it make sure that the parent's connection is really in use
  // before the fork, which is the state under test.
  ASSERT_EQ(key.SetDword("parent", 1), ERROR_SUCCESS);
  ASSERT_EQ(key.GetDword("parent"), 1u);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int failures = 0;
    // Each pass reads the parent's value, then writes its own and reads it back. The last number
    // written is 19, and both the reopened key here and the parent afterwards look for it.
    for (DWORD i = 0; i < 20; ++i) {
      if (key.GetDword("parent") != 1u) ++failures;
      if (key.SetDword("child", i) != ERROR_SUCCESS || key.GetDword("child") != i) ++failures;
    }
    // Opening by path after the fork checks new handles in the child as well as the inherited one.
    Key again = Key::Open(HKEY_CURRENT_USER, "Software\\Forked", KEY_READ);
    if (again.GetDword("child") != 19u) ++failures;
    _exit(failures == 0 ? 0 : 1);
  }
  const std::optional<int> status = mfd::test::WaitForChildExit(pid, std::chrono::seconds(60));
  ASSERT_TRUE(status) << "child did not finish in time";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "child's reads or writes failed";
  // The parent's connection still reads, sees the child's writes, and writes.
  EXPECT_EQ(key.GetDword("child"), 19u);
  EXPECT_EQ(key.SetDword("parent", 2), ERROR_SUCCESS);
  EXPECT_EQ(key.GetDword("parent"), 2u);
}

// Adds (`adding`) or deletes the subkey or value `name` of the key at `path`
// in the current user's hive on a SQLite connection of its own, as a program
// that writes the file without this layer does; false when it did not.
bool WriteWithSqlite(const std::string& path, bool values, bool adding,
                     const std::string& name) {
  // REGISTRY_ROOT must be set when this is called, because a std::string cannot be built from a
  // null pointer.
  const std::string file = std::string(std::getenv("REGISTRY_ROOT")) + "/HKEY_CURRENT_USER.db";
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a wrong path fails here instead of making a new empty database.
  bool done = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  // Waits up to 10 seconds for a lock held by another connection instead of failing at once with
  // SQLITE_BUSY.
  sqlite3_busy_timeout(db, 10000);
  // Runs one statement for a single step. A row gives its first column, a statement that finishes
  // without one gives the connection's count of changed rows, and an error gives nullopt, so the
  // caller can treat lookups and writes alike.
  auto run = [db](const char* sql, std::initializer_list<std::variant<sqlite3_int64, std::string>>
                                       parameters) -> std::optional<sqlite3_int64> {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return std::nullopt;
    int i = 0;
    for (const auto& parameter : parameters) {
      // SQLite numbers its parameters from 1, so the counter moves before the bind.
      ++i;
      if (const auto* number = std::get_if<sqlite3_int64>(&parameter)) {
        sqlite3_bind_int64(stmt, i, *number);
      } else {
        const std::string& text = std::get<std::string>(parameter);
        // SQLITE_TRANSIENT makes SQLite copy the text, so the bound value does not depend on how
        // long the parameter list lives.
        sqlite3_bind_text(stmt, i, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      }
    }
    const int rc = sqlite3_step(stmt);
    std::optional<sqlite3_int64> result;
    if (rc == SQLITE_ROW) result = sqlite3_column_int64(stmt, 0);
    if (rc == SQLITE_DONE) result = sqlite3_changes(db);
    // An unfinalized statement would make sqlite3_close refuse to close the connection.
    sqlite3_finalize(stmt);
    return result;
  };
  std::optional<sqlite3_int64> key = 1;  // the root
  // Walks down one path part at a time, from parent id to child id. For
  // "Software\EnumWhileWriting\0" the parts start at 0, 9 and 26. On the last part find() gives
  // npos, which min() cuts to the path's length, so start ends up one past it and the loop stops.
  for (std::size_t start = 0; done && key && start <= path.size();) {
    const std::size_t slash = std::min(path.find('\\', start), path.size());
    std::string part = path.substr(start, slash - start);
    // Lookups go through the lower-case fold column, as the hive stores a name twice: as written
    // and folded for comparison.
    std::transform(part.begin(), part.end(), part.begin(), ::tolower);
    key = run("SELECT id FROM keys WHERE parent = ?1 AND fold = ?2", {*key, part});
    start = slash + 1;
  }
  std::string fold = name;
  std::transform(fold.begin(), fold.end(), fold.begin(), ::tolower);
  std::optional<sqlite3_int64> changed;
  if (done && key) {
    if (values) {
      // Writes the same kind of value as the test's own `add`: type 4 is REG_DWORD, and the blob
      // is 1 in little-endian order.
      changed = adding ? run("INSERT INTO vals(key, name, fold, type, data)"
                             " VALUES(?1, ?2, ?3, 4, x'01000000')",
                             {*key, name, fold})
                       : run("DELETE FROM vals WHERE key = ?1 AND fold = ?2", {*key, fold});
    } else {
      changed = adding ? run("INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)",
                             {*key, name, fold})
                       : run("DELETE FROM keys WHERE parent = ?1 AND fold = ?2", {*key, fold});
    }
  }
  sqlite3_close(db);
  // Exactly one changed row counts as success, so a delete that matched nothing is reported as
  // false.
  return done && changed == 1;
}

// Enumeration by index while another handle or process writes: every step
// answers what a fresh enumeration of the key's present state holds at that
// index, never an entry the step before the write would have led to.
TEST(RegistryEnumerationTest, AStepAfterAnotherHandlesWriteSeesTheWrite) {
  // Each case enumerates half of ten entries, lets a writer change the key, and then continues at
  // the same index on the same reader handle. A std::set is changed in the same way and says what
  // each later index must hold. An implementation that remembers its place between calls has to
  // notice the write, whoever made it.
  enum class Kind { kSubkeys, kValues };
  enum class Writer { kHandle, kProcess, kSqlite };
  enum class Write { kAddBefore, kDeleteAnswered, kAddAfter, kDeleteAll };
  struct Case {
    const char* why;
    Kind kind;
    Writer writer;
    Write write;
  } cases[] = {
      {"subkey added before the place, by another handle", Kind::kSubkeys, Writer::kHandle,
       Write::kAddBefore},
      {"subkey just answered deleted, by another handle", Kind::kSubkeys, Writer::kHandle,
       Write::kDeleteAnswered},
      {"subkey added right after the place, by another handle", Kind::kSubkeys, Writer::kHandle,
       Write::kAddAfter},
      {"subkey added before the place, by another process", Kind::kSubkeys, Writer::kProcess,
       Write::kAddBefore},
      {"subkey just answered deleted, by another process", Kind::kSubkeys, Writer::kProcess,
       Write::kDeleteAnswered},
      {"value added before the place, by another handle", Kind::kValues, Writer::kHandle,
       Write::kAddBefore},
      {"value just answered deleted, by another process", Kind::kValues, Writer::kProcess,
       Write::kDeleteAnswered},
      {"every value deleted, by another handle", Kind::kValues, Writer::kHandle,
       Write::kDeleteAll},
      // Nothing of this layer runs in the writer: the hive file itself tells.
      {"subkey added before the place, by SQLite directly", Kind::kSubkeys, Writer::kSqlite,
       Write::kAddBefore},
      {"subkey added right after the place, by SQLite directly", Kind::kSubkeys,
       Writer::kSqlite, Write::kAddAfter},
      {"value just answered deleted, by SQLite directly", Kind::kValues, Writer::kSqlite,
       Write::kDeleteAnswered},
  };
  int case_number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A key of its own for each case, so that entries left by one cannot shift the indexes of the
    // next.
    const std::string path = "Software\\EnumWhileWriting\\" + std::to_string(case_number++);
    const bool values = c.kind == Kind::kValues;
    Key parent = Key::Create(HKEY_CURRENT_USER, path);
    ASSERT_TRUE(parent);
    std::set<std::string> model;  // lower-case names: their order is the enumeration's
    // The two lambdas hide whether the case is about subkeys or values. Everything after them
    // works on names only.
    auto add = [values](HKEY key, const std::string& name) {
      if (values) return RegSetValueEx(key, name.c_str(), 0, REG_DWORD,
                                       reinterpret_cast<const BYTE*>("\1\0\0\0"), 4);
      HKEY child = nullptr;
      const LONG status = RegCreateKey(key, name.c_str(), &child);
      RegCloseKey(child);
      return status;
    };
    auto remove = [values](HKEY key, const std::string& name) {
      return values ? RegDeleteValue(key, name.c_str()) : RegDeleteKey(key, name.c_str());
    };
    for (int i = 0; i < 10; ++i) {
      const std::string name = "e0" + std::to_string(i);
      ASSERT_EQ(add(parent.get(), name), ERROR_SUCCESS);
      model.insert(name);
    }
    auto enumerate = [values](HKEY key, DWORD index, std::string* name) {
      char text[64];
      DWORD size = sizeof text;
      const LONG status =
          values ? RegEnumValue(key, index, text, &size, nullptr, nullptr, nullptr, nullptr)
                 : RegEnumKeyEx(key, index, text, &size, nullptr, nullptr, nullptr, nullptr);
      if (status == ERROR_SUCCESS) *name = text;
      return status;
    };

    HKEY reader = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &reader),
              ERROR_SUCCESS);
    // Five steps answer e00 to e04. index is then 5 and name is "e04", and the cases below choose
    // their changes relative to that place.
    DWORD index = 0;
    std::string name;
    for (; index < 5; ++index) {
      ASSERT_EQ(enumerate(reader, index, &name), ERROR_SUCCESS);
      EXPECT_EQ(name, *std::next(model.begin(), index));
    }
    // What the writer does, and the names it leaves.
    std::vector<std::pair<bool, std::string>> changes;  // {add, name}
    // What index 5 must give next depends on the change. With "a00" in front, everything moves up
    // and e04 comes again; with "e04a" added, that new name is the answer; with e04 deleted, e05
    // slides to index 4 and e06 is next.
    switch (c.write) {
      case Write::kAddBefore: changes = {{true, "a00"}}; break;
      case Write::kDeleteAnswered: changes = {{false, name}}; break;
      case Write::kAddAfter: changes = {{true, name + "a"}}; break;
      case Write::kDeleteAll:
        for (const std::string& each : model) changes.push_back({false, each});
        break;
    }
    // Returns a count of failures instead of asserting, because it also runs in a forked child,
    // where only the exit status reaches the test.
    auto apply = [&](HKEY key) {
      int failures = 0;
      for (const auto& [adding, changed] : changes) {
        if ((adding ? add(key, changed) : remove(key, changed)) != ERROR_SUCCESS) ++failures;
      }
      return failures;
    };
    if (c.writer == Writer::kHandle) {
      Key writer = Key::Open(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS);
      ASSERT_EQ(apply(writer.get()), 0);
    } else if (c.writer == Writer::kSqlite) {
      // This path uses no registry call at all for the write, so the reader can learn of it only
      // from the database file.
      for (const auto& [adding, changed] : changes) {
        ASSERT_TRUE(WriteWithSqlite(path, values, adding, changed)) << changed;
      }
    } else {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        Key writer = Key::Open(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS);
        _exit(writer && apply(writer.get()) == 0 ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The model follows only after the write has succeeded, so it describes the state that the
    // remaining steps must show.
    for (const auto& [adding, changed] : changes) {
      if (adding) {
        model.insert(changed);
      } else {
        model.erase(changed);
      }
    }
    // Confirms through the reader itself that the number of entries is right. A mismatch in the
    // steps below then points at the enumeration and not at the write.
    DWORD sub_keys = 0, value_count = 0;
    ASSERT_EQ(RegQueryInfoKey(reader, nullptr, nullptr, nullptr, &sub_keys, nullptr, nullptr,
                              &value_count, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(values ? value_count : sub_keys, model.size()) << "the write took effect";
    LONG status;
    while ((status = enumerate(reader, index, &name)) == ERROR_SUCCESS) {
      // Guards the std::next below: an enumeration that answers too many entries would otherwise
      // move the iterator past the end of the set.
      ASSERT_LT(index, model.size());
      EXPECT_EQ(name, *std::next(model.begin(), index)) << "index " << index;
      ++index;
    }
    EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
    // The loop normally stops at the model's size. When everything was deleted the model is empty,
    // the first step already ends the walk, and index keeps its 5.
    EXPECT_EQ(index, std::max<std::size_t>(model.size(), 5));
    RegCloseKey(reader);
  }
}

// A walk long enough to cross pages of every size: names of mixed case (and
// one outside ASCII) in case-insensitive order, each once, values with their
// own type and data, in both forms.
TEST(RegistryEnumerationTest, LongWalksAnswerEachNameOnceWithItsData) {
  Key key = Key::Create(HKEY_CURRENT_USER, "Software\\LongWalk");
  ASSERT_TRUE(key);
  std::map<std::string, std::string> expected;  // folded name -> name
  std::map<std::string, std::string> data;      // name -> data
  for (int i = 0; i < 700; ++i) {
    // Upper, lower and mixed case alternate, so neighbours in the sorted order differ in case.
    // Numbers sort as text: "entry 10" comes before "entry 2".
    std::string name = (i % 3 == 0 ? "Entry " : i % 3 == 1 ? "entry " : "ENTRY ") +
                       std::to_string(i);
    // Replaces the name with number 350. Its accented letter starts with a byte above every ASCII
    // one, so the name sorts after all the "entry" names and closes the walk.
    if (i == 350) name = "Entrée";
    std::string lower = name;
    // Folds ASCII letters only and leaves the bytes of the accented letter as they are. The map
    // key then has the order that the enumeration is expected to use.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    expected[lower] = name;
    // Lengths run from 0 to 4 and the letter changes with i: number 7 holds "hh", and each fifth
    // entry is empty. Data attached to the wrong name would therefore mostly differ in length or
    // letter.
    data[name] = std::string(static_cast<std::size_t>(i % 5), static_cast<char>('a' + i % 26));
    ASSERT_TRUE(Key::Create(key.get(), name));
    ASSERT_EQ(key.SetBinary(name, std::span(reinterpret_cast<const BYTE*>(data[name].data()),
                                            data[name].size())),
              ERROR_SUCCESS);
  }
  std::vector<std::string> in_order;
  // The map is sorted by folded name, so its values come out as the original names in enumeration
  // order.
  for (const auto& [lower, name] : expected) in_order.push_back(name);

  std::vector<std::string> keys, keys_wide, values;
  char name[64];
  char16_t wide[64];
  BYTE bytes[16];
  for (DWORD i = 0, size = sizeof name;
       RegEnumKeyEx(key.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) ==
       ERROR_SUCCESS;
       ++i, size = sizeof name) {
    keys.emplace_back(name, size);
  }
  // Room is counted in UTF-16 units here, hence std::size. sizeof would claim twice the space that
  // the array has.
  for (DWORD i = 0, size = std::size(wide);
       RegEnumKeyExW(key.get(), i, wide, &size, nullptr, nullptr, nullptr, nullptr) ==
       ERROR_SUCCESS;
       ++i, size = std::size(wide)) {
    keys_wide.push_back(mfd::win32::Utf16ToUtf8(std::u16string(wide, size)));
  }
  DWORD type = 0;
  for (DWORD i = 0, size = sizeof name, data_size = sizeof bytes;
       RegEnumValue(key.get(), i, name, &size, nullptr, &type, bytes, &data_size) ==
       ERROR_SUCCESS;
       ++i, size = sizeof name, data_size = sizeof bytes) {
    // Built from the returned length instead of the terminator, so a wrong length is noticed as
    // well.
    values.emplace_back(name, size);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY)) << name;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), data_size), data[name]) << name;
  }
  EXPECT_EQ(keys, in_order);
  EXPECT_EQ(keys_wide, in_order);
  EXPECT_EQ(values, in_order);
  EXPECT_EQ(key.DeleteTree(""), ERROR_SUCCESS);
}

// Threads walking one shared handle and handles of their own, opened and
// closed all the while, each get the whole walk; a handle closed by one
// thread is closed for another that used it before.
TEST(RegistryEnumerationTest, ThreadsSharingAndClosingHandlesGetWholeWalks) {
  // Four threads make 20 walks each over 100 subkeys. Even threads walk the parent's handle at the
  // same time, odd ones a handle of their own, and each round opens and drops a handle in either
  // case.
  Key parent = Key::Create(HKEY_CURRENT_USER, "Software\\Shared Walk");
  ASSERT_TRUE(parent);
  std::vector<std::string> in_order;
  for (int i = 0; i < 100; ++i) {
    char text[16];
    // Zero padding keeps the text order equal to the numeric one, so in_order needs no sorting.
    std::snprintf(text, sizeof text, "Sub %03d", i);
    ASSERT_TRUE(Key::Create(parent.get(), text));
    in_order.push_back(text);
  }
  auto walk = [](HKEY key) {
    std::vector<std::string> names;
    char name[32];
    for (DWORD i = 0, size = sizeof name;
         RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) ==
         ERROR_SUCCESS;
         ++i, size = sizeof name) {
      names.push_back(name);
    }
    return names;
  };
  // The threads only count mismatches, and the test checks the sum after the joins.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        Key own = Key::Open(HKEY_CURRENT_USER, "Software\\Shared Walk");
        if (walk(t % 2 == 0 ? parent.get() : own.get()) != in_order) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);

  HKEY used = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Shared Walk", 0, KEY_READ, &used),
            ERROR_SUCCESS);
  EXPECT_EQ(walk(used), in_order);
  // The join makes the order certain: the close is complete before this thread calls again. The
  // handle was walked just before, so anything remembered for it must not answer once it is
  // closed.
  std::thread([used] { EXPECT_EQ(RegCloseKey(used), ERROR_SUCCESS); }).join();
  char name[32];
  DWORD size = sizeof name;
  EXPECT_EQ(RegEnumKeyEx(used, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(parent.DeleteTree(""), ERROR_SUCCESS);
}

// A call on a handle that another thread closes meanwhile ends normally or
// with ERROR_INVALID_HANDLE, whichever call it is and whenever the close
// comes; the closer then opens handles that could take the closed one's
// memory. When both threads close it, one close succeeds.
TEST(RegistryHandleTest, ACloseDuringAnotherThreadsCallsEndsThemCleanly) {
  // Number of subkeys and also of values. Steps take their index modulo this, so a caller that
  // runs for long keeps asking for entries that exist.
  constexpr DWORD kEntries = 300;
  Key parent = Key::Create(HKEY_CURRENT_USER, "Software\\Closed Under");
  ASSERT_TRUE(parent);
  // The name expected at index i: with three padded digits the names sort by number, so index 7
  // holds "Sub 007" and index 307 wraps around to it.
  auto nth = [](const char* stem, DWORD i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %03u", stem, static_cast<unsigned>(i % kEntries));
    return std::string(text);
  };
  for (DWORD i = 0; i < kEntries; ++i) {
    ASSERT_TRUE(Key::Create(parent.get(), nth("Sub", i)));
    ASSERT_EQ(parent.SetString(nth("Value", i), nth("Data", i)), ERROR_SUCCESS);
  }
  // Made and deleted by the steps; named after the others, so that their
  // indexes stay whether it is there or not.
  static constexpr const char* kMade = "Zz Made";
  // Auto-reset and not signaled. Nobody waits for it here; it only gives the notification step a
  // valid event, so it has to outlive the watches.
  HANDLE notified = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  // Each step returns ERROR_SUCCESS when the call did its work, the call's
  // status otherwise, and ERROR_INVALID_DATA for a wrong answer.
  auto same = [](bool right) { return right ? LONG{ERROR_SUCCESS} : LONG{ERROR_INVALID_DATA}; };
  // The caller runs these in turn, over and over, and the order carries meaning: "Written" is set
  // before it is deleted, and kMade is created before it is deleted. The other way round, the
  // deletes would report ERROR_FILE_NOT_FOUND and count as wrong.
  const std::vector<std::pair<const char*, std::function<LONG(HKEY, DWORD)>>> steps = {
      {"RegEnumKeyEx",
       [&](HKEY key, DWORD i) {
         char name[32];
         DWORD size = sizeof name;
         LONG s = RegEnumKeyEx(key, i % kEntries, name, &size, nullptr, nullptr, nullptr, nullptr);
         return s != ERROR_SUCCESS ? s : same(name == nth("Sub", i));
       }},
      {"RegEnumKeyExW",
       [&](HKEY key, DWORD i) {
         char16_t name[32];
         DWORD size = std::size(name);
         LONG s = RegEnumKeyExW(key, i % kEntries, name, &size, nullptr, nullptr, nullptr, nullptr);
         return s != ERROR_SUCCESS ? s : same(mfd::win32::Utf16ToUtf8(name) == nth("Sub", i));
       }},
      {"RegEnumValue",
       [&](HKEY key, DWORD i) {
         char name[32];
         BYTE data[32];
         DWORD size = sizeof name, data_size = sizeof data;
         LONG s = RegEnumValue(key, i % kEntries, name, &size, nullptr, nullptr, data, &data_size);
         return s != ERROR_SUCCESS ? s
                                   : same(name == nth("Value", i) &&
                                          reinterpret_cast<char*>(data) == nth("Data", i));
       }},
      {"RegEnumValueW",
       [&](HKEY key, DWORD i) {
         char16_t name[32];
         DWORD size = std::size(name);
         LONG s = RegEnumValueW(key, i % kEntries, name, &size, nullptr, nullptr, nullptr, nullptr);
         return s != ERROR_SUCCESS ? s : same(mfd::win32::Utf16ToUtf8(name) == nth("Value", i));
       }},
      {"RegQueryValueEx",
       [&](HKEY key, DWORD i) {
         BYTE data[32];
         DWORD size = sizeof data;
         LONG s = RegQueryValueEx(key, nth("Value", i).c_str(), nullptr, nullptr, data, &size);
         return s != ERROR_SUCCESS ? s : same(reinterpret_cast<char*>(data) == nth("Data", i));
       }},
      {"RegQueryValueExW",
       [&](HKEY key, DWORD i) {
         BYTE data[64];
         DWORD size = sizeof data;
         std::u16string name = mfd::win32::Utf8ToUtf16(nth("Value", i));
         return RegQueryValueExW(key, name.c_str(), nullptr, nullptr, data, &size);
       }},
      {"RegSetValueEx",
       [](HKEY key, DWORD) {
         // "Written" sorts after the "Value" names, so the indexes that the enumeration steps
         // check stay the same while it exists.
         return RegSetValueEx(key, "Written", 0, REG_BINARY, reinterpret_cast<const BYTE*>("x"), 1);
       }},
      {"RegDeleteValue", [](HKEY key, DWORD) { return RegDeleteValue(key, "Written"); }},
      {"RegQueryInfoKey",
       [&](HKEY key, DWORD) {
         DWORD sub_keys = 0;
         LONG s = RegQueryInfoKey(key, nullptr, nullptr, nullptr, &sub_keys, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr);
         // One more than kEntries is right as well: a round may have ended after kMade was created
         // and before its delete step, and then the key is still there in the next round.
         return s != ERROR_SUCCESS ? s : same(sub_keys == kEntries || sub_keys == kEntries + 1);
       }},
      {"RegOpenKeyEx",
       [&](HKEY key, DWORD i) {
         HKEY sub = nullptr;
         // The subkey has its own handle, so closing it here must work even if the parent handle
         // is closed in between.
         LONG s = RegOpenKeyEx(key, nth("Sub", i).c_str(), 0, KEY_READ, &sub);
         return s != ERROR_SUCCESS ? s : RegCloseKey(sub);
       }},
      {"RegCreateKeyEx",
       [&](HKEY key, DWORD) {
         HKEY made = nullptr;
         LONG s = RegCreateKeyEx(key, kMade, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made,
                                 nullptr);
         return s != ERROR_SUCCESS ? s : RegCloseKey(made);
       }},
      {"RegDeleteKey", [](HKEY key, DWORD) { return RegDeleteKey(key, kMade); }},
      {"RegNotifyChangeKeyValue",
       [&](HKEY key, DWORD i) {
         // Its watch ends when the key is closed or written.
         if (i % 50 != 0) return LONG{ERROR_SUCCESS};
         // This step is the last of 13, so it runs at i = 12, 25, 38 and so on. The condition
         // above first holds at i = 350 and then every 650 calls, which keeps the number of
         // watches small.
         return RegNotifyChangeKeyValue(key, TRUE, REG_NOTIFY_CHANGE_LAST_SET, notified, TRUE);
       }},
  };

  constexpr int kRounds = 200;
  std::vector<std::string> wrong;
  int ended_by_close = 0;
  for (int round = 0; round < kRounds; ++round) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Closed Under", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    // In every third round the caller closes the handle too, as one of its steps.
    const bool both_close = round % 3 == 2;
    // Counted after each step, so the closing thread can wait until the caller is really at work
    // before it starts its delay.
    std::atomic<int> calls{0};
    std::atomic<bool> closer_done{false};
    std::atomic<int> closes{0};
    // A plain string without a lock: only the caller writes it, and it is read after the join.
    std::string caller_wrong;
    // Also ends the wait below when the caller closes the handle before any step has run. In round
    // 80 that happens at i = 0, so `calls` stays 0 for good.
    std::atomic<bool> caller_saw_close{false};
    std::thread caller([&] {
      for (DWORD i = 0; !closer_done.load(); ++i) {
        // The place of the caller's own close moves with the round, from step 0 to 39, so that it
        // meets the other thread's close at different moments. If the caller loses,
        // ERROR_INVALID_HANDLE is the right answer.
        if (both_close && i == static_cast<DWORD>(round % 40)) {
          LONG s = RegCloseKey(key);
          if (s == ERROR_SUCCESS) ++closes;
          if (s != ERROR_SUCCESS && s != ERROR_INVALID_HANDLE) caller_wrong = "RegCloseKey";
          caller_saw_close = true;
          return;
        }
        const auto& [name, step] = steps[i % steps.size()];
        LONG s = step(key, i);
        ++calls;
        if (s == ERROR_INVALID_HANDLE) {
          caller_saw_close = true;
          return;
        }
        if (s != ERROR_SUCCESS) {
          caller_wrong = std::string(name) + " gave " + std::to_string(s);
          return;
        }
      }
    });
    // The close comes 0 to 3 ms into the caller's calls.
    while (calls.load() == 0 && !caller_saw_close) std::this_thread::yield();
    // The delay grows by 500 microseconds with round % 7. Waiting with yield instead of a sleep
    // keeps the moment of the close fairly exact.
    const auto close_at =
        std::chrono::steady_clock::now() + std::chrono::microseconds(500 * (round % 7));
    while (std::chrono::steady_clock::now() < close_at) std::this_thread::yield();
    LONG s = RegCloseKey(key);
    if (s == ERROR_SUCCESS) ++closes;
    // Opened while the caller may still be inside a call on the closed handle. If one of them took
    // over its memory, that call could work on the wrong handle.
    std::vector<HKEY> others(64);
    for (HKEY& other : others) {
      EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Closed Under", 0, KEY_READ, &other),
                ERROR_SUCCESS);
    }
    // Set only after the new handles exist, so the caller goes on calling through the whole
    // critical time and then stops by itself if it saw no close.
    closer_done = true;
    caller.join();
    for (HKEY other : others) RegCloseKey(other);
    if (!caller_wrong.empty()) wrong.push_back("round " + std::to_string(round) + ": " + caller_wrong);
    // Exactly one of the closes may succeed, whether one thread tried or both did.
    EXPECT_EQ(closes.load(), 1) << "round " << round;
    // At most 66 of the 200 rounds can count because of the caller's own close, so the limit of
    // 100 below can be passed only if many rounds were ended by the other thread.
    if (caller_saw_close) ++ended_by_close;
  }
  EXPECT_EQ(wrong, std::vector<std::string>{});
  // The close really came during the calls, not after them.
  EXPECT_GT(ended_by_close, kRounds / 2);
  // Closed by hand before the tree goes; release() takes the handle out of the wrapper, which
  // would otherwise hold it until the end of the test.
  RegCloseKey(parent.release());
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software\\Closed Under"), ERROR_SUCCESS);
  CloseHandle(notified);
}

// Broken storage gives an error code, never a crash or a false success.
TEST(RegistryStorageTest, DamagedOrUnreachableHiveFails) {
  std::filesystem::path sandbox = mfd::test::SandboxDir();
  struct Case {
    const char* what;
    std::filesystem::path root;
    LONG expected;
  } cases[] = {
      {"not a database", sandbox / "corrupt", ERROR_BADDB},
      {"folder below a file", sandbox / "file" / "registry", ERROR_CANTOPEN},
      {"foreign schema", sandbox / "foreign", ERROR_BADDB},
  };
  std::filesystem::create_directories(sandbox / "corrupt");
  // Eight kilobytes of one letter: long enough to be read as a database, but without the header
  // that SQLite looks for.
  std::ofstream(sandbox / "corrupt" / "HKEY_CURRENT_USER.db")
      << std::string(8192, 'x');
  // A regular file where the path needs a folder, so the registry folder below it cannot be
  // created.
  std::ofstream(sandbox / "file") << "a file";
  std::filesystem::create_directories(sandbox / "foreign");
  {
    // A SQLite file of someone else's, claiming another schema.
    sqlite3* db = nullptr;
    // A valid database this time, so opening it works. Only its tables and its user_version can
    // show that it is not a hive.
    ASSERT_EQ(sqlite3_open((sandbox / "foreign" / "HKEY_CURRENT_USER.db").c_str(), &db),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE other(x); PRAGMA user_version=7",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes effect with the next registry call, so one process can go through several roots.
    setenv("REGISTRY_ROOT", c.root.c_str(), 1);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\X", 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr),
              c.expected);
    // A failed create must not leave a handle behind that the caller would go on to use.
    EXPECT_EQ(key, nullptr);
    DWORD size = 0;
    // Reading must report the storage error too. ERROR_FILE_NOT_FOUND would look like a healthy
    // hive that lacks the value.
    EXPECT_EQ(RegQueryValueEx(HKEY_CURRENT_USER, "v", nullptr, nullptr, nullptr, &size),
              c.expected);
  }
}

// Files of this process's open descriptors below `folder`.
int OpenFilesBelow(const std::filesystem::path& folder) {
  // Reads the links in /proc/self/fd, which name the file behind each descriptor. A deleted file
  // keeps its path there with a note at the end, so comparing the start still finds it. The added
  // slash keeps a folder such as "removed2" from matching "removed".
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
    if (!ec && target.starts_with(folder.string() + "/")) ++count;
  }
  return count;
}

// Tests move the root for every test and remove the last one with its
// hives: the files of roots left behind must not stay open for the rest of
// the process, and a root gone back to still has its values.
TEST(RegistryStorageTest, HivesOfRootsLeftBehindAreClosed) {
  namespace fs = std::filesystem;
  const fs::path kept = mfd::test::SandboxDir() / "kept";
  setenv("REGISTRY_ROOT", kept.c_str(), 1);
  // Written before the other roots are visited and read again at the end, to show that closing a
  // hive loses nothing that was stored.
  ASSERT_EQ(Key::Create(HKEY_CURRENT_USER, "Software\\X").SetDword("kept", 7), ERROR_SUCCESS);
  const fs::path removed = mfd::test::SandboxDir() / "removed";
  // Each pass uses two hives under a new root and then deletes the folder. If their connections
  // were kept, the descriptors would pile up over the ten passes.
  for (DWORD i = 0; i < 10; ++i) {
    const fs::path root = removed / std::to_string(i);
    setenv("REGISTRY_ROOT", root.c_str(), 1);
    ASSERT_EQ(Key::Create(HKEY_CURRENT_USER, "Software\\X").SetDword("n", i), ERROR_SUCCESS);
    ASSERT_EQ(Key::Create(HKEY_LOCAL_MACHINE, "Software\\X").SetDword("n", i), ERROR_SUCCESS);
    fs::remove_all(root);
  }
  // Two hives with up to five descriptors each give 10. Ten roots that all stayed open could reach
  // 100.
  EXPECT_LE(OpenFilesBelow(removed), 10)
      << "only the last root's two hives (folder, database checked, database, -wal, -shm)";
  setenv("REGISTRY_ROOT", kept.c_str(), 1);
  EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, "Software\\X").GetDword("kept"), 7u);
}

// Later settings keep passwords here: nothing of the registry is open to the
// group or others under the usual umask, including hives made before.
TEST(RegistryStorageTest, FolderAndHiveFilesAreClosedToOthersUnderUmask022) {
  namespace fs = std::filesystem;
  // Set explicitly and restored at the end, since the umask belongs to the whole process and
  // decides the modes of newly made files.
  const mode_t old_umask = ::umask(022);
  // One root that does not exist yet and one that is already there with open modes, so both the
  // creating and the tightening of modes are checked.
  const fs::path fresh = mfd::test::SandboxDir() / "modes" / "registry";
  const fs::path older = mfd::test::SandboxDir() / "older";
  fs::create_directories(older);
  ::chmod(older.c_str(), 0755);
  {
    sqlite3* db = nullptr;  // a hive made with 0644, as SQLite does by default
    ASSERT_EQ(sqlite3_open((older / "HKEY_CURRENT_USER.db").c_str(), &db), SQLITE_OK);
    sqlite3_close(db);
  }
  ASSERT_EQ(::chmod((older / "HKEY_CURRENT_USER.db").c_str(), 0644), 0);
  for (const fs::path& root : {fresh, older}) {
    SCOPED_TRACE(root.string());
    setenv("REGISTRY_ROOT", root.c_str(), 1);
    Key k = Key::Create(HKEY_CURRENT_USER, "Software\\Secret");
    ASSERT_EQ(k.SetString("Password", "hunter2"), ERROR_SUCCESS);
    struct stat info {};
    ASSERT_EQ(::stat(root.c_str(), &info), 0);
    // For the older root this means that the folder was changed from 0755, not only created well.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The connection stays open, so the -wal and -shm files are there.
    for (const char* file : {"HKEY_CURRENT_USER.db", "HKEY_CURRENT_USER.db-wal",
                             "HKEY_CURRENT_USER.db-shm"}) {
      SCOPED_TRACE(file);
      // `k` is still in scope at this point, which matters: SQLite normally removes the two side
      // files when the last connection closes.
      ASSERT_EQ(::stat((root / file).c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
  }
  ::umask(old_umask);
}

// The registry names the programs COM activation runs: a hive anyone else
// could read, write or redirect is refused, and what it pointed at is left
// alone.
class RegistryGateTest : public testing::Test {
 protected:
  // The tests move REGISTRY_ROOT many times; saving it here and restoring it in TearDown keeps
  // later tests in the root they were given. It must be set beforehand.
  void SetUp() override { saved_root_ = getenv("REGISTRY_ROOT"); }
  void TearDown() override { setenv("REGISTRY_ROOT", saved_root_.c_str(), 1); }
  // A fresh root for each case: a hive is opened once per path and process.
  std::filesystem::path NewRoot(const std::string& what) {
    // Counts across all tests of the fixture, so even two roots with the same label get different
    // paths.
    static int count = 0;
    const auto root = mfd::test::SandboxDir() / "gate" / (what + std::to_string(++count));
    std::filesystem::create_directories(root);
    ::chmod(root.c_str(), 0700);
    return root;
  }
  // Points the registry at `root` and makes one key there. The status tells whether the hive was
  // accepted, and a handle is closed again at once.
  static LONG Use(const std::filesystem::path& root) {
    setenv("REGISTRY_ROOT", root.c_str(), 1);
    HKEY key = nullptr;
    const LONG status = RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Gate", 0, nullptr, 0,
                                       KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (key != nullptr) RegCloseKey(key);
    return status;
  }
  std::string saved_root_;
};

TEST_F(RegistryGateTest, LinksAtHiveFilesAndFoldersOpenToOthersAreRefused) {
  namespace fs = std::filesystem;
  // The target of the links below. Its content and mode are compared at the end, after all the
  // links have been tried.
  const fs::path secret = NewRoot("victim") / "secret";
  std::ofstream(secret) << "mine";
  ::chmod(secret.c_str(), 0600);
  const fs::path open_folder = NewRoot("open");
  ::chmod(open_folder.c_str(), 0777);
  for (const char* file : {"HKEY_CURRENT_USER.db", "HKEY_CURRENT_USER.db-wal",
                           "HKEY_CURRENT_USER.db-shm"}) {
    SCOPED_TRACE(std::string("link at ") + file);
    const fs::path root = NewRoot("link");
    // SQLite works with three files, and a link at any of them would lead its reads or writes
    // elsewhere, so each name is tried alone in a fresh root.
    fs::create_symlink(secret, root / file);
    EXPECT_EQ(Use(root), ERROR_ACCESS_DENIED);
    // The link must still be there: it is refused, not replaced by a new file.
    EXPECT_TRUE(fs::is_symlink(root / file));
  }
  {
    SCOPED_TRACE("a FIFO as the database");
    const fs::path root = NewRoot("fifo");
    // A FIFO has the right owner and mode, so only a check of the file type can refuse it.
    ASSERT_EQ(::mkfifo((root / "HKEY_CURRENT_USER.db").c_str(), 0600), 0);
    EXPECT_EQ(Use(root), ERROR_ACCESS_DENIED);
  }
  {
    SCOPED_TRACE("folder writable by others");
    EXPECT_EQ(Use(open_folder), ERROR_ACCESS_DENIED);
    // The refusal has to come before the database is created, or a file would already lie in a
    // folder that others can write to.
    EXPECT_FALSE(fs::exists(open_folder / "HKEY_CURRENT_USER.db"));
  }
  {
    SCOPED_TRACE("root is a link to a folder writable by others");
    const fs::path link = NewRoot("to-open");
    // NewRoot made a folder under this unique name; it is removed so that a link can take its
    // place.
    fs::remove(link);
    fs::create_directory_symlink(open_folder, link);
    EXPECT_EQ(Use(link), ERROR_ACCESS_DENIED);
  }
  std::ifstream in(secret);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
  struct stat info {};
  ASSERT_EQ(::stat(secret.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // A folder of ours reached through a link (a linked home folder) is fine.
  const fs::path real = NewRoot("real");
  // The counterpart of the link above: what counts is the folder that is reached, not the fact
  // that a link leads to it.
  const fs::path linked = NewRoot("to-real");
  fs::remove(linked);
  fs::create_directory_symlink(real, linked);
  EXPECT_EQ(Use(linked), ERROR_SUCCESS);
  EXPECT_TRUE(fs::exists(real / "HKEY_CURRENT_USER.db"));
}

TEST_F(RegistryGateTest, AnotherUsersFolderOrHiveFilesAreRefused) {
  namespace fs = std::filesystem;
  auto other = mfd::test::MakeOtherUser();
  // Changing a file's owner needs root, so the test is skipped for ordinary users.
  if (!other) GTEST_SKIP() << "needs root to act as a second user";
  {
    SCOPED_TRACE("folder of the other user, closed to writers");
    const fs::path root = NewRoot("foreign");
    ::chmod(root.c_str(), 0755);
    // Mode 0755 lets no one but the owner write, so only the ownership can be the reason for the
    // refusal.
    ASSERT_EQ(::chown(root.c_str(), other->uid, other->gid), 0);
    EXPECT_EQ(Use(root), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(fs::exists(root / "HKEY_CURRENT_USER.db"));
  }
  {
    SCOPED_TRACE("a folder the other user made first, below a missing root");
    const fs::path parent = NewRoot("shared");
    ::chmod(mfd::test::SandboxDir().c_str(), 0755);  // let them look, not write
    ::chmod(parent.parent_path().c_str(), 0755);
    ::chmod(parent.c_str(), 01777);
    // The parent has mode 01777, as /tmp does: anyone may create entries in it. The other user
    // therefore can make this folder before the registry does.
    const fs::path root = parent / "registry";
    ASSERT_EQ(mfd::test::RunAsOtherUser(*other, [&] { return ::mkdir(root.c_str(), 0777); }), 0);
    EXPECT_EQ(Use(root), ERROR_ACCESS_DENIED);
  }
  for (const char* file : {"HKEY_CURRENT_USER.db", "HKEY_CURRENT_USER.db-wal",
                           "HKEY_CURRENT_USER.db-shm"}) {
    SCOPED_TRACE(std::string("the other user's ") + file);
    const fs::path root = NewRoot("files");
    // Empty files in a folder of our own with mode 0700. Only the owner of the single file is
    // wrong, which shows that each file is checked and not just the folder.
    std::ofstream(root / file) << "";
    ASSERT_EQ(::chown((root / file).c_str(), other->uid, other->gid), 0);
    EXPECT_EQ(Use(root), ERROR_ACCESS_DENIED);
  }
}

TEST(RegistryRootTest, RelativeSettingsAreIgnoredAndHomeFallsBackToThePasswordDatabase) {
  const std::string saved_root = getenv("REGISTRY_ROOT");
  const char* saved_home = getenv("HOME");
  // Copied now because the pointer from getenv may become invalid once HOME is set again. Later
  // the pointer is only compared with null.
  const std::string home = saved_home != nullptr ? saved_home : "";
  struct Case {
    const char* what;
    const char* root;
    const char* config;
    const char* home;  // nullptr: unset
    std::string expected;
  };
  // The rows without a usable HOME take their expected folder from this entry, so the test fits
  // whichever account runs it.
  passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  // An empty or relative setting falls through to the next source: XDG_CONFIG_HOME, then HOME,
  // then the password database. The exception is a relative REGISTRY_ROOT, which gives an empty
  // root and does not fall through, because someone asked for a separate registry and must not get
  // the real one.
  const Case cases[] = {
      {"absolute root", "/abs/reg", "/cfg", "/h", "/abs/reg"},
      {"relative root names none", "reg", "/cfg", "/h", ""},
      {"empty root", "", "/cfg", "/h", "/cfg/mfdclient/registry"},
      {"relative config", "", "cfg", "/h", "/h/.config/mfdclient/registry"},
      {"relative home", "", "", "h", std::string(entry->pw_dir) + "/.config/mfdclient/registry"},
      {"no home", "", "", nullptr, std::string(entry->pw_dir) + "/.config/mfdclient/registry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("REGISTRY_ROOT", c.root, 1);
    setenv("XDG_CONFIG_HOME", c.config, 1);
    if (c.home != nullptr) {
      setenv("HOME", c.home, 1);
    } else {
      unsetenv("HOME");
    }
    EXPECT_EQ(mfd::registry::RegistryRoot(), c.expected);
  }
  setenv("REGISTRY_ROOT", "scratch/reg", 1);
  // The message names the variable and repeats its value, so a user can see which setting to
  // change.
  EXPECT_EQ(mfd::registry::RegistryRootProblem(),
            "REGISTRY_ROOT must be an absolute path, not 'scratch/reg'");
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Scratch", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            ERROR_BAD_PATHNAME)
      << "a relative root must not fall back to the user's own registry";
  setenv("REGISTRY_ROOT", saved_root.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  if (saved_home != nullptr) setenv("HOME", home.c_str(), 1);
}

TEST_F(RegistryGateTest, ARefusalIsTracedOnceWithPathAndReason) {
  const std::filesystem::path root = NewRoot("traced");
  ::chmod(root.c_str(), 0777);
  // Tracing is turned on only for the two calls, and stderr is captured around them.
  setenv("TRACE", "1", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Use(root), ERROR_ACCESS_DENIED);
  // The second attempt must be refused like the first but add no line to the trace, so a program
  // that retries does not flood it.
  EXPECT_EQ(Use(root), ERROR_ACCESS_DENIED);
  const std::string trace = testing::internal::GetCapturedStderr();
  unsetenv("TRACE");
  const std::string expected = (root / "HKEY_CURRENT_USER.db").string() + " refused: ";
  const std::size_t first = trace.find(expected);
  ASSERT_NE(first, std::string::npos) << trace;
  EXPECT_NE(trace.find("open to other users", first), std::string::npos) << trace;
  // The search starts one character after the first match, so any hit would be a second line for
  // the same file.
  EXPECT_EQ(trace.find(expected, first + 1), std::string::npos) << "traced twice: " << trace;
}

TEST(RegistryStorageTest, ReadOnlyHiveRefusesWrites) {
  if (geteuid() == 0) GTEST_SKIP() << "file modes do not bind root";
  std::filesystem::path root = mfd::test::SandboxDir() / "readonly";
  setenv("REGISTRY_ROOT", root.c_str(), 1);
  {
    Key k = Key::Create(HKEY_CURRENT_USER, "Software\\X");
    ASSERT_EQ(k.SetDword("kept", 1), ERROR_SUCCESS);
  }
  // A second process finds the files read-only.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child may list and enter the folder but create nothing in it, and the files lose their
    // write permission as well. It has to open them anew, as a forked child uses a connection of
    // its own.
    std::filesystem::permissions(root, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_exec);
    for (auto& f : std::filesystem::directory_iterator(root)) {
      std::filesystem::permissions(f.path(), std::filesystem::perms::owner_read);
    }
    Key k = Key::Open(HKEY_CURRENT_USER, "Software\\X", KEY_ALL_ACCESS);
    // Failing to open the key with full access is also a correct refusal, so it is mapped to an
    // error status.
    LONG status = k ? k.SetDword("lost", 2) : ERROR_CANTOPEN;
    // The exit status is turned round: a write that succeeded is the failure here.
    _exit(status == ERROR_SUCCESS ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Gives the owner full rights to the folder again, without which its entries could not be
  // removed.
  std::filesystem::permissions(root, std::filesystem::perms::owner_all);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

namespace {

TEST(RegistryNotifyTest, SignalsOnChangeBelowTheKey) {
  Key devices = Key::Create(HKEY_CURRENT_USER, "Software\\Devices\\List");
  ASSERT_TRUE(devices);
  HKEY watched;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Devices", 0, KEY_ALL_ACCESS,
                         &watched),
            ERROR_SUCCESS);
  // The writer is another process, forked before the watch starts its thread
  // (a child forked later could inherit a lock that thread holds), and told
  // to write through a pipe once the watch is armed.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Closing the child's copy of the write end matters: if the parent ends early, read() then
    // sees the end of the pipe and the child exits with 2 instead of waiting for ever.
    close(go[1]);
    char byte = 0;
    if (read(go[0], &byte, 1) != 1) _exit(2);
    // A value two levels down.
    _exit(Key::Open(HKEY_CURRENT_USER, "Software\\Devices\\List", KEY_ALL_ACCESS)
                      .SetString("Address", "10.0.0.1") == ERROR_SUCCESS ? 0 : 1);
  }
  close(go[0]);
  // An auto-reset event: a successful wait also clears it, so the second watch below starts
  // without a signal left over from the first.
  HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  constexpr DWORD kFilter = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_ATTRIBUTES |
                            REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_CHANGE_SECURITY;
  ASSERT_EQ(RegNotifyChangeKeyValue(watched, TRUE, kFilter, event, TRUE), ERROR_SUCCESS);
  // Shows that arming the watch does not signal by itself; only then does a later signal prove
  // that the child's write was seen.
  EXPECT_EQ(WaitForSingleObject(event, 200), WAIT_TIMEOUT);  // nothing changed
  ASSERT_EQ(write(go[1], "w", 1), 1);
  close(go[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(WaitForSingleObject(event, 20000), WAIT_OBJECT_0);

  // Without the subtree, a change below does not count; closing the key does.
  ASSERT_EQ(RegNotifyChangeKeyValue(watched, FALSE, kFilter, event, TRUE), ERROR_SUCCESS);
  // A watch reports once and was armed again above, this time for the key alone. The write goes to
  // "List", one level below it.
  EXPECT_EQ(devices.SetString("Address", "10.0.0.2"), ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(event, 200), WAIT_TIMEOUT);
  RegCloseKey(watched);
  EXPECT_EQ(WaitForSingleObject(event, 20000), WAIT_OBJECT_0);
  CloseHandle(event);
}

}  // namespace

namespace {

constexpr DWORD kAllChanges = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_ATTRIBUTES |
                              REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_CHANGE_SECURITY;

// Gives the last write time in ticks. A result of 0 means that the key could not be opened or
// queried, or that it was never dated. The time starts with all bits set, so a query that succeeds
// without filling it in would not pass for 0.
std::uint64_t LastWrite(const char* path) {
  Key key = Key::Open(HKEY_CURRENT_USER, path, KEY_READ);
  FILETIME time{0xFFFFFFFF, 0xFFFFFFFF};
  if (!key || RegQueryInfoKey(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, &time) != ERROR_SUCCESS) {
    return 0;
  }
  return mfd::win32::FileTimeTicks(time);
}

// The device list is written the way the management server writes it:
// whole, and often with what it held already.
void WriteDeviceList(const char* address) {
  // Create opens the key if it is there and makes it otherwise, so the same helper serves for the
  // first write and for rewriting equal content.
  Key list = Key::Create(HKEY_CURRENT_USER, "Software\\Watch\\Twain");
  ASSERT_EQ(list.SetString("Address0", address), ERROR_SUCCESS);
}

// Each case arms a watch, makes one kind of write and expects both signs of it: the event and a
// later time on the key. Equal content has to count as a write too, since a watcher may wait for
// the rewrite itself.
TEST(RegistryNotifyTest, EveryWriteNotifiesAndMovesTheLastWriteTime) {
  struct Case {
    const char* what;
    bool subtree;  // the watch takes the subtree
    std::function<void()> write;
  } cases[] = {
      {"a value rewritten with equal content", false,
       [] { WriteDeviceList("10.0.0.1"); }},
      {"a value deleted", false,
       [] { EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, "Software\\Watch\\Twain", KEY_ALL_ACCESS)
                          .DeleteValue("Address0"),
                      ERROR_SUCCESS); }},
      {"a subkey made", false,
       [] { EXPECT_TRUE(Key::Create(HKEY_CURRENT_USER, "Software\\Watch\\Twain\\Sub")); }},
      {"the key deleted and made again with the same content", true,
       [] {
         // The new key must be dated after the deleted one, although nothing of the old key is
         // left to compare with.
         EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software\\Watch\\Twain"), ERROR_SUCCESS);
         WriteDeviceList("10.0.0.1");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteTree(HKEY_CURRENT_USER, "Software\\Watch");  // a clean start
    WriteDeviceList("10.0.0.1");
    // The deleted key is watched through its parent, whose subtree holds it.
    const char* watched_path = c.subtree ? "Software\\Watch" : "Software\\Watch\\Twain";
    // Both times are taken before the watch and the write. Where the parent is watched they belong
    // to different keys.
    const std::uint64_t before = LastWrite("Software\\Watch\\Twain");
    const std::uint64_t watched_before = LastWrite(watched_path);
    // A time of 0 would make the later comparison pass for any dated key, so the starting time has
    // to be a real one.
    ASSERT_NE(before, 0u);
    Key watched = Key::Open(HKEY_CURRENT_USER, watched_path, KEY_ALL_ACCESS);
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(RegNotifyChangeKeyValue(watched.get(), c.subtree, kAllChanges, event, TRUE),
              ERROR_SUCCESS);
    c.write();
    EXPECT_EQ(WaitForSingleObject(event, 20000), WAIT_OBJECT_0);
    EXPECT_GT(LastWrite("Software\\Watch\\Twain"), before);
    if (c.subtree) {
      EXPECT_GT(LastWrite(watched_path), watched_before) << "a subkey deleted";
    }
    // Closing the key ends the watch and signals the event, so this has to happen while the event
    // handle is still valid.
    watched.Close();
    CloseHandle(event);
  }
  RegDeleteTree(HKEY_CURRENT_USER, "Software\\Watch");
}

// Writes beside the watched key, and reads of it, leave the watch alone.
TEST(RegistryNotifyTest, KeyLeftAloneDoesNotNotify) {
  WriteDeviceList("10.0.0.1");
  // Made before the watch is armed, as creating a key beside the watched one is not what the test
  // is about; only the value written below is.
  Key sibling = Key::Create(HKEY_CURRENT_USER, "Software\\Watch\\LastSelected");
  Key watched = Key::Open(HKEY_CURRENT_USER, "Software\\Watch\\Twain", KEY_ALL_ACCESS);
  const std::uint64_t before = LastWrite("Software\\Watch\\Twain");
  HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  ASSERT_EQ(RegNotifyChangeKeyValue(watched.get(), TRUE, kAllChanges, event, TRUE),
            ERROR_SUCCESS);
  ASSERT_EQ(sibling.SetString("Selected Device Name", "MFP"), ERROR_SUCCESS);
  EXPECT_EQ(watched.GetString("Address0"), "10.0.0.1");
  // Covers the sibling's write and the read together: neither may signal within 300 ms, nor move
  // the time that is compared next.
  EXPECT_EQ(WaitForSingleObject(event, 300), WAIT_TIMEOUT);
  EXPECT_EQ(LastWrite("Software\\Watch\\Twain"), before);
  watched.Close();
  EXPECT_EQ(WaitForSingleObject(event, 20000), WAIT_OBJECT_0) << "closing the key ends it";
  CloseHandle(event);
  RegDeleteTree(HKEY_CURRENT_USER, "Software\\Watch");
}

// A clock put back, or writes within one tick, still move the time forward:
// the time is what tells a write happened, not what it says.
TEST(RegistryNotifyTest, LastWriteTimeMovesForwardWhenTheClockDoesNot) {
  // One fixed moment for both clocks below, so the test does not depend on how fast it runs.
  const auto fixed = std::chrono::system_clock::now();
  mfd::win32::SetClock([fixed] { return fixed; });
  WriteDeviceList("10.0.0.1");
  const std::uint64_t first = LastWrite("Software\\Watch\\Twain");
  // A whole day back: a time taken straight from the clock would be far below the first one, so
  // the order can hold only if earlier stamps are taken into account.
  mfd::win32::SetClock([fixed] { return fixed - std::chrono::hours(24); });
  WriteDeviceList("10.0.0.1");
  const std::uint64_t second = LastWrite("Software\\Watch\\Twain");
  mfd::win32::SetClock({});
  EXPECT_GT(second, first);
  FILETIME expected{};
  SYSTEMTIME fixed_time{};
  mfd::win32::SetClock([fixed] { return fixed; });
  // Reads the fixed moment through the system time calls to get it in the ticks that the key times
  // use.
  GetSystemTime(&fixed_time);
  mfd::win32::SetClock({});
  SystemTimeToFileTime(&fixed_time, &expected);
  // The key's own writes in that one moment (made, then its value set)
  // count on from the clock's time, a tick each.
  EXPECT_GE(first, mfd::win32::FileTimeTicks(expected)) << "the clock's time when it is ahead";
  // A tick is 100 nanoseconds, so 100 ticks are 10 microseconds: room for the few writes counted
  // up from the clock's time, but not for a time of other origin.
  EXPECT_LT(first, mfd::win32::FileTimeTicks(expected) + 100);
  RegDeleteTree(HKEY_CURRENT_USER, "Software\\Watch");
}

// Keys made while the clock is behind the hive's latest write, and values
// written into keys never dated, still date after every earlier write: a
// watch of a subtree sees its latest time move.
TEST(RegistryNotifyTest, KeysFirstWrittenWhileTheClockIsBehindDateAfterEveryEarlierWrite) {
  WriteDeviceList("10.0.0.1");
  // The newest time in the hive, taken from the real clock. The writes below happen with the clock
  // a day behind it.
  const std::uint64_t latest = LastWrite("Software\\Watch\\Twain");
  const auto now = std::chrono::system_clock::now();
  mfd::win32::SetClock([now] { return now - std::chrono::hours(24); });
  // Makes two levels in one call, so a key created only on the way to another has to be dated as
  // well.
  ASSERT_TRUE(Key::Create(HKEY_CURRENT_USER, "Software\\Watch\\Made\\Deeper"));
  const std::uint64_t made = LastWrite("Software\\Watch\\Made");
  const std::uint64_t deeper = LastWrite("Software\\Watch\\Made\\Deeper");
  const std::uint64_t parent = LastWrite("Software\\Watch");
  ASSERT_EQ(Key::Open(HKEY_CURRENT_USER, "Software\\Watch\\Made", KEY_ALL_ACCESS)
                .SetDword("Count", 1),
            ERROR_SUCCESS);
  const std::uint64_t written = LastWrite("Software\\Watch\\Made");
  mfd::win32::SetClock({});
  EXPECT_GT(made, latest);
  EXPECT_GT(deeper, latest);
  EXPECT_GT(parent, latest) << "the parent sees a subkey added";
  // Later than the greatest of the three, since the value was written after all of them; being
  // newer than its own key's last time would not be enough.
  EXPECT_GT(written, std::max({made, deeper, parent}));
  RegDeleteTree(HKEY_CURRENT_USER, "Software\\Watch");
}

// A hive made before the times were kept opens as it did; its keys are
// dated 0 until written.
TEST(RegistryNotifyTest, HiveWithoutWriteTimesGainsThem) {
  const std::filesystem::path root = mfd::test::SandboxDir() / "older";
  setenv("REGISTRY_ROOT", root.c_str(), 1);
  WriteDeviceList("10.0.0.1");
  // Another root in between lets the hive's connection go.
  setenv("REGISTRY_ROOT", (mfd::test::SandboxDir() / "between").c_str(), 1);
  // Asking for a key under the new root makes the layer use it, so that the older hive is free for
  // the plain SQLite connection below.
  EXPECT_EQ(LastWrite("Software"), 0u) << "nothing written here";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root / "HKEY_CURRENT_USER.db").c_str(), &db), SQLITE_OK);
    // Dropping the table that holds the times leaves a hive with keys and values but no dates.
    EXPECT_EQ(sqlite3_exec(db, "DROP TABLE stamps", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  setenv("REGISTRY_ROOT", root.c_str(), 1);
  EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, "Software\\Watch\\Twain").GetString("Address0"),
            "10.0.0.1");
  // The value is still readable while the time is 0: opening the hive must not invent a date for
  // keys that were written before.
  EXPECT_EQ(LastWrite("Software\\Watch\\Twain"), 0u);
  // The first write after the upgrade dates the key, so watchers that compare times work from then
  // on.
  WriteDeviceList("10.0.0.2");
  EXPECT_NE(LastWrite("Software\\Watch\\Twain"), 0u);
}

}  // namespace

/*
 * Checks loading libraries by their Windows names, finding exports, asking for module paths, and
 * reading string resources. The tests rely on Win32TestLib.so in the program's folder, which the
 * loader must find whatever the case or extension of the name asked for. Failures are checked
 * twice, by the last error code and by the text of LastLoadError, which must contain the name that
 * was not found. Buffers are filled with 'X' beforehand so that a write past the given capacity
 * shows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "tests/support/test_env.h"

namespace {

using AddFunction = int (*)(int, int);

// Does nothing; its address stands for a place inside the test program itself.
void LocalFunction() {}

TEST(ModuleTest, FindsLibraryByWindowsNameInAnyCase) {
  for (const char* name : {"Win32TestLib.dll", "WIN32TESTLIB.DLL", "win32testlib",
                           "Win32TestLib.so"}) {
    SCOPED_TRACE(name);
    HMODULE module = LoadLibrary(name);
    ASSERT_NE(module, nullptr) << mfd::win32::LastLoadError();
    auto add = reinterpret_cast<AddFunction>(GetProcAddress(module, "TestAdd"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    // The lookup of loaded modules must accept the same spellings as the loader and give the same
    // handle.
    EXPECT_EQ(GetModuleHandle(name), module);
    std::string path = mfd::win32::ModuleFileName(module);
    // The path carries the name of the file on disk, not the spelling that was asked for.
    EXPECT_EQ(path, (mfd::test::ProgramDir() / "Win32TestLib.so").string());
    EXPECT_EQ(mfd::win32::ModulePathOf(reinterpret_cast<const void*>(add)), path);
    EXPECT_TRUE(FreeLibrary(module));
  }
  EXPECT_EQ(LoadLibraryW(u"Win32TestLib.dll") != nullptr, true);
}

TEST(ModuleTest, MissingLibraryOrExportFailsClearly) {
  SetLastError(0);
  EXPECT_EQ(LoadLibrary("NoSuchLib.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_NE(mfd::win32::LastLoadError().find("NoSuchLib.dll"), std::string::npos);
  EXPECT_EQ(GetModuleHandle("NoSuchLib.dll"), nullptr);

  mfd::win32::Library library("Win32TestLib.dll");
  ASSERT_TRUE(library);
  EXPECT_EQ(library.Get<AddFunction>("NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_NE(mfd::win32::LastLoadError().find("NoSuchExport"), std::string::npos);

  // A file that is not a library is found but cannot load.
  std::filesystem::path fake = mfd::test::SandboxDir() / "Broken.so";
  { std::FILE* f = std::fopen(fake.c_str(), "w"); std::fputs("junk", f); std::fclose(f); }
  // Asks for Broken.so by full path with another case and extension. The format error, instead of
  // a not-found one, proves that the file was reached.
  EXPECT_EQ(LoadLibrary((mfd::test::SandboxDir() / "broken.DLL").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);

  int stack_value = 0;
  EXPECT_FALSE(FreeLibrary(&stack_value));  // never handed out
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// A decorated name is the plain one with an optional leading underscore and then "@" and a byte
// count. "_TestAdd@8" therefore leads to TestAdd, while names that do not fit this form are looked
// up as they stand and fail.
TEST(ModuleTest, DecoratedNamesFindTheUndecoratedExport) {
  mfd::win32::Library library("Win32TestLib.dll");
  ASSERT_TRUE(library) << mfd::win32::LastLoadError();
  const FARPROC plain = GetProcAddress(library.get(), "TestAdd");
  ASSERT_NE(plain, nullptr);
  struct Case {
    const char* name;
    bool found;
  } cases[] = {
      {"_TestAdd@8", true},
      {"TestAdd@8", true},
      {"TestAdd@12", true},    // the byte count is not checked
      {"_TestAdd", false},     // not decorated: a name of its own
      {"TestAdd@", false},     // no byte count
      {"_TestAdd@8x", false},  // not a byte count
      {"__TestAdd@8", false},  // only one underscore belongs to the decoration
      {"@TestAdd@8", false},   // another convention's decoration
      {"_@8", false},          // no name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    const FARPROC found = GetProcAddress(library.get(), c.name);
    if (c.found) {
      EXPECT_EQ(found, plain);
    } else {
      EXPECT_EQ(found, nullptr);
      EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
      EXPECT_NE(mfd::win32::LastLoadError().find(c.name), std::string::npos);
    }
  }
}

TEST(ModuleTest, ModuleFileNameOfProgramAndTruncation) {
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(mfd::win32::ModulePathOf(reinterpret_cast<const void*>(&LocalFunction)), exe);
  HMODULE self = nullptr;
  // With the first flag the second argument is an address inside the module, not a name. The other
  // flag leaves the reference count alone, so nothing has to be released.
  ASSERT_TRUE(GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                    GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCSTR>(&LocalFunction), &self));
  EXPECT_EQ(self, GetModuleHandle(nullptr));

  char buffer[8];
  std::memset(buffer, 'X', sizeof buffer);
  SetLastError(0);
  // The size includes the terminating null: 5 leaves room for 4 characters, and the result is the
  // size itself, which marks the text as cut.
  EXPECT_EQ(GetModuleFileName(nullptr, buffer, 5), 5u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(buffer), exe.substr(0, 4));
  EXPECT_EQ(buffer[5], 'X');  // nothing past the given size
  char16_t wide[1024];
  // When the text fits, the result leaves out the null. Bytes and UTF-16 units agree in number as
  // long as the path is ASCII.
  EXPECT_EQ(GetModuleFileNameW(nullptr, wide, 1024), exe.size());
  EXPECT_EQ(mfd::win32::ProgramFolder(), mfd::test::ProgramDir().string());
}

TEST(ResourceTest, LoadsStringsByIdWithWindowsLimits) {
  mfd::win32::Library library("win32testlib.dll");
  ASSERT_TRUE(library);
  HMODULE m = library.get();
  struct Case {
    UINT id;
    int capacity;
    // Counted in bytes of UTF-8, without the null. Each character of the Japanese text takes 3, so
    // capacity 5 leaves 4 bytes and only one whole character fits.
    int result;
    std::string text;
  } cases[] = {
      {1, 260, 5, "Hello"},
      {1, 3, 2, "He"},                   // cut to capacity - 1
      {2, 260, 0, ""},                   // empty text
      {99, 260, 0, ""},                  // missing id
      {931, 260, 9, "日本語"},
      {931, 5, 3, "日"},                 // never cut inside a character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    char buffer[300];
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(LoadString(m, c.id, buffer, c.capacity), c.result);
    // The text is terminated even when the result is 0, as the buffer held only 'X' before.
    EXPECT_EQ(std::string(buffer), c.text);
    EXPECT_EQ(buffer[c.capacity], 'X');
  }
  char16_t wide[8];
  // The wide call counts UTF-16 units: 3 here, against 9 bytes above.
  EXPECT_EQ(LoadStringW(m, 931, wide, 8), 3);
  EXPECT_EQ(std::u16string(wide), u"日本語");
  // Capacity 3 leaves 2 units. After "a" only one is free, too few for the pair, so the text ends
  // there.
  EXPECT_EQ(LoadStringW(m, 932, wide, 3), 1);  // a surrogate pair stays whole
  EXPECT_EQ(std::u16string(wide), u"a");
  EXPECT_EQ(mfd::win32::LoadStringText(m, 37), "Could not Load Language Library");
  // Unlike LoadString, which returns 0 for both, this tells a missing id from an empty text.
  EXPECT_EQ(mfd::win32::LoadStringText(m, 38), std::nullopt);
  // A module without a table.
  EXPECT_EQ(mfd::win32::LoadStringText(GetModuleHandle(nullptr), 1), std::nullopt);
  // A module without any strings has an error code of its own.
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
}

}  // namespace

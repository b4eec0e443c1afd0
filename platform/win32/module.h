// Module loading in place of the Windows loader (LoadLibrary, GetProcAddress,
// FreeLibrary, GetModuleHandle, GetModuleFileName) on dlopen.
//
// Names: a Windows-style name such as "KVdmlang.dll", "PRINTASSIST.DLL" or
// "printassist" finds the shared library "KVdmlang.so" / "printassist.so"
// (the extensions .dll, .drv, .ocx, .ds and .exe, or none, become .so; the
// file name compares case-insensitively). A name without a folder is looked
// for beside the running program, then beside this layer's own library; a
// name with a folder ("/" or "\" separators) only there. Nothing else is
// searched: no PATH, no system folders.
//
// Decorated names: the ELF linker cannot export a name holding "@", so a
// deliverable exports a stdcall-decorated "_Name@N" as plain "Name" (marked
// MFD_EXPORT, extern "C"), and GetProcAddress asked for "_Name@N" or
// "Name@N" (N decimal digits) finds it under "Name" when no export has the
// asked name itself. Nothing else is undecorated: "_Name" stays "_Name".
//
// Differences from Windows: an HMODULE is the dlopen handle (not a load
// address); ordinal imports are not supported (ERROR_PROC_NOT_FOUND); paths
// are UTF-8. A failed load sets GetLastError to ERROR_MOD_NOT_FOUND (no such
// file) or ERROR_BAD_EXE_FORMAT (found but not loadable, e.g. a missing
// dependency); mfd::win32::LastLoadError() then says what and where.
#pragma once

#include <string>

#include "platform/win32/error.h"
#include "platform/win32/types.h"

inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x1;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;

// Loads (or adds a reference to) a library; NULL on failure (see above).
HMODULE LoadLibrary(LPCSTR name);
HMODULE LoadLibraryA(LPCSTR name);
HMODULE LoadLibraryW(LPCWSTR name);

// Drops one reference from LoadLibrary. FALSE with ERROR_INVALID_HANDLE for
// a handle this layer did not hand out.
BOOL FreeLibrary(HMODULE module);

// The export `name` of `module` (NULL: the running program), or NULL with
// ERROR_PROC_NOT_FOUND / ERROR_INVALID_HANDLE.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

// The handle of an already loaded library by name (same name rules), without
// adding a reference; NULL name: the running program. NULL with
// ERROR_MOD_NOT_FOUND when it is not loaded.
HMODULE GetModuleHandle(LPCSTR name);
HMODULE GetModuleHandleA(LPCSTR name);
HMODULE GetModuleHandleW(LPCWSTR name);

// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, `name` is an address inside
// the module wanted. Adds a reference unless ..._UNCHANGED_REFCOUNT is given.
BOOL GetModuleHandleEx(DWORD flags, LPCSTR name, HMODULE* module);

// Full path of `module` (NULL: the running program) into `buffer` (UTF-8 or
// UTF-16), terminated. Returns its length without terminator; when it does
// not fit, writes `size - 1` units plus terminator, returns `size` and sets
// ERROR_INSUFFICIENT_BUFFER; 0 on failure.
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);

namespace mfd::win32 {

// Full path of a module; empty when the handle is unknown.
std::string ModuleFileName(HMODULE module);

// Full path of the library or program whose code or data holds `address`
// (pass the address of one of your own functions to find yourself); empty
// when no module holds it.
std::string ModulePathOf(const void* address);

// Folder of the running program, without a trailing separator.
std::string ProgramFolder();

// Where the name rules above lead for `name` (a full path), or empty when no
// such file exists.
std::string FindLibrary(const std::string& name);

// The message of this thread's last failed LoadLibrary or GetProcAddress.
std::string LastLoadError();

// Owns one LoadLibrary reference.
class Library {
 public:
  Library() = default;
  explicit Library(const std::string& name) : module_(LoadLibrary(name.c_str())) {}
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  Library(Library&& other) noexcept : module_(other.release()) {}
  Library& operator=(Library&& other) noexcept {
    if (this != &other) {
      reset();
      module_ = other.release();
    }
    return *this;
  }
  ~Library() { reset(); }

  explicit operator bool() const { return module_ != nullptr; }
  HMODULE get() const { return module_; }

  // The export `name` cast to `Function` (a function pointer type), or null.
  template <typename Function>
  Function Get(const char* name) const {
    return reinterpret_cast<Function>(GetProcAddress(module_, name));
  }

  HMODULE release() {
    HMODULE module = module_;
    module_ = nullptr;
    return module;
  }
  void reset() {
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = nullptr;
  }

 private:
  HMODULE module_ = nullptr;
};

}  // namespace mfd::win32

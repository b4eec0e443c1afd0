// Module loading on dlopen. Handles handed out are remembered with their
// LoadLibrary reference counts so that a stale or foreign handle gives
// ERROR_INVALID_HANDLE instead of reaching dlsym/dlclose.

#include <dlfcn.h>
#include <link.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>

#include "platform/win32/ascii.h"
#include "platform/win32/module.h"
#include "platform/win32/text.h"
#include "platform/win32/trace.h"

namespace mfd::win32 {
namespace {

// Turns Windows-style module names into shared library files, opens them with dlopen and answers
// questions about modules by handle, name or address. FindLibrary settles the path, LoadLibrary
// opens it, and the handle table then decides which handles GetProcAddress, FreeLibrary and
// ModuleFileName accept. An entry with count 0 is known but borrowed: it can be queried, not
// freed. The mutex guards the table alone and is not held across dlopen, dlsym or dlclose, because
// a library's constructors or destructors may call back in here.
thread_local std::string g_last_load_error;

std::mutex& HandlesMutex() {
  static std::mutex mutex;
  return mutex;
}
// handle -> LoadLibrary references held through this layer.
std::map<void*, int>& Handles() {
  static std::map<void*, int> handles;
  return handles;
}

// Opened once and entered with count 0, so GetProcAddress accepts the handle and FreeLibrary
// refuses it. The first call takes HandlesMutex, which is not recursive: never call this with the
// mutex held.
void* ProgramHandle() {
  static void* handle = [] {
    void* h = dlopen(nullptr, RTLD_NOW);
    std::lock_guard lock(HandlesMutex());
    Handles().emplace(h, 0);
    return h;
  }();
  return handle;
}

bool KnownHandle(void* handle) {
  std::lock_guard lock(HandlesMutex());
  return Handles().count(handle) != 0;
}

// The trace comes before the move, which gives the message away; the error code is set last so
// that nothing done here can overwrite it.
void Fail(DWORD error, std::string message) {
  mfd::Trace("LoadLibrary: %s", message.c_str());
  g_last_load_error = std::move(message);
  SetLastError(error);
}

std::string Lower(std::string_view text) { return LowerAscii(text); }

// "Foo.DLL" -> "Foo.so"; "foo" -> "foo.so"; "foo.so" stays.
std::string SharedObjectName(std::string base) {
  std::size_t dot = base.rfind('.');
  // Only the last dot counts: "a.b.dll" gives "a.b.so", while an extension not listed below, as in
  // "foo.1", leaves the name without ".so".
  if (dot == std::string::npos) return base + ".so";
  std::string ext = Lower(base.substr(dot + 1));
  if (ext == "so") return base;
  if (ext.empty() || ext == "dll" || ext == "drv" || ext == "ocx" ||
      ext == "ds" || ext == "exe") {
    return base.substr(0, dot) + ".so";
  }
  return base;
}

// The file in `folder` named `file`, compared case-insensitively.
std::string FindInFolder(const std::filesystem::path& folder,
                         const std::string& file) {
  std::error_code ec;
  std::filesystem::path exact = folder / file;
  // An exact match wins over names differing only in case and saves reading the folder.
  if (std::filesystem::is_regular_file(exact, ec)) return exact.string();
  std::string wanted = Lower(file);
  // The error_code forms keep a missing or unreadable folder from throwing; it simply yields no
  // match.
  for (std::filesystem::directory_iterator it(folder, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (Lower(it->path().filename().string()) == wanted &&
        it->is_regular_file(ec)) {
      return it->path().string();
    }
  }
  return {};
}

// "Name" for a stdcall-decorated "_Name@N" or "Name@N" (N decimal digits),
// else empty: deliverables export such names undecorated, since an ELF
// export cannot hold "@".
std::string_view UndecoratedName(std::string_view name) {
  const std::size_t at = name.rfind('@');
  if (at == std::string_view::npos || at + 1 == name.size()) return {};
  for (char c : name.substr(at + 1)) {
    if (c < '0' || c > '9') return {};
  }
  // For "_Draw@12" the base is "_Draw" and the result "Draw". One underscore goes at most, so
  // "__Draw@4" gives "_Draw"; "_@4" and "A@1@2" give nothing. The result is a view into `name` and
  // is not null-terminated.
  std::string_view base = name.substr(0, at);
  if (!base.empty() && base.front() == '_') base.remove_prefix(1);
  if (base.empty() || base.find('@') != std::string_view::npos) return {};
  return base;
}

// Uses its own address to find the binary this code is linked into, whether that is a library or
// the program itself.
std::string LayerFolder() {
  return std::filesystem::path(ModulePathOf(reinterpret_cast<const void*>(
                                   &LayerFolder)))
      .parent_path()
      .string();
}

}  // namespace

std::string ProgramFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

std::string FindLibrary(const std::string& name) {
  if (name.empty()) return {};
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  std::size_t slash = path.rfind('/');
  std::string file = SharedObjectName(
      slash == std::string::npos ? path : path.substr(slash + 1));
  // A name ending in a separator, or a bare ".dll", comes out as ".so" and names no library.
  if (file.empty() || file == ".so") return {};
  if (slash != std::string::npos) {
    // For "/foo.dll" the text before the slash is empty, so the root folder has to be given
    // explicitly.
    std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    return FindInFolder(folder, file);
  }
  // The program's folder comes first, so its copy wins when both folders hold the file.
  for (const std::string& folder : {ProgramFolder(), LayerFolder()}) {
    if (folder.empty()) continue;
    std::string found = FindInFolder(folder, file);
    if (!found.empty()) return found;
  }
  return {};
}

std::string LastLoadError() { return g_last_load_error; }

std::string ModuleFileName(HMODULE module) {
  // The loader's link map gives the main program an empty name, so its path comes from /proc
  // instead.
  if (module == nullptr || module == ProgramHandle()) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
  }
  // Must precede dlinfo, which cannot be given a handle that is not a live one.
  if (!KnownHandle(module)) return {};
  link_map* map = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
      map->l_name == nullptr) {
    return {};
  }
  std::error_code ec;
  auto full = std::filesystem::absolute(map->l_name, ec);
  return ec ? std::string(map->l_name) : full.lexically_normal().string();
}

std::string ModulePathOf(const void* address) {
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  // dladdr names the program by argv[0]; find it by its base address.
  Dl_info program{};
  // The kernel passes the address of the program's own headers, which lie inside its image, so
  // dladdr on it gives the program's base.
  const void* program_headers =
      reinterpret_cast<const void*>(getauxval(AT_PHDR));
  if (dladdr(program_headers, &program) != 0 &&
      program.dli_fbase == info.dli_fbase) {
    return ModuleFileName(nullptr);
  }
  std::error_code ec;
  auto full = std::filesystem::absolute(info.dli_fname, ec);
  return ec ? std::string(info.dli_fname) : full.lexically_normal().string();
}

}  // namespace mfd::win32

using mfd::win32::Fail;
using mfd::win32::Handles;
using mfd::win32::HandlesMutex;

HMODULE LoadLibrary(LPCSTR name) {
  if (name == nullptr || *name == '\0') {
    Fail(ERROR_INVALID_PARAMETER, "no library name given");
    return nullptr;
  }
  std::string path = mfd::win32::FindLibrary(name);
  if (path.empty()) {
    Fail(ERROR_MOD_NOT_FOUND,
         std::string("library \"") + name + "\" not found beside " +
             mfd::win32::ProgramFolder());
    return nullptr;
  }
  // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps the
  // library's exports from satisfying symbols of libraries loaded afterwards.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    Fail(ERROR_BAD_EXE_FORMAT, std::string("library \"") + path +
                                   "\" cannot be loaded: " + (why ? why : "?"));
    return nullptr;
  }
  std::lock_guard lock(HandlesMutex());
  // Loading the same library again returns the same handle, so this count rises with the loader's
  // own. An entry left at 0 by GetModuleHandle becomes 1 and can then be freed.
  ++Handles()[handle];
  return handle;
}

HMODULE LoadLibraryA(LPCSTR name) { return LoadLibrary(name); }

HMODULE LoadLibraryW(LPCWSTR name) {
  // Null skips the conversion and fails just as the narrow version does.
  if (name == nullptr) return LoadLibrary(nullptr);
  return LoadLibrary(mfd::win32::Utf16ToUtf8(name).c_str());
}

BOOL FreeLibrary(HMODULE module) {
  {
    std::lock_guard lock(HandlesMutex());
    auto it = Handles().find(module);
    if (it == Handles().end() || it->second == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // After two loads the first call leaves 1 and the second erases the entry, so the handle is
    // unknown from then on.
    if (--it->second == 0) Handles().erase(it);
  }
  // Outside the lock, since the library's destructors may run now and call this layer.
  dlclose(module);
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (module == nullptr) module = mfd::win32::ProgramHandle();
  if (!mfd::win32::KnownHandle(module)) {
    Fail(ERROR_INVALID_HANDLE, "GetProcAddress on an unknown module handle");
    return nullptr;
  }
  // Windows callers pass an ordinal as a small integer in place of the pointer; this test must
  // come before anything reads `name` as text.
  if (name == nullptr || reinterpret_cast<std::uintptr_t>(name) < 0x10000) {
    Fail(ERROR_PROC_NOT_FOUND, "exports by ordinal are not supported");
    return nullptr;
  }
  dlerror();
  void* symbol = dlsym(module, name);
  if (symbol == nullptr) {
    // Tried only after the exact name failed; the copy supplies the terminator dlsym needs.
    const std::string plain(mfd::win32::UndecoratedName(name));
    if (!plain.empty()) symbol = dlsym(module, plain.c_str());
  }
  if (symbol == nullptr) {
    Fail(ERROR_PROC_NOT_FOUND, std::string("export \"") + name +
                                   "\" not found in " +
                                   mfd::win32::ModuleFileName(module));
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

namespace {

// Handle of a loaded file without a lasting extra reference.
HMODULE LoadedHandle(const std::string& path) {
  // RTLD_NOLOAD gives a handle only if the file is already loaded, but still adds a reference.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return nullptr;
  // The library stays loaded while whoever loaded it holds it; drop ours.
  dlclose(handle);
  std::lock_guard lock(HandlesMutex());
  // emplace leaves an existing entry alone, so a library with two counted loads keeps its 2.
  Handles().emplace(handle, 0);
  return handle;
}

}  // namespace

HMODULE GetModuleHandle(LPCSTR name) {
  if (name == nullptr) return mfd::win32::ProgramHandle();
  // The file must be found by the name rules first, so a loaded library lying elsewhere counts as
  // not loaded.
  std::string path = mfd::win32::FindLibrary(name);
  HMODULE handle = path.empty() ? nullptr : LoadedHandle(path);
  if (handle == nullptr) SetLastError(ERROR_MOD_NOT_FOUND);
  return handle;
}

HMODULE GetModuleHandleA(LPCSTR name) { return GetModuleHandle(name); }

HMODULE GetModuleHandleW(LPCWSTR name) {
  if (name == nullptr) return GetModuleHandle(nullptr);
  return GetModuleHandle(mfd::win32::Utf16ToUtf8(name).c_str());
}

BOOL GetModuleHandleEx(DWORD flags, LPCSTR name, HMODULE* module) {
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *module = nullptr;
  HMODULE handle;
  if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
    std::string path = mfd::win32::ModulePathOf(name);
    if (path.empty()) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return FALSE;
    }
    // Both paths come from ModuleFileName(nullptr) when the address is in the program, so plain
    // text comparison is enough.
    handle = path == mfd::win32::ModuleFileName(nullptr)
                 ? mfd::win32::ProgramHandle()
                 : LoadedHandle(path);
  } else {
    handle = GetModuleHandle(name);
  }
  if (handle == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  if (!(flags & (GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT |
                 GET_MODULE_HANDLE_EX_FLAG_PIN)) &&
      handle != mfd::win32::ProgramHandle()) {
    std::string path = mfd::win32::ModuleFileName(handle);
    // This reference is kept on purpose and counted below, so that one FreeLibrary gives it back.
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr) {
      std::lock_guard lock(HandlesMutex());
      ++Handles()[handle];
    }
  }
  *module = handle;
  return TRUE;
}

namespace {

template <typename Char>
DWORD CopyPath(const std::basic_string<Char>& path, Char* buffer, DWORD size) {
  // An empty path is how ModuleFileName reports a handle it does not know.
  if (path.empty()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (buffer == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Equal length does not fit either, as the terminator needs a place. With size 5, "/a/bc.so" is
  // cut to "/a/b" plus terminator and 5 is returned.
  if (path.size() >= size) {
    std::copy_n(path.begin(), size - 1, buffer);
    buffer[size - 1] = Char();
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::copy(path.begin(), path.end(), buffer);
  buffer[path.size()] = Char();
  return static_cast<DWORD>(path.size());
}

}  // namespace

DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size) {
  return CopyPath(mfd::win32::ModuleFileName(module), buffer, size);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  return GetModuleFileName(module, buffer, size);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  // Converted before copying, so `size` and the returned length count UTF-16 units, not UTF-8
  // bytes.
  return CopyPath(mfd::win32::Utf8ToUtf16(mfd::win32::ModuleFileName(module)),
                  buffer, size);
}

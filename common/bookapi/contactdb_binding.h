// contactdb.so bound by name for one operation, as its callers (the manager,
// the viewer) bind it: the library, its exports, and the callers' rule of one
// more Open after a Close. The library is freed with this object.
#pragma once

#include <string>

#include "common/bookapi/contactdb.h"
#include "platform/win32/module.h"

namespace mfd::contactdb {

inline constexpr char kContactDbLibrary[] = "contactdb.dll";

class ContactDbBinding {
 public:
  ContactDbBinding() : library_(kContactDbLibrary) {}

  // False when contactdb.so cannot be loaded.
  bool loaded() const { return static_cast<bool>(library_); }

  // The export `name` as `Function`, or null (also when nothing is loaded:
  // a null module would name the running program).
  template <typename Function>
  Function Get(const char* name) const {
    return library_ ? library_.Get<Function>(name) : nullptr;
  }

  // True when Open and Close exist.
  bool HasOpenClose() const { return open_ != nullptr && close_ != nullptr; }

  // Open(file, mode); when that fails, Close and Open once more.
  bool OpenWithRetry(const std::string& file, char mode) const;
  void Close() const;

 private:
  win32::Library library_;
  ContactDbOpenFn open_ = Get<ContactDbOpenFn>("Open");
  ContactDbCloseFn close_ = Get<ContactDbCloseFn>("Close");
};

}  // namespace mfd::contactdb

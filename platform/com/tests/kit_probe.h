// The interface and class ids of the kit's test server (com_test_kit).
#pragma once

#include "platform/com/unknown.h"

struct IKitProbe : IUnknown {
  static constexpr IID kIid = {0x5E3C9A01, 0x7B2D, 0x4C11,
                               {0x8E, 0x41, 0x2A, 0x90, 0x6D, 0x13, 0xB7, 0x01}};
  enum Failure : INT { kRuntimeError = 1, kOutOfMemory = 2 };
  // Throws from inside the method (the boundary guard answers).
  virtual HRESULT Throw(INT failure) = 0;
  // Starts a module worker that runs until `finish` is set (then ends by
  // itself) or until the module asks it to stop (then sets `stopped`).
  virtual HRESULT StartWorker(HANDLE finish, HANDLE stopped) = 0;

 protected:
  ~IKitProbe() = default;
};

// Registered with the standard keys (threading model Both).
inline constexpr CLSID CLSID_KitProbe = {0x5E3C9A02, 0x7B2D, 0x4C11,
                                         {0x8E, 0x41, 0x2A, 0x90, 0x6D, 0x13, 0xB7, 0x02}};
// Registered by its own script; its constructor throws.
inline constexpr CLSID CLSID_KitBroken = {0x5E3C9A03, 0x7B2D, 0x4C11,
                                          {0x8E, 0x41, 0x2A, 0x90, 0x6D, 0x13, 0xB7, 0x03}};
// An object whose last Release keeps running the library's code for a
// while after it counted itself out (what any release does for a moment).
inline constexpr CLSID CLSID_KitSlowRelease = {
    0x5E3C9A04, 0x7B2D, 0x4C11, {0x8E, 0x41, 0x2A, 0x90, 0x6D, 0x13, 0xB7, 0x04}};

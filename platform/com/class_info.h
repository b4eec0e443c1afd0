// IProvideClassInfo and IProvideClassInfo2 as COM declares them: how a
// control names its default event (source) interface to its container.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

struct IProvideClassInfo : IUnknown {
  static constexpr IID kIid = {0xB196B283, 0xBAB4, 0x101A,
                               {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  virtual HRESULT GetClassInfo(ITypeInfo** info) = 0;

 protected:
  ~IProvideClassInfo() = default;
};

struct IProvideClassInfo2 : IProvideClassInfo {
  static constexpr IID kIid = {0xA6BC3AC0, 0xDBAA, 0x11CE,
                               {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
  using Base = IProvideClassInfo;
  // GUIDKIND_DEFAULT_SOURCE_DISP_IID: the default event interface.
  virtual HRESULT GetGUID(DWORD kind, GUID* guid) = 0;

 protected:
  ~IProvideClassInfo2() = default;
};

inline constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;
inline constexpr const IID& IID_IProvideClassInfo = IProvideClassInfo::kIid;
inline constexpr const IID& IID_IProvideClassInfo2 = IProvideClassInfo2::kIid;

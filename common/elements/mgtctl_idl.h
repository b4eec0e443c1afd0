// The management-interface control's type library as C++: the class id of
// `mgt`, the dual interface `Imgt`, the event interface `_ImgtEvents` and the
// enums of both. Clients (the management servers, tools, tests) include this
// header and create the control by its class id; they call `Imgt` directly
// or through IDispatch, and receive `OnNotify` by advising an IDispatch sink
// on the control's `_ImgtEvents` connection point.
//
// Notifications arrive on the thread that finished the work: the caller's
// thread for asynchronous element requests, a device's polling thread for
// polled values and the discovery service's worker thread for discovery
// progress. A sink must accept calls from those threads.
#pragma once

#include <cstdint>

#include "platform/com/connection_point.h"
#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

// Notify code of OnNotify.
using MI_NOTIFY = std::int32_t;
enum : std::int32_t {
  MI_NOTIFY_ADDED_DEVICE = 0,
  MI_NOTIFY_ASYNC_GET = 1,
  MI_NOTIFY_ASYNC_SET = 2,
  MI_NOTIFY_REMOVED_DEVICE = 3,  // never raised
  MI_NOTIFY_DISCOVERY_COMPLETE = 4,
  MI_NOTIFY_TRAP = 5,
  MI_NOTIFY_POLLED_VALUE = 6,
  MI_NOTIFY_MAX_EVENT = 7,  // never raised: marks a synchronous request
};

using MI_SELECTION_TYPE = std::int32_t;
enum : std::int32_t {
  MI_SELECT_DEVICE = 0,
  MI_SELECT_TANDEM_DEVICE = 1,
};

using MI_COMMAND_TYPE = std::int32_t;
enum : std::int32_t {
  MI_COMMAND_START_DISCOVERY = 0,
  MI_COMMAND_START_ASYNC_DISCOVERY = 1,
  MI_COMMAND_ABORT_DISCOVERY = 2,
  MI_COMMAND_REFRESH = 3,
  MI_COMMAND_START_POLLING = 4,
  MI_COMMAND_SUSPEND_POLLING = 5,
  MI_COMMAND_ENABLE_CHANGE_NOTIFICATION = 6,
  MI_COMMAND_DISABLE_CHANGE_NOTIFICATION = 7,
};

// The element id a notification of a failed request carries.
inline constexpr int MI_FAILED_ELEMENT_ID = 99999;

// Status of a read that the device did not answer properly: a failure
// HRESULT whose code is the element's MVX_ELEMENT_STATE (2 time-out, 3
// general error, 4 transport error). The notification of such a read
// carries the state as its sub code.
inline constexpr HRESULT MakeElementStateError(std::int32_t state) {
  return static_cast<HRESULT>(0x80040200u + static_cast<std::uint32_t>(state));
}
inline constexpr HRESULT MI_E_OPTIMEOUT = MakeElementStateError(2);
inline constexpr HRESULT MI_E_OP_GEN_ERROR = MakeElementStateError(3);
inline constexpr HRESULT MI_E_OP_TRANSPORT_ERROR = MakeElementStateError(4);

struct Imgt : IDispatch {
  static constexpr IID kIid = {0x10AF9F60, 0x6B0E, 0x465B,
                               {0x83, 0x1B, 0x85, 0x58, 0xF2, 0xF4, 0xB1, 0x26}};
  using Base = IDispatch;
  virtual HRESULT select(MI_SELECTION_TYPE selection, int instance) = 0;          // 1
  virtual HRESULT processCommand(MI_COMMAND_TYPE command, VARIANT* pVariant) = 0;  // 2
  virtual HRESULT getElement(int elementID, int instance, VARIANT* pVariant) = 0;  // 3
  virtual HRESULT getElementAsync(int elementID, int instance) = 0;               // 4
  virtual HRESULT getElementCount(int elementID, int* count) = 0;                 // 7
  virtual HRESULT setElement(int elementID, int instance, VARIANT* pVariant) = 0;  // 5
  virtual HRESULT setElementAsync(int elementID, int instance, VARIANT* pVariant) = 0;  // 6

 protected:
  ~Imgt() = default;
};

inline constexpr const IID& IID_Imgt = Imgt::kIid;
inline constexpr IID DIID__ImgtEvents = {0x67160FFF, 0xB168, 0x4DF8,
                                         {0x96, 0x8B, 0x9A, 0x46, 0xE9, 0xB4, 0x95, 0x78}};
inline constexpr CLSID CLSID_mgt = {0x08495DB3, 0x2375, 0x436B,
                                    {0x98, 0x00, 0xD2, 0x5B, 0x7D, 0x04, 0x65, 0x87}};
inline constexpr GUID LIBID_MILib = {0x36290734, 0xFA5D, 0x4C73,
                                     {0x9D, 0xB0, 0x3F, 0xD8, 0xDA, 0xDE, 0xC0, 0x6F}};

// DISPIDs of Imgt and _ImgtEvents.
namespace mi_dispid {
inline constexpr DISPID kSelect = 1;
inline constexpr DISPID kProcessCommand = 2;
inline constexpr DISPID kGetElement = 3;
inline constexpr DISPID kGetElementAsync = 4;
inline constexpr DISPID kSetElement = 5;
inline constexpr DISPID kSetElementAsync = 6;
inline constexpr DISPID kGetElementCount = 7;
inline constexpr DISPID kOnNotify = 1;
}  // namespace mi_dispid

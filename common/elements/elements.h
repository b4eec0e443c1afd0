// The element model: the COM-style interfaces through which every device
// value is read and written, their identifiers, the two enums, the class ids
// of the element servers and the reserved element ids of a device's SNMP
// target. Implemented by snmpelem (SNMP), discsvc (discovery) and mgtctl
// (its own target elements); called by mgtctl and the management servers.
//
// Interfaces are abstract classes with their operations in the order of the
// operation tables (slot 3 onwards after IUnknown's three), as platform/com
// declares interfaces (unknown.h): each has `kIid`, and `Base` when it
// derives from another interface than IUnknown, so Object<> answers
// QueryInterface for the whole chain.
//
// Reference rules (COM's usual ones): every interface pointer handed out
// through an out parameter or a VT_UNKNOWN VARIANT carries a reference that
// the receiver releases (VariantClear for a VARIANT); pointers passed in are
// borrowed for the call. A typed element keeps its parent (the device
// composite) without a reference: the caller keeps the parent alive while
// its elements are in use.
#pragma once

#include <cstdint>

#include "platform/com/object.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

// Element type: what the element holds. 32-bit signed, as in the type
// libraries.
using MVX_ELEMENT_TYPE = std::int32_t;
enum : std::int32_t {
  MVX_SCALAR = 0,
  MVX_COMPOSITE = 1,
  MVX_COLLECTION = 2,
};

// Outcome of the last operation on an element.
using MVX_ELEMENT_STATE = std::int32_t;
enum : std::int32_t {
  MVX_ELEMENT_NO_ERROR = 0,
  MVX_ELEMENT_OP_IN_PROGRESS = 1,
  MVX_ELEMENT_OPTIMEOUT = 2,
  MVX_ELEMENT_OP_GEN_ERROR = 3,
  MVX_ELEMENT_OP_TRANSPORT_ERROR = 4,
};

struct IMVX_ELEMENT;

// Completion notice: one Complete per GetValue or SetValue given this
// callback (the discovery collection: one per device added and one at the
// end of the run). May arrive on another thread (discovery).
struct IMVXCallback : IUnknown {
  static constexpr IID kIid = {0x46159EC6, 0x7D42, 0x452F,
                               {0xAD, 0x54, 0x6E, 0x6A, 0x14, 0x0A, 0xE1, 0x4E}};
  virtual HRESULT Complete(IMVX_ELEMENT* pCompletingObject) = 0;

 protected:
  ~IMVXCallback() = default;
};

struct IMVX_ELEMENT : IUnknown {
  static constexpr IID kIid = {0x533A1474, 0xA08F, 0x4D0E,
                               {0xB7, 0x50, 0x14, 0xEB, 0x71, 0xFB, 0x91, 0xBC}};
  virtual HRESULT SetParent(IMVX_ELEMENT* pParent) = 0;                 // 3
  virtual HRESULT GetValue(IMVXCallback* pCallback) = 0;                // 4
  virtual HRESULT SetValue(IMVXCallback* pCallback) = 0;                // 5
  virtual HRESULT Abort() = 0;                                          // 6
  virtual HRESULT get_ElementParent(IMVX_ELEMENT** pParent) = 0;        // 7
  virtual HRESULT get_ElementType(MVX_ELEMENT_TYPE* pType) = 0;         // 8
  virtual HRESULT get_ElementId(int* pType) = 0;                        // 9
  virtual HRESULT put_ElementId(int id) = 0;                            // 10
  virtual HRESULT get_RefreshTime(int* pTime) = 0;                      // 11
  virtual HRESULT get_ElementTimeout(int* pTimeout) = 0;                // 12
  virtual HRESULT put_ElementTimeout(int timeout) = 0;                  // 13
  virtual HRESULT get_ElementState(MVX_ELEMENT_STATE* pState) = 0;      // 14
  virtual HRESULT get_ElementCollectionID(int* pCollectionID) = 0;      // 15

 protected:
  ~IMVX_ELEMENT() = default;
};

struct IMVX_SCALAR : IMVX_ELEMENT {
  static constexpr IID kIid = {0x534A07E5, 0x57BA, 0x4E63,
                               {0x92, 0x76, 0xFA, 0xCD, 0xCC, 0x8F, 0xD0, 0x7B}};
  using Base = IMVX_ELEMENT;
  // Copies the value into *pValue, which holds a valid VARIANT (cleared
  // first, as VariantCopy does); the caller clears the copy.
  virtual HRESULT get_ElementValue(VARIANT* pValue) = 0;                // 16
  // Copies *pValue into the element; the next SetValue writes it.
  virtual HRESULT put_ElementValue(VARIANT* pValue) = 0;                // 17

 protected:
  ~IMVX_SCALAR() = default;
};

// Iterator over a composite's children or a collection's rows. Next hands
// out one element per call as VT_UNKNOWN, VT_EMPTY past the end.
struct IMVX_EP_ITERATOR : IEnumVARIANT {
  static constexpr IID kIid = {0x9ECE8126, 0xA7B1, 0x471E,
                               {0x91, 0xDB, 0xD0, 0x2D, 0x5E, 0x8E, 0xB3, 0xD4}};
  using Base = IEnumVARIANT;
  virtual HRESULT FindElement(int ElementId, IMVX_ELEMENT** pElement) = 0;  // 7

 protected:
  ~IMVX_EP_ITERATOR() = default;
};

struct IMVX_EPDISC_ITERATOR : IMVX_EP_ITERATOR {
  static constexpr IID kIid = {0xCE3D5685, 0x9BF6, 0x47C1,
                               {0xBE, 0x43, 0xE4, 0x51, 0x0A, 0xA8, 0xD3, 0xC7}};
  using Base = IMVX_EP_ITERATOR;

 protected:
  ~IMVX_EPDISC_ITERATOR() = default;
};

struct IMVX_COMPOSITE : IMVX_ELEMENT {
  static constexpr IID kIid = {0x6C1B3FB1, 0x46E7, 0x49CB,
                               {0xA6, 0xB1, 0x18, 0xE6, 0x9B, 0x9B, 0x7D, 0x3F}};
  using Base = IMVX_ELEMENT;
  virtual HRESULT get_Iter(IMVX_EP_ITERATOR** pIterator) = 0;           // 16
  virtual HRESULT SetChild(IMVX_ELEMENT* pChild) = 0;                   // 17

 protected:
  ~IMVX_COMPOSITE() = default;
};

struct IMVX_COLLECTION : IMVX_ELEMENT {
  static constexpr IID kIid = {0x0C131969, 0x6293, 0x46A6,
                               {0x88, 0xE9, 0x72, 0xBA, 0x0C, 0x17, 0xA0, 0xB1}};
  using Base = IMVX_ELEMENT;
  virtual HRESULT get_Count(ULONG* pCount) = 0;                         // 16
  virtual HRESULT get_Iter(IMVX_EP_ITERATOR** pIterator) = 0;           // 17
  virtual HRESULT get_HasDeviceIndex(LONG* pIsIndexed) = 0;             // 18

 protected:
  ~IMVX_COLLECTION() = default;
};

struct IMVX_EP : IUnknown {
  static constexpr IID kIid = {0x11F95D58, 0x9D58, 0x41D0,
                               {0x91, 0xC3, 0xC9, 0xE9, 0x30, 0xE5, 0x6E, 0x7D}};
  virtual HRESULT GetSchema(IMVX_EP_ITERATOR** ppSchema) = 0;           // 3

 protected:
  ~IMVX_EP() = default;
};

inline constexpr const IID& IID_IMVXCallback = IMVXCallback::kIid;
inline constexpr const IID& IID_IMVX_ELEMENT = IMVX_ELEMENT::kIid;
inline constexpr const IID& IID_IMVX_SCALAR = IMVX_SCALAR::kIid;
inline constexpr const IID& IID_IMVX_COMPOSITE = IMVX_COMPOSITE::kIid;
inline constexpr const IID& IID_IMVX_COLLECTION = IMVX_COLLECTION::kIid;
inline constexpr const IID& IID_IMVX_EP_ITERATOR = IMVX_EP_ITERATOR::kIid;
inline constexpr const IID& IID_IMVX_EPDISC_ITERATOR = IMVX_EPDISC_ITERATOR::kIid;
inline constexpr const IID& IID_IMVX_EP = IMVX_EP::kIid;

// Typed interface of each element type, indexed by MVX_ELEMENT_TYPE.
inline constexpr const IID* kMvxTypedInterfaces[] = {&IMVX_SCALAR::kIid, &IMVX_COMPOSITE::kIid,
                                                    &IMVX_COLLECTION::kIid};

// Class ids.
inline constexpr CLSID CLSID_MVX_Provider = {0xE9594B06, 0xF6FC, 0x4A2F,
                                             {0x90, 0x74, 0xE6, 0x34, 0x71, 0x58, 0xD5, 0xCE}};
inline constexpr CLSID CLSID_MVX_SNMPElement = {
    0x6337DF87, 0x22EB, 0x48A7, {0x84, 0xED, 0xF4, 0xF3, 0x86, 0xA3, 0x04, 0x89}};
inline constexpr CLSID CLSID_MVX_Disc = {0xB8B81950, 0xE190, 0x4B14,
                                         {0xBA, 0x5B, 0x57, 0x42, 0xD6, 0x38, 0xD6, 0x55}};
inline constexpr CLSID CLSID_MVX_DiscSc = {0x92F933BB, 0x5218, 0x498F,
                                           {0x9A, 0x53, 0xCD, 0xF7, 0x20, 0x4C, 0x3F, 0x71}};
inline constexpr CLSID CLSID_MVX_DiscCm = {0xA9D974AA, 0xF63C, 0x4423,
                                           {0x94, 0x09, 0x2D, 0x0C, 0xF6, 0x36, 0x92, 0x51}};
inline constexpr CLSID CLSID_MVX_DiscCl = {0x8A11F1C4, 0xCD9F, 0x4D62,
                                           {0x85, 0xC6, 0x01, 0xDE, 0xFC, 0x40, 0x68, 0x4F}};
inline constexpr CLSID CLSID_MVX_DiscIt = {0x1DF26C0E, 0xDB2A, 0x4E61,
                                           {0xAA, 0xA6, 0xE3, 0xD8, 0x5F, 0xCD, 0x5B, 0x4B}};

// Type libraries that describe the interfaces (for registration).
inline constexpr GUID LIBID_snmpelemLib = {0x0E59D0FE, 0x26D1, 0x45B5,
                                           {0xAC, 0x93, 0xE2, 0x8A, 0xC2, 0x05, 0xB6, 0x06}};
inline constexpr GUID LIBID_discsvcLib = {0x1F07C276, 0xDDD4, 0x4801,
                                          {0xB4, 0x6C, 0xA1, 0x44, 0x50, 0x2E, 0x13, 0x0E}};

// Member ids of the type libraries (property get and put share one id).
namespace mvx_dispid {
inline constexpr LONG kSetParent = 0x60010000;
inline constexpr LONG kGetValue = 0x60010001;
inline constexpr LONG kSetValue = 0x60010002;
inline constexpr LONG kAbort = 0x60010003;
inline constexpr LONG kElementParent = 0x60010004;
inline constexpr LONG kElementType = 0x60010005;
inline constexpr LONG kElementId = 0x60010006;
inline constexpr LONG kRefreshTime = 0x60010008;
inline constexpr LONG kElementTimeout = 0x60010009;
inline constexpr LONG kElementState = 0x6001000B;
inline constexpr LONG kElementCollectionID = 0x6001000C;
inline constexpr LONG kElementValue = 0x60020000;        // IMVX_SCALAR
inline constexpr LONG kCompositeIter = 0x60020000;       // IMVX_COMPOSITE
inline constexpr LONG kSetChild = 0x60020001;
inline constexpr LONG kCount = 0x60020000;               // IMVX_COLLECTION
inline constexpr LONG kCollectionIter = 0x60020001;
inline constexpr LONG kHasDeviceIndex = 0x60020002;
inline constexpr LONG kFindElement = 0x60020000;         // IMVX_EP_ITERATOR
inline constexpr LONG kGetSchema = 0x60010000;           // IMVX_EP
inline constexpr LONG kComplete = 0x60010000;            // IMVXCallback
}  // namespace mvx_dispid

// Element ids of a device's SNMP target: direct children of the device
// composite that an SNMP element is given as its parent.
inline constexpr int EID_DEVICEADDRESS = 999;   // VT_BSTR: dotted IPv4 or IPX network:node
inline constexpr int EID_READCOMMUNITY = 996;   // VT_BSTR
inline constexpr int EID_WRITECOMMUNITY = 995;  // VT_BSTR
inline constexpr int EID_SNMPTIMEOUT = 997;     // VT_I4: hundredths of a second
inline constexpr int EID_SNMPRETRIES = 998;     // VT_I4

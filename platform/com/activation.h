// COM initialisation and activation, in place of CoInitialize(Ex),
// OleInitialize, CoCreateInstance, CoGetClassObject, CoRegisterClassObject,
// CoRevokeClassObject, CoFreeUnusedLibraries, CoFreeAllLibraries,
// CLSIDFromProgID, ProgIDFromCLSID and GetActiveObject.
//
// Look-up order of CoGetClassObject / CoCreateInstance:
// 1. a class object this process registered with CoRegisterClassObject
//    (handed out directly, any CLSCTX);
// 2. CLSCTX_INPROC_SERVER: HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32
//    (default value: the library path, loaded with LoadLibrary of
//    platform/win32), then its export DllGetClassObject. A library stays
//    loaded until CoFreeUnusedLibraries (or the last CoUninitialize of the
//    process) finds that its DllCanUnloadNow answers S_OK at two looks
//    kUnloadSecondLookMs apart with no activation of its classes in between
//    (the release that brought its count to zero may still be running the
//    library's last instructions at the first look), and never while
//    another thread is between the look-up of its class object and the end
//    of CoGetClassObject, or of CoCreateInstance's CreateInstance. (A
//    factory kept beyond that keeps the library only through LockServer.)
// 3. CLSCTX_LOCAL_SERVER: the local server that serves the class. When none
//    runs, the program of HKEY_CLASSES_ROOT\CLSID\{clsid}\LocalServer32 is
//    started with the switch "-Embedding" and waited for (at most
//    kServerStartTimeoutMs); one client at a time starts it. A server that
//    ends before it offers the class fails the activation at once:
//    E_ACCESSDENIED when it ended by itself (as a server that refuses its
//    runtime folder does), CO_E_SERVER_EXEC_FAILURE when a signal ended it.
//    Calls then go through the generic IDispatch proxy below.
// A class registered nowhere gives REGDB_E_CLASSNOTREG.
//
// Local servers: the process registers its class objects with
// CoRegisterClassObject(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE); clients of
// every process then share it. Each class listens on a Unix-domain socket in
// a folder of the user's private runtime folder (win32/runtime_dir.h) named
// after the registry root in use, so that separate registries (tests) never
// meet.
// Calls from clients are queued to the apartment of the thread that
// registered the class object and run there one at a time (apartment.h);
// a class object registered from a multithreaded-apartment thread is
// called on the connection's own thread.
//
// Across processes only IDispatch travels: a client asks for IUnknown or
// IDispatch (QueryInterface of the proxy for another interface id answers
// E_NOINTERFACE unless a typed proxy was registered with
// RegisterDualProxy). Arguments, results and out parameters cross as
// VARIANTs of the scalar, BSTR and SAFEARRAY types of variant.h; interface
// pointers inside arguments do not cross (DISP_E_BADVARTYPE). The server
// keeps every object a client holds alive, with its module lock, until the
// client releases it or its connection ends, so the server's lock count
// follows its remote references. A server that dies makes the call in
// progress fail with HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE) and later
// calls on its proxies with RPC_E_DISCONNECTED, at once. A server whose
// apartment ends (CoUninitialize, or its thread ends) while the process
// lives on answers the calls still queued there, and every later one, with
// RPC_E_DISCONNECTED; CoRevokeClassObject before CoUninitialize keeps new
// clients away from it.
//
// Differences from Windows: no running-object table (GetActiveObject always
// answers MK_E_UNAVAILABLE: nothing here registers active objects); no
// remote (DCOM) servers; ThreadingModel values are written and read by
// nobody: in-process objects are called on the caller's thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

// Per-thread initialisation. S_OK the first time on a thread, S_FALSE when
// already initialised in the same mode, RPC_E_CHANGED_MODE for the other
// mode. CoInitialize and OleInitialize make a single-threaded apartment.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD flags);
HRESULT OleInitialize(void* reserved);
// Undoes one successful initialisation; the last one on a thread ends its
// apartment, the last one of the process frees unused libraries.
void CoUninitialize();
void OleUninitialize();

// *object is null on failure.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID iid,
                         void** object);
HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsctx, void* server_info, REFIID iid,
                         void** object);
// Unloads the in-process libraries whose DllCanUnloadNow answers S_OK at
// two looks (see above) and that no other thread is activating a class of.
// Waits kUnloadSecondLookMs between the looks when a library may go.
void CoFreeUnusedLibraries();
// Unloads every in-process library loaded for activations, whatever its
// DllCanUnloadNow answers, in the order they were loaded (a client's library
// before the servers it activated, whose objects its unloading may still
// release); each goes with its module's state. Only for a process that
// holds none of their objects and activates nothing meanwhile: tests give
// every test a fresh start of the servers with it.
void CoFreeAllLibraries();

// Registers `factory` (an IClassFactory) for `clsid` on the calling thread's
// apartment. With CLSCTX_LOCAL_SERVER the class is offered to other
// processes (REGCLS_MULTIPLEUSE or REGCLS_MULTI_SEPARATE; REGCLS_SINGLEUSE
// is treated as multiple use). CO_E_OBJISREG when another live process or
// this one serves the class already; E_ACCESSDENIED when the socket folder
// is not private. *cookie is set on success.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD clsctx, DWORD flags,
                              DWORD* cookie);
// Withdraws a registration: new clients are refused; objects already handed
// out keep working. CO_E_OBJNOTREG for an unknown cookie.
HRESULT CoRevokeClassObject(DWORD cookie);

// HKEY_CLASSES_ROOT\<progid>\CLSID (following CurVer once when the ProgID
// has no CLSID of its own). CO_E_CLASSSTRING when not registered.
HRESULT CLSIDFromProgID(LPCOLESTR progid, CLSID* clsid);
// HKEY_CLASSES_ROOT\CLSID\{clsid}\ProgID into task memory; REGDB_E_CLASSNOTREG.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progid);

// Always MK_E_UNAVAILABLE (see above); *unknown is set to null.
HRESULT GetActiveObject(REFCLSID clsid, void* reserved, IUnknown** unknown);

// Waits for `handles` (events, threads, processes of platform/win32) like
// WaitForMultipleObjects while running the calls that reach the calling
// thread's apartment. COWAIT_WAITALL waits for all. S_OK with *index the
// lowest signalled handle, RPC_S_CALLPENDING after `timeout` ms, E_INVALIDARG
// for bad counts. Checks the handles every 10 ms and at every call.
inline constexpr DWORD COWAIT_WAITALL = 0x1;
inline constexpr HRESULT RPC_S_CALLPENDING = MAKE_HRESULT_CODE(0x80010115);
HRESULT CoWaitForMultipleHandles(DWORD flags, DWORD timeout, ULONG count, HANDLE* handles,
                                 DWORD* index);

// Signature of the exports of an in-process server (extern "C").
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();

namespace mfd::com {

// The pause between the two looks of CoFreeUnusedLibraries: far longer than
// the few instructions a release runs after its count reached zero, even
// when a loaded machine preempts the releasing thread there.
inline constexpr DWORD kUnloadSecondLookMs = 100;

// How long a client waits for a started local server to offer its class.
inline constexpr DWORD kServerStartTimeoutMs = 30000;

// UTF-8 forms.
Result<CLSID> ClsidFromProgId(std::string_view progid);

// CoCreateInstance for interface I into `out`.
template <typename I>
HRESULT CreateInstance(REFCLSID clsid, DWORD clsctx, ComPtr<I>* out) {
  return CoCreateInstance(clsid, nullptr, clsctx, I::kIid, out->PutVoid());
}

// Makes a typed proxy for interface `iid` over the generic IDispatch proxy
// `dispatch` (which it keeps), for dual interfaces whose callers want the
// typed interface across processes. The function AddRefs what it hands out.
using DualProxyFactory = HRESULT (*)(IDispatch* dispatch, void** object);
void RegisterDualProxy(const IID& iid, DualProxyFactory factory);

// The folder of the local servers' sockets for this user and registry, in
// the user's private runtime folder (win32/runtime_dir.h), or an error when
// it cannot be made private.
Result<std::string> ServerSocketFolder();

}  // namespace mfd::com

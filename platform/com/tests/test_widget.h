// A small dual class shared by the in-process test library and the local
// test server: each binary supplies WidgetModule() (its lock count).
#pragma once

#include <unistd.h>

#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/com/connection_point.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"

// The order of the methods fixes their vtable slots, so a change here must reach the servers and
// their clients together.
struct ITestWidget : IDispatch {
  static constexpr IID kIid = {0x7A0E5D11, 0x2C4B, 0x4F8E,
                               {0x9A, 0x51, 0x30, 0x6B, 0x1D, 0x44, 0xC2, 0x01}};
  using Base = IDispatch;
  virtual HRESULT GetProcessId(INT* pid) = 0;
  virtual HRESULT Echo(BSTR text, BSTR* echoed) = 0;
  virtual HRESULT Sleep(INT milliseconds) = 0;
  virtual HRESULT Fail(INT code) = 0;
  virtual HRESULT Fill(VARIANT* value) = 0;
  virtual HRESULT Raise(INT code, BSTR text) = 0;
  virtual HRESULT get_Count(INT* count) = 0;
  virtual HRESULT put_Count(INT count) = 0;
  virtual HRESULT Twice(INT* value) = 0;  // in and out
  virtual HRESULT Throw(INT kind) = 0;    // throws whatever ThrowKind names
};

// What Widget::Throw throws.
enum ThrowKind : INT { kThrowError = 0, kThrowBadAlloc = 1, kThrowInt = 2 };

inline constexpr IID DIID_TestWidgetEvents = {
    0x7A0E5D12, 0x2C4B, 0x4F8E, {0x9A, 0x51, 0x30, 0x6B, 0x1D, 0x44, 0xC2, 0x02}};
inline constexpr CLSID CLSID_InprocWidget = {
    0x7A0E5D13, 0x2C4B, 0x4F8E, {0x9A, 0x51, 0x30, 0x6B, 0x1D, 0x44, 0xC2, 0x03}};
inline constexpr CLSID CLSID_LocalWidget = {
    0x7A0E5D14, 0x2C4B, 0x4F8E, {0x9A, 0x51, 0x30, 0x6B, 0x1D, 0x44, 0xC2, 0x04}};
inline constexpr GUID LIBID_TestWidget = {
    0x7A0E5D15, 0x2C4B, 0x4F8E, {0x9A, 0x51, 0x30, 0x6B, 0x1D, 0x44, 0xC2, 0x05}};

// Maps names and dispatch ids to the vtable methods for callers that come through IDispatch. The
// two Count entries share id 7 because they are one property, told apart by whether the call gets
// or puts. `pid` is marked as the result, whereas `echoed` stays a named argument.
inline const mfd::com::DispatchTable kTestWidgetTable(
    ITestWidget::kIid, "ITestWidget",
    {
        mfd::com::Method<&ITestWidget::GetProcessId>("GetProcessId", 1).WithResult(),
        mfd::com::Method<&ITestWidget::Echo>("Echo", 2).Named({"text", "echoed"}),
        mfd::com::Method<&ITestWidget::Sleep>("Sleep", 3),
        mfd::com::Method<&ITestWidget::Fail>("Fail", 4),
        mfd::com::Method<&ITestWidget::Fill>("Fill", 5),
        mfd::com::Method<&ITestWidget::Raise>("Raise", 6),
        mfd::com::PropertyGet<&ITestWidget::get_Count>("Count", 7),
        mfd::com::PropertyPut<&ITestWidget::put_Count>("Count", 7),
        mfd::com::Method<&ITestWidget::Twice>("Twice", 8),
        mfd::com::Method<&ITestWidget::Throw>("Throw", 9),
    },
    "ITestWidget Interface");

// The choice of module decides what a live widget holds: in the in-process library it is the
// server module, and in the local server it is the IdleModule, whose countdown starts when the
// count falls to zero.
mfd::com::ModuleLock& WidgetModule();

class Widget : public mfd::com::Object<Widget,
                                       mfd::com::DispatchImpl<ITestWidget, kTestWidgetTable>,
                                       mfd::com::ConnectionPointContainerImpl> {
 public:
  // Members are initialised before the constructor body runs, so events_ is already built when its
  // address is handed to the container.
  Widget() : Object(&WidgetModule()) { AddConnectionPoint(&events_); }

  // Gives the id of the process that runs the object, which is the caller's own id when the widget
  // is loaded in-process.
  HRESULT GetProcessId(INT* pid) override {
    *pid = static_cast<INT>(::getpid());
    return S_OK;
  }
  HRESULT Echo(BSTR text, BSTR* echoed) override {
    if (echoed == nullptr) return E_POINTER;
    SysFreeString(*echoed);  // in-out: the old text is ours to free
    *echoed = mfd::com::AllocBstr("echo:" + mfd::com::BstrToUtf8(text));
    return S_OK;
  }
  HRESULT Sleep(INT milliseconds) override {
    // Blocks the thread that runs the call, so an apartment serving this widget handles nothing
    // else until the time is up.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return S_OK;
  }
  // The code goes back unchanged, so the caller can choose any HRESULT; 0 comes back as S_OK.
  HRESULT Fail(INT code) override { return static_cast<HRESULT>(code); }
  HRESULT Fill(VARIANT* value) override {
    // The argument is in and out, so its type must be set on entry: a VT_I4 of 21 comes back as
    // 42, and any other type is replaced by the string "filled".
    if (value->vt == VT_I4) {
      value->lVal *= 2;
    } else {
      // Releases what the variant held before its type and pointer are overwritten.
      VariantClear(value);
      value->vt = VT_BSTR;
      value->bstrVal = mfd::com::AllocBstr("filled");
    }
    return S_OK;
  }
  HRESULT Raise(INT code, BSTR text) override {
    VARIANT args[2];
    args[0].vt = VT_I4;
    args[0].lVal = code;
    args[1].vt = VT_BSTR;
    // Borrows the caller's string for the event; nothing in this method frees it.
    args[1].bstrVal = text;
    events_.Fire(1, {args[0], args[1]});
    return S_OK;
  }
  HRESULT get_Count(INT* count) override {
    *count = count_;
    return S_OK;
  }
  HRESULT put_Count(INT count) override {
    count_ = count;
    return S_OK;
  }
  HRESULT Twice(INT* value) override {
    *value *= 2;
    return S_OK;
  }
  // Unlike Probe::Throw, this has no guard of its own, so the exception passes to whatever called
  // the method. The int case matters because a handler for std::exception alone would not catch
  // it.
  HRESULT Throw(INT kind) override {
    if (kind == kThrowBadAlloc) throw std::bad_alloc();
    if (kind == kThrowInt) throw 42;
    throw std::runtime_error("the widget broke");
  }

 private:
  mfd::com::ConnectionPoint events_{this, DIID_TestWidgetEvents};
  // Needs no lock while calls stay on one thread: the in-process class is registered as Apartment,
  // and the local server creates its factory on a thread that called CoInitialize.
  INT count_ = 0;
};

// A small control for the hosting tests, served by the in-process library
// ui_test_control (test_gauge_server.cc): ids shared by the library and the
// tests.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

// Methods of ITestGauge (DISPIDs).
inline constexpr DISPID kGaugeRaise = 1;       // (int code, BSTR text): raises Changed now
inline constexpr DISPID kGaugeRaiseLater = 2;  // (int code): raises Changed(code, "worker") on a thread
inline constexpr DISPID kGaugeFill = 3;        // (VARIANT* value): sets it to "filled"
// Event of _TestGaugeEvents.
inline constexpr DISPID kGaugeChanged = 1;  // (int code, VARIANT data)

inline constexpr IID DIID_TestGaugeEvents = {
    0x3C1F7A21, 0x5D0B, 0x4E62, {0x8F, 0x14, 0x6A, 0x2B, 0x90, 0xD3, 0x41, 0x01}};
// Names _TestGaugeEvents as its default source (IProvideClassInfo2).
inline constexpr CLSID CLSID_TestGauge = {
    0x3C1F7A22, 0x5D0B, 0x4E62, {0x8F, 0x14, 0x6A, 0x2B, 0x90, 0xD3, 0x41, 0x02}};
// The same control without class information: a host must name the event
// interface itself.
inline constexpr CLSID CLSID_PlainGauge = {
    0x3C1F7A23, 0x5D0B, 0x4E62, {0x8F, 0x14, 0x6A, 0x2B, 0x90, 0xD3, 0x41, 0x03}};

// Export of ui_test_control: gauges alive now, and how many event sinks were
// still connected when the last gauge went.
using TestGaugeStatsFunction = void (*)(int* alive, int* sinks_left_at_last_release);

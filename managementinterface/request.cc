/*
 * Supplies what a request needs beyond its fields: a detached copy for polling, a one-way
 * completion signal between threads, and the value comparison that polling uses.
 */
#include "managementinterface/request.h"

#include <cstring>

#include "platform/com/bstr.h"
#include "platform/win32/trace.h"

// The fields are copied one by one because the class forbids copying, so a field added to
// CmgtRequest has to be added here too. The copy starts with its own unsignalled done_.
std::shared_ptr<CmgtRequest> CmgtRequest::MakePolledCopy() const {
  auto copy = std::make_shared<CmgtRequest>();
  copy->notify_code = MI_NOTIFY_POLLED_VALUE;
  copy->notify_sub_code = notify_sub_code;
  copy->device = device;
  copy->tandem_device = tandem_device;
  copy->element_id = element_id;
  copy->instance = instance;
  copy->value = value;
  copy->table_id = table_id;
  copy->element_count = element_count;
  copy->status = status;
  copy->operation = CmgtOperation::kPolled;
  if (value.vt == VT_EMPTY) mfd::Trace("empty data");
  return copy;
}

void CmgtRequest::SignalDone() {
  std::lock_guard lock(done_mutex_);
  done_ = true;
  done_cv_.notify_all();
}

bool CmgtRequest::WaitDone(std::chrono::milliseconds limit) {
  std::unique_lock lock(done_mutex_);
  // The predicate covers spurious wake-ups and a SignalDone that came before the wait: done_ is
  // never reset, so such a wait returns true at once.
  return done_cv_.wait_for(lock, limit, [this] { return done_; });
}

bool SameVariantValue(const VARIANT& a, const VARIANT& b) {
  // No conversion is tried: I4 5 and R8 5.0 count as different.
  if (a.vt != b.vt) return false;
  switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return true;
    case VT_I2:
      return a.iVal == b.iVal;
    case VT_BOOL:
      return a.boolVal == b.boolVal;
    case VT_I4:
      return a.lVal == b.lVal;
    case VT_ERROR:
      return a.scode == b.scode;
    case VT_R4:
      return a.fltVal == b.fltVal;
    case VT_R8:
      return a.dblVal == b.dblVal;
    case VT_UI1:
      return a.bVal == b.bVal;
    case VT_BSTR: {
      const UINT length = SysStringByteLen(a.bstrVal);
      if (length != SysStringByteLen(b.bstrVal)) return false;
      // A null BSTR has byte length 0, so it equals an empty one and never reaches memcmp.
      return length == 0 || std::memcmp(a.bstrVal, b.bstrVal, length) == 0;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return a.punkVal == b.punkVal;
    default:
      return false;
  }
}

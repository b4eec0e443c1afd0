// CmgtRequest: one element operation of the control, from the Imgt method
// that makes it to its completion (and, for polled copies, for as long as
// its poll table lives).
#pragma once

#include <condition_variable>
#include <chrono>
#include <memory>
#include <mutex>

#include "common/elements/mgtctl_idl.h"
#include "platform/com/variant.h"

enum class CmgtOperation { kGet = 0, kSet = 1, kPolled = 2 };

class CmgtRequest {
 public:
  CmgtRequest() = default;
  CmgtRequest(const CmgtRequest&) = delete;
  CmgtRequest& operator=(const CmgtRequest&) = delete;

  // Neither an asynchronous get, set nor a polled value: the caller waits.
  bool IsSynchronous() const {
    return notify_code != MI_NOTIFY_ASYNC_GET && notify_code != MI_NOTIFY_ASYNC_SET &&
           notify_code != MI_NOTIFY_POLLED_VALUE;
  }
  bool IsPolled() const { return operation == CmgtOperation::kPolled; }

  // A polled copy: every field but the completion signal, operation polled,
  // notify code MI_NOTIFY_POLLED_VALUE.
  std::shared_ptr<CmgtRequest> MakePolledCopy() const;

  // The completion signal of a synchronous request (any thread).
  void SignalDone();
  // Waits for SignalDone; false when `limit` passed first.
  bool WaitDone(std::chrono::milliseconds limit);

  MI_NOTIFY notify_code = MI_NOTIFY_MAX_EVENT;
  int notify_sub_code = 0;
  int device = 0;
  int tandem_device = 0;
  int element_id = 0;
  int instance = 0;
  mfd::com::Variant value;
  int table_id = 0;
  ULONG element_count = 0;
  HRESULT status = S_OK;
  CmgtOperation operation = CmgtOperation::kGet;

 private:
  std::mutex done_mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
};

// ATL's VARIANT equality as the poll comparison uses it: same type and equal
// value for empty, null, I2, BOOL, I4, ERROR, R4, R8, BSTR (byte length and
// bytes), IDispatch and IUnknown (pointer) and UI1; other types differ.
bool SameVariantValue(const VARIANT& a, const VARIANT& b);

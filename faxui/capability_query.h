// The device's fax and e-mail capability (QueryDeviceFaxMail) asked on a
// thread of its own. A device that does not answer makes the query wait
// out its SNMP time-outs, minutes in all; the window that needs the answer
// waits a bounded time instead, with the wait cursor shown and its window
// closed to input but still painting (its messages are dispatched), and a
// line on that window saying what it waits for. A query not answered by
// the end of a wait stays in flight, and a later wait takes its answer once
// it has come but does not wait for it again: the person is held once per
// query.
//
// The asking thread opens the printer by name for itself, so that it never
// uses a handle its sheet's host has closed. A query destroyed while its
// thread still asks stops the asking (the device's waits give up at once)
// and joins the thread, so no thread outlives its query, the library
// holding this code, or the spooler and SNMP state it uses.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "faxui/job_monitor.h"
#include "platform/ui/ui_types.h"

namespace mfd::faxui {

// How long a window waits for the device's answer: one SNMP time-out of
// the query, more than an answering device takes by far.
inline constexpr std::chrono::milliseconds kCapabilityWait{10000};

// The control id of the line shown while the device is asked.
inline constexpr int kWaitLineId = 17900;

class CapabilityQuery {
 public:
  // Starts asking the device of printer `printer_name`.
  explicit CapabilityQuery(std::u16string printer_name);
  // Stops the asking, when still under way, and waits for its thread.
  ~CapabilityQuery();
  CapabilityQuery(const CapabilityQuery&) = delete;
  CapabilityQuery& operator=(const CapabilityQuery&) = delete;

  // On the thread of `window` (or of no window): waits at most `limit`,
  // dispatching the thread's messages, with the wait cursor, the window's
  // top-level window disabled and `waiting_text` (when not empty) shown on
  // it, line kWaitLineId, meanwhile. After one wait that ended unanswered
  // it does not wait again. The device's answer (the one
  // QueryDeviceFaxMail gives), or nullopt while it has not come.
  std::optional<FaxMailPermission> Wait(HWND window, std::chrono::milliseconds limit,
                                        const std::string& waiting_text);

 private:
  struct Answer;
  bool Answered() const;

  std::shared_ptr<Answer> answer_;
  std::thread thread_;
  bool waited_out_ = false;  // a wait ended before the answer came
};

}  // namespace mfd::faxui

// CmgtEventLink: what a control's devices and discovery callback know of
// their control: the connection point through which OnNotify is raised and
// the control's change-notification switch. It outlives the control while a
// polling or discovery thread still holds it; once the control is gone
// (Detach), notifications are dropped instead of reaching a destroyed object.
#pragma once

#include <atomic>
#include <mutex>

#include "managementinterface/request.h"
#include "platform/com/connection_point.h"

class CmgtEventLink {
 public:
  explicit CmgtEventLink(mfd::com::ConnectionPoint* events) : events_(events) {}
  CmgtEventLink(const CmgtEventLink&) = delete;
  CmgtEventLink& operator=(const CmgtEventLink&) = delete;

  // The control is going: no more notifications.
  void Detach();

  // Raises OnNotify for `request` on every connected sink, in sink order,
  // on the calling thread. A failed request's element id becomes
  // MI_FAILED_ELEMENT_ID first (and stays so in the request).
  void Raise(CmgtRequest& request);

  // MI_NOTIFY_ADDED_DEVICE / MI_NOTIFY_DISCOVERY_COMPLETE style events.
  void RaiseSimple(MI_NOTIFY code, const VARIANT& data);

  bool change_notification() const { return change_notification_.load(); }
  void set_change_notification(bool on) { change_notification_ = on; }

 private:
  void Fire(MI_NOTIFY code, int sub_code, int device, int tandem, int element_id, int instance,
            const VARIANT& data);

  std::mutex mutex_;
  mfd::com::ConnectionPoint* events_;  // null once detached
  std::atomic<bool> change_notification_{false};
};

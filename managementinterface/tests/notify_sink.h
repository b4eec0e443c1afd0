// A test client of the control: registers the element servers and mgtctl
// in the test's registry, creates the control by class id, and records its
// OnNotify events (from any thread) for the test to wait on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "managementinterface/mgtctl_idl.h"
#include "platform/com/object.h"

namespace mgt_test {

struct Notification {
  MI_NOTIFY code = 0;
  int sub_code = 0;
  int device = 0;
  int tandem = 0;
  int element_id = 0;
  int instance = 0;
  mfd::com::Variant data;
};

// The _ImgtEvents sink: an IDispatch that answers DIID__ImgtEvents.
class NotifySink : public mfd::com::Object<NotifySink, IDispatch> {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO*, UINT*) override;

  std::vector<Notification> Events() const;
  void Clear();
  // Waits (at most `limit`) until `done(events)` holds; false on time-out.
  bool WaitFor(const std::function<bool(const std::vector<Notification>&)>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

 protected:
  HRESULT QueryExtra(REFIID iid, void** out) override;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Notification> events_;
};

// Registers snmpelem, discsvc and mgtctl (DllRegisterServer of each).
::testing::AssertionResult RegisterServers();

// A control made by class id with a connected sink.
struct Client {
  mfd::com::ComPtr<Imgt> control;
  mfd::com::ComPtr<NotifySink> sink;
  DWORD cookie = 0;
  ::testing::AssertionResult Create();
  void Disconnect();
};

std::string Text(const VARIANT& value);

}  // namespace mgt_test

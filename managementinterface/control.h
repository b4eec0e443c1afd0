// Cmgt: the control object `mgt` (class id CLSID_mgt). One object joins the
// discovery service's elements and the SNMP element provider's device
// elements behind Imgt; clients receive OnNotify through the _ImgtEvents
// connection point (see mgtctl_idl.h), which IProvideClassInfo2 names as the
// default source so that hosts connect to it unasked.
//
// As an ActiveX control it has the control kit's interfaces with their
// default behaviour (platform/com/control_kit.h, platform/ui/
// windowed_control.h); it is invisible at run time (kMgtMiscStatus) and
// draws a frame with its name where a container shows it.
//
// Each control raises the events of its own devices, requests and
// discoveries on its own connection point, so several controls in one
// process keep their events apart, and events that arise after a control is
// gone are dropped.
#pragma once

#include <atomic>
#include <memory>

#include "managementinterface/discovery_access.h"
#include "common/elements/mgtctl_idl.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/ui/windowed_control.h"

extern const mfd::com::DispatchTable kImgtTable;

// OLEMISC_SETCLIENTSITEFIRST, _INVISIBLEATRUNTIME, _ACTIVATEWHENVISIBLE,
// _INSIDEOUT, _CANTLINKINSIDE and _RECOMPOSEONRESIZE (as registered).
inline constexpr DWORD kMgtMiscStatus = 132497;

class Cmgt : public mfd::com::Object<Cmgt, mfd::com::DispatchImpl<Imgt, kImgtTable>,
                                     mfd::com::ConnectionPointContainerImpl,
                                     mfd::ui::WindowedOleControl> {
 public:
  Cmgt();
  ~Cmgt() override;

  HRESULT select(MI_SELECTION_TYPE selection, int instance) override;
  HRESULT processCommand(MI_COMMAND_TYPE command, VARIANT* pVariant) override;
  HRESULT getElement(int elementID, int instance, VARIANT* pVariant) override;
  HRESULT getElementAsync(int elementID, int instance) override;
  HRESULT getElementCount(int elementID, int* count) override;
  HRESULT setElement(int elementID, int instance, VARIANT* pVariant) override;
  HRESULT setElementAsync(int elementID, int instance, VARIANT* pVariant) override;

  const CLSID& ControlClassId() const override { return CLSID_mgt; }
  const IID& DefaultEventsIid() const override { return DIID__ImgtEvents; }
  DWORD ControlMiscStatus() const override { return kMgtMiscStatus; }
  // A rectangle on the bounds with the DC's pen and brush, and "ATL 3.0 :
  // mgt" centred on its baseline at the bounds' centre.
  void OnDraw(HDC dc, const RECTL& bounds) override;

 private:
  enum class Route { kSettings, kDiscovery, kTrap, kDevice };
  static Route RouteOf(int element_id);
  std::shared_ptr<CmgtRequest> NewRequest(int element_id, int instance) const;
  std::shared_ptr<CmgtDevice> Selected() const;
  // Routes a get or set by its element id: the routing step's failure, else
  // the request's status once it completed.
  HRESULT RunSynchronous(const std::shared_ptr<CmgtRequest>& request);
  HRESULT StartAsync(const std::shared_ptr<CmgtRequest>& request);

  mfd::com::ConnectionPoint events_{this, DIID__ImgtEvents};
  mfd::com::ConnectionPoint property_notify_{this, IID_IPropertyNotifySink};
  std::shared_ptr<CmgtEventLink> link_;
  std::shared_ptr<CmgtShared> shared_;
  std::shared_ptr<CmgtDiscoveryCallback> discovery_;
  int selected_ = -1;
  int tandem_ = 0;
  std::atomic<bool> discovered_{false};
};

// Connection points, in place of IConnectionPointContainer /
// IConnectionPoint and ATL's IConnectionPointContainerImpl /
// IConnectionPointImpl with its dynamic sink array.
//
//   class Cmgt : public Object<Cmgt, DispatchImpl<Imgt, kImgtTable>,
//                              ConnectionPointContainerImpl> {
//    public:
//     Cmgt() { AddConnectionPoint(&events_); }
//     ConnectionPoint events_{this, DIID__ImgtEvents};
//   };
//   events_.Fire(1, {code, sub_code, ...});   // Invoke on each sink
//
// Sinks are kept in slots in the order they were advised; a cookie is the
// slot number plus one, and an unadvised slot stays empty (later sinks keep
// their place). Advise asks the sink for the connection's interface id
// (CONNECT_E_CANNOTCONNECT when it has none); Fire calls IDispatch::Invoke,
// so the connection interface must be a dispatch interface or dual.
// Differences from Windows: EnumConnectionPoints and EnumConnections answer
// E_NOTIMPL.
#pragma once

#include <mutex>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

struct IConnectionPointContainer;
struct IEnumConnectionPoints;
struct IEnumConnections;

struct IConnectionPoint : IUnknown {
  static constexpr IID kIid = {0xB196B286, 0xBAB4, 0x101A,
                               {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;

 protected:
  ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
  static constexpr IID kIid = {0xB196B284, 0xBAB4, 0x101A,
                               {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
  // CONNECT_E_NOCONNECTION when the object has no point for `iid`.
  virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

inline constexpr const IID& IID_IConnectionPoint = IConnectionPoint::kIid;
inline constexpr const IID& IID_IConnectionPointContainer = IConnectionPointContainer::kIid;
inline constexpr IID IID_IPropertyNotifySink = {
    0x9BFBBC02, 0xEFF1, 0x101A, {0x84, 0xED, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

namespace mfd::com {

// One connection point, a member of its container object; it lives and
// counts references with that object.
class ConnectionPoint final : public IConnectionPoint {
 public:
  ConnectionPoint(IConnectionPointContainer* container, const IID& iid)
      : container_(container), iid_(iid) {}
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;
  ~ConnectionPoint() = default;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return container_->AddRef(); }
  ULONG Release() override { return container_->Release(); }
  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;
  HRESULT EnumConnections(IEnumConnections** connections) override;

  const IID& iid() const { return iid_; }

  // Invokes `id` (DISPATCH_METHOD) on every sink in slot order with `args`
  // given first to last; results and failures of sinks are ignored. Safe
  // from any thread; a sink may unadvise during the call.
  void Fire(DISPID id, const std::vector<VARIANT>& args);
  // The sinks now connected, in slot order (each with a reference).
  std::vector<ComPtr<IDispatch>> Sinks() const;

 private:
  IConnectionPointContainer* container_;
  IID iid_;
  mutable std::mutex mutex_;
  std::vector<ComPtr<IUnknown>> slots_;  // what the sink answered for iid_
};

// IConnectionPointContainer over the points the object adds.
class ConnectionPointContainerImpl : public IConnectionPointContainer {
 public:
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

 protected:
  void AddConnectionPoint(ConnectionPoint* point) { points_.push_back(point); }

 private:
  std::vector<ConnectionPoint*> points_;
};

}  // namespace mfd::com
